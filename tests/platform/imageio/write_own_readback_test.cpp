// What the writers produce is read back by our own image sources: type,
// stored size, orientation, resolution, TIFF compression and pixels agree.
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/write_readback.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace imageio;
using namespace writetest;

namespace {

// The flags say which checks apply to a format: lossless turns on the exact comparison of rows,
// and hasDpi the check of the resolution.
struct Case {
    const char *type;
    bool lossless;
    bool hasDpi;
};

class WriteOwnReadback : public ::testing::TestWithParam<Case> {};

TEST_P(WriteOwnReadback, SourceSeesWhatWasWritten)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    WriteRequest r;
    r.pixels = quadrants(64, 48, true);
    // The carried orientation 8 disagrees with the 1 requested below, so a source that reports 8
    // shows an entry that was not corrected.
    r.metadata.exif = makeExifBlock({{"Exif.Image.Model", "TestCam X1"}, {"Exif.Image.Orientation", "8"}}, true);
    r.properties = {{QLatin1String(key::Orientation), 1},
                    {QLatin1String(key::DPIWidth), 300.0},
                    {QLatin1String(key::DPIHeight), 300.0},
                    {QLatin1String(key::TIFFDictionary), QVariantMap{{QLatin1String(key::TIFFCompression), 32773}}}};
    // The name has no extension, so it gives the source no hint of the type and the type check
    // below rests on the content.
    const QString file = dir.filePath(QStringLiteral("own"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QLatin1String(c.type), r));

    const auto source = ImageSource::createWithPath(file);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), QLatin1String(c.type));
    const QVariantMap p = source->propertiesAtIndex(0);
    EXPECT_EQ(p.value(QLatin1String(key::PixelWidth)).toInt(), 64);
    EXPECT_EQ(p.value(QLatin1String(key::PixelHeight)).toInt(), 48);
    // BMP has no place for EXIF, so neither the orientation nor the camera model can be expected
    // back.
    if (QLatin1String(c.type) != QLatin1String("image/bmp")) {
        EXPECT_EQ(p.value(QLatin1String(key::Orientation)).toInt(), 1);
        EXPECT_EQ(p.value(QLatin1String(key::TIFFDictionary)).toMap().value(QStringLiteral("Model")).toString(),
                  QStringLiteral("TestCam X1"));
    }
    if (c.hasDpi) {
        EXPECT_NEAR(p.value(QLatin1String(key::DPIWidth)).toDouble(), 300.0, 0.5);
    }
    if (QLatin1String(c.type) == QLatin1String("image/tiff")) {
        EXPECT_EQ(p.value(QLatin1String(key::TIFFDictionary)).toMap().value(QStringLiteral("Compression")).toInt(),
                  32773);
    }

    const auto decoded = source->createImageAtIndex(0);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 64);
    ASSERT_EQ(decoded->height, 48);
    // Compares premultiplied bytes, so alpha must survive the trip through straight colour and
    // back. A half-opaque white of 128 is written as 255 with alpha 128 and returns as 255 * 128 /
    // 255 = 128.
    if (c.lossless) {
        for (int y = 0; y < 48; ++y)
            ASSERT_EQ(std::memcmp(decoded->row(y), r.pixels.row(y), r.pixels.bytesPerRow()), 0) << "row " << y;
    }
}

// JPEG 2000 is marked as lossy because no quality is requested, and its resolution is not checked.
INSTANTIATE_TEST_SUITE_P(Formats, WriteOwnReadback,
                         ::testing::Values(Case{"image/jpeg", false, true}, Case{"image/png", true, true},
                                           Case{"image/tiff", true, true}, Case{"image/bmp", true, true},
                                           Case{"image/jp2", false, false}),
                         [](const auto &info) { return std::string(info.param.type).substr(6); });

} // namespace
