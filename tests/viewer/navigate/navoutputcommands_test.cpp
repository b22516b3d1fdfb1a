// The desktop-picture hand-off of the viewer: after a successful set the
// earlier pictures this program left in its cache folder go, never the one
// just set and never anything else; a failed set deletes nothing. And the
// rendered image of print and desktop copies carries the orientation and the
// pending turn.
#include "foundation/ZBFileImgBaseInfo.h"
#include "viewer/navigate/NavOutputCommands.h"
#include "viewer/save/NavigateSaveFileSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QString touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

}

TEST(NavDesktopPicture, ASuccessfulSetRemovesOnlyEarlierCachePicturesAndAFailedSetNothing)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath("DesktopCache");
    QDir().mkpath(cache);
    const QString earlier = touch(cache + "/788918400000.jpg");
    const QString claimed = touch(cache + "/788918400000_2.jpg");
    const QString mine = touch(cache + "/holiday.jpg");            // not a name of ours
    const QString elsewhere = touch(dir.filePath("chosen.jpg"));   // the user's own picture
    QFile::link(elsewhere, cache + "/1.jpg");                       // a link is never followed or removed
    const QString next = touch(cache + "/788918500000.jpg");

    NavOutputCommands commands(nullptr);
    commands.desktopCacheFolder = cache;
    QStringList setCalls;
    bool succeed = false;
    commands.setDesktopPicture = [&](const QString &path) {
        setCalls << path;
        return succeed;
    };

    EXPECT_FALSE(commands.setDesktopImageForFile(next));
    EXPECT_EQ(setCalls, QStringList{next});
    for (const QString &p : {earlier, claimed, mine, next})
        EXPECT_TRUE(QFile::exists(p)) << p.toStdString();

    succeed = true;
    EXPECT_TRUE(commands.setDesktopImageForFile(next));
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_FALSE(QFile::exists(claimed));
    EXPECT_TRUE(QFile::exists(next));
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_TRUE(QFileInfo(cache + "/1.jpg").isSymLink());

    // Setting a picture from elsewhere keeps the cache's current one only if it is the one set.
    EXPECT_TRUE(commands.setDesktopImageForFile(elsewhere));
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_TRUE(QFile::exists(elsewhere));
}

TEST(NavDesktopPicture, CacheNamesCountMillisecondsFrom2001)
{
    EXPECT_EQ(NavOutputCommands::desktopCacheFileName(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), QTimeZone::utc())),
              "1000.jpg");
    EXPECT_EQ(NavOutputCommands::desktopCacheFileName(QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc())),
              "0.jpg");
}

// What print hands to the print dialog: the save session's render-only job.
TEST(NavPrintRender, TheOrientationAndThePendingTurnAreApplied)
{
    // 4 x 2 stored, left column red; orientation 6 (90 degrees) and a pending turn of 90 more.
    QImage stored(4, 2, QImage::Format_RGBA8888_Premultiplied);
    stored.fill(Qt::blue);
    stored.setPixelColor(0, 0, Qt::red);
    stored.setPixelColor(0, 1, Qt::red);
    const auto header = ZBFileImgBaseInfo::create(ZBPathString("/x.jpg"), "image/jpeg", 2, std::nullopt, QSizeF(4, 2), 6, {});
    auto info = std::make_shared<ZBNavFileInfo>(ZBPathString("/x.jpg"));
    info->setImgBaseInfo(header);
    info->setImage(std::make_shared<ZBImage>(stored, header), false, ImageScaleTypeFullSize, 0);
    NavigateSaveFileSession::Job job;
    job.file = info;
    job.convert = true;
    const auto render = [&](const ZBImageRotateAngle &turn) {
        job.angle = turn;
        return NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, {}).image;
    };
    const QImage upright = render(ZBImageRotateAngle());
    ASSERT_EQ(upright.size(), QSize(2, 4));
    EXPECT_EQ(upright.pixelColor(0, 0), QColor(Qt::red));   // the left column became the top row
    EXPECT_EQ(upright.pixelColor(1, 0), QColor(Qt::red));
    const QImage turned = render(ZBImageRotateAngle(90, 0, 0));
    ASSERT_EQ(turned.size(), QSize(4, 2));
    EXPECT_EQ(turned.pixelColor(3, 0), QColor(Qt::red));   // then the right column
    EXPECT_EQ(turned.pixelColor(0, 0), QColor(Qt::blue));
    // A file that cannot be read gives no image.
    job.file = std::make_shared<ZBNavFileInfo>(ZBPathString("/no/such/file.jpg"));
    EXPECT_TRUE(render(ZBImageRotateAngle()).isNull());
}
