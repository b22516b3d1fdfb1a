// The viewer's file commands in the real main window: the clipboard's types
// and contents (a turned copy in the private folder), the move to the trash
// of a private XDG data folder with its confirmation and failure, and the
// file manager called on a private session bus (dbus-run-session).
#include "foundation/MainConfig.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/FakeFileManager.h"
#include "support/NavTestSupport.h"
#include "support/SaveTestSupport.h"
#include "support/write_readback.h"
#include "viewer/navigate/NavFileCommands.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <glib.h>

using namespace savetest;

namespace {

// A name that must pass through every command untouched.
const QString kAwkwardName = QStringLiteral("-n \"quoted\" $HOME %s\nline.jpg");

// Gives each test a freshly launched window. TearDown drains the saves first, then the operation
// queue, then the events these have posted, so that no job or callback outlives the window it
// refers to.
class FileCommandsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.launch({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    }
    void TearDown() override
    {
        waitForSaves(ui);
        ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }
    MainInterface ui;
};

// Copies twice over: first without a pending turn, where the clipboard names the file itself, then
// with one, where it names a turned copy.
TEST_F(FileCommandsWindow, CopyPutsTheFileUriAndTheImageOnTheClipboard)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kAwkwardName);
    ASSERT_TRUE(writeOrientation6Jpeg(path, 64, 32));
    ASSERT_TRUE(openAndWait(ui, path));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied first, so the wait for URLs can only be met by the new copy and not by what an
    // earlier test left behind.
    clipboard->clear();

    ui.mainWndController()->performMenuAction("copy:");
    ASSERT_TRUE(NavHarness::waitFor([&] { return clipboard->mimeData() && clipboard->mimeData()->hasUrls(); }, 10));
    const QMimeData *data = clipboard->mimeData();
    const QUrl url = QUrl::fromLocalFile(path);
    EXPECT_EQ(data->urls(), QList<QUrl>{url});
    EXPECT_TRUE(data->formats().contains("text/uri-list"));
    // This format holds the verb, a line feed and the URI. The line feed in the awkward name must
    // therefore arrive percent-encoded, or it would look like the start of another entry.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), QByteArray("copy\n") + url.toEncoded());
    ASSERT_TRUE(data->hasImage());
    const QImage upright = qvariant_cast<QImage>(data->imageData());
    // Stored 64x32 with orientation 6, so the upright picture is 32x64.
    EXPECT_EQ(upright.size(), QSize(32, 64)) << "the EXIF turn is applied";
    EXPECT_TRUE(ui.navigateController()->statusText().isEmpty());

    // With a pending turn: a turned JPEG in the private folder, a free name each time.
    QStringList copies;
    for (int i = 0; i < 2; ++i) {
        ui.navigateController()->rotateCurFile(RotateActionRight);
        // Ends the turn animation, so the turn counts as pending when the copy is asked for.
        ui.openGLView()->endRotate();
        clipboard->clear();
        ui.navigateController()->copyCurFile();
        ASSERT_TRUE(NavHarness::waitFor([&] { return clipboard->mimeData() && clipboard->mimeData()->hasUrls(); }, 10));
        const QString copy = clipboard->mimeData()->urls().value(0).toLocalFile();
        copies << copy;
        EXPECT_EQ(QFileInfo(copy).absolutePath(),
                  QDir(ui.delegate()->temporaryDirectoryWithSubDir("$navigate$")).absolutePath());
        // The EXIF quarter turn and the pending one make half a turn, which brings 32x64 back to
        // 64x32.
        EXPECT_EQ(writetest::readBack(copy, "image/jpeg").size(), QSize(64, 32)) << "turned once more";
        EXPECT_EQ(qvariant_cast<QImage>(clipboard->mimeData()->imageData()).size(), QSize(64, 32));
        // Without this the second round would add its turn to the first and the copy would come
        // out as 32x64.
        ui.openGLView()->resetRotateAngle();
    }
    // The first copy keeps the source's base name. The second must take another name and leave the
    // first in place, as an earlier paste may still refer to it.
    EXPECT_EQ(QFileInfo(copies[0]).fileName(), QFileInfo(path).completeBaseName() + ".jpg");
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_TRUE(QFileInfo::exists(copies[0]));
    EXPECT_EQ(writetest::readBack(path, "image/jpeg").size(), QSize(64, 32)) << "the file itself is untouched";
}

// Runs the command twice: once with a working trash, going through the confirmation, and once with
// the trash blocked, where the file must survive.
TEST_F(FileCommandsWindow, TrashMovesExactlyTheFileIntoTheDesktopTrash)
{
    QTemporaryDir home;
    // The trash of this program's data folder, as GLib fixed it at its first use.
    const QString trash = QString::fromUtf8(g_get_user_data_dir()) + "/Trash";
    QDir(home.path()).mkpath("pics");
    const QStringList files = navMakeJpegFolder(home.filePath("pics"), 3);
    const QString awkward = home.filePath("pics/" + kAwkwardName);
    ASSERT_TRUE(QFile::copy(files[0], awkward));
    ASSERT_TRUE(openAndWait(ui, awkward));
    NavigateController *nav = ui.navigateController();
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == 4; }));
    QList<ZBPathString> deleted;
    // The callback writes to a local list, so the observer has to be removed before this test
    // returns.
    NotificationCenter::defaultCenter().addObserver(this, "filesDeleted", nullptr, [&](const Notification &n) {
        deleted << n.userInfo.value("filePathList").value<QList<ZBPathString>>();
    });

    // Asked first; "don't ask again" holds for this run.
    ui.delegate()->mainConfig()->setShowRemoveWarning(true);
    ui.mainWndController()->performMenuAction("moveToTrashMenuItemClicked:");
    // The box can be fetched right after the menu action returns, so the confirmation does not
    // block its caller.
    QMessageBox *ask = nav->fileCommands().trashConfirmation();
    ASSERT_NE(ask, nullptr);
    // Ticked before accepting, as the choice has to be there when the answer is handled. It also
    // clears the way for the second part, where the next box to appear must be the failure alert.
    ask->checkBox()->setChecked(true);
    clickRole(ask, QMessageBox::AcceptRole);
    ASSERT_TRUE(NavHarness::waitFor([&] { return !deleted.isEmpty(); }, 10));
    EXPECT_EQ(deleted, QList<ZBPathString>{ZBPathString(awkward)});
    EXPECT_FALSE(QFileInfo::exists(awkward));
    // The desktop trash keeps the file under files and its record under info, with .trashinfo
    // added to the same name.
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + kAwkwardName));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/" + kAwkwardName + ".trashinfo"));
    EXPECT_EQ(nav->filePaths().size(), 3);
    EXPECT_FALSE(ui.delegate()->mainConfig()->showRemoveWarning());
    for (const QString &f : files)
        EXPECT_TRUE(QFileInfo::exists(f)) << "only the listed file moves";

    // No trash can be made (a file where its folder would be): an alert
    // with the reason, and the file stays.
    deleted.clear();
    // The real trash is set aside and a plain file takes its name, so no folder can be made there.
    ASSERT_TRUE(QDir().rename(trash, trash + ".aside"));
    {
        QFile block(trash);
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    }
    // The viewer has moved on to one of the three remaining files; its path is noted before the
    // attempt.
    const QString current = nav->curFilePath()->path();
    nav->deleteCurFile();
    QMessageBox *failed = waitForAlert("IDS_FailedDeleteFile");
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->informativeText().contains(QFileInfo(current).fileName()));
    clickRole(failed, QMessageBox::AcceptRole);
    EXPECT_TRUE(QFileInfo::exists(current)) << "never deleted instead";
    // These paths are relative on purpose: they look in the working directory, where the file
    // would land if the trash folder's path came out empty.
    EXPECT_FALSE(QFileInfo::exists("files/" + QFileInfo(current).fileName())) << "nor moved elsewhere";
    EXPECT_FALSE(QFileInfo::exists("info/" + QFileInfo(current).fileName() + ".trashinfo"));
    EXPECT_TRUE(deleted.isEmpty());

    NotificationCenter::defaultCenter().removeObserver(this);
    // The trash belongs to the whole process, so the blocking file goes and the real folder
    // returns for later tests.
    QFile::remove(trash);
    QDir().rename(trash + ".aside", trash);
}

// QDesktopServices calls a URL handler by slot name on a QObject, hence a class with Q_OBJECT. As
// it is declared in a .cpp file, the .moc file has to be included at the end.
class OpenedUrls : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

TEST_F(FileCommandsWindow, RevealCallsTheFileManagerOnThePrivateSessionBus)
{
    // The variable marks the inner run and so ends the recursion. The outer run only starts this
    // one test again under dbus-run-session and takes over its exit code, so the filter below must
    // keep matching the test's name.
    if (qgetenv("VITRINE_PRIVATE_BUS") != "1") {
        // Run this test again inside a session bus of its own.
        if (QStandardPaths::findExecutable("dbus-run-session").isEmpty())
            GTEST_SKIP() << "dbus-run-session is missing";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VITRINE_PRIVATE_BUS", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start("dbus-run-session", {"--", QCoreApplication::applicationFilePath(),
                                         "--gtest_filter=FileCommandsWindow.RevealCallsTheFileManagerOnThePrivateSessionBus"});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(kAwkwardName);
    ASSERT_TRUE(writeOrientation6Jpeg(path, 16, 16));
    ASSERT_TRUE(openAndWait(ui, path));
    OpenedUrls opened;
    // Catches file URLs inside the test, so no real program is started for the folder.
    QDesktopServices::setUrlHandler("file", &opened, "open");

    // No file manager on the bus: its folder is opened instead.
    ui.mainWndController()->performMenuAction("revealInFinderMenuItemClicked:");
    EXPECT_TRUE(NavHarness::waitFor([&] { return !opened.urls.isEmpty(); }, 10));
    EXPECT_EQ(opened.urls.value(0), QUrl::fromLocalFile(dir.path()));

    // The fake gets a named connection of its own, so the program's call really travels over the
    // bus.
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager");
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    // The object is registered before the service name, so whoever sees the name also finds the
    // object behind it.
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    opened.urls.clear();
    ui.mainWndController()->performMenuAction("revealInFinderMenuItemClicked:");
    ASSERT_TRUE(NavHarness::waitFor([&] { return !manager.calls.isEmpty(); }, 10));
    // The call must carry the file's encoded URI, not its folder.
    EXPECT_EQ(manager.calls.value(0), QStringList{QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
    // Leaves time for a late fallback to show itself before the list is checked for being empty.
    QTest::qWait(100);
    EXPECT_TRUE(opened.urls.isEmpty()) << "the file manager answered: no folder opened";
    QDesktopServices::unsetUrlHandler("file");
    service.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("fake-file-manager");
}

} // namespace

#include "FileCommandsWindow_test.moc"
