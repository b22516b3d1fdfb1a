// The viewer controller in a real window over the OpenGL view: a folder is
// shown, the title follows, and real key events routed through the main
// window's responders step through the files and zoom the view.
#include "platform/Event.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "support/NavTestSupport.h"
#include "kit/ZBButton.h"
#include "viewer/navigate/NavStatusView.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/navigate/ZBOpenGLViewNavAdapter.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Runs one window from start to end, so each part builds on the state left before it: opening the
// folder leaves index 0, the Right key index 1, and the arrow button returns to 0. Navigation
// changes the index and title at once, while images and zooming finish later, so those are polled
// with NavHarness::waitFor.
TEST(NavigateWindow, ShowsTheFolderStepsWithArrowKeysAndZoomsTheView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList files = navMakeJpegFolder(dir.path(), 10, 1200, 900);

    // The delegate is shared by the whole process, so one is created here only if none exists yet.
    // Declared first, it is destroyed after the window and both controllers.
    std::unique_ptr<AppDelegate> ownDelegate;
    if (!AppDelegate::sharedDelegate())
        ownDelegate = std::make_unique<AppDelegate>();
    AppDelegate *delegate = AppDelegate::sharedDelegate();

    QWidget window;
    window.resize(900, 700);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ZBOpenGLView(&window);
    layout->addWidget(view);
    // Declared before nav, so the adapter outlives the controller that is handed its address.
    ZBOpenGLViewNavAdapter adapter(view);
    auto *statusContainer = new QWidget(view);
    auto *status = new NavStatusView(statusContainer);
    auto *arrows = new QWidget(view);
    arrows->setGeometry(0, 0, 900, 100);
    auto *prev = new ZBButton(arrows);
    prev->setGeometry(10, 20, 40, 60);
    auto *next = new ZBButton(arrows);
    next->setGeometry(840, 20, 40, 60);

    MainWndController main;
    NavigateController nav;
    nav.setOpenGLView(&adapter);
    nav.awakeFromNib();
    nav.setStatusView(status, statusContainer);
    nav.setNextPrevButtons(prev, next, nullptr, nullptr, arrows);
    main.setNavigateController(&nav);
    delegate->setMainWndController(&main);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Only the first file is passed in. The wait for ten paths shows that the controller collects
    // the rest of the folder itself.
    nav.openFilePaths({ZBPathString(files[0])}, {files[0]}, false);
    main.setShowMode(ShowModeViewer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav.filePaths().size() == 10 && view->validImage(); }));
    EXPECT_EQ(window.windowTitle(), "img_1.jpg ( 1 of 10 )");
    EXPECT_EQ(window.windowFilePath(), files[0]);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav.curFileState() == 1; }));
    EXPECT_TRUE(nav.statusText().isEmpty());
    EXPECT_TRUE(statusContainer->isHidden());
    EXPECT_TRUE(view->isVisible());
    ASSERT_TRUE(main.equivalentResponders().contains(&nav));

    // Offers the key straight to the main window's responders without Qt's own delivery, so the
    // result tells whether one of them took it.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        return main.offerEventToEquivalentResponders(Event::fromQtEvent(&down, window.windowHandle()));
    };
    EXPECT_TRUE(press(Qt::Key_Right, Qt::NoModifier));
    // The index counts from 0 and the title from 1: index 1 is "2 of 10".
    EXPECT_EQ(nav.curFileIndex(), 1u);
    EXPECT_EQ(window.windowTitle(), "img_2.jpg ( 2 of 10 )");
    // The index has already moved, but the view may still hold the first picture, so the path of
    // the shown image is compared rather than just its presence.
    ASSERT_TRUE(NavHarness::waitFor([&] {
        const ZBImagePtr shown = view->validImage();
        return shown && shown->originalImgBaseInfo() &&
            shown->originalImgBaseInfo()->filePath() == ZBPathString(files[1]);
    }));
    // With Shift held the Left key is left untaken and the file stays the same.
    EXPECT_FALSE(press(Qt::Key_Left, Qt::ShiftModifier));
    EXPECT_EQ(nav.curFileIndex(), 1u);

    // Wait for the fitted image so that the zoom commands are allowed.
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav.curFileState() == 1; }));
    QTest::qWait(200);   // let auto-repeat of the first press end
    // The fitted scale is the reference for both checks: zooming in must exceed it by more than
    // 1%, and fitting again must return to it.
    const double before = view->scale();
    EXPECT_TRUE(press(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_TRUE(NavHarness::waitFor([&] { return view->scale() > before * 1.01 && !view->isZooming(); }, 5));
    // A held-down zoom ends 0.1 s after the last key.
    EXPECT_TRUE(NavHarness::waitFor([&] { return !view->inArrowKeyZoomSession(); }, 2));
    nav.switchToFitin();
    EXPECT_TRUE(NavHarness::waitFor([&] { return std::abs(view->scale() - before) < 1e-6 && !view->isZooming(); }, 5));

    // The arrows show while the pointer is over one; holding one steps.
    EXPECT_FALSE(nav.performMouseMovedEquivalent(
        Event::mouseEvent(Event::MouseMoved, QPointF(next->mapTo(&window, QPoint(20, 30))))));
    EXPECT_TRUE(arrows->isVisible());
    // Still 1 here, so the step back gives 0. The index is unsigned, and at - 1 would wrap if this
    // were the first file.
    const quint64 at = nav.curFileIndex();
    nav.buttonMouseDown(prev);
    nav.buttonMouseUp(prev);
    EXPECT_EQ(nav.curFileIndex(), at - 1);
    // A press released at once makes a single step and leaves no automatic stepping running.
    EXPECT_FALSE(nav.autoNavStarted());

    delegate->operationQueue()->waitUntilAllOperationsAreFinished();
    // The delegate may outlive this test, while main is a local object, so the pointer is cleared
    // before main is destroyed. Queued operations are finished first.
    delegate->setMainWndController(nullptr);
}

} // namespace
