// The format dispatcher, frame allocation limits, the pixel helpers, the
// metadata mapping's edge cases and damaged files of the JPEG/PNG/GIF sources.
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/Metadata.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"
#include "support/read1_fixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <exiv2/exiv2.hpp>

using namespace imageio;

namespace {

// Real files are copied under a misleading extension, or none, and opened by path, so a dispatcher
// that went by the name would report the wrong type or fail to open them.
TEST(SourceDispatch, TypeComesFromTheContentNotTheName)
{
    REQUIRE_IMAGE_CORPUS();
    QTemporaryDir dir;
    const struct {
        const char *file;
        const char *disguise;
        const char *type;
    } cases[] = {
        {"pngsuite/png/basn2c08.png", "picture.jpg", "image/png"},
        {"jpeg/libjpeg-turbo/testorig.jpg", "picture.gif", "image/jpeg"},
        {"gif/pygif-test-suite/four-colors.gif", "picture", "image/gif"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.disguise));
        // QFile::copy does not overwrite, so a leftover of the same name would make the copy fail.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(decodetest::corpusPath(QString::fromLatin1(c.file)), path));
        std::shared_ptr<ImageSource> source = ImageSource::createWithPath(path);
        ASSERT_TRUE(source) << c.file;
        EXPECT_EQ(source->type(), QString::fromLatin1(c.type));
        EXPECT_EQ(source->count(), 1);
    }
    // From here on the input must be refused at opening: no file, no bytes, no known signature,
    // and a correct signature with nothing behind it.
    EXPECT_FALSE(ImageSource::createWithPath(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(ImageSource::createWithData(QByteArray()));
    EXPECT_FALSE(ImageSource::createWithData(QByteArray("plain text, not an image at all")));
    EXPECT_FALSE(ImageSource::createWithData(QByteArray("\xff\xd8\xff", 3)));   // a JPEG cut after its magic
    EXPECT_FALSE(ImageSource::createWithData(QByteArray("GIF89a", 6)));
}

// The limit is inclusive: a file of 1000 bytes passes a limit of 1000 and is refused at 999.
TEST(SourceDispatch, ReadFileLimitedRefusesLargerFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'x'));
    // QFile buffers its writes; closing puts all 1000 bytes on disk before the size is tested.
    f.close();
    // value_or turns a refusal into an empty array, so it fails as size 0 and an empty optional is
    // not dereferenced.
    EXPECT_EQ(readFileLimited(path, 1000).value_or(QByteArray()).size(), 1000);
    EXPECT_FALSE(readFileLimited(path, 999));
    EXPECT_FALSE(readFileLimited(dir.filePath(QStringLiteral("none"))));
    EXPECT_FALSE(readFileLimited(dir.path()));   // a folder
}

// The limit is 2^28 pixels, 268,435,456. 65536 x 4097 is 268,500,992, just one row too many.
// 2147483647 x 1 shows that the product counts, even when one side is tiny.
TEST(PixelBufferAllocate, RefusesInvalidAndOversizedFrames)
{
    const struct {
        int width, height;
        bool valid;
    } cases[] = {
        {1, 1, true},      {3, 5, true},          {0, 5, false},     {5, 0, false},
        {-1, 5, false},    {65536, 4097, false},  // 2^28 + 2^16 pixels: above the limit
        {2147483647, 2147483647, false},          // its byte count would overflow
        {2147483647, 1, false},
    };
    for (const auto &c : cases) {
        const PixelBuffer b = PixelBuffer::allocate(c.width, c.height);
        EXPECT_EQ(!b.isNull(), c.valid) << c.width << "x" << c.height;
        if (c.valid) {
            // Rows are packed at 4 bytes per pixel without padding: 12 bytes for a width of 3.
            EXPECT_EQ(b.bytesPerRow(), size_t(c.width) * 4);
            // A new frame reads as zeros, that is, transparent black. Other tests here write just
            // part of a frame and count on it.
            for (size_t i = 0; i < b.byteCount(); ++i)
                ASSERT_EQ(b.data[i], 0);
        }
    }
}

TEST(PixelBufferAllocate, CostsMemoryOnlyWhereWritten)
{
    // A 512 MB frame of which one row is written commits about that row.
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(32) << 20, [] {
        PixelBuffer b = PixelBuffer::allocate(16384, 8192);
        if (b.isNull())
            return false;
        // One row is 16384 * 4 = 65536 bytes, which leaves the ceiling of 32 MB far away unless
        // the rest of the frame is committed too.
        std::memset(b.row(4000), 0x7f, b.bytesPerRow());
        // Byte 65535 of row 8191 is the last one of the frame, so both ends are read as well as
        // the written row.
        return b.row(0)[0] == 0 && b.row(8191)[65535] == 0 && b.row(4000)[100] == 0x7f;
    }));
}

// The longer side is brought down to max and the other follows: 333 x 100 into 100 gives 100 * 100
// / 333 = 30.03, so 30. A side that would round to 0 stays 1, as for 1000 x 1. A max of 0 means no
// limit, and an empty source gives an invalid QSize.
TEST(PixelOps, FitSizeKeepsTheAspectAndNeverEnlarges)
{
    const struct {
        int w, h, max;
        QSize expected;
    } cases[] = {
        {4000, 3000, 256, QSize(256, 192)}, {3000, 4000, 256, QSize(192, 256)}, {100, 80, 256, QSize(100, 80)},
        {1000, 1, 100, QSize(100, 1)},      {1, 1000, 100, QSize(1, 100)},      {333, 100, 100, QSize(100, 30)},
        {200, 100, 0, QSize(200, 100)},     {0, 10, 5, QSize()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fitSize(c.w, c.h, c.max), c.expected) << c.w << "x" << c.h << " into " << c.max;
}

TEST(PixelOps, ResampleAveragesAreasAndKeepsPremultipliedValid)
{
    // 4x2: left half opaque red, right half transparent: reduced to 2x1.
    PixelBuffer b = PixelBuffer::allocate(4, 2);
    // Just the left two columns are written; the right half keeps the zeros from allocate() and so
    // is transparent.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            b.row(y)[x * 4] = 255;
            b.row(y)[x * 4 + 3] = 255;
        }
    // Each target pixel covers a 2 x 2 block of one kind, so nothing may bleed across the middle.
    const PixelBuffer r = resample(b, 2, 1);
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(std::vector<int>(r.data.get(), r.data.get() + 8), (std::vector<int>{255, 0, 0, 255, 0, 0, 0, 0}));
    // 3 -> 2 columns: the middle column is shared half and half.
    PixelBuffer g = PixelBuffer::allocate(3, 1);
    const uint8_t values[3] = {0, 90, 180};
    // The pixels are opaque, so any gray is valid as a premultiplied colour.
    for (int x = 0; x < 3; ++x)
        g.row(0)[x * 4] = g.row(0)[x * 4 + 1] = g.row(0)[x * 4 + 2] = values[x], g.row(0)[x * 4 + 3] = 255;
    const PixelBuffer h = resample(g, 2, 1);
    EXPECT_EQ(h.row(0)[0], 30);    // (0 * 1 + 90 * 0.5) / 1.5
    EXPECT_EQ(h.row(0)[4], 150);   // (90 * 0.5 + 180) / 1.5
    EXPECT_TRUE(resample(g, 0, 1).isNull());
    // The data pointers are compared, not the pixels: writing to such a result would also change
    // its source.
    EXPECT_EQ(resample(g, 3, 1).data, g.data);   // unchanged size: shared
    uint8_t px[8] = {255, 128, 0, 128, 10, 20, 30, 255};
    // Colour is scaled by alpha / 255 and rounded: 255 * 128 / 255 is 128, and 128 * 128 / 255 is
    // 64.25, so 64. Alpha is kept, and the opaque second pixel does not change.
    premultiplyRow(px, 2);
    EXPECT_EQ(std::vector<int>(px, px + 8), (std::vector<int>{128, 64, 0, 128, 10, 20, 30, 255}));
}

// The same noise is reduced twice, fed row by row and as a whole frame. The sizes include uneven
// ratios, an unchanged width or height, and everything falling into one pixel.
TEST(PixelOps, RowReducerMatchesTheWholeImageResample)
{
    const struct {
        int sw, sh, tw, th;
    } cases[] = {{37, 23, 5, 3}, {100, 100, 100, 7}, {64, 64, 32, 32}, {9, 40, 9, 40}, {50, 3, 1, 1}, {7, 1000, 3, 13}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4").arg(c.sw).arg(c.sh).arg(c.tw).arg(c.th).toStdString());
        PixelBuffer source = PixelBuffer::allocate(c.sw, c.sh);
        // A fixed seed gives the same noise in every run. The top byte is taken because the low
        // bits of such a generator repeat after a short period.
        uint32_t seed = 12345;
        for (size_t i = 0; i < source.byteCount(); i += 4) {
            for (int ch = 0; ch < 4; ++ch) {
                seed = seed * 1103515245u + 12345u;
                source.data[i + size_t(ch)] = uint8_t(seed >> 24);
            }
            // This needs a second loop: alpha is the last channel drawn, so the colours can be
            // limited to it just after all four are filled.
            for (int ch = 0; ch < 3; ++ch)   // premultiplied: colour within alpha
                source.data[i + size_t(ch)] = std::min(source.data[i + size_t(ch)], source.data[i + 3]);
        }
        RowReducer reducer(c.sw, c.sh, c.tw, c.th);
        ASSERT_FALSE(reducer.isNull());
        for (int y = 0; y < c.sh; ++y) {
            // Asked before every row, so the reducer must stay null up to the last one, and asking
            // early must not disturb its sums.
            EXPECT_TRUE(reducer.result().isNull());
            reducer.addRow(source.row(y));
        }
        const PixelBuffer streamed = reducer.result();
        const PixelBuffer whole = resample(source, c.tw, c.th);
        EXPECT_LE(decodetest::maxChannelDifference(streamed, whole), 1);
    }
    // Growing in one direction is enough for a refusal: the height shrinks from 10 to 5 here, but
    // the width would go from 10 to 11.
    EXPECT_TRUE(RowReducer(10, 10, 11, 5).isNull());   // it only shrinks
    EXPECT_TRUE(RowReducer(10, 10, 0, 5).isNull());
}

// Builds an EXIF block in memory from the tags that fill sets. The block is little-endian and
// starts without the "Exif\0\0" prefix used in JPEG files.
QByteArray exifBlock(const std::function<void(Exiv2::ExifData &)> &fill)
{
    Exiv2::ExifData data;
    fill(data);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

TEST(Metadata, ZeroDenominatorsMakeValuesAbsent)
{
    const QByteArray exif = exifBlock([](Exiv2::ExifData &d) {
        // The trailing blanks must be gone when the value is read back.
        d["Exif.Image.Make"] = "Maker  ";
        d["Exif.Image.Orientation"] = uint16_t(9);   // out of range: no orientation
        // The horizontal resolution has a zero denominator and the vertical one is valid, so the
        // test also shows that one bad value does not take its neighbour with it.
        d["Exif.Image.XResolution"] = Exiv2::URational(300, 0);
        d["Exif.Image.YResolution"] = Exiv2::URational(600, 2);
        d["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        d["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 0);
        d["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
        // 0/0 has to be absent like 1/0, not 0 or NaN.
        d["Exif.Photo.BrightnessValue"] = Exiv2::Rational(0, 0);
    });
    QVariantMap p;
    // The length of 6 is given because the prefix ends in two null bytes, at which a plain C
    // string would stop. The preset call further down passes the block without the prefix, so both
    // forms are exercised.
    ASSERT_TRUE(metadata::readFromExif(QByteArray("Exif\0\0", 6) + exif, &p));
    const QVariantMap tiff = p.value(key::TIFFDictionary).toMap();
    const QVariantMap e = p.value(key::ExifDictionary).toMap();
    EXPECT_EQ(tiff.value(QStringLiteral("Make")).toString(), QStringLiteral("Maker"));
    EXPECT_FALSE(p.contains(key::Orientation));
    EXPECT_FALSE(tiff.contains(QStringLiteral("XResolution")));
    // DPIWidth is derived from XResolution and has to vanish with it, while 600/2 gives a
    // DPIHeight of 300.
    EXPECT_FALSE(p.contains(key::DPIWidth));
    EXPECT_DOUBLE_EQ(p.value(key::DPIHeight).toDouble(), 300);
    EXPECT_DOUBLE_EQ(e.value(QStringLiteral("FNumber")).toDouble(), 2.8);
    EXPECT_FALSE(e.contains(QStringLiteral("ExposureTime")));
    EXPECT_DOUBLE_EQ(e.value(QStringLiteral("ExposureBiasValue")).toDouble(), -2.0 / 3.0);
    EXPECT_FALSE(e.contains(QStringLiteral("BrightnessValue")));
    // Entries the caller set first are kept.
    QVariantMap preset{{QString::fromLatin1(key::DPIHeight), 72.0}};
    // The block says 300, but the 72 already in the map must win.
    metadata::readFromExif(exif, &preset);
    EXPECT_DOUBLE_EQ(preset.value(key::DPIHeight).toDouble(), 72);
    EXPECT_FALSE(metadata::readFromExif(QByteArray("garbage"), &p));
    // The block was built without a thumbnail, so the answer is an empty array.
    EXPECT_TRUE(metadata::exifThumbnail(exif).isEmpty());
}

// The loop asserts nothing about the values: it passes when no call throws or crashes, whatever is
// or is not read from the files.
TEST(Metadata, MalformedMetadataNeverEscapes)
{
    REQUIRE_IMAGE_CORPUS();
    // Proof-of-concept files of metadata parser bugs, and EXIF edge cases.
    QStringList files = decodetest::corpusFiles(QStringLiteral("corrupt/exiv2-poc"), {QStringLiteral("*")});
    files << decodetest::corpusFiles(QStringLiteral("exif-samples/ianare/jpg/invalid"), {QStringLiteral("*")});
    files << decodetest::corpusFiles(QStringLiteral("corrupt/goexif"), {QStringLiteral("*")});
    ASSERT_GT(files.size(), 50);
    for (const QString &file : files) {
        const QByteArray data = decodetest::readFile(decodetest::corpusPath(file));
        QVariantMap p;
        RawMetadata raw;
        // Run on the bytes directly and before a source is opened, so the metadata reader also
        // sees files that the dispatcher refuses.
        metadata::readFromFile(data, &p, &raw);
        if (std::shared_ptr<ImageSource> source = ImageSource::createWithData(data)) {
            source->propertiesAtIndex(0);
            source->copyEmbeddedThumbnail(256);
        }
    }
}

TEST(SourceDispatch, DamagedFilesFailCleanly)
{
    REQUIRE_IMAGE_CORPUS();
    // Every damaged JPEG, PNG and GIF opens, decodes and reduces without crashing.
    int files = 0;
    QDirIterator it(decodetest::corpusPath(QStringLiteral("corrupt")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        std::shared_ptr<ImageSource> source = ImageSource::createWithPath(path);
        // Files that do not open, or that belong to another format, are passed over and not
        // counted.
        if (!source || (source->type() != QLatin1String("image/jpeg") && source->type() != QLatin1String("image/png") &&
                        source->type() != QLatin1String("image/gif")))
            continue;
        ++files;
        // At most four frames per file are decoded, so an animation that declares thousands of
        // them costs four full and four reduced decodes.
        for (int i = 0; i < std::min(source->count(), 4); ++i) {
            // Both results are dropped: a damaged file may give an image or none, and either is
            // accepted here.
            source->createImageAtIndex(i);
            source->createThumbnailAtIndex(i, 128);
        }
    }
    // Counts the files that opened as one of the three types, so a dispatcher that refused nearly
    // everything would fail here.
    EXPECT_GT(files, 90);
    // Reproducers of decoder faults that must give no image. The two LZW
    // "overflow" files are left out: a full code table without a clear code is legal.
    for (const char *file : {"bug778584.gif", "invalid.4.gif", "invalid.1.gif", "hang_114.gif", "invalid.1.png",
                             "invalid.2.png", "invalid.3.png", "invalid.4.png", "bug793470-crasher.png"}) {
        std::shared_ptr<ImageSource> source =
            ImageSource::createWithPath(decodetest::corpusPath(QStringLiteral("corrupt/gdk-pixbuf-fail/") + file));
        // A refusal at opening and a refusal at decoding are equally good; just a decoded first
        // frame is an error.
        EXPECT_TRUE(!source || !source->createImageAtIndex(0)) << file;
    }
}

} // namespace
