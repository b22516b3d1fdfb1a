// The viewer in the window that MainInterface builds, driven by synthesised
// input on a real display: the image view takes wheel events and double
// clicks before the window's responders, a plain wheel steps a file, a
// phased scroll pans a zoomed image, an unreadable file shows the bad-image
// bubble, the arrows show on hover and their fade repaints only their band, full screen and the window level follow
// the window manager, overlays that fade over the image do not draw its
// scene again, a step to a preloaded file draws one frame from tiles
// uploaded ahead while the viewer was idle, at start the window first
// shows with the opened file's picture, and a zoom to actual size shows the
// full-size pixels. With VITRINE_SCREENSHOT_DIR set, the bad-image screen is
// written there.
#include "foundation/MainConfig.h"
#include "foundation/ZBNavFileInfo.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchPictureWait.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavOverlayGeometry.h"
#include "viewer/navigate/NavViewerOverlays.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/toolbar/NavToolbarController.h"
#include "viewer/toolbar/NavViewerToolbar.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MainConfig *config = AppDelegate::sharedDelegate() ? AppDelegate::sharedDelegate()->mainConfig() : nullptr;
        if (config) {
            savedWheel = config->mouseWheelEnabled();
            savedZoomWheel = config->zoomWhileMouseWheel();
            savedBin = config->photoBinVisible();
        }
    }
    void TearDown() override
    {
        if (ui) {
            ui->delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
            QCoreApplication::processEvents();
            if (MainConfig *config = ui->delegate()->mainConfig()) {
                config->setMouseWheelEnabled(savedWheel);
                config->setZoomWhileMouseWheel(savedZoomWheel);
                config->setPhotoBinVisible(savedBin);
            }
        }
    }

    // Starts the program's window on the given files with wheel navigation
    // on and wheel zoom only with Ctrl (MouseWheelAction 2).
    void start(const QStringList &files)
    {
        ui = std::make_unique<MainInterface>();
        MainConfig *config = ui->delegate()->mainConfig();
        config->setMouseWheelEnabled(true);
        config->setZoomWhileMouseWheel(false);
        ui->navigateController()->didChangeOptionSetting();
        ui->launch(files);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->window()));
        ui->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ui->window()));
        ASSERT_EQ(ui->mainWndController()->showMode(), ShowModeViewer);
        ASSERT_EQ(ui->openGLView()->mouseWheelAction(), 2);
    }
    NavigateController *nav() const { return ui->navigateController(); }
    ZBOpenGLView *view() const { return ui->openGLView(); }
    QWindow *handle() const { return ui->window()->windowHandle(); }
    QPoint viewCentre() const { return view()->mapTo(ui->window(), view()->rect().center()); }
    bool ready() const { return nav()->curFileState() == 1 && view()->validImage() && !view()->isZooming(); }

    void wheel(QPoint angle, Qt::KeyboardModifiers mods, Qt::ScrollPhase phase = Qt::NoScrollPhase,
               QPoint pixel = QPoint())
    {
        const QPointF at(viewCentre());
        QWheelEvent e(at, ui->window()->mapToGlobal(at), pixel, angle, Qt::NoButton, mods, phase, false);
        // As the window system delivers it: only spontaneous wheel events
        // travel on to the parents of a widget that ignores them.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(handle(), &e);
    }

    QTemporaryDir dir;
    std::unique_ptr<MainInterface> ui;
    bool savedWheel = true;
    bool savedZoomWheel = false;
    bool savedBin = true;
};

TEST_F(ViewerWindowTest, WheelPhasedScrollAndDoubleClickReachTheImageViewFirst)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 2400, 1800);
    start({files[0]});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && nav()->filePaths().size() == 3; }));
    ASSERT_TRUE(view()->fitinMode());
    // The window asks for an opaque surface; only the image view's own framebuffer has alpha.
    EXPECT_LE(handle()->requestedFormat().alphaBufferSize(), 0);
    ASSERT_LT(view()->scale(), 1.0);

    // Ctrl+wheel zooms about the pointer and keeps the file.
    const double fitted = view()->scale();
    wheel(QPoint(0, 120), Qt::ControlModifier);
    EXPECT_TRUE(NavHarness::waitFor([&] { return view()->scale() > fitted * 1.05 && !view()->isZooming(); }, 5));
    EXPECT_EQ(nav()->curFileIndex(), 0u);

    // A plain wheel passes the view and steps a file.
    wheel(QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(nav()->curFileIndex(), 1u);
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && view()->fitinMode(); }));

    // A double click switches to actual size, a second one back to fit-in;
    // neither changes full screen.
    QTest::mouseDClick(handle(), Qt::LeftButton, Qt::NoModifier, viewCentre());
    EXPECT_TRUE(NavHarness::waitFor([&] { return view()->scale() == 1.0 && !view()->isZooming(); }, 5));
    EXPECT_FALSE(ui->mainWndController()->isFullScreen());
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseDClick(handle(), Qt::LeftButton, Qt::NoModifier, viewCentre());
    EXPECT_TRUE(NavHarness::waitFor([&] { return view()->fitinMode() && !view()->isZooming(); }, 5));
    EXPECT_FALSE(ui->mainWndController()->isFullScreen());

    // A phased (trackpad) scroll over the zoomed image pans it.
    nav()->switchToOriginal();
    ASSERT_TRUE(NavHarness::waitFor([&] { return view()->scale() == 1.0 && !view()->isZooming(); }, 5));
    const QPointF before = view()->offset();
    wheel(QPoint(0, 0), Qt::NoModifier, Qt::ScrollBegin, QPoint(0, 0));
    wheel(QPoint(0, -60), Qt::NoModifier, Qt::ScrollUpdate, QPoint(0, -30));
    wheel(QPoint(0, 0), Qt::NoModifier, Qt::ScrollEnd, QPoint(0, 0));
    EXPECT_NE(view()->offset(), before);
    EXPECT_EQ(nav()->curFileIndex(), 1u);
}

TEST_F(ViewerWindowTest, AnUnreadableFileShowsTheBadImageBubbleAndTheArrowsShowOnHover)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 800, 600);
    const QString bad = QDir(dir.path()).filePath("broken.jpg");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"));
    f.close();
    start({bad, files[0], files[1]});
    ASSERT_EQ(nav()->curFilePath(), ZBPathString(bad));
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav()->curFileState() == 2; }));

    QWidget *bubble = ui->overlays()->statusContainer();
    EXPECT_EQ(nav()->statusText(), Resources::string("IDS_BAD_IMAGE"));
    EXPECT_TRUE(bubble->isVisible());
    // Centred vertically on the image area.
    const QRect inWindow(bubble->mapTo(ui->window(), QPoint(0, 0)), bubble->size());
    EXPECT_LE(std::abs(inWindow.center().y() - viewCentre().y()), 1);
    QTest::qWait(300);
    if (const QString out = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR"); !out.isEmpty()) {
        QDir().mkpath(out);
        ui->window()->grab().save(out + "/viewer-bad-image.png");
    }

    // While loading, the bubble sits just above the toolbar's place: the
    // photo bin while it shows, else the toolbar's hover strip.
    for (bool binShown : {true, false}) {
        ui->delegate()->mainConfig()->setPhotoBinVisible(binShown);
        NavToolbarController *toolbar = ui->viewerToolbar()->toolbar();
        toolbar->updatePhotoBinUIState();
        ASSERT_EQ(ui->viewerToolbar()->photoBinContainer()->isVisibleTo(toolbar->viewNavToolbarContainer()), binShown);
        // The toolbar shows (the pointer is over its hover strip).
        toolbar->updateToolbarShowStatus(true, false);
        ASSERT_TRUE(NavHarness::waitFor([&] { return toolbar->viewNavToolbarContainer()->isVisible(); }, 3));
        nav()->updateStatusInfo(Resources::string("IDS_LOADING"), true, true);
        QWidget *anchor = binShown ? toolbar->viewNavToolbarContainer() : ui->overlays()->hitTestNavToolbar();
        const QPoint anchorTop = anchor->mapTo(ui->window(), QPoint(0, 0));
        const QPoint bubbleBottom = bubble->mapTo(ui->window(), QPoint(0, bubble->height()));
        EXPECT_EQ(bubbleBottom.y(), anchorTop.y()) << "photo bin shown: " << binShown;
    }

    // The arrows show while the pointer is over their hover strip.
    QWidget *arrows = ui->overlays()->nextPrevContainer();
    QTest::mouseMove(handle(), QPoint(5, 5));
    QTest::qWait(100);
    const QPoint nearNext(ui->window()->width() - 30, viewCentre().y());
    QTest::mouseMove(handle(), nearNext);
    EXPECT_TRUE(NavHarness::waitFor([&] { return arrows->isVisible(); }, 3));
    // A click on the next arrow steps a file.
    const QPoint nextArrow = ui->overlays()->nextButton()->mapTo(ui->window(), QPoint(20, 40));
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, nextArrow);
    EXPECT_TRUE(NavHarness::waitFor([&] { return nav()->curFileIndex() == 1u; }, 3));
}

TEST_F(ViewerWindowTest, OverlaysFadingOverTheImageDoNotDrawItsSceneAgain)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 2400, 1800);
    start({files[0]});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && nav()->filePaths().size() == 2; }));
    NavToolbarController *toolbar = ui->viewerToolbar()->toolbar();
    QWidget *bar = toolbar->viewNavToolbarContainer();
    QWidget *info = ui->viewerToolbar()->fileInfoView();
    ASSERT_TRUE(info);
    QTest::mouseMove(handle(), viewCentre());
    QTest::qWait(1500);   // what the opening started has settled
    const QImage shown = view()->grabFramebuffer();
    const QPoint middle = shown.rect().center();
    ASSERT_GT(qAlpha(shown.pixel(middle)), 0);
    const quint64 renders = view()->renderCount(), paints = view()->paintCount();

    // The pointer over the toolbar's strip shows the toolbar; away from it,
    // the toolbar fades out and the information line fades in.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseMove(handle(), QPoint(ui->window()->width() / 2, ui->window()->height() - 20));
        ASSERT_TRUE(NavHarness::waitFor([&] { return bar->isVisible(); }, 3)) << round;
        QTest::qWait(400);
        QTest::mouseMove(handle(), viewCentre());
        ASSERT_TRUE(NavHarness::waitFor([&] { return !bar->isVisible() && info->isVisible(); }, 5)) << round;
        QTest::qWait(400);
    }
    EXPECT_EQ(view()->renderCount(), renders);
    // A paint the window asks for without a change shows the kept frame.
    view()->update();
    ASSERT_TRUE(NavHarness::waitFor([&] { return view()->paintCount() > paints; }, 3));
    EXPECT_EQ(view()->renderCount(), renders);
    EXPECT_EQ(view()->grabFramebuffer().pixel(middle), shown.pixel(middle));

    // A change of the image itself still draws.
    nav()->switchToOriginal();
    EXPECT_TRUE(NavHarness::waitFor([&] { return view()->scale() == 1.0 && !view()->isZooming(); }, 5));
    EXPECT_TRUE(NavHarness::waitFor([&] { return view()->renderCount() > renders; }, 3));
}

// Records the rectangles the window repaints.
class RepaintRecorder : public QObject {
public:
    QList<QRect> rects;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent *>(event)->rect());
        return false;
    }
};

TEST_F(ViewerWindowTest, TheArrowsFadeRepaintsOnlyTheirBandOfTheWindow)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 800, 600);
    start({files[0]});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && nav()->filePaths().size() == 2; }));
    QWidget *arrows = ui->overlays()->nextPrevContainer();
    QTest::mouseMove(handle(), viewCentre());
    QTest::qWait(1500);   // what the opening started has settled
    ASSERT_TRUE(NavHarness::waitFor([&] { return !arrows->isVisible(); }, 5));
    QTest::qWait(200);
    RepaintRecorder recorder;
    ui->window()->installEventFilter(&recorder);
    const QPoint nearNext(ui->window()->width() - 30, viewCentre().y());
    QTest::mouseMove(handle(), nearNext);
    ASSERT_TRUE(NavHarness::waitFor([&] { return arrows->isVisible(); }, 3));
    QTest::qWait(500);   // faded in
    QTest::mouseMove(handle(), viewCentre());
    ASSERT_TRUE(NavHarness::waitFor([&] { return !arrows->isVisible(); }, 5));
    QTest::qWait(200);
    ui->window()->removeEventFilter(&recorder);
    // The arrows still sit where the overlay layout puts them in the host.
    QWidget *host = arrows->parentWidget();
    const NavOverlayGeometry::Layout l = NavOverlayGeometry::layoutForBounds(QSizeF(host->size()));
    for (ZBButton *button : {ui->overlays()->prevButton(), ui->overlays()->nextButton()}) {
        const QRect placed(button->mapTo(host, QPoint(0, 0)), button->size());
        EXPECT_EQ(placed, (button == ui->overlays()->nextButton() ? l.nextButton : l.prevButton).toRect());
    }
    const QRect band = l.prevButton.toRect().united(l.nextButton.toRect()).translated(host->mapTo(ui->window(), QPoint(0, 0)));
    ASSERT_FALSE(recorder.rects.isEmpty());
    for (const QRect &r : std::as_const(recorder.rects))
        EXPECT_TRUE(band.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

TEST_F(ViewerWindowTest, AtStartTheWindowFirstShowsWithThePictureOfTheOpenedFile)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 2400, 1800);
    // What the view held when the window was first shown.
    struct ShowProbe : QObject {
        ZBOpenGLView *view = nullptr;
        int shows = 0;
        bool heldPicture = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show && shows++ == 0)
                heldPicture = LaunchPictureWait::viewHoldsPicture(view);
            return false;
        }
    };
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "a file to open" : "no file");
        if (ui) {
            ui->delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
            ui.reset();
        }
        ui = std::make_unique<MainInterface>();
        ShowProbe probe;
        probe.view = view();
        ui->window()->installEventFilter(&probe);
        ui->launchWithPicture(withFile ? QStringList{files[1]} : QStringList{});
        // The decode runs on the queue: with a file the window waits for it.
        EXPECT_EQ(ui->window()->isVisible(), !withFile);
        ASSERT_TRUE(NavHarness::waitFor([&] { return ui->window()->isVisible(); }, 3));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->window()));
        EXPECT_EQ(probe.shows, 1);
        EXPECT_EQ(probe.heldPicture, withFile);
        if (withFile) {
            ASSERT_TRUE(NavHarness::waitFor([&] { return ready(); }));
            EXPECT_EQ(ui->mainWndController()->showMode(), ShowModeViewer);
            EXPECT_EQ(nav()->curFilePath()->path(), files[1]);
        } else {
            EXPECT_EQ(ui->mainWndController()->showMode(), ShowModeStartBrowser);
        }
        ui->window()->removeEventFilter(&probe);
    }
}

TEST_F(ViewerWindowTest, AStepToAPreloadedFileDrawsOneFrame)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 4, 2400, 1800);
    start({files[0]});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && nav()->filePaths().size() == 4; }));
    OperationQueue *queue = ui->delegate()->operationQueue();
    for (int step = 1; step <= 2; ++step) {
        const ZBNavFileInfoPtr next = nav()->fileInfoByIndex(quint64(step));
        ASSERT_TRUE(next);
        // Idle: the next file's fitted image is ready and nothing is queued.
        ASSERT_TRUE(NavHarness::waitFor(
            [&] {
                return queue->operationCount() == 0
                    && (next->imageByType(ImageScaleTypeFit1024x768) || next->imageByType(ImageScaleTypeFitScreen));
            },
            10))
            << step;
        // While idle, the view has uploaded the tiles of the image the step shows.
        ZBImagePtr fitted = next->imageByType(ImageScaleTypeFit1024x768);
        if (!fitted)
            fitted = next->imageByType(ImageScaleTypeFitScreen);
        ASSERT_TRUE(NavHarness::waitFor([&] { return view()->imageAhead() == fitted; }, 3)) << step;
        QTest::qWait(300);
        const quint64 renders = view()->renderCount();
        const quint64 uploads = view()->tileUploadCount();
        QTest::keyClick(handle(), Qt::Key_Right);
        ASSERT_EQ(nav()->curFileIndex(), quint64(step));
        // The step itself cuts at most the small thumbnail's one tile.
        EXPECT_LE(view()->tileUploadCount() - uploads, 1u) << step;
        EXPECT_EQ(view()->imageFitin(), fitted) << step;
        ASSERT_TRUE(NavHarness::waitFor([&] {
            const ZBImagePtr shown = view()->validImage();
            return ready() && shown && shown->originalImgBaseInfo()
                && shown->originalImgBaseInfo()->filePath() == ZBPathString(files[step]);
        }));
        // What the step queued (the next neighbours, the full-size image) has come in.
        ASSERT_TRUE(NavHarness::waitFor([&] { return queue->operationCount() == 0; }, 10));
        QTest::qWait(300);
        EXPECT_EQ(view()->renderCount() - renders, 1u) << step;
    }
}

TEST_F(ViewerWindowTest, ZoomToActualSizeShowsTheFullSizePixels)
{
    // One-pixel stripes: only the full-size pixels show them at actual size,
    // any reduced image drawn larger turns them grey.
    QImage stripes(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            row[x] = (x & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    const QString path = QDir(dir.path()).filePath(QStringLiteral("stripes.jpg"));
    ASSERT_TRUE(stripes.save(path, "JPEG", 95));
    start({path});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready(); }));
    ASSERT_LT(view()->scale(), 0.7);
    const ZBNavFileInfoPtr info = nav()->curFileInfo();
    ASSERT_TRUE(info);

    nav()->switchToOriginal();
    ASSERT_TRUE(NavHarness::waitFor([&] { return view()->scale() == 1.0 && !view()->isZooming(); }, 5));
    ASSERT_TRUE(NavHarness::waitFor(
        [&] { return view()->validImage() && view()->validImage()->width() == 2400; }, 10));
    EXPECT_TRUE(info->imageByType(ImageScaleTypeFullSize));
    QTest::qWait(300);
    const QImage frame = view()->grabFramebuffer();
    const int y = frame.height() / 2;
    int edges = 0, pairs = 0;
    for (int x = frame.width() / 2 - 100; x < frame.width() / 2 + 100; ++x, ++pairs) {
        if (std::abs(qGray(frame.pixel(x, y)) - qGray(frame.pixel(x + 1, y))) > 100)
            ++edges;
    }
    EXPECT_GT(edges, pairs * 9 / 10);
}

TEST_F(ViewerWindowTest, FullScreenHidesTheMenuBarAndTheWindowLevelSurvivesMinimizing)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 800, 600);
    start({files[0]});
    MainWndController *main = ui->mainWndController();

    // View > Full Screen, and Esc leaves it.
    main->performMenuAction(QStringLiteral("toggleFullScreenMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return main->isFullScreen(); }, 5));
    EXPECT_TRUE(ui->window()->menuBar()->isHidden());
    EXPECT_TRUE(main->cursorAutoHideTimer() && main->cursorAutoHideTimer()->isTimerRunning());
    QTest::keyClick(handle(), Qt::Key_Escape);
    ASSERT_TRUE(NavHarness::waitFor([&] { return !main->isFullScreen(); }, 5));
    EXPECT_FALSE(ui->window()->menuBar()->isHidden());
    EXPECT_FALSE(main->cursorAutoHideTimer()->isTimerRunning());

    // Full screen started by the window manager takes the same steps.
    ui->window()->showFullScreen();
    EXPECT_TRUE(main->cursorAutoHideTimer()->isTimerRunning());
    EXPECT_TRUE(ui->window()->menuBar()->isHidden());
    ui->window()->showNormal();
    EXPECT_FALSE(main->cursorAutoHideTimer()->isTimerRunning());
    EXPECT_FALSE(ui->window()->menuBar()->isHidden());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->window()));

    // Minimized and restored by the window manager, the window stays on top.
    if (!MainWndController::windowSystemKeepsWindowsOnTop())
        GTEST_SKIP() << "this window system keeps no window on top";
    main->windowAlwaysOnTopMenuItemClicked();
    ASSERT_EQ(main->windowLevel(), 3);
    ui->window()->showMinimized();
    QCoreApplication::processEvents();
    ui->window()->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->windowLevel(), 3);
    EXPECT_TRUE(ui->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    main->windowAlwaysOnTopMenuItemClicked();
    EXPECT_EQ(main->windowLevel(), 0);
}

} // namespace
