// The save session's work: an in-place save killed at random moments leaves
// the old file or the whole new one, renders apply the EXIF turn, the slow
// threshold, and a file whose decode failed before is not decoded again.
#include "viewer/save/NavigateSaveFileSession.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "support/SaveTestSupport.h"
#include "support/write_readback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Decodes the picture up front and hangs it on the record, so a later save can start from pixels
// in memory. A failed decode leaves the record without an image, which callers have to check for
// themselves.
ZBNavFileInfoPtr fileWithFullImage(const QString &path)
{
    auto info = std::make_shared<ZBNavFileInfo>(ZBPathString(path));
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    info->setImgBaseInfo(loader->loadImgBaseInfo(ZBPathString(path), nullptr));
    ZBImagePtr full = loader->loadImage(ZBPathString(path), ImageScaleTypeFullSize, info->imgBaseInfo(), nullptr, nullptr);
    if (full)
        info->setImage(full, false, ImageScaleTypeFullSize, 0);
    return info;
}

// A failed open is recorded by ASSERT_TRUE but leaves only this helper, so the caller goes on. The
// bytes reach the file at the latest when f is closed on return.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs the save in a child; kills it after delayUs (or lets it finish when < 0).
// Returns the time the child took to end, in microseconds.
qint64 saveInChild(const NavigateSaveFileSession::Job &job, qint64 delayUs)
{
    // Started before the fork, so the figure covers the fork, the save and the reaping of the
    // child.
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child must end with _exit: a plain return would carry on with the rest of the tests
        // in a second process, and exit() would run the parent's exit handlers and flush its
        // inherited stdio buffers again.
        const auto out = NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, {});
        ::_exit(out.result == SaveResultDone ? 0 : 1);
    }
    if (pid < 0)
        return -1;
    if (delayUs >= 0) {
        ::usleep(useconds_t(delayUs));
        ::kill(pid, SIGKILL);
    }
    // Waiting makes sure no writer is alive when the caller reads the file. A child that finished
    // before the kill stays a zombie until this call, so its pid cannot have passed to another
    // process. The exit status is not examined; callers judge by the bytes on disk.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return t.nsecsElapsed() / 1000;
}

// Makes one undisturbed save for its duration and its exact bytes, then kills twenty in-place
// saves at random moments. It counts on the same pixels and job giving the same bytes each time.
TEST(SaveSessionCrash, KilledInPlaceSaveLeavesOldOrWholeNewFile)
{
    QTemporaryDir dir, ref;
    const QString path = dir.filePath("big photo.jpg");
    ASSERT_TRUE(ZBImageTools::saveImage(writetest::toQImage(writetest::detailed(3000, 2000)), path, std::nullopt));
    const QByteArray original = writetest::fileBytes(path);

    NavigateSaveFileSession::Job job;
    // Decoded before any fork, so each child inherits the finished pixels and spends its time on
    // turning and writing.
    job.file = fileWithFullImage(path);
    ASSERT_TRUE(job.file->imageByType(ImageScaleTypeFullSize));
    job.angle = ZBImageRotateAngle(90, 0, 0);
    job.path = path;
    job.replaceExistingOnly = true;

    // The whole new file, made once beside the test folder.
    NavigateSaveFileSession::Job refJob = job;
    // A second folder keeps the reference out of the left-over scan below. Nothing exists at that
    // path yet, so replaceExistingOnly has to be off for this one save.
    refJob.path = ref.filePath("big photo.jpg");
    refJob.replaceExistingOnly = false;
    const qint64 took = saveInChild(refJob, -1);
    const QByteArray replaced = writetest::fileBytes(*refJob.path);
    ASSERT_FALSE(replaced.isEmpty());
    // If the turned file equalled the original, the loop could not tell an old file from a new
    // one.
    ASSERT_NE(replaced, original);
    ASSERT_GT(took, 0);

    int sawOld = 0, sawNew = 0;
    for (int i = 0; i < 20; ++i) {
        // The range runs past the measured time so that some kills may come too late: with took at
        // 100000 us the delay lies between 0 and just under 120000 us.
        const qint64 delay = qint64(QRandomGenerator::global()->bounded(double(took) * 1.2));
        saveInChild(job, delay);
        const QByteArray now = writetest::fileBytes(path);
        if (now == original) {
            ++sawOld;
        } else {
            EXPECT_EQ(now, replaced) << "killed after " << delay << " us: a half-made file";
            ++sawNew;
            // Puts the old bytes back, so the next round again starts from a file that differs
            // from the expected result.
            writeBytes(path, original);
        }
        // A killed save may leave its temporary file, but only under a hidden name containing
        // ".tmp-". Each one is removed so that the next round is judged on its own.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name == QLatin1String("big photo.jpg"))
                continue;
            EXPECT_TRUE(name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".tmp-")))
                << "a left-over file the browser would show: " << name.toStdString();
            QFile::remove(dir.filePath(name));
        }
    }
    EXPECT_EQ(sawOld + sawNew, 20);
}

// The job has no path and its record carries only the base info, so the pixels must be decoded
// during the call and come back in out.image. Stored 40x20 with orientation 6 becomes 20x40.
TEST(SaveSessionRender, RenderOnlyAppliesTheExifTurn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("o6.jpg");
    ASSERT_TRUE(savetest::writeOrientation6Jpeg(path, 40, 20));
    NavigateSaveFileSession::Job job;
    job.file = std::make_shared<ZBNavFileInfo>(ZBPathString(path));
    job.file->setImgBaseInfo(PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(ZBPathString(path), nullptr));
    job.convert = true;
    bool slow = false;
    const auto out = NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, [&] { slow = true; });
    ASSERT_EQ(out.result, SaveResultDone);
    EXPECT_TRUE(slow) << "a render hands back an image: slow";
    ASSERT_EQ(out.image.size(), QSize(20, 40));
    // Stored bottom-left (blue) is shown top-left after a quarter turn clockwise.
    EXPECT_EQ(savetest::colorName(savetest::quadrantColor(out.image, 0)), "blue");
    EXPECT_EQ(savetest::colorName(savetest::quadrantColor(out.image, 1)), "red");
}

// The threshold includes its own value: 3000 x 2000 and 6000000 x 1 count as large, 5999999 x 1
// does not.
TEST(SaveSessionRender, SlowFromSixMillionPixelsAndFailedDecodeIsNotRepeated)
{
    auto imageOf = [](double w, double h) {
        auto image = std::make_shared<ZBImage>();
        image->setOriginalImgBaseInfo(
            ZBFileImgBaseInfo::create(ZBPathString("/x.jpg"), "image/jpeg", 1, std::nullopt, QSizeF(w, h), 1, {}));
        return image;
    };
    EXPECT_TRUE(NavigateSaveFileSession::isLargeImage(imageOf(3000, 2000)));
    EXPECT_FALSE(NavigateSaveFileSession::isLargeImage(imageOf(5999999, 1)));
    EXPECT_TRUE(NavigateSaveFileSession::isLargeImage(imageOf(6000000, 1)));

    QTemporaryDir dir;
    NavigateSaveFileSession::Job job;
    job.file = std::make_shared<ZBNavFileInfo>(ZBPathString(dir.filePath("x.jpg")));
    // A null image with the second argument true marks the full-size decode as already failed. The
    // file x.jpg is never created, as nothing should try to read it.
    job.file->setImage(nullptr, true, ImageScaleTypeFullSize, 0);
    job.path = dir.filePath("out.jpg");
    bool slow = false;
    const auto out = NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, [&] { slow = true; });
    EXPECT_EQ(out.result, SaveResultFailed);
    EXPECT_FALSE(slow) << "nothing to decode: quick";
    EXPECT_FALSE(QFile::exists(dir.filePath("out.jpg")));
}

TEST(SaveSessionRender, InPlaceSaveThroughALinkReplacesItsTargetAndKeepsLinkAndMode)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("real.jpg");
    const QString link = dir.filePath("link.jpg");
    ASSERT_TRUE(savetest::writeOrientation6Jpeg(target, 40, 20));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const int mode = writetest::fileMode(target);
    ASSERT_TRUE(QFile::link(target, link));
    NavigateSaveFileSession::Job job;
    job.file = fileWithFullImage(link);
    job.angle = ZBImageRotateAngle(90, 0, 0);
    job.path = link;
    job.replaceExistingOnly = true;
    ASSERT_EQ(NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, {}).result, SaveResultDone);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(writetest::fileMode(target), mode);
    // Orientation 6 is one quarter turn and the job adds another, so the width and height stay as
    // stored.
    EXPECT_EQ(writetest::readBack(target, "image/jpeg").size(), QSize(40, 20)) << "turned by half a turn";
    // Just the link and its target: a third entry would be a left-over temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(SaveSessionRender, InPlaceSaveDoesNotBringBackAVanishedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.jpg");
    ASSERT_TRUE(savetest::writeOrientation6Jpeg(path, 40, 20));
    NavigateSaveFileSession::Job job;
    job.file = fileWithFullImage(path);
    job.angle = ZBImageRotateAngle(90, 0, 0);
    job.path = path;
    job.replaceExistingOnly = true;
    // Removed only after the decode, so the save still has its pixels and only the missing target
    // can stop it.
    ASSERT_TRUE(QFile::remove(path));
    auto out = NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, {});
    EXPECT_EQ(out.result, SaveResultFailed);
    EXPECT_FALSE(out.failure.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    // The second attempt finds a folder under the same name, which must be left standing too.
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.jpg"));
    out = NavigateSaveFileSession::renderAndWrite(job, nullptr, {}, {});
    EXPECT_EQ(out.result, SaveResultFailed);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
