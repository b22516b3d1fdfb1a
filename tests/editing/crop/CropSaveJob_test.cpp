// The crop job: the cut is taken in raw pixels and turned upright afterwards,
// the result has a header of its own, and a written file describes the
// cropped picture (its size, no thumbnail of the uncropped one).
#include "editing/crop/CropSaveJob.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBPhotoLoader.h"
#include "support/write_readback.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A 4 x 3 raw picture whose every pixel has its own colour: red = 10 + x, green = 10 + y.
QImage rawFixture()
{
    QImage image(4, 3, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, QColor(10 + x, 10 + y, 0));
    return image;
}

ZBImagePtr fullSizeWithOrientation(qint64 orientation)
{
    const QVariantMap props{{QStringLiteral("Orientation"), orientation}, {QStringLiteral("Model"), QStringLiteral("Cam")}};
    auto header = ZBFileImgBaseInfo::create(ZBPathString(QStringLiteral("/pictures/a.jpg")),
                                            QStringLiteral("image/jpeg"), 0, std::nullopt, QSizeF(4, 3), orientation,
                                            props);
    return std::make_shared<ZBImage>(rawFixture(), header);
}

// The raw pixel a result pixel shows: (red - 10, green - 10).
QPoint rawOf(const QImage &result, int x, int y)
{
    const QColor c = result.pixelColor(x, y);
    return QPoint(c.red() - 10, c.green() - 10);
}

ZBImageRotateAngle rightTurnAndFlip()
{
    return ZBImageRotateAngle::zeroAngle().angleByRotateAction(2).angleByRotateAction(3);
}

}  // namespace

TEST(CropSaveJob, CutInRawPixelsThenTurnedUpright)
{
    const ZBImagePtr F = fullSizeWithOrientation(6);   // shown turned 90 degrees clockwise
    const QRectF cut(1, 0, 3, 2);                       // raw columns 1..3, rows 0..1

    // Orientation 6 alone: the 3 x 2 cut turned clockwise is 2 x 3, and its
    // top-left pixel is the cut's bottom-left one.
    {
        const ZBImagePtr t = CropSaveJob::cropFullSizeImage(F, ZBImageRotateAngle::zeroAngle(), cut);
        ASSERT_TRUE(t);
        const QImage r = t->convertToImage();
        ASSERT_EQ(r.size(), QSize(2, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(rawOf(r, x, y), QPoint(1 + y, 1 - x)) << x << "," << y;
    }
    // With the viewer's pending right turn and a horizontal flip: turned 180
    // degrees in all, then mirrored left to right, the cut is upside down.
    {
        const ZBImagePtr t = CropSaveJob::cropFullSizeImage(F, rightTurnAndFlip(), cut);
        ASSERT_TRUE(t);
        const QImage r = t->convertToImage();
        ASSERT_EQ(r.size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(rawOf(r, x, y), QPoint(1 + x, 1 - y)) << x << "," << y;
        ASSERT_TRUE(t->originalImgBaseInfo());
        EXPECT_EQ(t->originalImgBaseInfo()->rawOrientation(), 1);
        EXPECT_EQ(t->originalImgBaseInfo()->rawFrameSize(), QSizeF(3, 2));
        EXPECT_EQ(t->originalImgBaseInfo()->properties().value(QStringLiteral("Orientation")).toInt(), 1);
        EXPECT_EQ(t->originalImgBaseInfo()->properties().value(QStringLiteral("Model")).toString(), "Cam");
    }
}

TEST(CropSaveJob, MirroredFileIsCutAsShownAndComesOutUnmirrored)
{
    const QRectF cut(1, 0, 3, 2);   // raw columns 1..3, rows 0..1
    struct Case {
        const char *name;
        qint64 orientation;
        ZBImageRotateAngle pending;
        QPoint (*rawAt)(int x, int y);   // the raw pixel each result pixel shows
    } cases[] = {
        // Transposed: the cut's rows become the result's columns.
        {"EXIF 5", 5, ZBImageRotateAngle::zeroAngle(), [](int x, int y) { return QPoint(1 + y, x); }},
        // Mirrored, turned right and flipped back by the user: a left turn in all.
        {"EXIF 2, turned right and flipped", 2, rightTurnAndFlip(), [](int x, int y) { return QPoint(3 - y, x); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZBImagePtr t = CropSaveJob::cropFullSizeImage(fullSizeWithOrientation(c.orientation), c.pending, cut);
        ASSERT_TRUE(t);
        const QImage r = t->convertToImage();
        ASSERT_EQ(r.size(), QSize(2, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(rawOf(r, x, y), c.rawAt(x, y)) << x << "," << y;
        EXPECT_EQ(t->originalImgBaseInfo()->properties().value(QStringLiteral("Orientation")).toInt(), 1);
        EXPECT_FALSE(t->originalImgBaseInfo()->orientationMirrored());
    }
}

TEST(CropSaveJob, WholeUprightPictureSharesPixelsButNotTheHeader)
{
    const ZBImagePtr F = fullSizeWithOrientation(1);
    const ZBFileImgBaseInfoPtr viewerHeader = F->originalImgBaseInfo();
    const ZBImagePtr t = CropSaveJob::cropFullSizeImage(F, ZBImageRotateAngle::zeroAngle(), QRectF(0, 0, 4, 3));
    ASSERT_TRUE(t);
    EXPECT_NE(t.get(), F.get());
    EXPECT_EQ(t->frameDatas().first().data.get(), F->frameDatas().first().data.get());   // no copy
    EXPECT_EQ(F->originalImgBaseInfo(), viewerHeader);                                     // the viewer's is untouched
    EXPECT_NE(t->originalImgBaseInfo(), viewerHeader);
    EXPECT_EQ(t->originalImgBaseInfo()->filePath(), ZBPathString::memoryFilePathString());
}

TEST(CropSaveJob, EmptyCutsFailInsteadOfSucceedingWithoutAPicture)
{
    PublicObject registry;
    const ZBImagePtr F = fullSizeWithOrientation(1);
    auto record = std::make_shared<ZBNavFileInfo>(ZBPathString(QStringLiteral("/pictures/a.jpg")));
    record->setImgBaseInfo(F->originalImgBaseInfo());
    record->setImage(F, false, ImageScaleTypeFullSize, 0);
    struct Case { const char *what; QRectF rect; } cases[] = {
        {"no rectangle", QRectF()},
        {"beside the picture", QRectF(10, 10, 5, 5)},
        {"zero width", QRectF(1, 1, 0, 2)},
    };
    for (const Case &c : cases) {
        const CropJobOutput out = CropSaveJob::run(record, ZBImageRotateAngle::zeroAngle(), QString(), std::nullopt,
                                                   CropSaveActionCrop, nullptr, c.rect, nullptr);
        EXPECT_EQ(out.result, -1) << c.what;
        EXPECT_FALSE(out.image) << c.what;
    }
    // An output without a target fails as well.
    EXPECT_EQ(CropSaveJob::run(record, ZBImageRotateAngle::zeroAngle(), QString(), std::nullopt, CropSaveActionCopy,
                               nullptr, QRectF(0, 0, 2, 2), nullptr)
                  .result,
              -1);
}

TEST(CropSaveJob, SavedJpegDescribesTheCroppedPicture)
{
    const QString source = QStringLiteral(VITRINE_CORPUS_DIR "/exif-samples/ianare/jpg/Nikon_D70.jpg");
    if (!QFileInfo::exists(source))
        GTEST_SKIP() << "corpus file missing";
    ASSERT_FALSE(writetest::readMetadata(source).empty());
    PublicObject registry;
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    const ZBPathString path(source);
    auto record = std::make_shared<ZBNavFileInfo>(path);
    record->setImgBaseInfo(loader->loadImgBaseInfo(path, nullptr));
    ASSERT_TRUE(record->imgBaseInfo());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("cut.jpg"));
    const QRectF cut(10, 5, 60, 40);   // of a 100 x 66 picture
    const CropJobOutput out = CropSaveJob::run(record, ZBImageRotateAngle::zeroAngle(), target, std::nullopt,
                                               CropSaveActionFavorite, nullptr, cut, nullptr);
    ASSERT_EQ(out.result, 0) << out.failure.toStdString();
    EXPECT_FALSE(out.existed);
    ASSERT_TRUE(out.thumb);   // the favorites' thumbnail, read from the written file
    EXPECT_FALSE(record->imageByType(ImageScaleTypeFullSize));   // decoded for the job, not kept

    const auto m = writetest::readMetadata(target);
    auto value = [&](const char *key) {
        auto it = m.find(key);
        return it == m.end() ? std::string("<absent>") : it->second;
    };
    EXPECT_EQ(value("Exif.Image.Model"), "NIKON D70");
    EXPECT_EQ(value("Exif.Photo.PixelXDimension"), "60");
    EXPECT_EQ(value("Exif.Photo.PixelYDimension"), "40");
    for (const auto &[key, v] : m)
        EXPECT_NE(key.rfind("Exif.Thumbnail.", 0), 0u) << "a thumbnail of the uncropped picture: " << key;
    const QImage written(target);
    EXPECT_EQ(written.size(), QSize(60, 40));

    // A second save over the same file knows that it replaced one.
    const CropJobOutput again = CropSaveJob::run(record, ZBImageRotateAngle::zeroAngle(), target, std::nullopt,
                                                 CropSaveActionSaveAs, out.image, cut, nullptr);
    EXPECT_EQ(again.result, 0);
    EXPECT_TRUE(again.existed);
}
