// Reduced decodes of strip-organised TIFFs are reduced strip by strip: the
// same pixels as reducing the full decode, without holding the full frame.
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"
#include "support/read1_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

// Fine detail (a per-pixel hash) over gradients; with alpha, a ramp of it.
PixelBuffer pattern(int width, int height, bool alpha)
{
    PixelBuffer p = PixelBuffer::allocate(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = p.row(y);
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, so large coordinates are fine here.
            // Neighbouring pixels get unrelated blue values, which makes a resampling window that
            // is off by a row or column show up.
            const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
            uint8_t *o = row + 4 * x;
            o[0] = uint8_t(x * 255 / width);
            o[1] = uint8_t(y * 255 / height);
            o[2] = uint8_t((h >> 13) & 0xFF);
            // Alpha wraps every 256 steps along x + y, so fully transparent and fully opaque
            // pixels both occur.
            o[3] = alpha ? uint8_t((x + y) & 0xFF) : 255;
        }
        // The values above are straight, so they are multiplied by alpha once the row is complete.
        // With alpha 255 nothing changes.
        premultiplyRow(row, width);
    }
    return p;
}

// Encodes through the project's own writer and returns the file's bytes. An empty array means that
// writing or reopening failed, which callers must check. The bytes are read before the temporary
// directory goes out of scope and is deleted.
QByteArray lzwTiff(const PixelBuffer &pixels)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.tif"));
    WriteRequest request;
    request.pixels = pixels;
    // 5 is the TIFF tag value for LZW.
    request.properties.insert(QLatin1String(key::TIFFDictionary),
                              QVariantMap{{QLatin1String(key::TIFFCompression), 5}});
    if (!ImageDestination::writeImage(file, QStringLiteral("image/tiff"), request))
        return {};
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TiffReduce, StripReductionMatchesReducingTheFullDecode)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        const QByteArray data = lzwTiff(pattern(3000, 2000, alpha));
        ASSERT_FALSE(data.isEmpty());
        std::shared_ptr<ImageSource> source = ImageSource::createWithData(data);
        ASSERT_TRUE(source);
        std::optional<PixelBuffer> full = source->createImageAtIndex(0);
        ASSERT_TRUE(full);
        std::optional<PixelBuffer> reduced = source->createThumbnailAtIndex(0, 512);
        ASSERT_TRUE(reduced);
        // The long side becomes 512 and the other follows: 2000 * 512 / 3000 = 341.3, giving 341.
        ASSERT_EQ(QSize(reduced->width, reduced->height), QSize(512, 341));
        const PixelBuffer expected = resampleToFit(*full, 512);
        EXPECT_EQ(decodetest::firstDifference(*reduced, expected, 1).toStdString(), "");
    }
}

TEST(TiffReduce, ReducedDecodeNeverHoldsTheFullFrame)
{
    // The full RGBA frame is 24 MB; the reduction holds a strip and 0.7 MB of output.
    const QByteArray data = lzwTiff(pattern(3000, 2000, false));
    ASSERT_FALSE(data.isEmpty());
    std::shared_ptr<ImageSource> source = ImageSource::createWithData(data);
    ASSERT_TRUE(source);
    // Encoding and opening are done beforehand, so the callback holds just the reduction. The
    // ceiling of 8 MiB lies between the two sizes above.
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(8) << 20, [&] {
        std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 512);
        // The size is part of the result, so a decode that gives up early does not pass for a
        // frugal one.
        return thumb && thumb->width == 512 && thumb->height == 341;
    }));
}

} // namespace
