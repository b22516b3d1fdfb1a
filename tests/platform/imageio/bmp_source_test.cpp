/*
 * Exercises the BMP decoder from raw bytes to pixels: openBmp either refuses the data or gives a
 * source, and the source then yields properties, an image or a thumbnail by index. Decoding can
 * still fail after a successful open, so the tests check the two steps separately. Tests over
 * corpus files begin with REQUIRE_IMAGE_CORPUS and compare against reference PNGs or look for
 * consistent sizes. Header, row order and cancellation tests use a small file built in memory
 * instead and need no corpus.
 */
#include "fuzz/bmp_fuzz.h"
#include "platform/imageio/Codecs.h"
#include "support/DecodeReference.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace imageio;
using namespace decodetest;

namespace {

// The suites' good files plus the regression files the other suites decode.
QStringList validBmpFiles()
{
    QStringList files = corpusFiles("bmp/bmpsuite/g", {"*.bmp"});
    files += corpusFiles("bmp/image-rs/images", {"*.bmp"}, false);
    files += corpusFiles("bmp/go-x-image", {"*.bmp"});
    files += corpusFiles("bmp/libjpeg-turbo", {"*.bmp"});
    files += corpusFiles("bmp/openjpeg-nonregression", {"*.bmp"});
    files += corpusFiles("bmp/pillow", {"*.bmp"});
    // Its pixel offset points 2 GB past the end of a 57-byte file: the suite
    // reads it only to check that the reader fails cleanly.
    files.removeAll("bmp/pillow/l2rgb_read.bmp");
    // A fuzzing regression file: its red mask 0x08208001 is not contiguous.
    files.removeAll("bmp/openjpeg-nonregression/issue982.bmp");
    return files;
}

} // namespace

TEST(BmpSource, EveryValidCorpusFileDecodes)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = validBmpFiles();
    // The lower bound keeps an empty or partly present corpus from passing with few files checked.
    ASSERT_GT(files.size(), 90);
    for (const QString &file : files)
        EXPECT_EQ(checkDecodes(openBmp, file).toStdString(), "") << file.toStdString();
}

TEST(BmpSource, MatchesReferenceImages)
{
    REQUIRE_IMAGE_CORPUS();
    struct Pair {
        QString bmp;
        QString reference;
        // The largest difference accepted by firstDifference; the default of 0 asks for an exact
        // match.
        int tolerance = 0;
    };
    QList<Pair> pairs;
    for (const QString &ref : corpusFiles("bmp/bmpsuite/html", {"*.png"})) {
        const QString stem = QFileInfo(ref).completeBaseName();
        if (stem.endsWith("-e"))
            continue;   // drawn at the display aspect, not the stored pixels
        // These PNGs store the 6x7x6 colour cube rounded differently (42 for
        // the files' 43): one level apart.
        pairs.append({"bmp/bmpsuite/g/" + stem + ".bmp", ref, 1});
    }
    for (const QString &ref : corpusFiles("bmp/image-rs-reference/images", {"*.bmp.png"})) {
        // Only the trailing ".png" goes, so "rgb24prof.bmp.png" becomes "rgb24prof.bmp", the name
        // of the source file.
        const QString name = QFileInfo(ref).fileName().chopped(4);
        // Its embedded profile is not sRGB (it exchanges the primaries); the
        // reference shows the stored values without colour management.
        if (name == "rgb24prof2.bmp")
            continue;
        // An sRGB profile: its conversion moves values by a level at most.
        pairs.append({"bmp/image-rs/images/" + name, ref, name == "rgb24prof.bmp" ? 1 : 0});
    }
    for (const char *stem : {"colormap", "yellow_rose-small", "yellow_rose-small-v5"})
        pairs.append({QString("bmp/go-x-image/%1.bmp").arg(stem), QString("bmp/go-x-image/%1.png").arg(stem)});
    ASSERT_GT(pairs.size(), 50);

    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.bmp.toStdString());
        auto source = openBmp(readFile(corpusPath(pair.bmp)));
        ASSERT_TRUE(source);
        auto decoded = source->createImageAtIndex(0);
        ASSERT_TRUE(decoded);
        const PixelBuffer reference = referenceImage(corpusPath(pair.reference));
        // Checked apart from the decoder's result, so an unreadable reference is not reported as a
        // pixel mismatch.
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(firstDifference(*decoded, reference, pair.tolerance).toStdString(), "");
    }
}

TEST(BmpSource, DamagedFilesGiveNoneOrASaneImage)
{
    REQUIRE_IMAGE_CORPUS();
    QStringList files = corpusFiles("bmp/bmpsuite/b", {"*.bmp"}) + corpusFiles("bmp/bmpsuite/q", {"*.bmp"})
        + corpusFiles("bmp/image-rs/images/lenient", {"*.bmp"}) + QStringList{"bmp/pillow/l2rgb_read.bmp"};
    files += corpusFiles("corrupt", {"*.bmp"});
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        auto source = openBmp(readFile(corpusPath(file)));
        // Refusing a damaged file is a valid outcome here, as is a source whose image fails to
        // decode; the checks below apply only when pixels come out.
        if (!source)
            continue;
        const QVariantMap p = source->propertiesAtIndex(0);
        auto image = source->createImageAtIndex(0);
        if (!image)
            continue;
        EXPECT_EQ(image->width, p.value(key::PixelWidth).toInt());
        EXPECT_EQ(image->height, p.value(key::PixelHeight).toInt());
        // The limit is 16,777,216 pixels, for example 4096 x 4096. Widening before the
        // multiplication matters, since two large int sides could overflow.
        EXPECT_LE(int64_t(image->width) * image->height, int64_t(1) << 24);
    }
    // The ones that cannot give an image at all.
    for (const char *file : {"bmp/bmpsuite/b/badbitcount.bmp", "bmp/bmpsuite/b/badwidth.bmp",
                             "bmp/bmpsuite/b/reallybig.bmp", "bmp/bmpsuite/b/shortfile.bmp",
                             "bmp/bmpsuite/b/badheadersize.bmp", "bmp/pillow/l2rgb_read.bmp"})
        EXPECT_FALSE(openBmp(readFile(corpusPath(file)))) << file;
}

namespace {

// A minimal bottom-up 24-bit file of 2 x 2 pixels.
QByteArray tiny24()
{
    QByteArray f;
    // BMP fields are little-endian, low byte first; u32 builds on this by writing its low half
    // first, so 3780 (0x0EC4) becomes C4 0E 00 00.
    auto u16 = [&](int v) { f.append(char(v & 255)); f.append(char((v >> 8) & 255)); };
    auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };
    f.append("BM");
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header. Two rows of 8
    // bytes add 16, which makes 70 bytes in all.
    u32(54 + 16); u16(0); u16(0); u32(54);
    u32(40); u32(2); u32(2); u16(1); u16(24); u32(0); u32(16); u32(3780); u32(3780); u32(0); u32(0);
    // bottom row: blue, green; top row: red, white (BGR, rows padded to 8 bytes)
    f.append("\xff\x00\x00\x00\xff\x00\x00\x00", 8);
    // The explicit length is needed because the data holds zero bytes: without it, append would
    // stop at the very first one and add nothing.
    f.append("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
    return f;
}

} // namespace

TEST(BmpSource, RowsComeOutTopFirstWithProperties)
{
    auto source = openBmp(tiny24());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), "image/bmp");
    EXPECT_EQ(source->count(), 1);
    const QVariantMap p = source->propertiesAtIndex(0);
    EXPECT_EQ(p.value(key::PixelWidth).toInt(), 2);
    EXPECT_EQ(p.value(key::PixelHeight).toInt(), 2);
    // 3780 pixels per metre x 0.0254 is 96.012 DPI, hence the small tolerance.
    EXPECT_NEAR(p.value(key::DPIWidth).toDouble(), 96.0, 0.1);
    EXPECT_TRUE(source->propertiesAtIndex(1).isEmpty());
    auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    // RGBA with opaque alpha: red and white from the row stored last, then blue and green from the
    // row stored first. A missing vertical flip or a red and blue swap would both show up here.
    const uint8_t expected[16] = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::memcmp(image->data.get(), expected, 16), 0);
    EXPECT_FALSE(source->createImageAtIndex(1));
}

TEST(BmpSource, RejectsTruncatedAndInconsistentHeaders)
{
    const QByteArray good = tiny24();
    struct Case {
        const char *what;
        QByteArray data;
    };
    // Overwrites bytes in a fresh copy, so the length stays 70 and each patched case differs from
    // the good file in one field only. Offset 10 is the pixel offset, 14 the info header size, 18
    // the width and 30 the compression.
    auto patched = [&](int at, const QByteArray &bytes) { QByteArray d = good; d.replace(at, bytes.size(), bytes); return d; };
    // Cutting 9 bytes leaves 7 of the 16 pixel bytes, less than one row. Keeping 30 bytes ends the
    // data just before the compression field. The patched pixel offset is 65535, far beyond the 70
    // bytes present.
    const Case cases[] = {
        {"pixel data cut short", good.left(good.size() - 9)},
        {"header cut short", good.left(30)},
        {"zero width", patched(18, QByteArray("\0\0\0\0", 4))},
        {"width 2^31 - 1", patched(18, QByteArray("\xff\xff\xff\x7f", 4))},
        {"bits offset past the end", patched(10, QByteArray("\xff\xff\x00\x00", 4))},
        {"unknown compression", patched(30, QByteArray("\x09\0\0\0", 4))},
        {"RLE8 at 24 bits", patched(30, QByteArray("\x01\0\0\0", 4))},
        {"unknown header size", patched(14, QByteArray("\xc8\0\0\0", 4))},
        {"not a BMP", patched(0, QByteArray("XX"))},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(openBmp(c.data)) << c.what;
}

TEST(BmpSource, CancelledDecodeGivesNone)
{
    auto source = openBmp(tiny24());
    ASSERT_TRUE(source);
    // The callback asks to stop whenever it is queried. The source opened normally and the same
    // file decodes in the row order test, so an empty result here comes from the cancellation.
    EXPECT_FALSE(source->createImageAtIndex(0, [] { return true; }));
    EXPECT_FALSE(source->createThumbnailAtIndex(0, 16, [] { return true; }));
}

TEST(BmpSource, FuzzEntryRunsOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    // The entry's return value must reach 50, so a run that picked up too few files does not pass.
    EXPECT_GE(runFuzzEntry(fuzzentry::bmp, sniffBmp, {"bmp", "corrupt"}), 50);
}

TEST(BmpSource, EmbeddedPngAndJpegStreamsDecode)
{
    REQUIRE_IMAGE_CORPUS();
    const PixelBuffer reference = referenceImage(corpusPath("bmp/bmpsuite/html/rgb24.png"));
    ASSERT_FALSE(reference.isNull());
    for (const char *file : {"bmp/bmpsuite/q/rgb24png.bmp", "bmp/bmpsuite/q/rgb24jpeg.bmp"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(checkDecodes(openBmp, file).toStdString(), "");
        auto source = openBmp(readFile(corpusPath(file)));
        ASSERT_TRUE(source);
        // The reported type follows the BMP container, not the PNG or JPEG stream inside it.
        EXPECT_EQ(source->type(), "image/bmp");
        auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        // PNG is lossless, so its pixels must equal the reference exactly. JPEG is lossy, so only
        // the mean channel difference is bounded, below 4 levels.
        if (QString(file).contains("png"))
            EXPECT_EQ(firstDifference(*image, reference).toStdString(), "");
        else
            EXPECT_LT(meanChannelDifference(*image, reference), 4.0);
    }
}
