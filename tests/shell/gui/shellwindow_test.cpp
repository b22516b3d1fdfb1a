// The whole main window on a real display: started with a folder of the
// corpus it shows the viewer with the first file and its title; started
// without files it shows the start screen; a second launch of the program
// hands its file to the running one and ends. With VITRINE_SCREENSHOT_DIR set,
// both screens are also written there as PNG files.
#include "browser/thumbnails/ThumbnailViewController.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/SingleInstance.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300);
    const QPixmap shot = window->grab();
    shot.save(dir + "/" + name + ".png");
}

QWidget *browserView(MainInterface &ui)
{
    auto *c = dynamic_cast<ThumbnailViewController *>(ui.mainWndController()->thumbnailViewController());
    return c ? c->view() : nullptr;
}

void settle(MainInterface &ui)
{
    if (AppDelegate *d = ui.delegate())
        d->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

TEST(ShellWindow, StartedWithACorpusFolderShowsTheViewerWithTheFirstFileAndItsTitle)
{
    const QString folder = QStringLiteral(VITRINE_CORPUS_DIR) + "/jpeg/go-image";
    if (!QFileInfo(folder).isDir())
        GTEST_SKIP() << "corpus missing";
    MainInterface ui;
    ui.launch({folder});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    EXPECT_EQ(ui.mainWndController()->showMode(), ShowModeViewer);
    NavigateController *nav = ui.navigateController();
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() > 1 && ui.openGLView()->validImage(); }));
    // Let the folder search finish so the count in the title is final.
    qsizetype count = 0;
    for (int i = 0; i < 40 && count != nav->filePaths().size(); ++i) {
        count = nav->filePaths().size();
        QTest::qWait(100);
    }
    const QString first = QFileInfo(nav->filePaths().first().path()).fileName();
    EXPECT_EQ(nav->curFileIndex(), 0u);
    EXPECT_EQ(ui.window()->windowTitle(), QString("%1 ( 1 of %2 )").arg(first).arg(nav->filePaths().size()));
    QWidget *browser = browserView(ui);
    EXPECT_TRUE(!browser || !browser->isVisible());
    EXPECT_NE(ui.window()->menuBar(), nullptr);
    screenshot(ui.window(), "viewer");
    settle(ui);
}

TEST(ShellWindow, StartedWithoutFilesShowsTheStartScreen)
{
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    EXPECT_EQ(ui.mainWndController()->showMode(), ShowModeStartBrowser);
    ASSERT_NE(browserView(ui), nullptr);
    EXPECT_TRUE(browserView(ui)->isVisible());
    EXPECT_TRUE(ui.mainWndController()->canDoAction(MainActionTypeOpen));
    screenshot(ui.window(), "start-browser");
    settle(ui);
}

TEST(ShellWindow, ASecondLaunchHandsItsFileToTheRunningProcessAndEnds)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../vitrine";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the vitrine program is not built";
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    const QString socket = dir.filePath("runtime/vitrine.socket");
    QDir().mkpath(dir.filePath("runtime"));

    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    SingleInstance instance(socket);
    ASSERT_TRUE(instance.listen());
    QStringList received;
    instance.onOpenFiles = [&](const QStringList &paths) {
        received = paths;
        ui.delegate()->applicationOpenFiles(paths);
    };

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(dir.path());
    second.start(program, {QFileInfo(files[1]).fileName()});   // relative to its own folder
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(NavHarness::waitFor([&] { return second.state() == QProcess::NotRunning; }, 20));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(received, QStringList{files[1]});
    EXPECT_EQ(ui.mainWndController()->showMode(), ShowModeViewer);
    ASSERT_TRUE(ui.navigateController()->curFilePath());
    EXPECT_EQ(ui.navigateController()->curFilePath()->path(), files[1]);
    settle(ui);
}

TEST(ShellWindow, ASecondLaunchWithALongListReachesTheRunningWindow)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../vitrine";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the vitrine program is not built";
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    const QString socket = dir.filePath("runtime/vitrine.socket");
    QDir().mkpath(dir.filePath("runtime"));

    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    SingleInstance instance(socket);
    ASSERT_TRUE(instance.listen());
    qsizetype received = 0;
    instance.onOpenFiles = [&](const QStringList &paths) {
        received = paths.size();
        ui.delegate()->applicationOpenFiles(paths);
    };

    // 12,000 paths, about 1.3 MB: the first a photo, the others names of the same folder.
    QStringList arguments{files[1]};
    for (int i = 1; i < 12000; ++i)
        arguments.append(dir.filePath(QStringLiteral("a-long-name-for-one-of-many-photographs-of-a-long-list-%1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    second.setProcessEnvironment(env);
    second.start(program, arguments);
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(NavHarness::waitFor([&] { return second.state() == QProcess::NotRunning; }, 60));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(received, arguments.size());
    EXPECT_EQ(ui.mainWndController()->showMode(), ShowModeViewer);
    ASSERT_TRUE(ui.navigateController()->curFilePath());
    EXPECT_EQ(ui.navigateController()->curFilePath()->path(), files[1]);
    settle(ui);
}

TEST(ShellWindow, ASecondLaunchWhoseHandOverFailsSaysSoAndExitsNonZero)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../vitrine";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the vitrine program is not built";
    QTemporaryDir dir;
    const QString socket = dir.filePath("runtime/vitrine.socket");
    QDir().mkpath(dir.filePath("runtime"));
    SingleInstance instance(socket);
    ASSERT_TRUE(instance.listen());   // serving, but without a window to hand the files to

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    second.setProcessEnvironment(env);
    second.start(program, {dir.filePath("a.jpg")});
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(NavHarness::waitFor([&] { return second.state() == QProcess::NotRunning; }, 20));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("could not be handed to the running program"));
}

TEST(ShellWindow, F11TogglesFullScreenAndOpenRecentListsWhatWasOpened)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    MainInterface ui;
    ui.launch({files[0]});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    ASSERT_EQ(main->showMode(), ShowModeViewer);

    // Open Recent, filled when it is about to show, enabled while opening is allowed.
    QMenu *recent = nullptr;
    for (QAction *a : ui.window()->menuBar()->actions()) {
        if (!a->menu())
            continue;
        for (QAction *item : a->menu()->actions()) {
            if (item->property("openRecentMenu").toBool())
                recent = item->menu();
        }
    }
    ASSERT_NE(recent, nullptr);
    QMetaObject::invokeMethod(recent, "aboutToShow");
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().first()->data().toString(), files[0]);
    EXPECT_TRUE(recent->actions().first()->isEnabled());
    QDialog sheet(ui.window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    QMetaObject::invokeMethod(recent, "aboutToShow");
    EXPECT_FALSE(recent->actions().first()->isEnabled());
    sheet.hide();

    // F11 enters full screen, a second F11 leaves it.
    QWindow *window = ui.window()->windowHandle();
    ui.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window()));
    QTest::keyClick(window, Qt::Key_F11);
    EXPECT_TRUE(NavHarness::waitFor([&] { return main->isFullScreen(); }, 5));
    EXPECT_TRUE(main->cursorAutoHideTimer() && main->cursorAutoHideTimer()->isTimerRunning());
    QTest::keyClick(window, Qt::Key_F11);
    EXPECT_TRUE(NavHarness::waitFor([&] { return !main->isFullScreen(); }, 5));
    EXPECT_FALSE(main->cursorAutoHideTimer()->isTimerRunning());
    settle(ui);
}

}
