// Writing with the image tools: the format by extension, the rebuilt
// property dictionary (orientation, resolution, save parameters) reaching the
// file, and the dictionary handed in staying as it was.
#include "foundation/ZBImageTools.h"
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace writetest;

namespace {

const QString kTIFF = QStringLiteral("{TIFF}");
const QString kIPTC = QStringLiteral("{IPTC}");
const QString kExif = QStringLiteral("{Exif}");

// Orientation 6 stands in three places: at the top level, in {TIFF} and, under another name, in
// {IPTC}. {Exif} has no orientation entry, so it must pass through unchanged. Each call builds a
// new map.
QVariantMap cameraProperties()
{
    return {
        {QStringLiteral("Orientation"), 6},
        {QStringLiteral("PixelWidth"), 40},
        {kTIFF, QVariantMap{{QStringLiteral("Orientation"), 6}, {QStringLiteral("Model"), QStringLiteral("TestCam")}}},
        {kIPTC, QVariantMap{{QStringLiteral("ImageOrientation"), 6}}},
        {kExif, QVariantMap{{QStringLiteral("DateTimeOriginal"), QStringLiteral("2020:01:02 03:04:05")}}},
    };
}

TEST(ImageToolsProperties, OrientationIsReplacedOnlyWhereItExists)
{
    const QVariantMap input = cameraProperties();
    // A second copy taken before the call. Qt's maps detach on writing, so a change made to input
    // would show against it.
    const QVariantMap before = input;
    const auto out = ZBImageTools::createPropertiesFrom(input, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->value(QStringLiteral("Orientation")).toInt(), 1);
    EXPECT_EQ(out->value(kTIFF).toMap().value(QStringLiteral("Orientation")).toInt(), 1);
    EXPECT_EQ(out->value(kIPTC).toMap().value(QStringLiteral("ImageOrientation")).toInt(), 1);
    EXPECT_EQ(out->value(kTIFF).toMap().value(QStringLiteral("Model")), QStringLiteral("TestCam"));
    EXPECT_EQ(out->value(kExif), input.value(kExif));
    EXPECT_EQ(input, before);

    // {TIFF} exists here but holds no orientation, and the top level has none either, so replacing
    // must not turn into inserting at either place.
    const QVariantMap plain = {{QStringLiteral("PixelWidth"), 10}, {kTIFF, QVariantMap{{QStringLiteral("Make"), 1}}}};
    const auto copy = ZBImageTools::createPropertiesFrom(plain, 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, plain) << "an orientation entry was added";
    EXPECT_FALSE(ZBImageTools::createPropertiesFrom(std::nullopt, 1));
}

TEST(ImageToolsProperties, ResolutionIsWrittenInSinglePrecision)
{
    const auto out = ZBImageTools::createPropertiesFrom(cameraProperties(), 1, 72.1);
    ASSERT_TRUE(out);
    // 72.1 has no exact binary form: as a float it is about 72.0999985, and widened back to double
    // it differs from 72.1. The exact comparisons below therefore need the value to pass through
    // float first.
    const double r = double(72.1f);
    EXPECT_EQ(out->value(QStringLiteral("DPIWidth")).toDouble(), r);
    EXPECT_EQ(out->value(QStringLiteral("DPIHeight")).toDouble(), r);
    const QVariantMap tiff = out->value(kTIFF).toMap();
    EXPECT_EQ(tiff.value(QStringLiteral("XResolution")).toDouble(), r);
    EXPECT_EQ(tiff.value(QStringLiteral("YResolution")).toDouble(), r);
    // In TIFF the unit 2 means inches, which makes XResolution and YResolution dots per inch like
    // the two DPI entries.
    EXPECT_EQ(tiff.value(QStringLiteral("ResolutionUnit")).toInt(), 2);

    // No {TIFF} dictionary is made for it; 0 leaves the entries alone.
    const auto bare = ZBImageTools::createPropertiesFrom(QVariantMap{{QStringLiteral("DPIWidth"), 96.0}}, 1, 300);
    EXPECT_FALSE(bare->contains(kTIFF));
    EXPECT_EQ(bare->value(QStringLiteral("DPIWidth")).toDouble(), 300.0);
    const auto kept = ZBImageTools::createPropertiesFrom(QVariantMap{{QStringLiteral("DPIWidth"), 96.0}}, 1, 0);
    EXPECT_EQ(kept->value(QStringLiteral("DPIWidth")).toDouble(), 96.0);
}

TEST(ImageToolsProperties, SaveParametersMerge)
{
    const QVariantMap input = cameraProperties();
    const QVariantMap before = input;

    // The empty {TIFF} map must not wipe the input's: nested dictionaries are merged entry by
    // entry, while LossyCompressionQuality goes to the top level.
    const auto qualityOnly = ZBImageTools::createPropertiesFrom(
        input, QVariantMap{{QStringLiteral("LossyCompressionQuality"), 0.5}, {kTIFF, QVariantMap()}});
    ASSERT_TRUE(qualityOnly);
    EXPECT_EQ(qualityOnly->value(QStringLiteral("LossyCompressionQuality")).toDouble(), 0.5);
    EXPECT_EQ(qualityOnly->value(kTIFF), input.value(kTIFF));

    const auto lzw = ZBImageTools::createPropertiesFrom(
        input, QVariantMap{{kTIFF, QVariantMap{{QStringLiteral("Compression"), 5}}}});
    EXPECT_EQ(lzw->value(kTIFF).toMap().value(QStringLiteral("Compression")).toInt(), 5);
    EXPECT_EQ(lzw->value(kTIFF).toMap().value(QStringLiteral("Model")), QStringLiteral("TestCam"));
    EXPECT_FALSE(lzw->contains(QStringLiteral("LossyCompressionQuality")));

    // Without a {TIFF} in the input, the one from the save parameters is taken over. A resolution,
    // in contrast, creates no such dictionary.
    const auto fresh = ZBImageTools::createPropertiesFrom(
        QVariantMap{}, QVariantMap{{kTIFF, QVariantMap{{QStringLiteral("Compression"), 32773}}}});
    EXPECT_EQ(fresh->value(kTIFF).toMap().value(QStringLiteral("Compression")).toInt(), 32773);

    EXPECT_EQ(*ZBImageTools::createPropertiesFrom(input, std::nullopt), input);
    EXPECT_FALSE(ZBImageTools::createPropertiesFrom(std::nullopt, QVariantMap{}));
    EXPECT_EQ(input, before);
}

TEST(ImageToolsProperties, RebuildCopiesOnlyAnExistingDictionary)
{
    // The function writes into target and also returns the dictionary it copied. For a missing
    // name it returns nothing and target keeps its one entry; for {TIFF} target gains the same map
    // that is returned.
    QVariantMap target = {{QStringLiteral("a"), 1}};
    EXPECT_FALSE(ZBImageTools::rebuildPropertyDictForNewProperties(target, cameraProperties(), QStringLiteral("{GIF}")));
    EXPECT_EQ(target, (QVariantMap{{QStringLiteral("a"), 1}}));
    const auto tiff = ZBImageTools::rebuildPropertyDictForNewProperties(target, cameraProperties(), kTIFF);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(*tiff, cameraProperties().value(kTIFF).toMap());
    EXPECT_EQ(target.value(kTIFF).toMap(), *tiff);
}

TEST(ImageToolsSave, FormatFollowsTheLowerCasedExtension)
{
    QTemporaryDir dir;
    QImage image(6, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::blue);
    struct Case {
        const char *name;
        bool written;
        QByteArray magic;
    };
    // The first bytes of the file show which format was written. The entry for jp2 passes its
    // length of 6 because it begins with zero bytes, at which a plain C string would end. Refused
    // names carry an empty magic that is not looked at.
    const Case cases[] = {
        {"a.JPG", true, "\xff\xd8\xff"}, {"b.jpeg", true, "\xff\xd8\xff"}, {"c.png", true, "\x89PNG"},
        {"d.Tif", true, "II*"},          {"e.tiff", true, "II*"},          {"f.bmp", true, "BM"},
        {"g.jp2", true, QByteArray("\0\0\0\x0cjP", 6)},                    {"h.gif", false, {}},
        {"noextension", false, {}},      {"i.webp", false, {}},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        EXPECT_EQ(ZBImageTools::saveImage(image, path, std::nullopt), c.written) << c.name;
        // A refused format must leave no file behind, not even an empty one.
        EXPECT_EQ(QFileInfo::exists(path), c.written) << c.name;
        if (c.written) {
            EXPECT_TRUE(fileBytes(path).startsWith(c.magic)) << c.name;
        }
    }
    EXPECT_FALSE(ZBImageTools::saveImage(QImage(), dir.filePath(QStringLiteral("null.png")), std::nullopt));
}

// The rotation save of the viewer: turn, orientation 1, user's parameters, write.
TEST(ImageToolsSave, RotationSavePipelineWritesUprightPixelsAndParameters)
{
    QTemporaryDir dir;
    QImage image(40, 20, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(0, 255, 0));   // top-left quadrant green

    imageio::RawMetadata raw;
    raw.exif = makeExifBlock({{"Exif.Image.Model", "TestCam"}, {"Exif.Image.Orientation", "6"},
                              {"Exif.Photo.DateTimeOriginal", "2020:01:02 03:04:05"}},
                             true);
    // Orientation 6 now comes in both through the dictionary and through the raw Exif block. The
    // saved file must say 1, or a reader that honours the tag would turn the already upright
    // pixels again.
    const QVariantMap header = imageio::propertiesWithRawMetadata(cameraProperties(), raw);
    const QVariantMap before = header;
    const QVariantMap saveParameters = {{kTIFF, QVariantMap{{QStringLiteral("Compression"), 5}}},
                                        {QStringLiteral("LossyCompressionQuality"), 0.9}};

    const QImage turned = ZBImageTools::imageRotatedByAngle(image, 90);
    const auto upright = ZBImageTools::createPropertiesFrom(header, 1);
    // Works on the result of the step before, so orientation 1 and the merged Compression 5 end up
    // in one map. Starting from header again would bring back the 6.
    const auto properties = ZBImageTools::createPropertiesFrom(upright, saveParameters);
    const QString path = dir.filePath(QStringLiteral("turned.tif"));
    ASSERT_TRUE(ZBImageTools::saveImage(turned, path, properties));
    EXPECT_EQ(header, before) << "the header's dictionary was changed";

    const TiffTags tags = readTiffTags(path);
    EXPECT_EQ(tags.compression, 5);
    EXPECT_EQ(tags.orientation, 1);
    const QImage back = readBack(path, QStringLiteral("image/tiff"));
    ASSERT_EQ(back.size(), QSize(20, 40));
    // Source pixel (x, y) lands at (19 - y, x), so output (15, 5) comes from (5, 4), inside the
    // green quadrant. Compression 5 is LZW, which loses nothing, so the colour can be compared
    // exactly.
    EXPECT_EQ(back.pixel(15, 5), qRgb(0, 255, 0)) << "the green quadrant turned clockwise to the top-right";
    const auto m = readMetadata(path);
    EXPECT_EQ(m.at("Exif.Image.Model"), "TestCam");
    EXPECT_EQ(m.at("Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05");
    EXPECT_EQ(m.at("Exif.Image.Orientation"), "1");
}

TEST(ImageToolsSave, FailedSaveLeavesTheExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.jpg"));
    QImage image(32, 32, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::yellow);
    ASSERT_TRUE(ZBImageTools::saveImage(image, path, std::nullopt));
    const QByteArray original = fileBytes(path);
    // Makes the encoder fail at row 16 of 32, in the middle of the picture. The second picture is
    // black instead of yellow, so the old file's bytes would not survive a save that replaced
    // them.
    imageio::ImageDestination::setEncoderFailsAtRowForTesting(16);
    image.fill(Qt::black);
    const bool saved = ZBImageTools::saveImage(image, path, std::nullopt);
    // The setting belongs to the class and would reach later saves, so it is switched off before
    // any check; the result waits in saved until then.
    imageio::ImageDestination::setEncoderFailsAtRowForTesting(-1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(path), original);
}

TEST(ImageToolsSave, FailureHandsTheSystemsReasonToTheCaller)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and execute without write lets the directory be entered but no file be created in it,
    // which gives EACCES.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool superuser = ::geteuid() == 0;
    // The first two reasons are asked from strerror instead of being spelled out, since their
    // wording depends on the platform and locale. The third is a fixed text for an extension that
    // has no format.
    const struct {
        QString path;
        QString reason;   // part of the reason
    } cases[] = {
        {locked + QStringLiteral("/a.png"), QString::fromLocal8Bit(std::strerror(EACCES))},
        {dir.filePath(QStringLiteral("missing/a.png")), QString::fromLocal8Bit(std::strerror(ENOENT))},
        {dir.filePath(QStringLiteral("a.unknown")), QStringLiteral("no image type")},
    };
    for (const auto &c : cases) {
        if (superuser && c.reason == QString::fromLocal8Bit(std::strerror(EACCES)))
            continue;   // the superuser writes anyway
        QString error;
        EXPECT_FALSE(ZBImageTools::saveImage(image, c.path, std::nullopt, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(ZBImageTools::saveImage(image, dir.filePath(QStringLiteral("ok.png")), std::nullopt, &error));
    // Gives the write permission back before dir goes out of scope and removes the tree.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
