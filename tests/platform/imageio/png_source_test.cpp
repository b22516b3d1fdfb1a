// PNG source: PngSuite pixels, invalid files, metadata chunks, size limits.
#include "platform/imageio/Codecs.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"
#include "support/read1_fixtures.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>

using namespace imageio;

namespace {

using decodetest::openCorpus;

// Each file is decoded in full and compared channel by channel with a JSON dump of its pixels.
// Width and height come from the properties, and the image is held to them first, because the dump
// is read with the same two numbers.
TEST(PngSource, PngSuiteValidFilesMatchTheirPixelDumps)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = decodetest::corpusFiles(QStringLiteral("pngsuite/png"), {QStringLiteral("*.png")});
    // A floor on the count, so that an empty or half-installed folder fails here and does not pass
    // with nothing compared.
    ASSERT_GT(files.size(), 150);
    int compared = 0;
    for (const QString &file : files) {
        const QString base = QFileInfo(file).completeBaseName();
        // In PngSuite a leading x marks a deliberately broken file. InvalidFilesGiveNoImage takes
        // those.
        if (base.startsWith(QLatin1Char('x')))
            continue;
        SCOPED_TRACE(file.toStdString());
        std::shared_ptr<ImageSource> source = openCorpus(file);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), QStringLiteral("image/png"));
        const QVariantMap p = source->propertiesAtIndex(0);
        const int width = p.value(key::PixelWidth).toInt();
        const int height = p.value(key::PixelHeight).toInt();
        std::optional<PixelBuffer> image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, height);
        const bool sixteen = p.value(key::Depth).toInt() == 16;
        QString json = decodetest::corpusPath(QStringLiteral("pngsuite/json-rgba/%1_to8.json").arg(base));
        // A _to8 dump wins over the plain one. The last argument of jsonRgba is true just for a
        // 16-bit file without such a dump: with depth 16 and a _to8 file it is false, as it is for
        // any file of 8 bits or fewer.
        const bool reduced = QFileInfo::exists(json);
        if (!reduced)
            json = decodetest::corpusPath(QStringLiteral("pngsuite/json-rgba/%1.json").arg(base));
        const PixelBuffer expected = read1test::jsonRgba(json, width, height, sixteen && !reduced);
        if (expected.isNull())
            continue;   // no dump of 8-bit values for this file
        // The dumps of 16-bit files were reduced to 8 bits by a converter that
        // rounds some values down and others to nearest: allow one step there.
        const int tolerance = p.value(key::Depth).toInt() == 16 ? 1 : 0;
        EXPECT_LE(decodetest::maxChannelDifference(*image, expected), tolerance);
        ++compared;
    }
    // Files without a usable dump are skipped above without a failure. This count keeps those
    // skips from hollowing out the test: more than 140 files must have reached the comparison.
    EXPECT_GT(compared, 140);
}

// A broken file may be refused at either of two points: when it is opened, or when pixels are
// asked for. What must not happen is a source that opens and then hands out an image.
TEST(PngSource, InvalidFilesGiveNoImage)
{
    REQUIRE_IMAGE_CORPUS();
    QStringList files;
    for (const QString &f : decodetest::corpusFiles(QStringLiteral("pngsuite/png"), {QStringLiteral("x*.png")}))
        files << f;
    // empty_ancillary_chunks.png is left out: its only damage is a set of empty
    // ancillary chunks, which libpng drops; its image data is intact and decodes.
    for (const QString &f : decodetest::corpusFiles(QStringLiteral("png/libpng-testpngs/crashers"), {QStringLiteral("*.png")}))
        if (!f.endsWith(QLatin1String("empty_ancillary_chunks.png")))
            files << f;
    files << decodetest::corpusFiles(QStringLiteral("png/image-png/bugfixes"), {QStringLiteral("x_*.png")});
    // invalid-palette.png is left out: only Go's own decoder rejects it, libpng reads it.
    for (const QString &f : decodetest::corpusFiles(QStringLiteral("png/go-image-png"), {QStringLiteral("invalid-*.png")}))
        if (!f.endsWith(QLatin1String("invalid-palette.png")))
            files << f;
    // An APNG whose only frame count is zero and that has no IDAT at all.
    files << QStringLiteral("png/pillow/apng/syntax_num_frames_zero.png");
    // Checked on the joined list, so it fails when several of the folders above are missing, but
    // it does not tell which one.
    ASSERT_GT(files.size(), 40);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        std::shared_ptr<ImageSource> source = openCorpus(file);
        if (!source)
            continue;
        EXPECT_FALSE(source->createImageAtIndex(0));
        // The thumbnail is asked for on its own because a reduction can be made while the rows are
        // decoded, without passing through createImageAtIndex. A refusal there says nothing about
        // this path.
        EXPECT_FALSE(source->createThumbnailAtIndex(0, 64));
    }
}

TEST(PngSource, HugeChunksAreRefusedWithoutALargeAllocation)
{
    REQUIRE_IMAGE_CORPUS();
    // Chunks that declare up to 2 GB in files of a few hundred bytes.
    const QStringList files =
        decodetest::corpusFiles(QStringLiteral("png/libpng-testpngs/crashers"), {QStringLiteral("huge_*.png")});
    ASSERT_GT(files.size(), 15);
    // The whole loop runs under one ceiling of 128 MB (128 << 20 bytes), far below the sizes the
    // chunks declare. The lambda reports through its bool, since the ASSERT macros return void and
    // would not compile in it.
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(128) << 20, [&] {
        for (const QString &file : files) {
            std::shared_ptr<ImageSource> source = openCorpus(file);
            // A file that does not open counts as refused. The first one that yields an image ends
            // the loop and fails the test.
            if (source && source->createImageAtIndex(0))
                return false;
        }
        return true;
    }));
}

TEST(PngSource, OtherCorpusFilesDecode)
{
    REQUIRE_IMAGE_CORPUS();
    QStringList files;
    // Files that are not expected to decode are dropped by folder, by name prefix or by full name.
    // The prefixes are matched against the bare file name, because the path in front of it would
    // hide them; the crashers folder can be seen just in the path.
    for (const QString &folder : {QStringLiteral("png/libpng-testpngs"), QStringLiteral("png/image-rs"),
                                  QStringLiteral("png/pillow"), QStringLiteral("png/go-image-png"),
                                  QStringLiteral("png/image-png")})
        for (const QString &f : decodetest::corpusFiles(folder, {QStringLiteral("*.png")}))
            if (!f.contains(QLatin1String("/crashers/")) && !QFileInfo(f).fileName().startsWith(QLatin1String("x_")) &&
                !QFileInfo(f).fileName().startsWith(QLatin1String("invalid-")) &&
                !f.endsWith(QLatin1String("syntax_num_frames_zero.png")))
                files << f;
    int failures = 0;
    for (const QString &file : files) {
        // checkDecodes is given the way to open a source from bytes and answers with a description
        // of the problem, empty when there is none.
        const QString problem = decodetest::checkDecodes(
            [](const QByteArray &d) { return ImageSource::createWithData(d); }, file);
        if (!problem.isEmpty()) {
            ++failures;
            // ADD_FAILURE does not leave the test, so one run names every file that fails.
            ADD_FAILURE() << file.toStdString() << ": " << problem.toStdString();
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(PngSource, PropertiesCarryTypedKeys)
{
    REQUIRE_IMAGE_CORPUS();
    // cdfn2c08: pHYs 1 pixel per metre, basn6a08: RGBA, exif2c08: an eXIf chunk.
    const QVariantMap rgba = openCorpus(QStringLiteral("pngsuite/png/basn6a08.png"))->propertiesAtIndex(0);
    // toInt() would also turn the string "32" into 32, so the stored type is checked apart from
    // the value. The same goes for the bool below.
    EXPECT_EQ(rgba.value(key::PixelWidth).typeId(), QMetaType::Int);
    EXPECT_EQ(rgba.value(key::PixelWidth).toInt(), 32);
    EXPECT_EQ(rgba.value(key::HasAlpha).typeId(), QMetaType::Bool);
    EXPECT_TRUE(rgba.value(key::HasAlpha).toBool());
    EXPECT_EQ(rgba.value(key::ColorModel).toString(), QStringLiteral("RGB"));

    const QVariantMap gray = openCorpus(QStringLiteral("pngsuite/png/basn0g16.png"))->propertiesAtIndex(0);
    EXPECT_EQ(gray.value(key::ColorModel).toString(), QStringLiteral("Gray"));
    // Depth describes the file, not the decoded frame: it stays 16 here although a PixelBuffer
    // holds 8 bits per channel.
    EXPECT_EQ(gray.value(key::Depth).toInt(), 16);
    EXPECT_FALSE(gray.value(key::HasAlpha).toBool());

    const QVariantMap exif = openCorpus(QStringLiteral("pngsuite/png/exif2c08.png"))->propertiesAtIndex(0);
    // The eXIf chunk has to arrive in two forms: parsed, as entries of the TIFF dictionary, and as
    // raw bytes in rawMetadata(). On failure the keys that were found are printed.
    EXPECT_TRUE(exif.value(key::TIFFDictionary).toMap().contains(QStringLiteral("Copyright")))
        << exif.value(key::TIFFDictionary).toMap().keys().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(openCorpus(QStringLiteral("pngsuite/png/exif2c08.png"))->rawMetadata().exif.isEmpty());
}

// Orientation 3 is a half turn. A missing key would read as 0 through toInt(), and an upright
// image would be 1, so a chunk that is ignored cannot pass by accident.
TEST(PngSource, OrientationFromExifAndXmpChunks)
{
    REQUIRE_IMAGE_CORPUS();
    const struct {
        const char *file;
        int orientation;
    } cases[] = {
        {"exif-orientation/pillow/exif_imagemagick_orientation.png", 3},
        {"exif-orientation/pillow/xmp_tags_orientation.png", 3},
        {"exif-orientation/pillow/xmp_tags_orientation_exiftool.png", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::shared_ptr<ImageSource> source = openCorpus(QString::fromLatin1(c.file));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->propertiesAtIndex(0).value(key::Orientation).toInt(), c.orientation);
    }
}

// 100000 x 100000 is 10^10 pixels, or 40 GB at 4 bytes each, far above the frame limit of 2^28
// pixels. Opening still succeeds and the properties report the declared size; the refusal comes
// when pixels are asked for.
TEST(PngSource, HugeHeaderGivesNoImageWithoutALargeAllocation)
{
    const QByteArray data = read1test::pngWithHeaderSize(100000, 100000);
    std::shared_ptr<ImageSource> source = ImageSource::createWithData(data);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->propertiesAtIndex(0).value(key::PixelWidth).toInt(), 100000);
    // With room for 256 MB more the decode must return, and return none.
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(256) << 20, [&] {
        // Both calls are needed: the frame limit stops the full decode, but a thumbnail made row
        // by row is not bound by it, as the next test shows.
        return !source->createImageAtIndex(0) && !source->createThumbnailAtIndex(0, 256);
    }));
    // A header within the limits still decodes (the rows it lacks are an error: none).
    EXPECT_TRUE(ImageSource::createWithData(read1test::pngWithHeaderSize(4, 4)));
}

// The frame would have 280,000,000 pixels against a limit of 268,435,456, and would take 1.12 GB.
// The ceiling of 64 MB therefore leaves no room for a reduction that collects the rows first.
TEST(PngSource, HugeImageReducesRowByRowWithoutAFullFrame)
{
    // 20000 x 14000 is above the frame limit of 2^28 pixels: no full decode,
    // but a thumbnail made while the rows stream by.
    const QByteArray data = read1test::grayPng(20000, 14000);
    ASSERT_FALSE(data.isEmpty());
    std::shared_ptr<ImageSource> source = ImageSource::createWithData(data);
    ASSERT_TRUE(source);
    // Asked on the same source as the thumbnail below, so a refused full decode must also leave
    // the source usable.
    EXPECT_FALSE(source->createImageAtIndex(0));
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(64) << 20, [&] {
        // Fitting 20000 into 200 divides both sides by 100, so 14000 rows become 140.
        std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 200);
        if (!thumb || thumb->width != 200 || thumb->height != 140)
            return false;
        // Left half black, right half the gray ramp averaged.
        const uint8_t *row = thumb->row(70);
        // Pixel 10 averages source columns 1000 to 1099, inside the black half, and pixel 150
        // averages columns 15000 to 15099, inside the ramp. The bound of 40 just tells the ramp
        // from black. Offset 3 is alpha, which must be opaque in both.
        return row[10 * 4] == 0 && row[10 * 4 + 3] == 255 && row[150 * 4] > 40 && row[150 * 4 + 3] == 255;
    }));
}

TEST(PngSource, StreamedReductionMatchesTheFullOne)
{
    REQUIRE_IMAGE_CORPUS();
    // Non-interlaced files reduce while decoding, interlaced ones after; both agree
    // with resampling the full decode.
    for (const char *file : {"pngsuite/png/basn6a08.png", "pngsuite/png/basi6a08.png", "pngsuite/png/tbbn3p08.png",
                             "png/pillow/icc_profile.png"}) {
        SCOPED_TRACE(file);
        std::shared_ptr<ImageSource> source = openCorpus(QString::fromLatin1(file));
        ASSERT_TRUE(source);
        std::optional<PixelBuffer> full = source->createImageAtIndex(0);
        // 13 does not divide a 32-pixel side: each target pixel then covers about 2.46 source
        // columns, so the shared columns at its edges are weighted too.
        std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 13);
        ASSERT_TRUE(full && thumb);
        // One step of difference is allowed for rounding between the two ways of reducing.
        EXPECT_LE(decodetest::maxChannelDifference(*thumb, resampleToFit(*full, 13)), 1);
    }
}

// The serial decodes come first and serve as the reference. Then 16 threads decode the three files
// at once, each through a source of its own, so any state shared between decoders would show as
// differing pixels.
TEST(PngSource, ParallelDecodesGiveTheSamePixels)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = {QStringLiteral("pngsuite/png/basi6a16.png"), QStringLiteral("pngsuite/png/tbbn3p08.png"),
                               QStringLiteral("png/image-rs/16bpc/basn6a16.png")};
    std::vector<QByteArray> data;
    std::vector<PixelBuffer> serial;
    for (const QString &f : files) {
        data.push_back(decodetest::readFile(decodetest::corpusPath(f)));
        std::optional<PixelBuffer> image = ImageSource::createWithData(data.back())->createImageAtIndex(0);
        ASSERT_TRUE(image) << f.toStdString();
        serial.push_back(*image);
    }
    // -2 stays if a thread never stored a result and -3 marks a decode that gave no image. Neither
    // equals 0, so both fail the check at the end.
    std::vector<int> differences(16, -2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            // Threads 0, 3, 6 and so on take the first file: it is decoded by six threads and the
            // other two by five each, so the same bytes are also read by several threads at once.
            const size_t i = size_t(t) % data.size();
            std::shared_ptr<ImageSource> source = ImageSource::createWithData(data[i]);
            std::optional<PixelBuffer> image = source ? source->createImageAtIndex(0) : std::nullopt;
            // A thread writes to its own element of a vector that is not resized any more, so no
            // lock is needed.
            differences[size_t(t)] = image ? decodetest::maxChannelDifference(*image, serial[i]) : -3;
        });
    }
    // The threads hold references to the locals of this test, and their results may be read just
    // after the join.
    for (std::thread &t : threads)
        t.join();
    for (int d : differences)
        EXPECT_EQ(d, 0);
}

TEST(PngSource, CancelledDecodeGivesNone)
{
    REQUIRE_IMAGE_CORPUS();
    std::shared_ptr<ImageSource> source = openCorpus(QStringLiteral("pngsuite/png/basn2c08.png"));
    ASSERT_TRUE(source);
    // The callback answers whether to stop. The second call uses the same source, so a cancelled
    // decode must not leave it in a state that blocks the next one.
    EXPECT_FALSE(source->createImageAtIndex(0, [] { return true; }));
    EXPECT_TRUE(source->createImageAtIndex(0, [] { return false; }));
}

} // namespace
