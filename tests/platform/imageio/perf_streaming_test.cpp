// Reduced decodes that reduce the rows as the codec hands them over: the same
// pixels as reducing a whole frame, without ever holding the full-size frame.
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/JpegSource.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"
#include "support/read1_fixtures.h"

#include <QString>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

#define REQUIRE_CORPUS()                \
    if (!decodetest::corpusAvailable()) \
        GTEST_SKIP() << "no image corpus";

TEST(PerfStreaming, JpegReductionMatchesReducingTheScaledFrame)
{
    REQUIRE_CORPUS();
    // Plain, CMYK, with an embedded RGB profile, gray, and cut short.
    const struct {
        const char *file;
        int keepPercent;
    } cases[] = {
        {"jpeg/libjpeg-turbo/testorig.jpg", 100}, {"jpeg/pillow/pil_sample_cmyk.jpg", 100},
        {"jpeg/pillow/icc_profile_big.jpg", 100}, {"jpeg/pillow/hopper_gray.jpg", 100},
        {"jpeg/libjpeg-turbo/testorig.jpg", 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 (%2%)").arg(QLatin1String(c.file)).arg(c.keepPercent).toStdString());
        QByteArray data = decodetest::readFile(decodetest::corpusPath(QString::fromLatin1(c.file)));
        data.truncate(data.size() * c.keepPercent / 100);
        std::shared_ptr<ImageSource> source = ImageSource::createWithData(data);
        ASSERT_TRUE(source);
        const int width = source->propertiesAtIndex(0).value(QStringLiteral("PixelWidth")).toInt();
        const int height = source->propertiesAtIndex(0).value(QStringLiteral("PixelHeight")).toInt();
        // The half-scale DCT output, taken as it is...
        const int half = std::max((width + 1) / 2, (height + 1) / 2);
        std::optional<PixelBuffer> scaled = source->createThumbnailAtIndex(0, half);
        ASSERT_TRUE(scaled);
        ASSERT_EQ(QSize(scaled->width, scaled->height), jpeg::lastDecodedSize());
        // ...and a size between the half and the quarter scale, made while decoding.
        const int wanted = half * 3 / 4;
        std::optional<PixelBuffer> reduced = source->createThumbnailAtIndex(0, wanted);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(jpeg::lastDecodedSize(), QSize(scaled->width, scaled->height));
        EXPECT_EQ(std::max(reduced->width, reduced->height), wanted);
        const PixelBuffer expected = resample(*scaled, reduced->width, reduced->height);
        EXPECT_EQ(decodetest::firstDifference(*reduced, expected, 1).toStdString(), "");
    }
}

TEST(PerfStreaming, ReducedPngNeverHoldsTheFullFrame)
{
    // 6000 x 4000: a full RGBA frame is 96 MB; the 1024-pixel reduction is under 3 MB.
    const QByteArray data = read1test::grayPng(6000, 4000);
    ASSERT_FALSE(data.isEmpty());
    std::shared_ptr<ImageSource> source = ImageSource::createWithData(data);
    ASSERT_TRUE(source);
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(24) << 20, [&] {
        std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 1024);
        if (!thumb || thumb->width != 1024 || thumb->height != 683)
            return false;
        // Left half black, right half the gray ramp averaged, all opaque.
        const uint8_t *row = thumb->row(300);
        return row[100 * 4] == 0 && row[100 * 4 + 3] == 255 && row[800 * 4] > 40 && row[800 * 4 + 3] == 255;
    }));
}

} // namespace
