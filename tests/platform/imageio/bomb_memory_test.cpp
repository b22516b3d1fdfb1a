// Tiny files that declare huge images: each is refused or shown at the cost
// of what it really holds, never at the cost of its declared size.
#include "platform/imageio/ImageSource.h"
#include "support/read1_fixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

void putLe16(QByteArray &b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void putLe32(QByteArray &b, quint32 v)
{
    putLe16(b, int(v & 0xffff));
    putLe16(b, int(v >> 16));
}

QByteArray riff(const QByteArray &fourcc, const QByteArray &payload)
{
    QByteArray chunk = fourcc;
    putLe32(chunk, quint32(payload.size()));
    chunk += payload;
    if (payload.size() & 1)
        chunk.append('\0');
    QByteArray file("RIFF");
    putLe32(file, quint32(chunk.size() + 4));
    return file + "WEBP" + chunk;
}

// Lossless WebP header of a 16000 x 16000 image followed by a few stray bytes.
QByteArray losslessWebpBomb()
{
    QByteArray p;
    p.append(char(0x2f));
    putLe32(p, quint32(15999) | (quint32(15999) << 14));
    p.append(QByteArray(8, '\0'));
    return riff("VP8L", p);
}

// A gray 16000 x 16000 TIFF of one strip: uncompressed and past the end of
// the file, or Deflate data of a few bytes within it.
QByteArray tiffBomb(bool deflate = false)
{
    QByteArray b("II*\0", 4);
    putLe32(b, 8);
    const struct {
        int tag, type;
        quint32 value;
    } entries[] = {
        {256, 4, 16000}, {257, 4, 16000}, {258, 3, 8}, {259, 3, deflate ? 8u : 1u}, {262, 3, 1},
        {273, 4, deflate ? 122u : 4096u}, {277, 3, 1}, {278, 4, 16000}, {279, 4, deflate ? 10u : 256000000u},
    };
    putLe16(b, int(std::size(entries)));
    for (const auto &e : entries) {
        putLe16(b, e.tag);
        putLe16(b, e.type);
        putLe32(b, 1);
        if (e.type == 3) {
            putLe16(b, int(e.value));
            putLe16(b, 0);
        } else {
            putLe32(b, e.value);
        }
    }
    putLe32(b, 0);
    if (deflate)
        b.append("\x78\x9c\x63\x60\x18\x05\x00\x00\x00\x00", 10);
    return b;
}

// A real 16 x 16 JPEG whose frame header declares 16000 x 16000.
QByteArray jpegBomb()
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 80);
    const int at = out.indexOf(QByteArray("\xff\xc0", 2));
    if (at < 0)
        return {};
    for (int k : {5, 7}) {
        out[at + k] = char(16000 >> 8);
        out[at + k + 1] = char(16000 & 0xff);
    }
    return out;
}

TEST(HostileFiles, DeclaredSizesCostNoMemoryWithoutTheirData)
{
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"lossless webp", losslessWebpBomb()},
        {"tiff, strip outside the file", tiffBomb()},
        {"tiff, a few bytes of deflate", tiffBomb(true)},
    };
    for (const auto &c : cases) {
        ASSERT_LT(c.file.size(), 200) << c.what;
        // Every way the loader reads a file: full size, reduced, thumbnail.
        EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(48) << 20, [&] {
            std::shared_ptr<ImageSource> source = ImageSource::createWithData(c.file);
            if (!source)
                return true;
            const bool shown = source->createImageAtIndex(0).has_value()
                               || source->createThumbnailAtIndex(0, 1000).has_value()
                               || source->createThumbnailAtIndex(0, 256).has_value();
            return !shown;
        })) << c.what;
    }
}

TEST(HostileFiles, AJpegEndingEarlyCostsTheRowsItHolds)
{
    const QByteArray file = jpegBomb();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(48) << 20, [&] {
        std::shared_ptr<ImageSource> source = ImageSource::createWithData(file);
        if (!source)
            return false;
        // Shown at its declared size: the rows with data, the rest transparent.
        const std::optional<PixelBuffer> full = source->createImageAtIndex(0);
        if (!full || full->width != 16000 || full->height != 16000)
            return false;
        const uint8_t *top = full->row(0);
        const uint8_t *bottom = full->row(15999);
        return top[3] == 255 && bottom[3] == 0 && source->createThumbnailAtIndex(0, 1000).has_value();
    }));
}

} // namespace
