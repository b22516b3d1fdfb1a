// ICO and CUR files: a directory of entries, each a bitmap (colour bits and
// an AND mask) or a PNG stream. Image 0 is the entry a viewer shows: the
// largest, then the deepest, the first of equals; the other entries follow
// in file order.
#include "Codecs.h"
#include "DibDecoder.h"
#include "FrameListSource.h"

#include <QVector>

namespace imageio {

namespace {

constexpr int kMaxEntries = 256;

struct Entry {
    QByteArray bytes;                       // the entry's own data
    std::shared_ptr<ImageSource> png;       // a PNG entry
    std::optional<DibDecoder> dib;          // a bitmap entry
    int width = 0;
    int height = 0;
    int depth = 0;
};

class IcoSource : public FrameListSource {
public:
    IcoSource(const QByteArray &data, QVector<Entry> entries)
        : FrameListSource(QStringLiteral("image/vnd.microsoft.icon"), data), m_entries(std::move(entries))
    {
        for (const Entry &e : m_entries) {
            QVariantMap p = e.png ? e.png->propertiesAtIndex(0) : QVariantMap();
            p.insert(key::PixelWidth, e.width);
            p.insert(key::PixelHeight, e.height);
            p.insert(key::HasAlpha, true);
            if (!p.contains(key::ColorModel))
                p.insert(key::ColorModel, QStringLiteral("RGB"));
            if (!p.contains(key::Depth))
                p.insert(key::Depth, 8);
            m_frames.append(p);
        }
    }

protected:
    std::optional<PixelBuffer> decode(int index, int maxPixelSize, const CancelCheck &cancelled) override
    {
        const Entry &e = m_entries[index];
        if (e.png)
            return maxPixelSize > 0 ? e.png->createThumbnailAtIndex(0, maxPixelSize, cancelled)
                                    : e.png->createImageAtIndex(0, cancelled);
        return e.dib->decode(cancelled);
    }

private:
    QVector<Entry> m_entries;
};

} // namespace

bool sniffIco(const QByteArray &head)
{
    if (head.size() < 6)
        return false;
    const auto *h = reinterpret_cast<const uint8_t *>(head.constData());
    const int type = le16(h + 2);
    return le16(h) == 0 && (type == 1 || type == 2) && le16(h + 4) > 0;
}

std::shared_ptr<ImageSource> openIco(const QByteArray &data)
{
    if (!sniffIco(data))
        return nullptr;
    const auto *d = reinterpret_cast<const uint8_t *>(data.constData());
    const qint64 size = data.size();
    const int count = std::min<int>(le16(d + 4), kMaxEntries);
    QVector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const qint64 at = 6 + 16 * qint64(i);
        if (at + 16 > size)
            break;
        const uint8_t *e = d + at;
        const qint64 length = le32(e + 8);
        const qint64 offset = le32(e + 12);
        if (offset < 6 + 16 * qint64(count) || offset >= size)
            continue;
        Entry entry;
        // A declared length past the end keeps what is there (a cut mask);
        // one too short to hold any header is ignored (some cursor writers
        // leave it wrong) and the entry runs to the end of the file.
        entry.bytes = length < 40 ? data.mid(offset) : data.mid(offset, std::min(length, size - offset));
        if (entry.bytes.startsWith("\x89PNG\r\n\x1a\n")) {
            entry.png = openPng(entry.bytes);
            if (!entry.png || entry.png->count() < 1)
                continue;
            const QVariantMap p = entry.png->propertiesAtIndex(0);
            entry.width = p.value(key::PixelWidth).toInt();
            entry.height = p.value(key::PixelHeight).toInt();
            entry.depth = 32;
        } else {
            entry.dib = DibDecoder::parse(entry.bytes, 0, -1, true);
            if (!entry.dib || !entry.dib->info().embedded.isEmpty())
                continue;
            entry.width = entry.dib->info().width;
            entry.height = entry.dib->info().height;
            entry.depth = entry.dib->info().bitCount;
        }
        if (entry.width <= 0 || entry.height <= 0)
            continue;
        entries.append(std::move(entry));
    }
    if (entries.isEmpty())
        return nullptr;
    int best = 0;
    for (int i = 1; i < entries.size(); ++i) {
        const int64_t area = int64_t(entries[i].width) * entries[i].height;
        const int64_t bestArea = int64_t(entries[best].width) * entries[best].height;
        if (area > bestArea || (area == bestArea && entries[i].depth > entries[best].depth))
            best = i;
    }
    if (best != 0) {
        Entry chosen = std::move(entries[best]);
        entries.remove(best);
        entries.prepend(std::move(chosen));
    }
    return std::make_shared<IcoSource>(data, std::move(entries));
}

} // namespace imageio
