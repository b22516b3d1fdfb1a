// Round trips of every writer: what is written reads back, through readers
// other than ours, with its size, pixels, alpha, resolution and compression.
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

#include <QFileInfo>
#include <cmath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace imageio;
using namespace writetest;

namespace {

struct Format {
    const char *type;
    const char *extension;
    int tolerance;      // per channel, for lossy formats
    bool keepsAlpha;
};

// Tolerance 0 demands exact channel values. The 40 for JPEG and JPEG 2000 is loose enough for
// compression error, yet far below the 255 steps between the quadrant colours, so a swapped
// channel still fails.
const Format kFormats[] = {
    {"image/jpeg", "jpg", 40, false},
    {"image/png", "png", 0, true},
    {"image/tiff", "tif", 0, true},
    {"image/bmp", "bmp", 0, true},
    {"image/jp2", "jp2", 40, true},
};

// Leaves the request's metadata blocks unset, so whatever a test finds in the written file comes
// from the pixels and properties given here.
WriteRequest requestFor(const PixelBuffer &pixels, const QVariantMap &properties = {})
{
    WriteRequest r;
    r.pixels = pixels;
    r.properties = properties;
    return r;
}

// Straight RGBA of a read-back pixel.
std::array<int, 4> at(const QImage &image, int x, int y)
{
    // The image must hold four bytes per pixel in R, G, B, A memory order, and the point must lie
    // inside it. The pointer arithmetic relies on both.
    const uint8_t *p = image.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const std::array<int, 4> &got, const std::array<int, 4> &want, int tolerance, const char *where)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << where << " channel " << c;
}

class WriteFormats : public ::testing::TestWithParam<Format> {
protected:
    QTemporaryDir dir;
    // Uses the extension of the current parameter, so this can only be called from a TEST_P body.
    QString path(const char *name) const
    {
        return dir.filePath(QString::fromLatin1(name) + QLatin1Char('.') + QLatin1String(GetParam().extension));
    }
};

TEST_P(WriteFormats, OpaquePictureReadsBackWithItsSizeAndQuadrants)
{
    const Format f = GetParam();
    const QString file = path("opaque");
    ASSERT_TRUE(ImageDestination::writeImage(file, QLatin1String(f.type), requestFor(quadrants(64, 48))));
    const QImage back = readBack(file, QLatin1String(f.type));
    ASSERT_FALSE(back.isNull());
    // At 64 by 48 each quadrant is 32 by 24, so the samples below sit at offsets 16 and 12 inside
    // their quadrant, far from the colour edges where lossy codecs smear.
    EXPECT_EQ(back.size(), QSize(64, 48));
    // Quadrant centres, top row first: a writer that flips rows or swaps
    // channels fails here.
    expectNear(at(back, 16, 12), {255, 0, 0, 255}, f.tolerance, "top-left");
    expectNear(at(back, 48, 12), {0, 255, 0, 255}, f.tolerance, "top-right");
    expectNear(at(back, 16, 36), {0, 0, 255, 255}, f.tolerance, "bottom-left");
    expectNear(at(back, 48, 36), {255, 255, 255, 255}, f.tolerance, "bottom-right");
}

TEST_P(WriteFormats, TranslucentPixelsAreWrittenStraightWhereTheFormatHasAlpha)
{
    const Format f = GetParam();
    const QString file = path("alpha");
    ASSERT_TRUE(ImageDestination::writeImage(file, QLatin1String(f.type), requestFor(quadrants(64, 48, true))));
    const QImage back = readBack(file, QLatin1String(f.type));
    ASSERT_FALSE(back.isNull());
    // Undoing premultiplication involves rounding, so the translucent sample gets at least one
    // level of slack even where the format's own tolerance is 0.
    if (f.keepsAlpha) {
        // Premultiplied (128, 128, 128, 128) is white at half opacity.
        expectNear(at(back, 48, 36), {255, 255, 255, 128}, std::max(1, f.tolerance), "translucent");
        expectNear(at(back, 16, 12), {255, 0, 0, 255}, f.tolerance, "opaque");
    } else {
        // No alpha in the format: the colour as laid over black.
        expectNear(at(back, 48, 36), {128, 128, 128, 255}, f.tolerance, "flattened");
    }
}

TEST_P(WriteFormats, OddSizesAndSinglePixelsWork)
{
    const Format f = GetParam();
    // One pixel leaves no room for four quadrants, 3 by 7 gives rows whose byte count needs
    // padding in some formats, and 33 is one more than a multiple of JPEG's 8-pixel block.
    for (const QSize size : {QSize(1, 1), QSize(3, 7), QSize(33, 2)}) {
        // The same path is used for each size, so the later rounds also write over an existing
        // file.
        const QString file = path("odd");
        ASSERT_TRUE(ImageDestination::writeImage(file, QLatin1String(f.type),
                                                 requestFor(quadrants(size.width(), size.height()))))
            << size.width() << "x" << size.height();
        EXPECT_EQ(readBack(file, QLatin1String(f.type)).size(), size);
    }
}

// The extension serves as the test name suffix because GoogleTest allows only letters, digits and
// underscores there, and the type strings contain a slash.
INSTANTIATE_TEST_SUITE_P(AllFormats, WriteFormats, ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.extension); });

TEST(WriteTiff, EachCompressionIsRecordedAndLossless)
{
    QTemporaryDir dir;
    struct Case {
        QVariant requested;
        int written;
    };
    // In the TIFF Compression tag 1 means none, 5 is LZW and 32773 is PackBits. A missing request
    // and the unsupported 7 both have to end up as 1, not as a failed save.
    const Case cases[] = {{1, 1}, {5, 5}, {32773, 32773}, {QVariant(), 1}, {7, 1} /* JPEG-in-TIFF: not offered */};
    const PixelBuffer pixels = detailed(40, 30);
    // QImage equality also compares the pixel format, so the original is brought to the format the
    // read-back image is expected in.
    const QImage original = toQImage(pixels).convertToFormat(QImage::Format_RGBA8888);
    for (const Case &c : cases) {
        QVariantMap tiff;
        if (c.requested.isValid())
            tiff.insert(QLatin1String(key::TIFFCompression), c.requested);
        const QString file = dir.filePath(QStringLiteral("c.tif"));
        ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/tiff"),
                                                 requestFor(pixels, {{QLatin1String(key::TIFFDictionary), tiff}})));
        EXPECT_EQ(readTiffTags(file).compression, c.written) << c.requested.toInt();
        EXPECT_EQ(readBack(file, QStringLiteral("image/tiff")), original) << c.requested.toInt();
    }
}

TEST(WriteJp2, QualityOneIsLossless)
{
    QTemporaryDir dir;
    const PixelBuffer pixels = detailed(40, 30);
    const QString file = dir.filePath(QStringLiteral("q.jp2"));
    // Quality 1.0 must switch JPEG 2000 to exact coding, so the comparison below has no tolerance,
    // unlike the default-quality round trips above.
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/jp2"),
                                             requestFor(pixels, {{QLatin1String(key::LossyCompressionQuality), 1.0}})));
    EXPECT_EQ(readBack(file, QStringLiteral("image/jp2")), toQImage(pixels).convertToFormat(QImage::Format_RGBA8888));
}

TEST(WriteQuality, LowerQualityGivesSmallerLossyFiles)
{
    QTemporaryDir dir;
    const PixelBuffer pixels = detailed(160, 120);
    for (const char *type : {"image/jpeg", "image/jp2"}) {
        // Starting from 0 makes the first comparison demand a file that is not empty.
        qint64 previous = 0;
        // Must stay in ascending order, since each size is compared with the one before it and has
        // to be strictly larger.
        for (double q : {0.2, 0.5, 0.9, 1.0}) {
            // The name carries neither type nor extension, so the JPEG 2000 round replaces the
            // JPEG files. The encoder is chosen by the type argument alone.
            const QString file = dir.filePath(QStringLiteral("q%1").arg(q));
            ASSERT_TRUE(ImageDestination::writeImage(
                file, QLatin1String(type), requestFor(pixels, {{QLatin1String(key::LossyCompressionQuality), q}})));
            const qint64 size = QFileInfo(file).size();
            EXPECT_GT(size, previous) << type << " quality " << q;
            previous = size;
        }
    }
}

TEST(WriteResolution, DpiIsRecordedInEachFormatsHeader)
{
    QTemporaryDir dir;
    // The two axes differ so that a writer that swaps them, or records one value for both, fails.
    const QVariantMap properties = {{QLatin1String(key::DPIWidth), 300.0}, {QLatin1String(key::DPIHeight), 150.0}};
    for (const char *type : {"image/jpeg", "image/png", "image/bmp"}) {
        const QString file = dir.filePath(QStringLiteral("r"));
        ASSERT_TRUE(ImageDestination::writeImage(file, QLatin1String(type), requestFor(quadrants(8, 8), properties)));
        const QImage back = readBack(file, QLatin1String(type));
        // These headers store whole dots per metre or similar units: 300 dpi is 11811.02 per
        // metre, stored as 11811, which reads back as 299.9994. The tolerance covers that
        // rounding.
        EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 300.0, 0.6) << type;
        EXPECT_NEAR(back.dotsPerMeterY() * 0.0254, 150.0, 0.6) << type;
    }
    // TIFF stores resolution as a fraction, so 300 and 150 are expected exactly, and unit 2 says
    // they are per inch.
    const QString tif = dir.filePath(QStringLiteral("r.tif"));
    ASSERT_TRUE(ImageDestination::writeImage(tif, QStringLiteral("image/tiff"), requestFor(quadrants(8, 8), properties)));
    const TiffTags tags = readTiffTags(tif);
    EXPECT_DOUBLE_EQ(tags.xResolution, 300.0);
    EXPECT_DOUBLE_EQ(tags.yResolution, 150.0);
    EXPECT_EQ(tags.resolutionUnit, 2);
}

TEST(WriteResolution, TiffDictionaryResolutionInCentimetresIsConverted)
{
    QTemporaryDir dir;
    // Unit 3 is centimetres, so 100 per centimetre has to become 100 * 2.54 = 254 dots per inch.
    const QVariantMap tiff = {{QStringLiteral("XResolution"), 100.0},
                              {QStringLiteral("YResolution"), 100.0},
                              {QStringLiteral("ResolutionUnit"), 3}};
    const QString file = dir.filePath(QStringLiteral("r.png"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/png"),
                                             requestFor(quadrants(8, 8), {{QLatin1String(key::TIFFDictionary), tiff}})));
    EXPECT_NEAR(readBack(file, QStringLiteral("image/png")).dotsPerMeterX() * 0.0254, 254.0, 0.6);
}

TEST(WriteRequests, RefusedRequestsWriteNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(ImageDestination::writeImage(file, QStringLiteral("image/gif"), requestFor(quadrants(4, 4)), &error));
    EXPECT_FALSE(error.isEmpty());
    // Covers a null pixel buffer, and also a caller that passes no error string.
    EXPECT_FALSE(ImageDestination::writeImage(file, QStringLiteral("image/png"), requestFor(PixelBuffer())));
    // Both refused requests used this path, so one check shows that neither of them created the
    // file.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(ImageDestination::canWriteType(QStringLiteral("image/jp2")));
    EXPECT_FALSE(ImageDestination::canWriteType(QStringLiteral("image/webp")));
}

TEST(WriteRequests, MalformedPropertiesFallBackToDefaults)
{
    QTemporaryDir dir;
    // Each entry is wrong in its own way: out of range, not a number, negative, or text where a
    // number is expected. None of them may make the save fail.
    const QVariantMap hostile = {
        {QLatin1String(key::Orientation), 99},
        {QLatin1String(key::DPIWidth), std::nan("")},
        {QLatin1String(key::DPIHeight), -5.0},
        {QLatin1String(key::LossyCompressionQuality), QStringLiteral("high")},
        {QLatin1String(key::TIFFDictionary), QVariantMap{{QLatin1String(key::TIFFCompression), QStringLiteral("LZW")},
                                                         {QStringLiteral("Orientation"), -3}}},
    };
    const QString tif = dir.filePath(QStringLiteral("h.tif"));
    ASSERT_TRUE(ImageDestination::writeImage(tif, QStringLiteral("image/tiff"), requestFor(quadrants(8, 8), hostile)));
    const TiffTags tags = readTiffTags(tif);
    // The text "LZW" is not turned into the numeric code 5, so the default 1 is written.
    EXPECT_EQ(tags.compression, 1);
    EXPECT_EQ(tags.orientation, 0) << "an orientation out of 1..8 must not be written";
    EXPECT_EQ(tags.xResolution, 0.0);
    // The JPEG pass runs the same map through an encoder that does use the quality value, which is
    // the text "high" here.
    const QString jpg = dir.filePath(QStringLiteral("h.jpg"));
    ASSERT_TRUE(ImageDestination::writeImage(jpg, QStringLiteral("image/jpeg"), requestFor(quadrants(8, 8), hostile)));
    EXPECT_EQ(readMetadata(jpg).count("Exif.Image.Orientation"), 0u);
}

} // namespace
