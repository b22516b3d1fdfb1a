// Turning a JPEG without re-encoding it: each of the eight transforms gives
// the picture a decoder would give after turning the decoded original, with
// its camera entries kept, the orientation reset, and the thumbnail turned
// with it; partial edge blocks are refused instead of trimmed; the quality
// estimate finds the quality a file was written at.
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/JpegLosslessTurn.h"
#include "support/TurnReference.h"
#include "support/write_readback.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

using namespace imageio;
using namespace writetest;
using namespace turntest;

namespace {

// Fixed camera entries for each test JPEG. The two pixel dimensions fit the 64 x 32 picture of the
// turn test, which expects them exchanged when a turn swaps the sides.
const std::map<std::string, std::string> kCamera = {
    {"Exif.Image.Make", "TestMaker"},
    {"Exif.Image.Model", "TestCam X1"},
    {"Exif.Image.Orientation", "1"},
    {"Exif.Photo.DateTimeOriginal", "2021:06:01 10:20:30"},
    {"Exif.Photo.ExposureTime", "1/250"},
    {"Exif.Photo.PixelXDimension", "64"},
    {"Exif.Photo.PixelYDimension", "32"},
};

// A JPEG of the picture at that quality, with the camera entries and a
// thumbnail of the same picture at a quarter of its size.
QByteArray cameraJpeg(const PixelBuffer &pixels, double quality = 0.9)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.jpg");
    WriteRequest request;
    request.pixels = pixels;
    request.properties = {{QString(key::LossyCompressionQuality), quality}};
    request.metadata.exif = makeExifBlock(kCamera, false);
    // An empty array stands for a failed write; callers can test for it before they decode.
    if (!ImageDestination::writeImage(path, "image/jpeg", request))
        return {};
    QByteArray thumbnail;
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    // Integer division sets the thumbnail's size: 64 x 32 gives 16 x 8, the size the turn test
    // asserts, and 70 x 36 gives 17 x 9.
    toQImage(pixels).scaled(pixels.width / 4, pixels.height / 4).convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 95);
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    // The entries already in the file have to be read first: setExifData replaces the whole set,
    // so starting from an empty one would lose the camera entries when the thumbnail is written.
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnail.constData()),
                                            long(thumbnail.size()));
    image->setExifData(exif);
    image->writeMetadata();
    return fileBytes(path);
}

QImage decode(const QByteArray &jpeg)
{
    // One common format on both sides, because QImage's equality also depends on the format. Data
    // that can't be decoded gives a null image.
    return QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB888);
}

std::map<std::string, std::string> metadataOf(const QByteArray &jpeg)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("m.jpg"));
    f.open(QIODevice::WriteOnly);
    f.write(jpeg);
    // Closing flushes the bytes to disk before the file is opened again by name. The temporary
    // directory must live until the read is over, since its destructor deletes the file.
    f.close();
    return readMetadata(f.fileName());
}

QImage thumbnailOf(const QByteArray &jpeg)
{
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
    image->readMetadata();
    // The copy owns the thumbnail's bytes; without an EXIF thumbnail it is empty and the result is
    // a null image.
    const Exiv2::DataBuf buf = Exiv2::ExifThumbC(image->exifData()).copy();
    return decode(QByteArray(reinterpret_cast<const char *>(buf.pData_), qsizetype(buf.size_)));
}

const struct {
    QuarterTurn turn;
    const char *name;
    // True for the four turns that exchange width and height, such as 64 x 32 becoming 32 x 64.
    bool swaps;
} kTurns[] = {
    {QuarterTurn::None, "none", false},           {QuarterTurn::FlipHorizontal, "flip-h", false},
    {QuarterTurn::FlipVertical, "flip-v", false}, {QuarterTurn::Transpose, "transpose", true},
    {QuarterTurn::Transverse, "transverse", true}, {QuarterTurn::Rotate90, "rotate-90", true},
    {QuarterTurn::Rotate180, "rotate-180", false}, {QuarterTurn::Rotate270, "rotate-270", true},
};

} // namespace

TEST(JpegLosslessTurn, EachTurnMovesThePictureItsEntriesAndItsThumbnail)
{
    // Both sides are multiples of 16, so no turn meets a partial block and each of the eight must
    // end in Done.
    const QByteArray source = cameraJpeg(detailed(64, 32));
    ASSERT_FALSE(source.isEmpty());
    // The reference is the decoded JPEG, not the pixels it was made from, so the loss of the first
    // encoding doesn't count against the turn.
    const QImage original = decode(source);
    const QImage originalThumb = thumbnailOf(source);
    ASSERT_EQ(originalThumb.size(), QSize(16, 8));
    for (const auto &c : kTurns) {
        SCOPED_TRACE(c.name);
        QByteArray turned;
        QString error;
        ASSERT_EQ(JpegLosslessTurn::turnData(source, c.turn, &turned, &error), JpegLosslessTurn::Result::Done)
            << error.toStdString();
        const QImage picture = decode(turned);
        EXPECT_LT(meanDifference(picture, turnedByQt(original, c.turn)), 2.0);

        const auto meta = metadataOf(turned);
        EXPECT_EQ(meta.at("Exif.Image.Orientation"), "1");
        EXPECT_EQ(meta.at("Exif.Image.Model"), "TestCam X1");
        EXPECT_EQ(meta.at("Exif.Photo.DateTimeOriginal"), "2021:06:01 10:20:30");
        EXPECT_EQ(meta.at("Exif.Photo.ExposureTime"), "1/250");
        // The EXIF dimensions must follow the turned frame: 64 x 32 stays so for a flip and reads
        // 32 x 64 after a quarter turn.
        EXPECT_EQ(meta.at("Exif.Photo.PixelXDimension"), c.swaps ? "32" : "64");
        EXPECT_EQ(meta.at("Exif.Photo.PixelYDimension"), c.swaps ? "64" : "32");

        const QImage thumb = thumbnailOf(turned);
        EXPECT_LT(meanDifference(thumb, turnedByQt(originalThumb, c.turn)), 12.0) << "the thumbnail turns too";
    }
}

TEST(JpegLosslessTurn, FourQuarterTurnsGiveBackTheVeryPixels)
{
    // A quarter turn swaps the sides, so both must be whole blocks for the later turns too: 64 x
    // 48, 48 x 64, 64 x 48, 48 x 64 and back.
    const QByteArray source = cameraJpeg(detailed(64, 48), 0.8);
    QByteArray file = source;
    for (int i = 0; i < 4; ++i) {
        QByteArray next;
        ASSERT_EQ(JpegLosslessTurn::turnData(file, QuarterTurn::Rotate90, &next), JpegLosslessTurn::Result::Done);
        file = next;
    }
    // Equality instead of a tolerance: four re-encodings would add up rounding errors, while moved
    // coefficients come back to their places. The decoded pixels are compared, not the file bytes.
    EXPECT_EQ(decode(file), decode(source)) << "no generation loss";
}

TEST(JpegLosslessTurn, PartialEdgeBlocksAreRefusedNotTrimmed)
{
    // 70 x 36 leaves partial blocks on the right and bottom edges.
    const QByteArray source = cameraJpeg(detailed(70, 36));
    // The same array goes through both refusals, so one check shows that neither wrote to it. That
    // check has to come before the None turn, which fills the array.
    QByteArray turned;
    EXPECT_EQ(JpegLosslessTurn::turnData(source, QuarterTurn::Rotate90, &turned), JpegLosslessTurn::Result::NotExact);
    EXPECT_EQ(JpegLosslessTurn::turnData(source, QuarterTurn::Rotate180, &turned), JpegLosslessTurn::Result::NotExact);
    EXPECT_TRUE(turned.isEmpty());
    // Nothing to move: the orientation alone is reset.
    EXPECT_EQ(JpegLosslessTurn::turnData(source, QuarterTurn::None, &turned), JpegLosslessTurn::Result::Done);
    EXPECT_EQ(decode(turned).size(), QSize(70, 36));
}

TEST(JpegLosslessTurn, WhatIsNoJpegOrDamagedIsLeftToTheEncoder)
{
    QByteArray turned;
    const QByteArray source = cameraJpeg(detailed(64, 32));
    // The arrays are given explicit lengths because a zero byte would otherwise end the last one
    // early.
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"png", QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24)},
        {"cut in its scan", source.left(source.size() / 2)},
        // A 16000 x 16000 frame in 200 bytes: never allocated at that size.
        {"frame far beyond its data",
         QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\x3E\x80\x3E\x80\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 23)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Unsuitable is a result of its own, apart from NotExact (a JPEG that can't be turned
        // exactly) and Failed (a file that can't be read).
        EXPECT_EQ(JpegLosslessTurn::turnData(c.data, QuarterTurn::Rotate90, &turned),
                  JpegLosslessTurn::Result::Unsuitable);
    }
}

TEST(JpegLosslessTurn, TurnFileLeavesTheTargetAloneUnlessDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray source = cameraJpeg(detailed(70, 36));
    f.write(source);
    f.close();
    // Source and target are the same path, so a target opened for writing before the turn is known
    // to succeed would destroy the only copy.
    EXPECT_EQ(JpegLosslessTurn::turnFile(path, path, QuarterTurn::Rotate90), JpegLosslessTurn::Result::NotExact);
    EXPECT_EQ(fileBytes(path), source);
    QString error;
    // Here the source doesn't exist but the target does: the call has to report Failed with a
    // message and still leave the earlier bytes in place.
    EXPECT_EQ(JpegLosslessTurn::turnFile(dir.filePath("missing.jpg"), path, QuarterTurn::Rotate90, &error),
              JpegLosslessTurn::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(path), source);
}

TEST(JpegLosslessTurn, TheQualityEstimateFindsTheWrittenQuality)
{
    for (int quality : {20, 50, 75, 90, 95, 100}) {
        SCOPED_TRACE(quality);
        // The writer takes the quality as a fraction and the estimate comes back in percent: 75 is
        // written as 0.75 and may be read as 74 to 76.
        const auto estimate = JpegLosslessTurn::estimatedQuality(cameraJpeg(detailed(32, 32), quality / 100.0));
        ASSERT_TRUE(estimate.has_value());
        EXPECT_NEAR(*estimate, quality, 1);
    }
    // With no tables in the data there is nothing to estimate from, so the result is empty and not
    // some default quality.
    EXPECT_FALSE(JpegLosslessTurn::estimatedQuality(QByteArray("\xFF\xD8\xFF\xD9", 4)).has_value());
}
