// BMP files: the file header, then a device-independent bitmap (DibDecoder),
// or a JPEG / PNG stream that the bitmap header announces.
#include "Codecs.h"
#include "ColorManagement.h"
#include "DibDecoder.h"
#include "FrameListSource.h"
#include "PixelOps.h"

namespace imageio {

namespace {

// One-frame source over either a bitmap decoder or the source of an embedded stream. openBmp
// builds it after checking that both agree on the size; m_embedded is null for an ordinary bitmap.
class BmpSource : public FrameListSource {
public:
    BmpSource(const QByteArray &data, DibDecoder dib, std::shared_ptr<ImageSource> embedded)
        : FrameListSource(QStringLiteral("image/bmp"), data), m_dib(std::move(dib)), m_embedded(std::move(embedded))
    {
        const DibInfo &info = m_dib.info();
        QVariantMap p;
        if (m_embedded) {
            // Starting from the inner stream's properties keeps its metadata; the size is then set
            // from the bitmap header.
            p = m_embedded->propertiesAtIndex(0);
            p.insert(key::PixelWidth, info.width);
            p.insert(key::PixelHeight, info.height);
        } else {
            p = basicProperties(info.width, info.height, info.hasAlpha, QStringLiteral("RGB"), 8);
        }
        setResolution(p, info.dpiX, info.dpiY);
        if (!info.icc.isEmpty()) {
            m_raw.icc = info.icc;
            setProfileName(p, info.icc);
        }
        m_frames.append(p);
    }

protected:
    std::optional<PixelBuffer> decode(int, int maxPixelSize, const CancelCheck &cancelled) override
    {
        if (m_embedded)
            return maxPixelSize > 0 ? m_embedded->createThumbnailAtIndex(0, maxPixelSize, cancelled)
                                    : m_embedded->createImageAtIndex(0, cancelled);
        // maxPixelSize has no effect on this path: the bitmap is decoded without regard to it.
        std::optional<PixelBuffer> image = m_dib.decode(cancelled);
        if (image && !m_dib.info().icc.isEmpty() && !m_dib.info().hasAlpha)
            convertRgbaToSrgb(m_dib.info().icc, image->data.get(), image->width, image->height, image->bytesPerRow());
        return image;
    }

private:
    DibDecoder m_dib;
    std::shared_ptr<ImageSource> m_embedded;
};

// Does no bounds check; the caller must have made sure that 4 bytes exist from this position on.
uint32_t le32At(const QByteArray &d, int at)
{
    return le32(reinterpret_cast<const uint8_t *>(d.constData()) + at);
}

} // namespace

bool sniffBmp(const QByteArray &head)
{
    // 18 bytes reach through the 14-byte file header and the 4-byte size field of the bitmap
    // header, which is read next. Sizes from 12 (BITMAPCOREHEADER) to 124 (BITMAPV5HEADER) are
    // accepted.
    if (head.size() < 18 || head[0] != 'B' || head[1] != 'M')
        return false;
    const uint32_t headerSize = le32At(head, 14);
    return headerSize >= 12 && headerSize <= 124;
}

std::shared_ptr<ImageSource> openBmp(const QByteArray &data)
{
    // 26 is the file header plus the smallest bitmap header, 14 + 12.
    if (!sniffBmp(data) || data.size() < 26)
        return nullptr;
    const qint64 bitsOffset = le32At(data, 10);
    std::optional<DibDecoder> dib = DibDecoder::parse(data, 14, bitsOffset, false);
    if (!dib)
        return nullptr;
    std::shared_ptr<ImageSource> embedded;
    if (!dib->info().embedded.isEmpty()) {
        const QByteArray &stream = dib->info().embedded;
        // Compression 4 is BI_JPEG; any other announced stream is opened as PNG. The stream
        // reference points into dib, so it must not be used after the move in the return.
        embedded = dib->info().compression == 4 ? openJpeg(stream) : openPng(stream);
        if (!embedded || embedded->count() < 1)
            return nullptr;
        // The embedded stream's own size is the image's size.
        const QVariantMap inner = embedded->propertiesAtIndex(0);
        if (inner.value(key::PixelWidth).toInt() != dib->info().width
            || inner.value(key::PixelHeight).toInt() != dib->info().height)
            return nullptr;
    }
    return std::make_shared<BmpSource>(data, std::move(*dib), std::move(embedded));
}

} // namespace imageio
