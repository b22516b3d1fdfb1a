// Sharing: only targets that exist are offered; a share checks that each
// file loads, copies those that do into a private folder and hands the
// copies to the e-mail handoff (recorded); nothing is handed over when no
// file loads; the quit waits for copies being written before it empties the
// temporary folders.
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/OutputJobs.h"
#include "shell/SharingService.h"
#include "support/RecordingDesktopCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>

namespace {

// Runs shares and the application's quit on real files in temporary folders, with recorders in
// place of the launcher and the bus, so no mail program starts. A share reports through a callback
// that can come later from the event loop; waitForDone() keeps that loop turning until the result
// is filled or ten seconds pass. An empty result therefore means a timeout, which differs from
// false, a share that failed. The result is held by a shared pointer, so a late callback still
// writes to live memory. The recorded arguments then show which files were handed over.
std::optional<bool> waitForDone(const std::shared_ptr<std::optional<bool>> &result)
{
    QElapsedTimer timer;
    timer.start();
    while (!*result && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return *result;
}

// Holds just the path; no decoded image is attached.
ShareFileInfoPtr record(const QString &path) { return std::make_shared<ShareFileInfo>(ZBPathString(path)); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

TEST(SharingService, OnlyTheEmailTargetIsOfferedAndOnlyWhenAHandoffExists)
{
    RecordingLauncher launcher;
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus));
    EXPECT_TRUE(service.availableShareTypes().isEmpty());
    // 0 stands for no available target.
    EXPECT_EQ(service.firstAvailableShareType(), 0);
    // The service already exists at this point, so availability has to be looked up at each call
    // and not fixed at construction.
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    EXPECT_EQ(service.availableShareTypes(), (QList<qint64>{SharingService::ShareEmail}));
    EXPECT_EQ(service.firstAvailableShareType(), SharingService::ShareEmail);
    // 33 is missing from this list on purpose: it is the e-mail target, whose title key is checked
    // below.
    for (qint64 t : {1, 2, 3, 34, 35, 36, 37, 0, 99})
        EXPECT_FALSE(service.isSharingServiceEnable(t)) << t;
    EXPECT_EQ(SharingService::titleKey(33), "IDS_MENU_EMAIL");
    EXPECT_EQ(SharingService::titleKey(99), "");
}

TEST(SharingService, LoadableFilesAreCopiedAndHandedOverAsOneArgumentEach)
{
    QTemporaryDir dir;
    // The leading dash could be taken for an option, and the quotes and $(...) would be split or
    // run if the name ever passed through a shell.
    const QString name = QStringLiteral("-it's a \"photo\" $(touch pwned).jpg");
    const QString photo = dir.filePath(name);
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    const QString broken = dir.filePath("broken.jpg");
    {
        // The inner block closes the file, so its bytes are on disk before the share tries to load
        // it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image at all");
    }
    const QString copies = dir.filePath("copies");
    QDir().mkpath(copies);

    RecordingLauncher launcher;
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus), copies);

    auto done = std::make_shared<std::optional<bool>>();
    // The broken file comes first, so its failure must not stop the good one behind it; one
    // loadable file is enough for a result of true.
    service.shareFiles({record(broken), record(photo)}, SharingService::ShareEmail, [done](bool ok) { *done = ok; });
    ASSERT_EQ(waitForDone(done), std::optional<bool>(true));
    ASSERT_EQ(launcher.calls.size(), 1);
    const QStringList args = launcher.calls[0].arguments;
    // One option and one path: the broken file adds nothing.
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "--attach");
    // A private copy under the same name, with the same bytes.
    EXPECT_TRUE(args[1].startsWith(copies + "/"));
    EXPECT_TRUE(args[1].endsWith("/" + name));
    EXPECT_EQ(bytesOf(args[1]), bytesOf(photo));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));

    // No file loads: no call at all.
    launcher.calls.clear();
    // A fresh result, since the first one is already filled and would end the wait at once.
    auto none = std::make_shared<std::optional<bool>>();
    service.shareFiles({record(broken), record(dir.filePath("missing.jpg"))}, SharingService::ShareEmail,
                       [none](bool ok) { *none = ok; });
    EXPECT_EQ(waitForDone(none), std::optional<bool>(false));
    EXPECT_TRUE(launcher.calls.isEmpty());

    // A target that does not exist here: nothing is even tried.
    auto web = std::make_shared<std::optional<bool>>();
    service.shareFiles({record(photo)}, SharingService::ShareTwitter, [web](bool ok) { *web = ok; });
    // Read without waiting: a refused target has to call back before shareFiles() returns.
    EXPECT_EQ(*web, std::optional<bool>(false));
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST(SharingService, AShareKeepsNoDecodedImageOnItsRecords)
{
    QTemporaryDir dir;
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg");
    ASSERT_TRUE(image.save(a, "JPEG"));
    ASSERT_TRUE(image.save(b, "JPEG"));
    const QString copies = dir.filePath("copies");
    QDir().mkpath(copies);
    RecordingLauncher launcher;
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus), copies);

    // A record as the favorites make it (nothing decoded) and one as the viewer makes it.
    const ShareFileInfoPtr favorite = record(a);
    const ShareFileInfoPtr viewed = record(b);
    // Gives this record a decoded image up front, so the check at the end covers dropping an
    // existing image as well as leaving none behind after loading.
    viewed->originalImage = std::make_shared<ZBImage>(image, nullptr);
    auto done = std::make_shared<std::optional<bool>>();
    service.shareFiles({favorite, viewed}, SharingService::ShareEmail, [done](bool ok) { *done = ok; });
    ASSERT_EQ(waitForDone(done), std::optional<bool>(true));
    ASSERT_EQ(launcher.calls.size(), 1);
    // Two files, each with its own --attach: 2 x 2 = 4.
    EXPECT_EQ(launcher.calls[0].arguments.size(), 4);
    EXPECT_EQ(favorite->originalImage, nullptr);
    EXPECT_EQ(viewed->originalImage, nullptr);
}

TEST(SharingService, TheQuitWaitsForCopiesBeingWrittenThenEmptiesOnlyOurFolders)
{
    QTemporaryDir dir;
    // The settings path and the runtime folder are set before AppDelegate is built, so that it
    // finds the test's own folders and not the user's.
    UserDefaults::setStandardFilePath(dir.filePath("settings.json"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("run")));
    QDir().mkpath(dir.filePath("run"));
    AppDelegate app;
    const QString share = app.temporaryDirectoryWithSubDir("$share$");
    ASSERT_FALSE(share.isEmpty());
    const QString outside = dir.filePath("user.jpg");
    // Lies beside our folders, not in them, and so shows whether the cleanup reaches too far.
    QFile(outside).open(QIODevice::WriteOnly);

    // Atomic because the job can run on another thread than the one that reads it.
    std::atomic<bool> finished{false};
    OutputJobs::queue().addOperation([&](Operation &) {
        // Keeps the job busy while the quit begins. A quit that did not wait would return with
        // finished still false, and could clean the folder before the copy appears in it.
        QThread::msleep(300);
        QFile f(share + "/copy.jpg");
        f.open(QIODevice::WriteOnly);
        f.write("copy");
        f.close();
        finished = true;
    });
    app.applicationWillTerminate();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(QFile::exists(share + "/copy.jpg"));   // written, then cleaned up
    EXPECT_TRUE(QFile::exists(outside));
}
