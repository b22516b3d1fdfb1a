// The metadata a writer puts back: carried EXIF/IPTC/XMP entries kept, the
// orientation, resolution and pixel size made to agree with the new pixels,
// and the old embedded thumbnail gone.
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace imageio;
using namespace writetest;

namespace {

// rfind with start position 0 can only match at the very beginning, so this is a starts-with test
// that does not scan the rest of the key.
bool hasKeyWithPrefix(const std::map<std::string, std::string> &m, const std::string &prefix)
{
    for (const auto &[k, v] : m)
        if (k.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The marker for a missing key cannot be confused with an empty value, and it shows up plainly in
// a failed comparison. Using find leaves the map unchanged, as its const reference requires.
std::string valueOf(const std::map<std::string, std::string> &m, const std::string &key)
{
    auto it = m.find(key);
    return it == m.end() ? std::string("<absent>") : it->second;
}

// The orientation, resolution and pixel size differ on purpose from what the tests below write. A
// stale value copied through, such as 4000 for a 64-pixel-wide picture, is therefore told apart
// from a corrected one.
const std::map<std::string, std::string> kCameraEntries = {
    {"Exif.Image.Make", "TestMaker"},
    {"Exif.Image.Model", "TestCam X1"},
    {"Exif.Image.Orientation", "6"},
    {"Exif.Image.XResolution", "72/1"},
    {"Exif.Image.YResolution", "72/1"},
    {"Exif.Image.ResolutionUnit", "2"},
    {"Exif.Photo.DateTimeOriginal", "2021:05:06 07:08:09"},
    {"Exif.Photo.PixelXDimension", "4000"},
    {"Exif.Photo.PixelYDimension", "3000"},
};

class WriteMetadata : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
};

TEST_P(WriteMetadata, CarriedExifIsKeptAndCorrected)
{
    const QString type = QLatin1String(GetParam());
    WriteRequest r;
    r.pixels = quadrants(64, 48);
    // The block still describes the old picture: orientation 6, 72 dpi and 4000 by 3000 pixels.
    r.metadata.exif = makeExifBlock(kCameraEntries, true);
    // The pixels were turned upright: orientation 1; a new resolution.
    r.properties = {{QStringLiteral("Orientation"), 1}, {QStringLiteral("DPIWidth"), 300.0},
                    {QStringLiteral("DPIHeight"), 300.0}};
    const QString file = dir.filePath(QStringLiteral("m"));
    ASSERT_TRUE(ImageDestination::writeImage(file, type, r));

    const auto m = readMetadata(file);
    // The first three checks cover entries that must pass through unchanged. The ones after them
    // cover entries that must follow the request or the new pixel size instead.
    EXPECT_EQ(valueOf(m, "Exif.Image.Model"), "TestCam X1");
    EXPECT_EQ(valueOf(m, "Exif.Image.Make"), "TestMaker");
    EXPECT_EQ(valueOf(m, "Exif.Photo.DateTimeOriginal"), "2021:05:06 07:08:09");
    EXPECT_EQ(valueOf(m, "Exif.Image.Orientation"), "1");
    // EXIF stores resolution as a fraction, so 300.0 is expected in the form "300/1" in place of
    // the carried "72/1".
    EXPECT_EQ(valueOf(m, "Exif.Image.XResolution"), "300/1");
    EXPECT_EQ(valueOf(m, "Exif.Photo.PixelXDimension"), "64");
    EXPECT_EQ(valueOf(m, "Exif.Photo.PixelYDimension"), "48");
    EXPECT_FALSE(hasKeyWithPrefix(m, "Exif.Thumbnail.")) << "the old thumbnail is still there";

    // The metadata pass leaves the picture itself intact.
    const QImage back = readBack(file, type);
    ASSERT_EQ(back.size(), QSize(64, 48));
    // Only PNG and TIFF are compared exactly here. JPEG is lossy, and JPEG 2000 is written without
    // asking for quality 1.0, so for those two only the size is checked.
    if (type == QLatin1String("image/png") || type == QLatin1String("image/tiff")) {
        EXPECT_EQ(back, toQImage(r.pixels).convertToFormat(QImage::Format_RGBA8888));
    }
}

// Cutting the six characters of "image/" leaves names such as "jpeg", since a slash is not allowed
// in a GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Formats, WriteMetadata,
                         ::testing::Values("image/jpeg", "image/png", "image/tiff", "image/jp2"),
                         [](const auto &info) { return std::string(info.param).substr(6); });

TEST(WriteMetadataTiff, CompressionAndLayoutSurviveTheMetadataPass)
{
    QTemporaryDir dir;
    WriteRequest r;
    r.pixels = detailed(30, 20);
    // The carried block comes from a file with another layout (strips, compression).
    auto entries = kCameraEntries;
    // These three tags describe how the old file stored its pixels. Copied into the new TIFF they
    // would contradict it: the width is really 30, the compression is 5, and an offset of 12345
    // would send a reader to the wrong bytes.
    entries["Exif.Image.Compression"] = "7";
    entries["Exif.Image.ImageWidth"] = "4000";
    entries["Exif.Image.StripOffsets"] = "12345";
    r.metadata.exif = makeExifBlock(entries, false);
    // Here the orientation comes from inside the TIFF dictionary and not from the top-level key,
    // and it must still win over the carried 6.
    r.properties = {{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Compression"), 5},
                                                           {QStringLiteral("Orientation"), 1}}}};
    const QString file = dir.filePath(QStringLiteral("m.tif"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/tiff"), r));
    const TiffTags tags = readTiffTags(file);
    EXPECT_EQ(tags.compression, 5);
    EXPECT_EQ(tags.orientation, 1);
    // An exact pixel match shows that the strip offsets and the compression tag still describe the
    // data actually stored.
    EXPECT_EQ(readBack(file, QStringLiteral("image/tiff")), toQImage(r.pixels).convertToFormat(QImage::Format_RGBA8888));
    EXPECT_EQ(valueOf(readMetadata(file), "Exif.Image.Model"), "TestCam X1");
}

TEST(WriteMetadataOrientation, OrientationIsWrittenEvenWithoutCarriedExif)
{
    QTemporaryDir dir;
    WriteRequest r;
    r.pixels = quadrants(8, 6);
    // No metadata block is set, so the writer has to create an entry for the orientation itself.
    r.properties = {{QStringLiteral("Orientation"), 6}};
    const QString jpg = dir.filePath(QStringLiteral("o.jpg"));
    ASSERT_TRUE(ImageDestination::writeImage(jpg, QStringLiteral("image/jpeg"), r));
    EXPECT_EQ(valueOf(readMetadata(jpg), "Exif.Image.Orientation"), "6");
    const QString tif = dir.filePath(QStringLiteral("o.tif"));
    ASSERT_TRUE(ImageDestination::writeImage(tif, QStringLiteral("image/tiff"), r));
    EXPECT_EQ(readTiffTags(tif).orientation, 6);

    // Upright pixels without metadata need no EXIF block at all.
    r.properties = {{QStringLiteral("Orientation"), 1}};
    // Writes over the JPEG that held orientation 6, so the check below also shows that nothing of
    // the replaced file's metadata is carried along.
    ASSERT_TRUE(ImageDestination::writeImage(jpg, QStringLiteral("image/jpeg"), r));
    EXPECT_FALSE(hasKeyWithPrefix(readMetadata(jpg), "Exif."));
}

// Both blocks must reach the file, with only the XMP orientation changed from 6 to 1. The IPTC
// bytes are a five-byte header, whose last two bytes give the text length 5, followed by the five
// letters of the caption. The total of 10 is passed explicitly because the header contains a zero
// byte, at which a plain C string would end.
TEST(WriteMetadataBlocks, XmpAndIptcAreCarriedWithTheOrientationCorrected)
{
    QTemporaryDir dir;
    WriteRequest r;
    r.pixels = quadrants(16, 16);
    r.metadata.xmp =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/' tiff:Orientation='6'>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour at dawn</rdf:li></rdf:Alt></dc:title>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // IPTC record 2, dataset 120 (caption), "Gulls".
    r.metadata.iptc = QByteArray("\x1c\x02\x78\x00\x05Gulls", 10);
    r.properties = {{QStringLiteral("Orientation"), 1}};
    const QString file = dir.filePath(QStringLiteral("x.jpg"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/jpeg"), r));
    const auto m = readMetadata(file);
    // Searches inside the value because the title is a language alternative, whose printed form
    // can carry the language tag next to the text.
    EXPECT_NE(valueOf(m, "Xmp.dc.title").find("Harbour at dawn"), std::string::npos);
    EXPECT_EQ(valueOf(m, "Xmp.tiff.Orientation"), "1");
    EXPECT_EQ(valueOf(m, "Iptc.Application2.Caption"), "Gulls");
}

TEST(WriteMetadataBlocks, BlocksCarriedInsideThePropertiesAreUsed)
{
    QTemporaryDir dir;
    RawMetadata raw;
    raw.exif = makeExifBlock(kCameraEntries, false);
    WriteRequest r;
    r.pixels = quadrants(16, 16);
    // The request's own metadata field stays empty, so the properties map is the only way the EXIF
    // block can reach the writer.
    r.properties = propertiesWithRawMetadata({{QStringLiteral("Orientation"), 1}}, raw);
    // The block has to come back out of the map byte for byte before the save is tried, which
    // separates a packing error from a writing error.
    EXPECT_EQ(rawMetadataFromProperties(r.properties).exif, raw.exif);
    const QString file = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/png"), r));
    EXPECT_EQ(valueOf(readMetadata(file), "Exif.Image.Model"), "TestCam X1");
}

TEST(WriteMetadataBlocks, UnreadableCarriedBlockDoesNotFailTheSave)
{
    QTemporaryDir dir;
    WriteRequest r;
    r.pixels = quadrants(16, 16);
    // Begins like a little-endian TIFF header, but its directory offset, bytes ff ff ff 7f, reads
    // as 2147483647, far past the end of the block. A check of the signature alone would accept
    // it.
    static const char garbage[] = "II*\0\xff\xff\xff\x7f garbage";
    // The explicit length keeps the zero byte inside the header and leaves out the terminator that
    // the compiler adds.
    r.metadata.exif = QByteArray(garbage, sizeof garbage - 1);
    r.properties = {{QStringLiteral("Orientation"), 3}};
    const QString file = dir.filePath(QStringLiteral("g.jpg"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/jpeg"), r));
    EXPECT_EQ(readBack(file, QStringLiteral("image/jpeg")).size(), QSize(16, 16));
    // The bad block is dropped, but the requested orientation is still recorded, as if no EXIF had
    // been carried.
    EXPECT_EQ(valueOf(readMetadata(file), "Exif.Image.Orientation"), "3");
}

TEST(WriteMetadataThreads, ParallelSavesWithMetadataAllSucceed)
{
    QTemporaryDir dir;
    // Both blocks are built once, before the threads start. The threads only read them and copy
    // them into their own requests.
    const QByteArray exif = makeExifBlock(kCameraEntries, true);
    const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                           "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6'/></rdf:RDF></x:xmpmeta>";
    const char *types[] = {"image/jpeg", "image/png", "image/tiff", "image/jp2"};
    // Atomic because several threads may count a failure at the same moment.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                WriteRequest r;
                r.pixels = detailed(48, 32);
                r.metadata.exif = exif;
                r.metadata.xmp = xmp;
                r.properties = {{QStringLiteral("Orientation"), 1}};
                const QString file = dir.filePath(QStringLiteral("t%1-%2").arg(t).arg(i));
                // The index shifts with both thread and round, so each thread writes the four
                // types once. Thread 5, for example, goes through PNG, TIFF, JPEG 2000 and JPEG.
                // In each round different formats are being written side by side.
                if (!ImageDestination::writeImage(file, QLatin1String(types[(t + i) % 4]), r))
                    ++failures;
            }
        });
    // The threads hold references to locals of this test, so they must all have ended before the
    // counter is read or the locals go away.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // A save can report success and still lose metadata, so the 32 files are each read back, on
    // one thread, after the writers have finished.
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 4; ++i) {
            const auto m = readMetadata(dir.filePath(QStringLiteral("t%1-%2").arg(t).arg(i)));
            EXPECT_EQ(valueOf(m, "Exif.Image.Model"), "TestCam X1") << t << "-" << i;
            EXPECT_EQ(valueOf(m, "Xmp.tiff.Orientation"), "1") << t << "-" << i;
        }
}

// A real camera file re-saved, checked with exiftool as an outside reader.
TEST(WriteMetadataCorpus, CameraFieldsSurviveAResaveAsSeenByExiftool)
{
    const QString source = QStringLiteral(VITRINE_CORPUS_DIR "/exif-samples/ianare/jpg/Nikon_D70.jpg");
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    // Both the sample file and the exiftool program are optional on a machine, so their absence
    // skips the test and does not fail it.
    if (!QFileInfo::exists(source) || exiftool.isEmpty())
        GTEST_SKIP() << "corpus file or exiftool missing";
    QTemporaryDir dir;
    QImageReader reader(source);
    // Takes the pixels as stored, without applying the EXIF orientation, so the decoded width is
    // the one the file itself uses.
    reader.setAutoTransform(false);
    const QImage decoded = reader.read().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Also catches a failed read, since converting a null image gives another null image.
    ASSERT_FALSE(decoded.isNull());
    WriteRequest r;
    r.pixels = PixelBuffer::allocate(decoded.width(), decoded.height());
    // Copies row by row because the two buffers may have different distances between rows.
    for (int y = 0; y < decoded.height(); ++y)
        std::memcpy(r.pixels.row(y), decoded.constScanLine(y), r.pixels.bytesPerRow());
    r.metadata.exif = exifBlockOf(source);
    ASSERT_FALSE(r.metadata.exif.isEmpty());
    r.properties = {{QStringLiteral("Orientation"), 1}};
    const QString file = dir.filePath(QStringLiteral("resaved.jpg"));
    ASSERT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/jpeg"), r));

    QProcess p;
    // Giving -s twice makes exiftool print plain "Tag: value" lines without padding, and the #
    // after Orientation asks for the number in place of a description. The text searches below
    // depend on both.
    p.start(exiftool, {QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-Model"),
                       QStringLiteral("-DateTimeOriginal"), QStringLiteral("-Orientation#"),
                       QStringLiteral("-ExifImageWidth"), QStringLiteral("-ThumbnailLength"), file});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Model: NIKON D70"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DateTimeOriginal: 2008:03:15 09:52:01"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Orientation: 1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ExifImageWidth: %1").arg(decoded.width()))) << out.toStdString();
    // Exiftool prints no line for a tag the file lacks, so the missing name means that no
    // thumbnail length is recorded.
    EXPECT_FALSE(out.contains(QStringLiteral("ThumbnailLength"))) << out.toStdString();
}

} // namespace
