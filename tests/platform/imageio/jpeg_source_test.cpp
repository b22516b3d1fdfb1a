// JPEG source: reference decodes, DCT-scaled reductions, EXIF properties,
// orientation kept as stored, embedded thumbnails, invalid files.
#include "platform/imageio/Codecs.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/JpegSource.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"
#include "support/write_readback.h"

#include <QFileInfo>
#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

#include <thread>

using namespace imageio;

namespace {

using decodetest::openCorpus;

// Turns a QImage into a PixelBuffer so that the channel difference helpers can compare it. The
// pixels are four bytes each in the order R, G, B, A, with the colours multiplied by alpha.
PixelBuffer fromImage(const QImage &image)
{
    const QImage i = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    PixelBuffer b = PixelBuffer::allocate(i.width(), i.height());
    // Copied row by row, as the two classes each keep their own row layout. The buffer's row
    // length must not exceed the scan line's 4 x width bytes, or the copy would read past the
    // line.
    for (int y = 0; y < i.height(); ++y)
        std::memcpy(b.row(y), i.constScanLine(y), b.bytesPerRow());
    return b;
}

TEST(JpegSource, ReftestImagesMatchTheirReferences)
{
    REQUIRE_IMAGE_CORPUS();
    const QString dir = QStringLiteral("jpeg/jpeg-decoder-reftest");
    // The list holds one path per line, relative to the reftest folder; blank lines are dropped.
    const QStringList disabled = QString::fromUtf8(decodetest::readFile(decodetest::corpusPath(dir + "/disabled.list")))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int compared = 0;
    for (const QString &file : decodetest::corpusFiles(dir, {QStringLiteral("*.jpg")})) {
        // The lossless files are expected not to decode and are checked in
        // UnsupportedAndDamagedFilesGiveNone.
        if (file.contains(QLatin1String("/lossless/")))
            continue;
        // Cuts the folder and its slash, so that "jpeg/jpeg-decoder-reftest/a/b.jpg" becomes
        // "a/b.jpg", the form compared with the disabled list.
        const QString relative = QString(file).remove(0, dir.size() + 1);
        if (disabled.contains(relative))
            continue;
        SCOPED_TRACE(file.toStdString());
        std::shared_ptr<ImageSource> source = openCorpus(file);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), QStringLiteral("image/jpeg"));
        std::optional<PixelBuffer> image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        const QString ref = decodetest::corpusPath(QString(file).replace(QLatin1String(".jpg"), QLatin1String(".png")));
        // A file without a PNG beside it has still had to open and decode, but isn't counted as
        // compared.
        if (!QFileInfo::exists(ref))
            continue;
        const PixelBuffer expected = decodetest::referenceImage(ref);
        // Different IDCT and upsampling choices differ by a few steps here and there.
        EXPECT_LE(decodetest::meanChannelDifference(*image, expected), 1.5);
        // The mean finds a shift over the whole picture; the maximum finds a small damaged area
        // that the mean would hide.
        EXPECT_LE(decodetest::maxChannelDifference(*image, expected), 48);
        ++compared;
    }
    // Keeps the test from passing when the corpus has lost its images or references and the loop
    // compared next to nothing.
    EXPECT_GT(compared, 20);
}

TEST(JpegSource, ColourSpacesMatchTheirSources)
{
    REQUIRE_IMAGE_CORPUS();
    // The same picture as gray, CMYK (Adobe), RGB and YCbCr in several subsamplings,
    // beside the lossless PNG it was made from.
    const struct {
        const char *jpeg;
        const char *png;
        // The largest mean channel difference allowed, set for each pair: 1 for the testorig pair,
        // up to 8 for the RGB file and the q50 4:1:0 file.
        double mean;
    } cases[] = {
        {"jpeg/go-image/video-001.jpeg", "jpeg/go-image/video-001.png", 4},
        {"jpeg/go-image/video-005.gray.jpeg", "jpeg/go-image/video-005.gray.png", 4},
        {"jpeg/pillow/pil_sample_cmyk.jpg", "jpeg/pillow/pil_sample_rgb.jpg", 6},
        {"jpeg/go-image/video-001.rgb.jpeg", "jpeg/go-image/video-001.png", 8},
        {"jpeg/go-image/video-001.q50.410.jpeg", "jpeg/go-image/video-001.png", 8},
        {"jpeg/go-image/video-001.progressive.jpeg", "jpeg/go-image/video-001.png", 4},
        {"jpeg/libjpeg-turbo/testorig.jpg", "jpeg/libjpeg-turbo/testorig.ppm", 1},
        {"jpeg/libjpeg-turbo/testimgari.jpg", "jpeg/libjpeg-turbo/testorig.ppm", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jpeg);
        std::shared_ptr<ImageSource> source = openCorpus(QString::fromLatin1(c.jpeg));
        ASSERT_TRUE(source);
        std::optional<PixelBuffer> image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        EXPECT_LE(decodetest::meanChannelDifference(*image, decodetest::referenceImage(decodetest::corpusPath(c.png))),
                  c.mean);
    }
    // The pixels of the CMYK file are compared as RGB above, yet the properties must still name
    // the model the file is stored in.
    EXPECT_EQ(openCorpus(QStringLiteral("jpeg/pillow/pil_sample_cmyk.jpg"))->propertiesAtIndex(0).value(key::ColorModel),
              QStringLiteral("CMYK"));
}

TEST(JpegSource, ReducedDecodeUsesDctScalingAndHitsTheMaximum)
{
    REQUIRE_IMAGE_CORPUS();
    std::shared_ptr<ImageSource> source = openCorpus(QStringLiteral("jpeg/gdk-pixbuf/issue70.jpg"));
    ASSERT_TRUE(source);
    const int width = source->propertiesAtIndex(0).value(key::PixelWidth).toInt();
    const int height = source->propertiesAtIndex(0).value(key::PixelHeight).toInt();
    ASSERT_EQ(width, 3120);
    ASSERT_EQ(height, 4208);
    // The decoder should take the smallest scale whose longer side still reaches the maximum. 4208
    // / 8 is 526, so 526 is served by 1/8, while 527 needs 1/4 with its 1052 rows; 1053 needs 1/2
    // with 2104, and 3000 the full size.
    const struct {
        int max;
        QSize libjpegOutput;   // the 1/8, 1/4, 1/2 and full scales
    } cases[] = {
        {256, QSize(390, 526)}, {526, QSize(390, 526)}, {527, QSize(780, 1052)},
        {1000, QSize(780, 1052)}, {1053, QSize(1560, 2104)}, {3000, QSize(3120, 4208)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max);
        std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, c.max);
        ASSERT_TRUE(thumb);
        // Tells the size of the latest decode, so it has to be read before anything else is
        // decoded. It shows that the reduction took place in the decoder and not only in the
        // resampling afterwards.
        EXPECT_EQ(jpeg::lastDecodedSize(), c.libjpegOutput);
        // The scaled decode is only a step: for 256 the 390 x 526 result is reduced further until
        // the longer side is exactly 256.
        EXPECT_EQ(std::max(thumb->width, thumb->height), c.max);
        EXPECT_EQ(QSize(thumb->width, thumb->height), fitSize(width, height, c.max));
    }
    // Larger than the image: the image itself.
    std::optional<PixelBuffer> whole = source->createThumbnailAtIndex(0, 5000);
    // 5000 is above the longer side of 4208, and a thumbnail is never enlarged past the stored
    // size.
    ASSERT_TRUE(whole);
    EXPECT_EQ(QSize(whole->width, whole->height), QSize(width, height));
}

TEST(JpegSource, ReducedDecodeLooksLikeTheFullDecodeReduced)
{
    REQUIRE_IMAGE_CORPUS();
    std::shared_ptr<ImageSource> source = openCorpus(QStringLiteral("jpeg/libjpeg-turbo/testorig.jpg"));
    std::optional<PixelBuffer> full = source->createImageAtIndex(0);
    std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 64);
    ASSERT_TRUE(full && thumb);
    // The two ways to 64 pixels filter differently, one partly in the DCT and one on the full
    // pixels, so a small mean difference is allowed.
    EXPECT_LE(decodetest::meanChannelDifference(*thumb, resampleToFit(*full, 64)), 3);
}

TEST(JpegSource, EightOrientationsAreReportedAndNotApplied)
{
    REQUIRE_IMAGE_CORPUS();
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const QVariantMap p =
            openCorpus(QStringLiteral("exif-orientation/goexif/f%1-exif.jpg").arg(n))->propertiesAtIndex(0);
        // The type is checked apart from the value, because toInt() would also accept the number
        // held as a string.
        EXPECT_EQ(p.value(key::Orientation).typeId(), QMetaType::Int);
        EXPECT_EQ(p.value(key::Orientation).toInt(), n);
        // The same value has to appear at the top level and in the TIFF dictionary.
        EXPECT_EQ(p.value(key::TIFFDictionary).toMap().value(QStringLiteral("Orientation")).toInt(), n);
        EXPECT_EQ(openCorpus(QStringLiteral("exif-orientation/imaging/orientation_%1.jpg").arg(n))
                      ->propertiesAtIndex(0)
                      .value(key::Orientation)
                      .toInt(),
                  n);
    }
    // The key must be absent, which only contains() can show: toInt() on a missing value gives 0
    // as well.
    EXPECT_FALSE(openCorpus(QStringLiteral("exif-orientation/imaging/orientation_0.jpg"))
                     ->propertiesAtIndex(0)
                     .contains(key::Orientation));
    // Orientation 6 is stored turned a quarter anticlockwise: the pixels come
    // as stored, and turning them clockwise gives the upright picture.
    std::shared_ptr<ImageSource> upright = openCorpus(QStringLiteral("exif-orientation/recurser/Landscape_1.jpg"));
    std::shared_ptr<ImageSource> turned = openCorpus(QStringLiteral("exif-orientation/recurser/Landscape_6.jpg"));
    std::optional<PixelBuffer> a = upright->createThumbnailAtIndex(0, 180);
    std::optional<PixelBuffer> b = turned->createThumbnailAtIndex(0, 180);
    ASSERT_TRUE(a && b);
    // The sizes prove that nothing was turned on the way: the same scene comes as 180 x 120 from
    // one file and as 120 x 180 from the other, the longer side being 180 in both.
    EXPECT_EQ(QSize(a->width, a->height), QSize(180, 120));
    EXPECT_EQ(QSize(b->width, b->height), QSize(120, 180));
    // With Qt's y axis pointing down, a positive angle turns clockwise, so 120 x 180 becomes 180 x
    // 120 and can be compared with the upright picture.
    const PixelBuffer rotated = fromImage(writetest::toQImage(*b).transformed(QTransform().rotate(90)));
    // The two files are separate JPEG encodings, reduced along different axes, so they agree only
    // on average.
    EXPECT_LE(decodetest::meanChannelDifference(*a, rotated), 6);
}

TEST(JpegSource, ExifPropertiesHaveTheirTypes)
{
    REQUIRE_IMAGE_CORPUS();
    const QVariantMap p = openCorpus(QStringLiteral("exif-samples/ianare/jpg/Canon_40D.jpg"))->propertiesAtIndex(0);
    EXPECT_EQ(p.value(key::PixelWidth).toInt(), 100);
    EXPECT_EQ(p.value(key::PixelHeight).toInt(), 68);
    EXPECT_EQ(p.value(key::DPIWidth).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(p.value(key::DPIWidth).toDouble(), 72);
    const QVariantMap tiff = p.value(key::TIFFDictionary).toMap();
    EXPECT_EQ(tiff.value(QStringLiteral("Make")).toString(), QStringLiteral("Canon"));
    EXPECT_EQ(tiff.value(QStringLiteral("Model")).toString(), QStringLiteral("Canon EOS 40D"));
    EXPECT_DOUBLE_EQ(tiff.value(QStringLiteral("XResolution")).toDouble(), 72);
    // Unit 2 is the inch, so XResolution is already in dots per inch and equals the DPIWidth of 72
    // above.
    EXPECT_EQ(tiff.value(QStringLiteral("ResolutionUnit")).toInt(), 2);
    const QVariantMap exif = p.value(key::ExifDictionary).toMap();
    EXPECT_EQ(exif.value(QStringLiteral("ExposureTime")).typeId(), QMetaType::Double);
    // Rationals are handed out as their quotient: 1/160 s is 0.00625.
    EXPECT_DOUBLE_EQ(exif.value(QStringLiteral("ExposureTime")).toDouble(), 0.00625);
    EXPECT_DOUBLE_EQ(exif.value(QStringLiteral("FNumber")).toDouble(), 7.1);
    EXPECT_DOUBLE_EQ(exif.value(QStringLiteral("FocalLength")).toDouble(), 135);
    EXPECT_DOUBLE_EQ(exif.value(QStringLiteral("ExposureBiasValue")).toDouble(), 0);
    // The speed is a list even when it has one entry, since the EXIF tag may hold several values.
    EXPECT_EQ(exif.value(QStringLiteral("ISOSpeedRatings")).toList(), QVariantList{100});
    EXPECT_EQ(exif.value(QStringLiteral("Flash")).toInt(), 9);
    EXPECT_EQ(exif.value(QStringLiteral("MeteringMode")).toInt(), 5);
    EXPECT_EQ(exif.value(QStringLiteral("ExposureProgram")).toInt(), 1);
    EXPECT_EQ(exif.value(QStringLiteral("WhiteBalance")).toInt(), 0);
    EXPECT_EQ(exif.value(QStringLiteral("DateTimeOriginal")).toString(), QStringLiteral("2008:05:30 15:56:01"));
    EXPECT_EQ(exif.value(QStringLiteral("PixelXDimension")).toInt(), 100);
    EXPECT_FALSE(openCorpus(QStringLiteral("exif-samples/ianare/jpg/Canon_40D.jpg"))->rawMetadata().exif.isEmpty());

    const QVariantMap lens = openCorpus(QStringLiteral("exif-samples/goexif/samples/has-lens-info.jpg"))->propertiesAtIndex(0);
    EXPECT_EQ(lens.value(key::ExifAuxDictionary).toMap().value(QStringLiteral("LensModel")).toString(),
              QStringLiteral("iPhone 4S back camera 4.28mm f/2.4"));
    EXPECT_NEAR(lens.value(key::ExifDictionary).toMap().value(QStringLiteral("BrightnessValue")).toDouble(), 9.3723, 1e-3);
    // Four numbers by the EXIF standard: the shortest and longest focal length, and the smallest
    // f-number at each.
    EXPECT_EQ(lens.value(key::ExifDictionary).toMap().value(QStringLiteral("LensSpecification")).toList().size(), 4);
}

TEST(JpegSource, ResolutionFromJfifOrExif)
{
    REQUIRE_IMAGE_CORPUS();
    const struct {
        const char *file;
        // The sign picks the check in the loop: a positive value is the expected DPI, 0 takes the
        // expectation from the file's own JFIF density, and a negative value wants no XResolution
        // in the TIFF dictionary. 508 is 200 dots per centimetre times 2.54.
        double dpi;   // 0: none
    } cases[] = {
        {"jpeg/pillow/jfif_unit_cm.jpg", 0},          // filled in below from the JFIF density
        {"jpeg/pillow/exif-200dpcm.jpg", 508},
        {"jpeg/pillow/exif-72dpi-int.jpg", 72},
        {"jpeg/pillow/photoshop-200dpi.jpg", 200},
        {"jpeg/pillow/exif-dpi-zerodivision.jpg", -1},  // a zero denominator: no EXIF value
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::shared_ptr<ImageSource> source = openCorpus(QString::fromLatin1(c.file));
        ASSERT_TRUE(source);
        const QVariantMap p = source->propertiesAtIndex(0);
        if (c.dpi > 0) {
            EXPECT_NEAR(p.value(key::DPIWidth).toDouble(), c.dpi, 0.01);
        } else if (c.dpi < 0) {
            // Only the EXIF value is required to be missing here; nothing is asked of DPIWidth.
            EXPECT_FALSE(p.value(key::TIFFDictionary).toMap().contains(QStringLiteral("XResolution")));
        } else {
            const QVariantMap jfif = p.value(key::JFIFDictionary).toMap();
            // JFIF unit 2 counts dots per centimetre, hence the factor 2.54 below. With another
            // unit the factor would be wrong, so the test stops here.
            ASSERT_EQ(jfif.value(QStringLiteral("DensityUnit")).toInt(), 2);
            EXPECT_NEAR(p.value(key::DPIWidth).toDouble(), jfif.value(QStringLiteral("XDensity")).toDouble() * 2.54, 0.01);
        }
    }
}

TEST(JpegSource, IptcFromPhotoshopBlocks)
{
    REQUIRE_IMAGE_CORPUS();
    std::shared_ptr<ImageSource> source = openCorpus(QStringLiteral("jpeg/pillow/iptc.jpg"));
    ASSERT_TRUE(source);
    const QVariantMap iptc = source->propertiesAtIndex(0).value(key::IPTCDictionary).toMap();
    EXPECT_EQ(iptc.value(QStringLiteral("City")).toString(), QStringLiteral("Budapest"));
    // Each keyword is an entry of its own in IPTC, so the repeated entries must be gathered in one
    // list instead of the last replacing the others.
    EXPECT_EQ(iptc.value(QStringLiteral("Keywords")).toStringList().size(), 7);
    EXPECT_FALSE(source->rawMetadata().iptc.isEmpty());
}

TEST(JpegSource, EmbeddedThumbnailIsTheExifOne)
{
    REQUIRE_IMAGE_CORPUS();
    // Exiv2's test suite extracted these previews; here they are the EXIF thumbnail.
    // Left out: the PowerShot S40 (its first preview is another one) and the
    // Kodak DC210 (no EXIF thumbnail: none is expected).
    int compared = 0;
    for (const QString &file : decodetest::corpusFiles(QStringLiteral("thumbnails/exiv2"), {QStringLiteral("*.jpg")}, false)) {
        if (file.contains(QLatin1String("powershot-s40")))
            continue;
        SCOPED_TRACE(file.toStdString());
        std::shared_ptr<ImageSource> source = openCorpus(file);
        ASSERT_TRUE(source);
        // A limit well above the usual size of an EXIF thumbnail, so that it comes unreduced and
        // can be compared pixel by pixel.
        std::optional<PixelBuffer> thumb = source->copyEmbeddedThumbnail(4096);
        if (file.contains(QLatin1String("kodak-dc210"))) {
            EXPECT_FALSE(thumb);
            continue;
        }
        ASSERT_TRUE(thumb);
        const QString base = QFileInfo(file).completeBaseName();
        std::shared_ptr<ImageSource> preview =
            openCorpus(QStringLiteral("thumbnails/exiv2/preview/%1-preview1.jpg").arg(base));
        ASSERT_TRUE(preview);
        // No tolerance: the preview holds the same JPEG data, so decoding both must give the same
        // pixels.
        EXPECT_EQ(decodetest::maxChannelDifference(*thumb, *preview->createImageAtIndex(0)), 0);
        // At most 256 on the longer side when asked so.
        std::optional<PixelBuffer> small = source->copyEmbeddedThumbnail(64);
        ASSERT_TRUE(small);
        // The limit only ever reduces: a thumbnail of 160 x 120 gets a longer side of 64, while
        // one whose longer side is 50 would keep it.
        EXPECT_EQ(std::max(small->width, small->height), std::min(64, std::max(thumb->width, thumb->height)));
        ++compared;
    }
    EXPECT_GT(compared, 20);
    // A file with no embedded thumbnail gives none; the main image isn't reduced to take its
    // place.
    EXPECT_FALSE(openCorpus(QStringLiteral("jpeg/libjpeg-turbo/testorig.jpg"))->copyEmbeddedThumbnail(256));
}

TEST(JpegSource, UnsupportedAndDamagedFilesGiveNone)
{
    REQUIRE_IMAGE_CORPUS();
    QStringList none = decodetest::corpusFiles(QStringLiteral("jpeg/jpeg-decoder-reftest/lossless"), {QStringLiteral("*.jpg")});
    none << QStringLiteral("jpeg/libjpeg-turbo/monkey12.jpg");
    // EXIF segments without image data (the few full images in that folder excepted).
    for (const QString &f : decodetest::corpusFiles(QStringLiteral("exif-samples/goexif/samples"), {QStringLiteral("*.jpg")}))
        if (!f.endsWith(QLatin1String("has-lens-info.jpg")) && !f.endsWith(QLatin1String("geodegrees_as_string.jpg")))
            none << f;
    // Guards against an empty corpus folder, with which the loop below would check nothing.
    ASSERT_GT(none.size(), 20);
    for (const QString &file : none) {
        SCOPED_TRACE(file.toStdString());
        std::shared_ptr<ImageSource> source = openCorpus(file);
        // Two outcomes are accepted: the file doesn't open at all, or it opens, perhaps for its
        // metadata, and then gives neither an image nor a thumbnail.
        if (source) {
            EXPECT_FALSE(source->createImageAtIndex(0));
            EXPECT_FALSE(source->createThumbnailAtIndex(0, 128));
        }
    }
}

TEST(JpegSource, CancelledDecodeGivesNone)
{
    REQUIRE_IMAGE_CORPUS();
    std::shared_ptr<ImageSource> source = openCorpus(QStringLiteral("jpeg/libjpeg-turbo/testorig.jpg"));
    ASSERT_TRUE(source);
    int polls = 0;
    // Cancelled part way: after the first poll.
    EXPECT_FALSE(source->createImageAtIndex(0, [&] { return ++polls > 1; }));
    EXPECT_GT(polls, 1);
    EXPECT_FALSE(source->createThumbnailAtIndex(0, 32, [] { return true; }));
    // Run after the two cancelled decodes on the same source, so it also shows that they left the
    // source usable.
    EXPECT_TRUE(source->createImageAtIndex(0, [] { return false; }));
    // The file holds one image, so index 1 is out of range: no image and an empty property map,
    // not an error.
    EXPECT_FALSE(source->createImageAtIndex(1));
    EXPECT_TRUE(source->propertiesAtIndex(1).isEmpty());
}

TEST(JpegSource, ParallelDecodesGiveTheSamePixels)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = {QStringLiteral("jpeg/libjpeg-turbo/testorig.jpg"),
                               QStringLiteral("jpeg/pillow/pil_sample_cmyk.jpg"),
                               QStringLiteral("jpeg/gdk-pixbuf/icc-profile.jpeg"),
                               QStringLiteral("jpeg/go-image/video-001.progressive.jpeg")};
    // The bytes are loaded and each file is decoded once on this thread before any other thread
    // starts; these results are what the parallel decodes are measured against.
    std::vector<QByteArray> data;
    std::vector<PixelBuffer> serial;
    for (const QString &f : files) {
        data.push_back(decodetest::readFile(decodetest::corpusPath(f)));
        std::optional<PixelBuffer> image = ImageSource::createWithData(data.back())->createThumbnailAtIndex(0, 100);
        ASSERT_TRUE(image) << f.toStdString();
        serial.push_back(*image);
    }
    // One slot per thread, filled with -2 so that a slot never written can't pass for a match; -3
    // marks a failed decode. The vector has its full size from the start and each thread writes
    // only its own element, so no lock is needed.
    std::vector<int> differences(16, -2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            // Sixteen threads over four files: threads 0, 4, 8 and 12 decode the first one at the
            // same time. Each opens its own source, so the bytes are shared but the source objects
            // aren't.
            const size_t i = size_t(t) % data.size();
            std::shared_ptr<ImageSource> source = ImageSource::createWithData(data[i]);
            std::optional<PixelBuffer> image = source ? source->createThumbnailAtIndex(0, 100) : std::nullopt;
            differences[size_t(t)] = image ? decodetest::maxChannelDifference(*image, serial[i]) : -3;
        });
    // All threads must be joined before the results are read, and before the vectors they refer to
    // go out of scope.
    for (std::thread &t : threads)
        t.join();
    // The expectations run here on the main thread; the workers only record numbers.
    for (int d : differences)
        EXPECT_EQ(d, 0);
}

} // namespace
