// The main window controller over the viewer controller with a fake view:
// show-mode changes and their notifications, the mode controllers, the open
// path, the equivalent responders (directly and through the window's input),
// full screen with the cursor hiding on a fake clock, window levels, drops,
// the Open panel's logic, recent documents, quit and the stored frame.
#include "foundation/MainConfig.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "platform/Resources.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/MainDocumentController.h"
#include "shell/MainWndController.h"
#include "shell/ZBIncludeSubDirOpenPanelController.h"
#include "shell/ZBMainWndContentView.h"
#include "kit/ZBOpenPanelWrapper.h"
#include "support/FakeClock.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The two modes come from the "old" and "new" entries of the notification's user info. A missing
// entry reads as 0.
struct Recorded {
    QString name;
    qint64 oldMode, newMode;
};

// Collects the named notifications in one list in the order they are posted, so a test can check
// by index which came first. The observers capture this object, so they are removed in its
// destructor.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification &n) {
                list.append({n.name, n.userInfo.value("old").toLongLong(), n.userInfo.value("new").toLongLong()});
            });
    }
    ~NotificationRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }
    QList<Recorded> list;
};

TEST(MainWndControllerModes, SwitchingPostsBothNotificationsCancelsTheQueueAndRefusesTheViewerWithoutFiles)
{
    NavHarness h;
    NotificationRecorder rec({"willChangeMainShowMode", "didChangeMainShowMode"});
    // Holding the queue keeps the operation from starting, so the mode change finds it still
    // waiting and can cancel it.
    h.holdQueue();
    auto waiting = h.queue()->addOperation([](Operation &) {});
    h.main->setShowMode(ShowModeViewer);   // no file: the start screen
    EXPECT_EQ(h.main->showMode(), ShowModeStartBrowser);
    ASSERT_EQ(rec.list.size(), 2);
    EXPECT_EQ(rec.list[0].name, "willChangeMainShowMode");
    EXPECT_EQ(rec.list[1].name, "didChangeMainShowMode");
    // The modes are compared as plain numbers here: 0 is no mode yet, 2 the start screen, 4 the
    // viewer and 8 the favorites. The second notification must carry 2, the mode really reached,
    // and not the 4 that was asked for.
    EXPECT_EQ(rec.list[0].oldMode, 0);
    EXPECT_EQ(rec.list[1].newMode, 2);
    EXPECT_TRUE(waiting->isCancelled());
    h.release();

    // The same value posts nothing; a request for 4 while in 2 posts 2 -> 2.
    rec.list.clear();
    h.main->setShowMode(ShowModeStartBrowser);
    EXPECT_TRUE(rec.list.isEmpty());
    h.main->setShowMode(ShowModeViewer);
    ASSERT_EQ(rec.list.size(), 2);
    EXPECT_EQ(rec.list[1].oldMode, 2);
    EXPECT_EQ(rec.list[1].newMode, 2);

    // The fallback also applies when coming from another mode: leaving favorites for the viewer
    // without a file is reported as 8 -> 2. Two switches are recorded here, so only the last entry
    // is checked.
    rec.list.clear();
    h.main->setShowMode(ShowModeFavorites);
    h.main->setShowMode(ShowModeViewer);
    EXPECT_EQ(h.main->showMode(), ShowModeStartBrowser);
    EXPECT_EQ(rec.list.last().oldMode, 8);
    EXPECT_EQ(rec.list.last().newMode, 2);
}

// A mode controller that writes its creation, the mode notifications it sees and the commands it
// receives into one list, so their relative order can be compared. The list belongs to the test
// and must outlive the controller.
class FakeModeController : public MainModeController {
public:
    explicit FakeModeController(QList<QString> *log) : m_log(log)
    {
        m_log->append("made");
        NotificationCenter::defaultCenter().addObserver(this, "willChangeMainShowMode", nullptr,
                                                        [this](const Notification &) { m_log->append("will"); });
    }
    ~FakeModeController() override { NotificationCenter::defaultCenter().removeObserver(this); }
    // Accepting copy alone lets the test tell an answer that came from this controller from a
    // general yes or no.
    bool canDoAction(MainActionType t) const override { return t == MainActionTypeCopy; }
    void performMainAction(MainActionType t) override { m_log->append(QString::number(t)); }

private:
    QList<QString> *m_log;
};

TEST(MainWndControllerModes, AModeControllerIsMadeBeforeTheFirstChangeIntoItsModeAndTakesItsCommands)
{
    QList<QString> log;
    // The factory is static and is set before the harness exists, so it is in place at the first
    // change into crop. It captures the log by reference.
    MainWndController::setModeControllerFactory(ShowModeCrop, [&](NavHost *) {
        return std::make_unique<FakeModeController>(&log);
    });
    {
        // The inner scope destroys the harness, and with it the fake controller, before the
        // factory is cleared and the log goes away.
        NavHarness h;
        h.main->setShowMode(ShowModeCrop);
        // "made" must come before "will": a controller created after the notification was posted
        // would miss the first change into its own mode.
        EXPECT_EQ(log, (QList<QString>{"made", "will"}));
        EXPECT_TRUE(h.main->canDoAction(MainActionTypeCopy));
        EXPECT_FALSE(h.main->canDoAction(MainActionTypeSaveAs));
        EXPECT_FALSE(h.main->canDoAction(MainActionTypeCrop + 100));
        // The selector is turned into an action type and passed on to the mode's controller, which
        // logs the number, 7 for copy.
        h.main->performMenuAction("copy:");
        EXPECT_EQ(log.last(), "7");
        // Modes without a controller disable their commands.
        h.main->setShowMode(ShowModeEdit);
        EXPECT_FALSE(h.main->canDoAction(MainActionTypeSaveAs));
        EXPECT_EQ(h.main->containerViewByShowMode(ShowModeViewer), nullptr);
        EXPECT_EQ(h.main->containerViewByShowMode(ShowModeOpenedFilesViewer), nullptr);
        EXPECT_EQ(h.main->containerViewByShowMode(ShowModeNone), nullptr);
    }
    // The factory would otherwise stay registered for later tests and refer to a log that no
    // longer exists.
    MainWndController::setModeControllerFactory(ShowModeCrop, nullptr);
}

TEST(MainWndControllerOpen, OpeningFilesBeforeLaunchKeepsModeZeroAndLaunchShowsTheViewer)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 3);
    NavHarness h;
    h.main->awakeFromNib();
    // A path that does not exist must add nothing to the list and must not stand in the way of the
    // next open.
    AppDelegate::sharedDelegate()->applicationOpenFiles({dir.path() + "/nothing-here.txt"});
    EXPECT_TRUE(h.controller->filePaths().isEmpty());
    AppDelegate::sharedDelegate()->applicationOpenFiles({files[1]});
    // Opening sets the current file but leaves the mode alone. The choice of the viewer is made
    // when launching finishes, because a current file exists by then.
    EXPECT_EQ(h.main->showMode(), ShowModeNone);
    ASSERT_TRUE(h.controller->curFilePath());
    h.main->applicationDidFinishLaunching();
    EXPECT_EQ(h.main->showMode(), ShowModeViewer);
    EXPECT_TRUE(h.main->appLaunched());
    // The current file is remembered as a recent document and its folder for Save As.
    ASSERT_FALSE(h.main->documentController()->recentDocumentURLs().isEmpty());
    EXPECT_EQ(h.main->documentController()->recentDocumentURLs().first().toLocalFile(), files[1]);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, which would make equal folders compare as different strings.
    EXPECT_EQ(QDir(AppDelegate::sharedDelegate()->mainConfig()->lastSaveAsDirUrl().toLocalFile()).canonicalPath(),
              QDir(dir.path()).canonicalPath());
    QFile xbel(MainDocumentController::recentlyUsedXbelPath());
    ASSERT_TRUE(xbel.open(QIODevice::ReadOnly));
    // The file is searched as raw bytes, so the URL is given in its percent-encoded form.
    EXPECT_TRUE(xbel.readAll().contains(QUrl::fromLocalFile(files[1]).toEncoded()));
    h.drain();
}

TEST(MainWndControllerOpen, TheRecentListKeepsTheNewestFirstWithoutDuplicates)
{
    NavHarness h;
    h.main->awakeFromNib();
    MainDocumentController *docs = h.main->documentController();
    // Starts from an empty list, so that entries noted earlier do not count toward the maximum.
    docs->clearRecentDocuments();
    for (int i = 0; i < 12; ++i)
        docs->noteNewRecentDocumentURL(QUrl::fromLocalFile(QString("/tmp/r%1.jpg").arg(i)));
    // Noting r5 again must move it to the front, ahead of r11, the newest until then, and not add
    // a second entry.
    docs->noteNewRecentDocumentURL(QUrl::fromLocalFile("/tmp/r5.jpg"));
    const QList<QUrl> list = docs->recentDocumentURLs();
    // The size can equal the maximum only if the maximum is no larger than 12, the number of
    // different files noted above.
    ASSERT_EQ(list.size(), MainDocumentController::maximumRecentDocumentCount());
    EXPECT_EQ(list[0].toLocalFile(), "/tmp/r5.jpg");
    EXPECT_EQ(list[1].toLocalFile(), "/tmp/r11.jpg");
    EXPECT_EQ(list.count(QUrl::fromLocalFile("/tmp/r5.jpg")), 1);
    docs->clearRecentDocuments();
    EXPECT_TRUE(docs->recentDocumentURLs().isEmpty());
}

// Writes "name:event" for each event it is asked about and answers with a fixed verdict: true
// takes the event and ends the dispatch, false passes it on to the next responder.
class Responder : public ZBEquivalentResponder {
public:
    Responder(QString name, QStringList *log, bool consume) : name(std::move(name)), log(log), consume(consume) {}
    bool performKeyDownEquivalent(const Event &) override { return note("keyDown"); }
    bool performKeyUpEquivalent(const Event &) override { return note("keyUp"); }
    bool performMouseMovedEquivalent(const Event &) override { return note("mouseMoved"); }
    bool performScrollWheelEquivalent(const Event &) override { return note("scrollWheel"); }
    bool performMagnifyEquivalent(const Event &) override { return note("magnify"); }
    // The five overrides all end here. The entry is written before the hook runs, so the log keeps
    // the order of asking even when the hook changes the registrations.
    bool note(const char *what)
    {
        log->append(name + ":" + what);
        if (onEvent)
            onEvent();
        return consume;
    }
    QString name;
    QStringList *log;
    bool consume;
    // Optional hook that runs inside the dispatch, used to change the responder list while an
    // event is still being offered.
    std::function<void()> onEvent;
};

TEST(MainWndControllerResponders, EventsReachTheRespondersInRegistrationOrderUntilOneTakesThem)
{
    MainWndController main;
    QStringList log;
    Responder a("a", &log, false), b("b", &log, true), c("c", &log, true);
    main.registEquivalentResponder(&a, true);
    main.registEquivalentResponder(&b, true);
    // Registering b a second time and registering null are both ignored, so five calls leave three
    // responders.
    main.registEquivalentResponder(&b, true);
    main.registEquivalentResponder(nullptr, true);
    main.registEquivalentResponder(&c, true);
    ASSERT_EQ(main.equivalentResponders().size(), 3);

    for (Event::Type t : {Event::KeyDown, Event::KeyUp, Event::MouseMoved, Event::ScrollWheel, Event::Magnify}) {
        Event e;
        e.setType(t);
        // The result is true because b takes every event. c also would, but it comes after b and
        // must not appear in the log.
        EXPECT_TRUE(main.offerEventToEquivalentResponders(e));
    }
    EXPECT_EQ(log, (QStringList{"a:keyDown", "b:keyDown", "a:keyUp", "b:keyUp", "a:mouseMoved", "b:mouseMoved",
                                "a:scrollWheel", "b:scrollWheel", "a:magnify", "b:magnify"}));

    // A responder that changes the list changes it for the next event only,
    // and a responder removed during the dispatch is not asked.
    log.clear();
    // a does not take the event, so the dispatch goes on after its hook has removed b. b must be
    // skipped, although it was registered when the event arrived, and c is asked next.
    a.onEvent = [&] { main.registEquivalentResponder(&b, false); };
    Event e;
    e.setType(Event::KeyDown);
    EXPECT_TRUE(main.offerEventToEquivalentResponders(e));
    EXPECT_EQ(log, (QStringList{"a:keyDown", "c:keyDown"}));

    main.registEquivalentResponder(&a, false);
    main.registEquivalentResponder(&c, false);
    // b was already removed by the hook, so the list is now empty and an event nobody takes
    // returns false.
    EXPECT_FALSE(main.offerEventToEquivalentResponders(e));
}

TEST(MainWndControllerResponders, TheWindowsInputGoesToTheRespondersAndATakenKeyKeepsItsShortcut)
{
    QWidget window;
    window.resize(400, 300);
    MainWndController main;
    main.setWindow(&window);
    window.show();
    // windowHandle is null until the widget has a native window, so the window is shown before its
    // input is watched and its handle is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    main.watchWindowInput();
    QStringList log;
    Responder r("r", &log, true);
    main.registEquivalentResponder(&r, true);
    QWindow *handle = window.windowHandle();

    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes Qt
    // deliver the key as an ordinary press and not fire the menu shortcut.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &override);
    EXPECT_TRUE(override.isAccepted());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Swallowed by its verdict: the press stops here and is not offered again.
    EXPECT_TRUE(QCoreApplication::sendEvent(handle, &press));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    // The angle delta of 120 is one notch of an ordinary mouse wheel; the pixel delta is left
    // empty, as such a wheel has none.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &wheel);
    // A trackpad pinch reaches the window as a native zoom gesture and must be offered to the
    // responders as a magnify event.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(10, 10),
                              QPointF(10, 10), QPointF(10, 10), 0.1, QPointF());
    QCoreApplication::sendEvent(handle, &pinch);
    // The key press was answered at its ShortcutOverride: offered once.
    EXPECT_EQ(log, (QStringList{"r:keyDown", "r:keyUp", "r:mouseMoved", "r:scrollWheel", "r:magnify"}));
    // The responder is declared after the controller and so is destroyed first. Removing it keeps
    // the controller from holding a pointer to a dead object.
    main.registEquivalentResponder(&r, false);
}

// Runs full screen with time, idle seconds and mouse buttons taken from fields, so the tests need
// no real waiting or input. The clock and the window are declared before the harness, so they
// outlive the controller that uses them.
class FullScreenTest : public ::testing::Test {
protected:
    FakeClock clock;
    QWidget window;
    NavHarness h;
    double idle = 0;
    bool buttons = false;
    int hidden = 0;
    void SetUp() override
    {
        h.main->setWindow(&window);
        // The sources read the fields at each call, so a test changes the input just by assigning
        // to them.
        h.main->setIdleTimeSource([this] { return idle; });
        h.main->setMouseButtonsDownSource([this] { return buttons; });
        NotificationCenter::defaultCenter().addObserver(this, "didAutoHideCursor", h.main.get(),
                                                        [this](const Notification &) { ++hidden; });
    }
    void TearDown() override
    {
        // Observers are keyed by this fixture's address, so they go before the fixture does.
        // Leaving full screen also stops the cursor timer for a test that ended early.
        NotificationCenter::defaultCenter().removeObserver(this);
        h.main->windowWillExitFullScreen();
    }
};

TEST_F(FullScreenTest, TheCursorHidesAfterThreeIdleSecondsAndAgainEverySecond)
{
    h.main->setShowMode(ShowModeSlideshow);
    h.main->windowWillEnterFullScreen();
    // The timer ticks once a second on the fake clock. At 2.5 idle seconds a tick does nothing; at
    // 3.5 it hides the cursor, and the next tick hides it again because the idle time is still
    // past three seconds.
    idle = 2.5;
    clock.advance(1.0);
    EXPECT_EQ(hidden, 0);
    idle = 3.5;
    clock.advance(1.0);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(h.main->cursorHidden());
    clock.advance(1.0);
    EXPECT_EQ(hidden, 2);

    // An observer may keep the cursor for one tick.
    int queries = 0;
    // The address of the local counter serves as the observer's key, so the observer must be
    // removed before the counter goes out of scope. It objects to the first query only: hidden
    // stays at 2 for that tick and reaches 3 on the next.
    NotificationCenter::defaultCenter().addObserver(&queries, "QueryAutoHideCursor", nullptr,
                                                    [&](const Notification &n) {
                                                        if (++queries == 1)
                                                            MainWndController::disableAutoHideCursor(n);
                                                    });
    clock.advance(1.0);
    EXPECT_EQ(hidden, 2);
    clock.advance(1.0);
    EXPECT_EQ(hidden, 3);
    NotificationCenter::defaultCenter().removeObserver(&queries);

    // A held mouse button blocks hiding even though the idle time is still 3.5 seconds.
    buttons = true;
    clock.advance(1.0);
    EXPECT_EQ(hidden, 3);
    buttons = false;
    // Hiding depends on the mode too: with the button released again, this mode alone keeps the
    // count at 3.
    h.main->setShowMode(ShowModeOpenedFilesViewer);
    clock.advance(1.0);
    EXPECT_EQ(hidden, 3);

    // Leaving must show the cursor again and stop the timer, or later ticks could hide it in a
    // normal window.
    h.main->windowWillExitFullScreen();
    EXPECT_FALSE(h.main->cursorHidden());
    EXPECT_FALSE(h.main->cursorAutoHideTimer()->isTimerRunning());
}

TEST_F(FullScreenTest, WindowLevelsAcrossFullScreenAndMinimizing)
{
    h.main->windowAlwaysOnTopMenuItemClicked();
    EXPECT_EQ(h.main->windowLevel(), 3);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Full screen drops the level to 0 and the earlier level comes back on the way out. It is
    // checked after both exit calls, so both belong to the sequence.
    h.main->windowWillEnterFullScreen();
    EXPECT_EQ(h.main->windowLevel(), 0);
    h.main->windowWillExitFullScreen();
    h.main->windowDidExitFullScreen();
    EXPECT_EQ(h.main->windowLevel(), 3);

    h.main->windowWillMiniaturize();
    EXPECT_EQ(h.main->windowLevel(), 0);
    h.main->windowDidDeminiaturize();
    EXPECT_EQ(h.main->windowLevel(), 3);

    // A level other than 0 counts as on top even if it is not 3, so the command goes from 1 to 0
    // and not to 3.
    h.main->setWindowLevel(1);
    h.main->windowAlwaysOnTopMenuItemClicked();
    EXPECT_EQ(h.main->windowLevel(), 0);
    // A normal window stays normal through full screen.
    h.main->windowWillEnterFullScreen();
    h.main->windowWillExitFullScreen();
    h.main->windowDidExitFullScreen();
    EXPECT_EQ(h.main->windowLevel(), 0);
}

TEST(MainWndContentView, DropsFromOtherApplicationsOpenAndDropsFromInsideAreRefused)
{
    QTemporaryDir dir;
    const QStringList top = navMakeJpegFolder(dir.path() + "/top", 2);
    // The images lie one level down, so the nested folder has something to open only while
    // subfolders are included.
    QDir().mkpath(dir.path() + "/nested/sub");
    navMakeJpegFolder(dir.path() + "/nested/sub", 2);
    NavHarness h;
    MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();
    config->setViewPhotosInSubfolder(false);
    ZBMainWndContentView view;
    view.setMainWndController(h.main.get());

    ZBMainWndContentView::DraggingInfo info;
    info.hasFileNames = true;
    info.fileNames = {top[0]};
    EXPECT_EQ(view.draggingEntered(info), Qt::CopyAction);
    info.fromThisApplication = true;
    EXPECT_EQ(view.draggingEntered(info), Qt::IgnoreAction);
    // The drop is reported as handled although nothing is opened. The empty file list is what
    // shows the refusal.
    EXPECT_TRUE(view.performDragOperation(info));
    EXPECT_TRUE(h.controller->filePaths().isEmpty());
    info.fromThisApplication = false;
    // An otherwise acceptable drag is refused when its source does not permit copying, since copy
    // is the only action the view answers with here.
    info.sourceAllowsCopy = false;
    EXPECT_EQ(view.draggingEntered(info), Qt::IgnoreAction);
    info.sourceAllowsCopy = true;
    info.fileNames = {dir.path() + "/nested"};
    // The same folder is refused or accepted according to the subfolder setting, which is read at
    // each drag and not remembered by the view.
    EXPECT_EQ(view.draggingEntered(info), Qt::IgnoreAction);
    config->setViewPhotosInSubfolder(true);
    EXPECT_EQ(view.draggingEntered(info), Qt::CopyAction);
    EXPECT_TRUE(view.performDragOperation(info));
    // The folder opens with its subfolders (the viewer's folder search collects them).
    EXPECT_TRUE(NavHarness::waitFor([&] { return !h.controller->filePaths().isEmpty(); }));
    config->setViewPhotosInSubfolder(false);
    h.drain();
}

TEST(MainWndContentView, AQtDropFromOutsideIsOfferedACopyAndOpened)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    NavHarness h;
    ZBMainWndContentView view;
    view.setMainWndController(h.main.get());
    view.awakeFromNib();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(files[1])});
    // The source offers both copy and move. The view must settle on copy, because a move would
    // tell the source that it may remove its original.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    ASSERT_TRUE(h.controller->curFilePath());
    // The second file is dropped, so a viewer that merely started at the first file of the folder
    // would not pass.
    EXPECT_EQ(h.controller->curFilePath()->path(), files[1]);
    h.drain();
}

TEST(OpenPanel, ConfirmingWithAFolderSelectedTakesTheFolder)
{
    QTemporaryDir dir;
    navMakeJpegFolder(dir.path() + "/photos", 2);
    NavHarness h;
    // The runner takes the place of the modal loop and operates the dialog from code. accept is
    // protected in QFileDialog, so it is invoked by name through the meta-object.
    ZBOpenPanelWrapper::setModalRunnerForTesting([&](QFileDialog &panel) {
        panel.setDirectory(dir.path());
        panel.selectFile("photos");
        QMetaObject::invokeMethod(&panel, "accept");   // Open with the folder selected: taken, not entered
        return panel.result();
    });
    auto panel = ZBIncludeSubDirOpenPanelController::includeSubDirOpenPanelController();
    EXPECT_EQ(panel->runModalOpenPanelWithDirectory(QUrl(), true, true), 1);
    ASSERT_EQ(panel->openFileURLs().size(), 1);
    EXPECT_EQ(QDir(panel->openFileURLs()[0].toLocalFile()).canonicalPath(), QDir(dir.path() + "/photos").canonicalPath());
    // The runner captures locals of this test by reference, so it must not stay installed after
    // the test.
    ZBOpenPanelWrapper::setModalRunnerForTesting(nullptr);
}

TEST(OpenPanel, TheOpenCommandStartsInTheCurrentFilesFolderWithNamedFilters)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path() + "/photos", 2);
    NavHarness h;
    h.main->openFiles({files[0]}, false);
    QString shown;
    QStringList filters;
    ZBOpenPanelWrapper::setModalRunnerForTesting([&](QFileDialog &panel) {
        // Folder and filters are recorded while the panel is up, and the panel is then rejected,
        // so the command returns false and opens nothing.
        shown = panel.directory().canonicalPath();
        filters = panel.nameFilters();
        return int(QDialog::Rejected);
    });
    // No folder is passed, so the panel has to fall back to the folder of the current file.
    EXPECT_FALSE(h.main->doOpenFile(QUrl(), false));
    ZBOpenPanelWrapper::setModalRunnerForTesting(nullptr);
    EXPECT_EQ(shown, QDir(dir.path() + "/photos").canonicalPath());
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith(Resources::string("IDS_OpenPanelImages") + " (")) << filters[0].toStdString();
    EXPECT_TRUE(filters[0].contains("*.jpg"));
    EXPECT_EQ(filters[1], Resources::string("IDS_OpenPanelAllFiles") + " (*)");
    h.drain();
}

TEST(OpenPanel, TheSubfolderChoiceIsShownStoredOnConfirmAndLeftOnCancel)
{
    QTemporaryDir dir;
    navMakeJpegFolder(dir.path() + "/photos/sub", 2);
    NavHarness h;
    h.main->awakeFromNib();
    MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();
    config->setViewPhotosInSubfolder(false);
    ZBEventMonitorCenter &center = ZBEventMonitorCenter::eventMonitorCenter();
    // The Esc counter belongs to a shared object, so it is compared with its value from before and
    // not with zero.
    const int escBefore = center.ignoreEscKeyCount();

    bool sawChoice = false;
    // Captured by reference, so the same runner first cancels and later confirms.
    int result = QDialog::Rejected;
    ZBOpenPanelWrapper::setModalRunnerForTesting([&](QFileDialog &panel) {
        // While the panel is up the counter is one higher, and it must be back at its old value on
        // return, after a cancel as well.
        EXPECT_EQ(center.ignoreEscKeyCount(), escBefore + 1);
        auto *box = panel.findChild<QCheckBox *>("includeSubDirCheckBox");
        sawChoice = box != nullptr;
        if (box) {
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(box->text().isEmpty(), false);
            // The box is ticked in both runs, so the dialog's result alone decides whether the
            // choice reaches the configuration.
            box->setChecked(true);
        }
        panel.setDirectory(dir.path());
        panel.selectFile(dir.path() + "/photos");
        return result;
    });

    EXPECT_FALSE(h.main->doOpenFile(QUrl(), false));   // cancelled
    EXPECT_TRUE(sawChoice);
    EXPECT_FALSE(config->viewPhotosInSubfolder());
    EXPECT_EQ(center.ignoreEscKeyCount(), escBefore);

    result = QDialog::Accepted;
    EXPECT_TRUE(h.main->doOpenFile(QUrl(), false));
    EXPECT_TRUE(config->viewPhotosInSubfolder());
    EXPECT_TRUE(NavHarness::waitFor([&] { return !h.controller->filePaths().isEmpty(); }));

    // From the sandbox-access tip: folders only, no choice, without subfolders.
    config->setViewPhotosInSubfolder(false);
    auto panel = ZBIncludeSubDirOpenPanelController::includeSubDirOpenPanelController();
    // Starts as true, so the false expected below can only come from the runner having been called
    // and having found no check box.
    sawChoice = true;
    ZBOpenPanelWrapper::setModalRunnerForTesting([&](QFileDialog &p) {
        sawChoice = p.findChild<QCheckBox *>("includeSubDirCheckBox") != nullptr;
        EXPECT_EQ(p.fileMode(), QFileDialog::Directory);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(panel->runModalOpenPanelWithDirectory(QUrl::fromLocalFile(dir.path()), false, false), 1);
    EXPECT_FALSE(sawChoice);
    EXPECT_FALSE(panel->includeSubDir());
    EXPECT_FALSE(config->viewPhotosInSubfolder());
    ZBOpenPanelWrapper::setModalRunnerForTesting(nullptr);
    h.drain();
}

TEST(MainWndControllerCommands, ASheetOnTheWindowDisablesCommandsButNotWindowOnTop)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 3);
    NavHarness h;
    QWidget window;
    h.main->setWindow(&window);
    h.main->awakeFromNib();
    h.main->openFiles(files, false);
    h.main->applicationDidFinishLaunching();
    // The test never shows the window itself. Finishing the launch has to do it, or this wait
    // times out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(h.main->showMode(), ShowModeViewer);
    // Next needs a second file: wait for the folder search.
    ASSERT_TRUE(NavHarness::waitFor([&] { return h.controller->filePaths().size() == 3; }));
    EXPECT_TRUE(h.main->canDoAction(MainActionTypeNext));
    EXPECT_TRUE(h.main->canDoAction(MainActionTypeOpen));

    // A window-modal dialog with the window as its parent is Qt's form of a sheet.
    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_FALSE(h.main->isWorkableWindow());
    EXPECT_FALSE(h.main->canDoAction(MainActionTypeNext));
    EXPECT_FALSE(h.main->canDoAction(MainActionTypeOpen));
    EXPECT_FALSE(h.main->canDoAction(MainActionTypeOnlineHelp));
    // Opening and even the online help are refused under a sheet, while the always-on-top command
    // stays available.
    EXPECT_TRUE(h.main->canDoAction(MainActionTypeWindowOnTop));
    sheet.hide();
    // Hiding the sheet is enough to bring the command back, as the answer is worked out at each
    // call.
    EXPECT_TRUE(h.main->canDoAction(MainActionTypeNext));
    // The window is declared after the harness and is destroyed first, so it is detached while it
    // still exists.
    h.main->setWindow(nullptr);
    h.drain();
}

TEST(MainWndControllerCommands, TheSortCommandsChangeOneHalfOfTheSortTypeAndKeepTheOther)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 3);
    NavHarness h;
    MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();
    // The configuration is shared between tests, so the sort type is kept here and put back at the
    // end.
    const int saved = config->sortByType();
    h.main->openFiles({files[0]}, false);
    struct Case { int before; const char *action; int after; };
    // The field and the direction must change independently. Choosing date at 1 | 0x1000 gives 2 |
    // 0x1000, so descending survives, and choosing ascending there only clears 0x1000 and leaves
    // 1.
    const Case cases[] = {
        {1 | 0x1000, "sortByDateModifiedMenuItemClicked:", 2 | 0x1000},
        {2 | 0x1000, "sortByNameMenuItemClicked:", 1 | 0x1000},
        {2, "sortByDescendingMenuItemClicked:", 2 | 0x1000},
        {1 | 0x1000, "sortByAscendingMenuItemClicked:", 1},
        {2, "sortByNameMenuItemClicked:", 1},
    };
    for (const Case &c : cases) {
        config->setSortByType(c.before);
        // Goes through the selector string, so the mapping from menu item to command is tested
        // along with the change.
        h.main->performMenuAction(QString::fromLatin1(c.action));
        EXPECT_EQ(config->sortByType(), c.after) << c.action << " from " << c.before;
    }
    config->setSortByType(saved);
    h.drain();
}

TEST(MainWndControllerLifecycle, QuitWaitsForASaveStillOnTheSharedQueue)
{
    QTemporaryDir dir;
    NavHarness h;
    const QString out = dir.filePath("saved.jpg");
    std::atomic<bool> started{false};
    h.queue()->addOperation([&](Operation &) {
        started = true;
        // The file is written only after this pause, so it can exist at the check below only if
        // termination waited for the operation to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write("full-size");
    });
    // Termination must meet an operation that is already running. One that had not started could
    // be dropped without showing whether quitting waits.
    while (!started)
        std::this_thread::yield();
    AppDelegate::sharedDelegate()->applicationWillTerminate();
    EXPECT_TRUE(QFile::exists(out));
}

TEST(MainWndControllerLifecycle, TheWindowFrameIsStoredAtCloseAndRestoredAtTheNextStart)
{
    QTemporaryDir dir;
    const QString settingsPath = dir.filePath("vitrine.json");
    // The settings path is set before the harness is made, so the frame stored at close goes to
    // this test's own file.
    UserDefaults::setStandardFilePath(settingsPath);
    NavHarness h;
    // Lies wholly inside the 1600 by 1000 screen used below (right edge 830, bottom edge 590), so
    // restoring has no reason to move or shrink it.
    const QRect frame(130, 90, 700, 500);
    {
        QWidget window;
        h.main->setWindow(&window);
        h.main->setVisibleScreenFrameForTesting(QRectF(0, 0, 1600, 1000));
        window.setGeometry(frame);
        h.main->setShowMode(ShowModeCrop);
        h.main->windowWillClose();
        EXPECT_EQ(h.main->showMode(), ShowModeStartBrowser);   // crop leaves to the viewer, no file: 2
        // The window ends with this scope while the harness lives on, so the controller must let
        // go of it first.
        h.main->setWindow(nullptr);
    }
    // What the next process reads from the settings file.
    UserDefaults reread(settingsPath);
    const QVariantMap stored = reread.dictionaryForKey("MainWindowFrame");
    EXPECT_EQ(stored.value("Size_Width").toDouble(), 700);
    EXPECT_EQ(stored.value("Original_X").toDouble(), 130);

    MainConfig fresh;
    ASSERT_TRUE(fresh.mainWindowFrame());
    EXPECT_EQ(fresh.mainWindowFrame()->toRect(), frame);
    // A second controller with its own window stands for the next start. The frame can reach it
    // only through the stored settings.
    MainWndController next;
    QWidget window;
    next.setWindow(&window);
    next.setVisibleScreenFrameForTesting(QRectF(0, 0, 1600, 1000));
    next.restoreWindowFrame();
    EXPECT_EQ(window.geometry(), frame);
}

}
