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
#include "shell/HelpPages.h"
#include "shell/HelpWindow.h"
#include "output/PrintView.h"
#include "shell/SingleInstance.h"
#include "platform/Resources.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QTimer>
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

// Does nothing unless VITRINE_SCREENSHOT_DIR is set, so an ordinary run writes no files and skips
// the wait below. The widget draws itself into the picture, so a window lying over it does not
// show in the PNG.
void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Events keep running during this pause, so paints still pending reach the window before it is
    // grabbed.
    QTest::qWait(300);
    const QPixmap shot = window->grab();
    shot.save(dir + "/" + name + ".png");
}

// Null when there is no thumbnail controller or it is of another type. The viewer test accepts
// null as "not shown", while the start screen test requires a view.
QWidget *browserView(MainInterface &ui)
{
    auto *c = dynamic_cast<ThumbnailViewController *>(ui.mainWndController()->thumbnailViewController());
    return c ? c->view() : nullptr;
}

// The order matters: the queue is drained first, then the events its operations left for this
// thread are delivered. Tests call it last, while ui still exists, so that late results do not
// arrive after the window is gone.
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
    // Both conditions are needed: the first image can be ready while the folder is still being
    // read, and the list can be filled before an image is.
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() > 1 && ui.openGLView()->validImage(); }));
    // Let the folder search finish so the count in the title is final.
    qsizetype count = 0;
    // Stops once two looks 100 ms apart give the same size, or after 40 rounds, about 4 seconds.
    // With sizes 5, 9, 9 it stores 5, then 9, then ends. The list is not empty here, so starting
    // at 0 makes the first round run.
    for (int i = 0; i < 40 && count != nav->filePaths().size(); ++i) {
        count = nav->filePaths().size();
        QTest::qWait(100);
    }
    const QString first = QFileInfo(nav->filePaths().first().path()).fileName();
    EXPECT_EQ(nav->curFileIndex(), 0u);
    // The index counts from 0 and the title from 1: index 0 of 9 files reads "name ( 1 of 9 )".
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

// Runs the program as a later launch with the runtime folder given; its exit
// code (-1 when it did not end in time), its error output in err.
int runSecondLaunch(const QString &program, const QString &runtime, const QString &workingDir,
                    const QStringList &arguments, QByteArray *err)
{
    QProcess second;
    // The launch inherits the whole environment, display included, and only the runtime folder is
    // replaced. That folder is where the tests put the socket they listen on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(workingDir);
    second.start(program, arguments);
    // The listening side lives in this same process, so the wait polls the state instead of
    // blocking in waitForFinished, which could keep the launch from being answered. On a timeout
    // err stays untouched, and the QProcess destructor kills the program.
    if (!second.waitForStarted(5000)
        || !NavHarness::waitFor([&] { return second.state() == QProcess::NotRunning; }, 60))
        return -1;
    *err = second.readAllStandardError();
    // A crash also gives -1, because exitCode() means something only after a normal exit. It
    // cannot be mistaken for the 0 or 1 the tests expect.
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

QString vitrineProgram() { return QCoreApplication::applicationDirPath() + "/../vitrine"; }

TEST(ShellWindow, ASecondLaunchHandsItsFilesToTheRunningProcessAndEnds)
{
    if (!QFileInfo(vitrineProgram()).isExecutable())
        GTEST_SKIP() << "the vitrine program is not built";
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    // A runtime folder inside the temporary one keeps this socket apart from that of a copy
    // running in the user's session.
    const QString runtime = dir.filePath("runtime");
    QDir().mkpath(runtime);

    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    SingleInstance instance(runtime + "/vitrine.socket");
    ASSERT_TRUE(instance.listen());
    QStringList received;
    // Keeps the list for comparison and also opens it, so the checks below cover both what arrived
    // and what the window then shows.
    instance.onOpenFiles = [&](const QStringList &paths) {
        received = paths;
        ui.delegate()->applicationOpenFiles(paths);
    };

    // One name relative to the launch's own folder; then 12,000 paths (about
    // 1.3 MB), the first a photo, the others names of the same folder.
    QStringList longList{files[0]};
    // Adds 11,999 names to the photo already in the list. The number is padded to six digits, so i
    // = 1 ends in 000001.jpg and the names are equally long. No files are created for them.
    for (int i = 1; i < 12000; ++i)
        longList.append(dir.filePath(QStringLiteral("a-long-name-for-one-of-many-photographs-of-a-long-list-%1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
    const struct {
        QStringList arguments;
        // The first case passes a bare file name and expects its full path, which can only come
        // from the launch's working folder. The second expects its absolute paths back unchanged
        // and in order.
        QStringList expected;
    } cases[] = {{{QFileInfo(files[1]).fileName()}, {files[1]}}, {longList, longList}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.size());
        QByteArray err;
        EXPECT_EQ(runSecondLaunch(vitrineProgram(), runtime, dir.path(), c.arguments, &err), 0) << err.toStdString();
        EXPECT_EQ(received.size(), c.expected.size());
        // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of paths; the size
        // check before it shows whether entries were lost.
        EXPECT_TRUE(received == c.expected);
        EXPECT_EQ(ui.mainWndController()->showMode(), ShowModeViewer);
        ASSERT_TRUE(ui.navigateController()->curFilePath());
        EXPECT_EQ(ui.navigateController()->curFilePath()->path(), c.expected.first());
    }
    settle(ui);
}

TEST(ShellWindow, ASecondLaunchWhoseHandOverFailsSaysSoAndExitsNonZero)
{
    if (!QFileInfo(vitrineProgram()).isExecutable())
        GTEST_SKIP() << "the vitrine program is not built";
    QTemporaryDir dir;
    const QString runtime = dir.filePath("runtime");
    QDir().mkpath(runtime);
    SingleInstance instance(runtime + "/vitrine.socket");
    ASSERT_TRUE(instance.listen());   // serving, but without a window to hand the files to
    QByteArray err;
    // Exactly 1 is expected, which tells a reported failure from success (0) and from a crash or
    // timeout (-1).
    EXPECT_EQ(runSecondLaunch(vitrineProgram(), runtime, dir.path(), {dir.filePath("a.jpg")}, &err), 1);
    EXPECT_TRUE(err.contains("could not be handed to the running program")) << err.toStdString();
}

// Looks one level deep, at the direct items of each top menu and not inside submenus. Items
// without the property compare as an empty string and do not match. Null means not found, so
// callers assert before using the result.
QAction *menuItem(QMenuBar *bar, const char *action)
{
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->property("menuAction").toString() == QLatin1String(action))
                    return a;
    return nullptr;
}

TEST(ShellWindow, ZoomBringAllToFrontAndPageSetupFromTheMenus)
{
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    QMenuBar *bar = ui.window()->menuBar();
    QAction *zoom = menuItem(bar, "zoomWindowMenuItemClicked:");
    QAction *front = menuItem(bar, "arrangeInFrontMenuItemClicked:");
    QAction *pageSetup = menuItem(bar, "pageSetupMenuItemClicked:");
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(pageSetup, nullptr);
    EXPECT_EQ(zoom->text(), Resources::string("IDS_MENU_Zoom"));

    // Zoom maximises the window and gives its frame back.
    zoom->trigger();
    EXPECT_TRUE(NavHarness::waitFor([&] { return ui.window()->isMaximized(); }, 5));
    zoom->trigger();
    EXPECT_TRUE(NavHarness::waitFor([&] { return !ui.window()->isMaximized(); }, 5));

    // Bring All to Front: the main window comes back from another window's front.
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must be on screen before the command runs, or there would be nothing for
    // the main window to come back from.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    front->trigger();
    EXPECT_TRUE(NavHarness::waitFor([&] { return QApplication::activeWindow() == ui.window(); }, 5));

    // Page Setup runs on the printer that printing uses.
    QPrinter *shown = nullptr;
    // Set before the trigger below, which does not return while the dialog is open; the timer
    // fires inside the dialog's own event loop. If no page setup dialog is visible by then, shown
    // stays null.
    QTimer::singleShot(300, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPageSetupDialog *>(w); dialog && dialog->isVisible()) {
                shown = dialog->printer();
                // Ends the dialog's event loop, which lets trigger() return.
                dialog->reject();
            }
    });
    pageSetup->trigger();
    // Compares addresses, so a second printer with equal settings would not pass.
    EXPECT_EQ(shown, &PrintView::sharedPrinter());
    settle(ui);
}

TEST(ShellWindow, HelpOpensInTheProgramsOwnWindowWhenTheDesktopCannotOpenIt)
{
    // An xdg-open that fails as it does without a web browser.
    QTemporaryDir bin;
    {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        script.close();
        // Without the execute bit the search through PATH would pass over the script and find the
        // real xdg-open.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    // Placed in front, so this xdg-open is found first while other programs are still found in the
    // old folders.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + savedPath);
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    QAction *faq = menuItem(ui.window()->menuBar(), "FAQMenuItemClicked:");
    ASSERT_NE(faq, nullptr);
    faq->trigger();
    EXPECT_TRUE(NavHarness::waitFor([] { return HelpWindow::browser() && HelpWindow::browser()->isVisible(); }, 10));
    qputenv("PATH", savedPath);
    ASSERT_NE(HelpWindow::browser(), nullptr);
    EXPECT_EQ(HelpWindow::browser()->source(), HelpPages::localHelpUrl(HelpPages::FAQ));
    EXPECT_FALSE(HelpWindow::browser()->document()->isEmpty());
    screenshot(HelpWindow::browser()->window(), "help-window");
    HelpWindow::browser()->window()->close();
    settle(ui);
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
    // Emits the signal directly, so the menu is filled without popping up.
    QMetaObject::invokeMethod(recent, "aboutToShow");
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().first()->data().toString(), files[0]);
    EXPECT_TRUE(recent->actions().first()->isEnabled());
    QDialog sheet(ui.window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    // The enabled state is worked out at each showing, so the signal is sent again with the sheet
    // open. The actions are then fetched anew, as refilling may have replaced them.
    QMetaObject::invokeMethod(recent, "aboutToShow");
    EXPECT_FALSE(recent->actions().first()->isEnabled());
    // A window-modal sheet blocks input to its parent, so it must be gone before F11 is pressed.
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

namespace {

// A disabled menu item of the program's own menu bar is drawn flat in the
// dark palette: one grey, no light etched copy beside it.
TEST(ShellWindow, DisabledMenuItemsAreDrawnFlat)
{
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    QMenu *file = nullptr;
    for (QAction *top : ui.window()->menuBar()->actions())
        if (top->menu() && !file)
            file = top->menu();
    ASSERT_NE(file, nullptr);
    // Brings the items' enabled states up to date first; the search below relies on them.
    ui.mainWndController()->validateMenu(file);
    QAction *disabled = nullptr;
    for (QAction *a : file->actions())
        if (!a->isSeparator() && !a->menu() && !a->isEnabled() && !disabled)
            disabled = a;
    ASSERT_NE(disabled, nullptr) << "without a file some File commands are disabled";
    file->popup(ui.window()->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    const QImage shot = file->grab().toImage();
    if (const QString out = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR"); !out.isEmpty()) {
        QDir().mkpath(out);
        shot.save(out + "/menu-disabled-items.png");
    }
    // The row is in the menu's logical coordinates, while the grabbed image is in device pixels,
    // hence the scaling below: at a ratio of 2, point (10, 30) reads pixel (20, 60).
    const QRect row = file->actionGeometry(disabled);
    const qreal dpr = shot.devicePixelRatio();
    int lit = 0, text = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const int g = qGray(shot.pixel(int(x * dpr), int(y * dpr)));
            // A pixel of grey 120 counts as text only, one of 200 as both text and lit, and the
            // dark background as neither.
            lit += g > 170;
            text += g > 80;
        }
    file->hide();
    // Guards the next check: a row with nothing drawn in it would also have no lit pixels.
    EXPECT_GT(text, 10) << "the item's text is drawn";
    EXPECT_EQ(lit, 0) << "no light copy of the text: " << disabled->text().toStdString();
}

} // namespace
