/*
 * Exercises the TIFF decoder through openTiff and the source it returns, with two kinds of input:
 * corpus files, and small files that libtiff writes on the spot with known sizes, colours and
 * tags. Corpus tests start with REQUIRE_IMAGE_CORPUS, before any file is listed or read; the
 * generated ones need no corpus. A source is checked for null before use, then asked by index for
 * properties, full images or reduced ones. Pixels are compared as RGBA bytes in stored order,
 * because orientation is a reported property that the decoder leaves to its caller.
 */
#include "fuzz/tiff_fuzz.h"
#include "platform/imageio/Codecs.h"
#include "support/DecodeReference.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace imageio;
using namespace decodetest;

namespace {

// Files of the TIFF suites that cannot be turned into 8-bit RGBA, each for
// the reason given. They must still fail cleanly.
const QSet<QString> &unsupportedTiffs()
{
    // Built once, on the first call, and kept for the rest of the run. The corpus is listed at
    // that moment, so callers check for the corpus first.
    static const QSet<QString> files = [] {
        QSet<QString> s;
        // 64-bit integer and signed 32-bit samples: no 8-bit mapping without
        // knowing the value range; refused.
        for (const QString &f : corpusFiles("tiff", {"*i32*", "*-1c-64b.tiff", "*-3c-64b.tiff"}))
            s.insert(f);
        s.insert("tiff/pillow/16_bit_binary_pgm.tiff");       // signed 32-bit
        // The suite's own deliberately broken YCbCr file (its strips do not decode).
        s.insert("tiff/image-rs/testsuite/ycbcr_lzw_broken.tif");
        return s;
    }();
    return files;
}

// Lists the TIFFs that must decode. Exclusion compares whole path strings, so entries in
// unsupportedTiffs() have to be spelled as corpusFiles() returns them, relative to the corpus root
// and starting with "tiff/".
QStringList validTiffFiles()
{
    QStringList files = corpusFiles("tiff", {"*.tif", "*.tiff"});
    QStringList result;
    for (const QString &f : files) {
        // The suite's own deliberately broken files are tested apart.
        if (f.contains("tiffs_should_fail") || unsupportedTiffs().contains(f))
            continue;
        result.append(f);
    }
    return result;
}

} // namespace

TEST(TiffSource, EveryValidCorpusFileDecodes)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = validTiffFiles();
    // Keeps the loop from passing on an empty or badly incomplete listing.
    ASSERT_GT(files.size(), 150);
    for (const QString &file : files)
        EXPECT_EQ(checkDecodes(openTiff, file).toStdString(), "") << file.toStdString();
}

TEST(TiffSource, UnsupportedSampleFormatsFailCleanly)
{
    REQUIRE_IMAGE_CORPUS();
    for (const QString &file : unsupportedTiffs()) {
        // Refusal may come at either stage: opening can return null, or the decode can return no
        // image. The test asks that both calls return normally, so neither outcome is compared.
        auto source = openTiff(readFile(corpusPath(file)));
        if (source)
            (void)source->createImageAtIndex(0);
    }
}

// Compares decoded pixels with a reference picture stored beside the TIFF in a simpler format. The
// pairs spread over compressions, strips and tiles, bit depths and float samples, so a failure in
// one row of the table points at one decoding path.
TEST(TiffSource, MatchesReferenceImages)
{
    REQUIRE_IMAGE_CORPUS();
    struct Pair {
        const char *tiff;
        const char *reference;
        int tolerance;   // 16-bit samples may round to 8 bits one level apart
    };
    const Pair pairs[] = {
        {"tiff/go-x-image/blue-purple-pink.lzwcompressed.tiff", "tiff/go-x-image/blue-purple-pink.png", 0},
        {"tiff/go-x-image/bw-deflate.tiff", "tiff/go-x-image/bw-gopher.png", 0},
        {"tiff/go-x-image/bw-packbits.tiff", "tiff/go-x-image/bw-gopher.png", 0},
        {"tiff/go-x-image/bw-uncompressed.tiff", "tiff/go-x-image/bw-gopher.png", 0},
        {"tiff/go-x-image/bw-gopher_ccittGroup3.tiff", "tiff/go-x-image/bw-gopher.png", 0},
        {"tiff/go-x-image/bw-gopher_ccittGroup4.tiff", "tiff/go-x-image/bw-gopher.png", 0},
        {"tiff/go-x-image/video-001.tiff", "tiff/go-x-image/video-001.png", 0},
        {"tiff/go-x-image/video-001-uncompressed.tiff", "tiff/go-x-image/video-001.png", 0},
        {"tiff/go-x-image/video-001-strip-64.tiff", "tiff/go-x-image/video-001.png", 0},
        {"tiff/go-x-image/video-001-tile-64x64.tiff", "tiff/go-x-image/video-001.png", 0},
        {"tiff/go-x-image/video-001-16bit.tiff", "tiff/go-x-image/video-001.png", 1},
        {"tiff/image-rs/testsuite/fax4.tiff", "tiff/image-rs-reference/testsuite/fax4.tiff.png", 0},
        // (hpredict.tiff and hpredict_packbits.tiff are left out: they declare
        // associated alpha, which their references read as straight alpha.)
        {"tiff/image-rs/testsuite/l1.tiff", "tiff/image-rs-reference/testsuite/l1.tiff.png", 0},
        {"tiff/image-rs/testsuite/planar.tiff", "tiff/image-rs-reference/testsuite/planar.tiff.png", 0},
        {"tiff/image-rs/testsuite/rgb-3c-16b.tiff", "tiff/image-rs-reference/testsuite/rgb-3c-16b.tiff.png", 1},
        {"tiff/image-rs/testsuite/rgb32f_bw.tiff", "tiff/image-rs-reference/testsuite/rgb32f_bw.tiff.png", 1},
        {"tiff/image-rs/testsuite/rgb32f_color.tiff", "tiff/image-rs-reference/testsuite/rgb32f_color.tiff.png", 1},
        {"tiff/pillow/tiff_16bit_RGB.tiff", "tiff/pillow/tiff_16bit_RGB_target.png", 1},
        // Associated alpha: the reference went through straight alpha at 8 bits.
        {"tiff/pillow/tiff_16bit_RGBa.tiff", "tiff/pillow/tiff_16bit_RGBa_target.png", 2},
        {"tiff/pillow/tiff_adobe_deflate.tif", "tiff/pillow/tiff_adobe_deflate.png", 0},
        {"tiff/pillow/g4-fillorder-test.tif", "tiff/pillow/g4-fillorder-test.png", 0},
        {"tiff/image-tiff/images/minisblack-1c-8b.tiff", "tiff/image-tiff/images/minisblack-1c-8b.pgm", 0},
        {"tiff/image-tiff/images/rgb-3c-8b.tiff", "tiff/image-tiff/images/rgb-3c-8b.ppm", 0},
        {"tiff/image-tiff/images/random-fp16.tiff", "tiff/image-tiff/images/random-fp16.pgm", 1},
        {"tiff/image-tiff/images/miniswhite-1c-1b.tiff", "tiff/image-tiff/images/miniswhite-1c-1b.pbm", 0},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.tiff);
        auto source = openTiff(readFile(corpusPath(pair.tiff)));
        // An ASSERT leaves the whole test, so a file that cannot be opened or decoded also ends
        // the run for the pairs after it. A pixel mismatch is an EXPECT and lets the rest
        // continue.
        ASSERT_TRUE(source);
        auto decoded = source->createImageAtIndex(0);
        ASSERT_TRUE(decoded);
        const PixelBuffer reference = referenceImage(corpusPath(pair.reference));
        // A missing or unreadable reference is reported as such here, not as a pixel difference.
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(firstDifference(*decoded, reference, pair.tolerance).toStdString(), "");
    }
}

// Damaged input may be refused at opening, or open and then yield some images and not others. Both
// are accepted; what is fixed is that an image which does come back respects the requested size.
TEST(TiffSource, DamagedFilesFailCleanly)
{
    REQUIRE_IMAGE_CORPUS();
    QStringList files = corpusFiles("tiff/checkit-tiff/tiffs_should_fail", {"*"});
    files += corpusFiles("corrupt/image-tiff-fuzz", {"*"});
    files += corpusFiles("corrupt", {"*.tif", "*.tiff"});
    ASSERT_GT(files.size(), 100);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        auto source = openTiff(readFile(corpusPath(file)));
        if (!source)
            continue;
        // At most four directories are tried per file, which bounds the time spent on a file whose
        // directory chain is long.
        for (int i = 0; i < std::min(source->count(), 4); ++i) {
            // Called for the work of parsing damaged tags; the values themselves are not compared.
            const QVariantMap p = source->propertiesAtIndex(i);
            auto image = source->createThumbnailAtIndex(i, 64);
            if (image) {
                EXPECT_LE(image->width, 64);
                EXPECT_LE(image->height, 64);
            }
        }
    }
}

namespace {

// Filled by position in the tests, so the member order matters. The last two have defaults and can
// be left off: {20, 10, 0, 200, 0} is a green page with no orientation tag that is not marked as
// reduced.
struct Page {
    int width;
    int height;
    uint8_t r, g, b;
    int orientation = 0;     // 0: no tag
    bool reduced = false;    // marked as a reduced-resolution image
};

// A TIFF with one directory per page, each filled with one colour
// (8-bit RGB, LZW), written by libtiff itself.
QByteArray writeTiff(const QList<Page> &pages)
{
    // Must outlive the final readFile(), since its destructor deletes the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.tif");
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    // An empty result is refused by openTiff, so the caller's check on the source catches a
    // failure here.
    if (!tif)
        return {};
    for (const Page &page : pages) {
        // TIFFSetField is variadic and cannot convert its arguments, so each value is cast to the
        // type libtiff reads for that tag. The layout tags must be set before the page's first
        // scanline is written.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
        // A height of 7 makes the strips end unevenly: 30 rows become four strips of 7 and one of
        // 2, while a page of 5 rows fits in one partial strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(7));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
        // The tag is left out for 0, not written with a default, so a test can tell an absent
        // orientation from a stored one.
        if (page.orientation)
            TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(page.orientation));
        if (page.reduced)
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
        std::vector<uint8_t> row(size_t(page.width) * 3);
        for (int y = 0; y < page.height; ++y) {
            // The whole row is filled again for each y, because the marker put in pixel 0 of the
            // first row would otherwise run down the left column.
            for (int x = 0; x < page.width; ++x) {
                row[3 * x] = page.r;
                row[3 * x + 1] = page.g;
                row[3 * x + 2] = page.b;
            }
            // The first row is marked so that the row order shows.
            if (y == 0)
                row[0] = row[1] = row[2] = 7;
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
        // Ends this page's directory; the fields set in the next round go into a new one.
        TIFFWriteDirectory(tif);
    }
    // Closing flushes libtiff's output, so it comes before the file is read back.
    TIFFClose(tif);
    return readFile(path);
}

// Compares exactly, without tolerance, and requires full opacity. The coordinates are not
// range-checked, so callers pass positions inside the image.
bool isColour(const PixelBuffer &p, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t *px = p.row(y) + 4 * x;
    return px[0] == r && px[1] == g && px[2] == b && px[3] == 255;
}

} // namespace

TEST(TiffSource, EachDirectoryIsAnImageWithItsOwnProperties)
{
    // Size and colour differ on each page, so a mix-up of directories shows at once. Orientation 6
    // swaps the axes when applied, which would turn 40 x 30 into 30 x 40; orientation 3 would move
    // the marker from the top left to the bottom right.
    const QByteArray file = writeTiff({{40, 30, 200, 0, 0, 6}, {20, 10, 0, 200, 0}, {7, 5, 0, 0, 200, 3}});
    auto source = openTiff(file);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), "image/tiff");
    ASSERT_EQ(source->count(), 3);
    const int sizes[3][2] = {{40, 30}, {20, 10}, {7, 5}};
    const uint8_t colours[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap p = source->propertiesAtIndex(i);
        EXPECT_EQ(p.value(key::PixelWidth).toInt(), sizes[i][0]);
        EXPECT_EQ(p.value(key::PixelHeight).toInt(), sizes[i][1]);
        EXPECT_DOUBLE_EQ(p.value(key::DPIWidth).toDouble(), 150.0);
        auto image = source->createImageAtIndex(i);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, sizes[i][0]);
        ASSERT_EQ(image->height, sizes[i][1]);
        // Stored order: the marked first row on top, whatever the orientation.
        EXPECT_TRUE(isColour(*image, 0, 0, 7, 7, 7));
        // One pixel in from the corner, clear of the marker at (0, 0).
        EXPECT_TRUE(isColour(*image, 1, 1, colours[i][0], colours[i][1], colours[i][2]));
    }
    EXPECT_EQ(source->propertiesAtIndex(0).value(key::Orientation).toInt(), 6);
    // A missing tag stays missing: no default of 1 is filled in.
    EXPECT_FALSE(source->propertiesAtIndex(1).contains(key::Orientation));
    EXPECT_EQ(source->propertiesAtIndex(2).value(key::Orientation).toInt(), 3);
    // Index 3 is one past the last page. It gives an empty map and no image.
    EXPECT_TRUE(source->propertiesAtIndex(3).isEmpty());
    EXPECT_FALSE(source->createImageAtIndex(3));
}

TEST(TiffSource, ReducedDecodeUsesAStoredSmallerImageWhenLargeEnough)
{
    // A full image (red) followed by its reduced-resolution version (green).
    const QByteArray file = writeTiff({{400, 300, 200, 0, 0}, {100, 75, 0, 200, 0, 0, true}});
    auto source = openTiff(file);
    ASSERT_TRUE(source);

    // 80 fits within the stored 100 x 75 image, so that one is scaled down: 75 * 80 / 100 = 60.
    // The colour tells which directory the pixels came from. The centre is sampled because it lies
    // far from the marker, where scaling a flat colour leaves it unchanged.
    auto small = source->createThumbnailAtIndex(0, 80);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 80);
    EXPECT_EQ(small->height, 60);
    EXPECT_TRUE(isColour(*small, 40, 30, 0, 200, 0));   // from the stored reduced image

    // Serving 200 from the 100-pixel image would mean enlarging it, so the 400 x 300 one is
    // reduced: 300 * 200 / 400 = 150.
    auto larger = source->createThumbnailAtIndex(0, 200);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->width, 200);
    EXPECT_EQ(larger->height, 150);
    EXPECT_TRUE(isColour(*larger, 100, 75, 200, 0, 0));  // too small to serve: the full image

    auto embedded = source->copyEmbeddedThumbnail(256);
    ASSERT_TRUE(embedded);
    // The limit of 256 is an upper bound; the stored image comes back at its own width and is not
    // enlarged to meet it.
    EXPECT_EQ(embedded->width, 100);
}

TEST(TiffSource, RefusesForeignDataAndStopsWhenCancelled)
{
    // The explicit length keeps the zero bytes in the array. The header gives offset 8 for the
    // first directory, which is exactly where these 8 bytes end.
    EXPECT_FALSE(openTiff(QByteArray("II*\0\x08\0\0\0", 8)));   // a header pointing at nothing
    EXPECT_FALSE(openTiff(QByteArray("GIF89a")));
    EXPECT_FALSE(openTiff(QByteArray()));
    auto source = openTiff(writeTiff({{8, 8, 1, 2, 3}}));
    ASSERT_TRUE(source);
    // A callback that returns true asks the decode to stop, and a stopped decode returns no image.
    // The size 4 below is smaller than the 8 x 8 page, so that call is a real reduction.
    EXPECT_FALSE(source->createImageAtIndex(0, [] { return true; }));
    EXPECT_FALSE(source->createThumbnailAtIndex(0, 4, [] { return true; }));
}

TEST(TiffSource, FuzzEntryRunsOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    EXPECT_GE(runFuzzEntry(fuzzentry::tiff, sniffTiff, {"tiff", "corrupt"}), 50);
}

// The eight files show one picture stored in the eight possible orientations. The decode must
// leave the pixels as stored and report the tag; applying the tag afterwards must then give the
// upright picture.
TEST(TiffSource, OrientationIsReportedAndNotApplied)
{
    REQUIRE_IMAGE_CORPUS();
    auto upright = openTiff(readFile(corpusPath("exif-orientation/pillow/g4_orientation_1.tif")));
    ASSERT_TRUE(upright);
    auto reference = upright->createImageAtIndex(0);
    ASSERT_TRUE(reference);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        auto source = openTiff(readFile(corpusPath(QString("exif-orientation/pillow/g4_orientation_%1.tif").arg(n))));
        ASSERT_TRUE(source);
        const QVariantMap p = source->propertiesAtIndex(0);
        EXPECT_EQ(p.value(key::Orientation).toInt(), n);
        auto stored = source->createImageAtIndex(0);
        ASSERT_TRUE(stored);
        // The reported width describes the stored pixels, so for orientations 5 to 8 it is the
        // height of the picture as shown.
        EXPECT_EQ(stored->width, p.value(key::PixelWidth).toInt());
        // Turned as the orientation says, the stored pixels show the upright
        // picture (the files were drawn apart: some 100 of 52000 pixels of
        // the lettering differ; a wrong turn differs in thousands).
        const PixelBuffer shown = applyOrientation(*stored, n);
        // Both sizes must match before the loop, which uses the bounds of one image to index the
        // other.
        ASSERT_EQ(shown.width, reference->width);
        ASSERT_EQ(shown.height, reference->height);
        int differing = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                differing += std::memcmp(shown.row(y) + 4 * x, reference->row(y) + 4 * x, 4) != 0;
        // Half a percent of the pixels: about 260 of 52000, above the expected hundred and far
        // below what a wrong turn produces.
        EXPECT_LT(differing, shown.width * shown.height / 200);
    }
}

TEST(TiffSource, ExifOfTheFirstImageReachesItsProperties)
{
    REQUIRE_IMAGE_CORPUS();
    auto source = openTiff(readFile(corpusPath("tiff/checkit-tiff/tiffs_should_pass/minimal_valid_with_exif.tiff")));
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->propertiesAtIndex(0).contains(key::TIFFDictionary));
    // The Exif data is checked on the source as a whole, while the properties above are asked for
    // by image index.
    EXPECT_FALSE(source->rawMetadata().exif.isEmpty());
}

TEST(TiffSource, ParallelDecodesOfOneSourceAgree)
{
    REQUIRE_IMAGE_CORPUS();
    // One file is stored in tiles and the other in strips, so both ways of reading are run in
    // parallel.
    for (const char *file : {"tiff/go-x-image/video-001-tile-64x64.tiff", "tiff/pillow/tiff_strip_ycbcr_jpeg_2x2_sampling.tif"})
        EXPECT_EQ(checkParallelDecodes(openTiff(readFile(corpusPath(file)))).toStdString(), "") << file;
}

TEST(TiffSource, SubImagesServeAsEmbeddedThumbnails)
{
    REQUIRE_IMAGE_CORPUS();
    // A 32 x 32 image with an 8 x 8 SubIFD.
    auto child = openTiff(readFile(corpusPath("tiff/pillow/child_ifd.tiff")));
    ASSERT_TRUE(child);
    // A SubIFD hangs off its parent directory and is not part of the main chain, so it does not
    // count as an image of its own. It is reachable as the embedded thumbnail.
    EXPECT_EQ(child->count(), 1);
    auto thumb = child->copyEmbeddedThumbnail(256);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width, 8);
    // Overviews stored as reduced directories of the main chain: the smallest one.
    auto overviews = openTiff(readFile(corpusPath("tiff/pillow/tiff_strip_planar_raw_with_overviews.tif")));
    ASSERT_TRUE(overviews);
    auto smallest = overviews->copyEmbeddedThumbnail(256);
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->width, 18);
    EXPECT_EQ(smallest->height, 24);
    // No reduced image at all: no embedded thumbnail.
    auto plain = openTiff(readFile(corpusPath("tiff/go-x-image/video-001.tiff")));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->copyEmbeddedThumbnail(256));
}
