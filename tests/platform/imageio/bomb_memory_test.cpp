// Tiny files that declare huge images: each is refused or shown at the cost
// of what it really holds, never at the cost of its declared size.
#include "platform/imageio/ImageSource.h"
#include "support/read1_fixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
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

QByteArray jpegOf(const QImage &image, bool progressive)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return out;
}

enum class Bomb { Baseline, Progressive, NoScanData };

// A real 16 x 16 JPEG whose frame header declares 16000 x 16000: baseline,
// progressive (its scans cover the 16 x 16 it was), or baseline cut after its
// scan header (no entropy data at all).
QByteArray jpegBomb(Bomb kind = Bomb::Baseline)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray out = jpegOf(small, kind == Bomb::Progressive);
    const int at = out.indexOf(kind == Bomb::Progressive ? QByteArray("\xff\xc2", 2) : QByteArray("\xff\xc0", 2));
    if (at < 0)
        return {};
    for (int k : {5, 7}) {
        out[at + k] = char(16000 >> 8);
        out[at + k + 1] = char(16000 & 0xff);
    }
    if (kind == Bomb::NoScanData) {
        const int sos = out.indexOf(QByteArray("\xff\xda", 2));
        const int length = (uchar(out[sos + 2]) << 8) | uchar(out[sos + 3]);
        out = out.left(sos + 2 + length) + QByteArray("\xff\xd9", 2);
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
        // The full frame, nearly all empty rows, is not handed on (the viewer
        // would take its gigabyte); reduced, it shows the rows with data and
        // the rest transparent.
        if (source->createImageAtIndex(0))
            return false;
        const std::optional<PixelBuffer> reduced = source->createThumbnailAtIndex(0, 1000);
        if (!reduced || reduced->width != 1000 || reduced->height != 1000)
            return false;
        return reduced->row(0)[3] > 0 && reduced->row(999)[3] == 0;
    }));
}

TEST(HostileFiles, JpegBombsOfEveryKindStayWithinTheirBytes)
{
    const struct {
        const char *what;
        QByteArray file;
        bool reducedShown;
    } cases[] = {
        // Its coefficients alone would take 1.5 GB: refused before libjpeg takes them.
        {"progressive with scans", jpegBomb(Bomb::Progressive), false},
        {"baseline without scan data", jpegBomb(Bomb::NoScanData), true},
    };
    for (const auto &c : cases) {
        ASSERT_LT(c.file.size(), 1000) << c.what;
        EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(48) << 20, [&] {
            std::shared_ptr<ImageSource> source = ImageSource::createWithData(c.file);
            if (!source)
                return false;
            if (source->createImageAtIndex(0))
                return false;
            return source->createThumbnailAtIndex(0, 256).has_value() == c.reducedShown;
        })) << c.what;
    }
}

TEST(HostileFiles, TheSmallestProgressiveJpegOfItsSizeStillOpensWhole)
{
    // One flat colour: about the fewest bytes a progressive file of this frame
    // can have, so the memory allowed for its coefficients is at its tightest.
    QImage flat(4096, 4096, QImage::Format_RGB32);
    flat.fill(QColor(120, 130, 140));
    const QByteArray file = jpegOf(flat, true);
    ASSERT_LT(file.size(), 4096 * 4096 / 100);
    std::shared_ptr<ImageSource> source = ImageSource::createWithData(file);
    ASSERT_TRUE(source);
    const std::optional<PixelBuffer> full = source->createImageAtIndex(0);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width, 4096);
    EXPECT_EQ(full->height, 4096);
    EXPECT_EQ(full->row(4095)[3], 255);
}

} // namespace
