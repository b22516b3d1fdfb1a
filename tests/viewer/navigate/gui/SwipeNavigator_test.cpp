// The swipe session and the navigator in the window MainInterface builds, on
// a real display: scroll events reach the window as the desktop sends them
// (phased touchpad gestures, X11 bursts without phases, wheel notches), time
// is a fake clock, and the image views are read back from their framebuffers.
#include "platform/NotificationCenter.h"
#include "foundation/MainConfig.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/FakeClock.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavGestureScrollFileSession.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/navigate/NavigateView.h"
#include "viewer/toolbar/NavToolbarController.h"
#include "viewer/toolbar/NavViewerToolbar.h"
#include "kit/ZBButton.h"
#include "viewer/toolbar/FavBinButton.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointingDevice>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Steps the hue by 67 degrees so that neighbouring files differ clearly: file 5 gets 335 and file
// 6 gets 402 % 360 = 42. Tests recognise a file by its colour in the framebuffer.
QColor colourOf(int i) { return QColor::fromHsv((i * 67) % 360, 255, 220); }

// count solid-colour PNGs img_1.png ... (by-name order is numeric).
QStringList makePngFolder(const QString &dir, int count, int width, int height)
{
    // The list counts from 0 and the names and colours from 1, so paths[4] is img_5.png, filled
    // with colourOf(5).
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colourOf(i));
        const QString path = QDir(dir).filePath(QStringLiteral("img_%1.png").arg(i));
        image.save(path, "PNG");
        paths << path;
    }
    return paths;
}

// With VITRINE_SCREENSHOT_DIR set, the window is also written there as a PNG file.
void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->grab().save(dir + "/" + name + ".png");
}

// Compares each channel with b dimmed by opacity, which is how b looks when blended over black. A
// channel of 220 at opacity 0.4 is expected at 88, give or take the tolerance.
bool near(QRgb a, QColor b, double opacity, int tolerance = 10)
{
    return std::abs(qRed(a) - int(b.red() * opacity)) <= tolerance
        && std::abs(qGreen(a) - int(b.green() * opacity)) <= tolerance
        && std::abs(qBlue(a) - int(b.blue() * opacity)) <= tolerance;
}

// Fixture that builds the real main window and drives it with wheel events on a fake clock. A test
// calls open() first, which sets ui and nav and leaves the start file loaded, then sends scroll()
// events and lets the swipe finish with settle(). Because time moves only when a test advances the
// clock, a gesture can be examined between its last event and its end, or halfway through the
// settling animation.
class SwipeWindow : public ::testing::Test {
protected:
    void open(const QStringList &files, int startIndex)
    {
        ui = std::make_unique<MainInterface>();
        // Launches with a single file. The wait below ends once the whole folder is listed and the
        // layout has given the image view the window's full width, since the swipe distances are
        // taken from that width.
        ui->launch({files[startIndex]});
        ui->window()->resize(1000, 700);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->window()));
        nav = ui->navigateController();
        ASSERT_TRUE(waitFor([&] {
            return nav->filePaths().size() == files.size() && ui->openGLView()->width() == ui->window()->width();
        }));
        goTo(startIndex);
    }
    // Lets loads finish and timers due now run.
    bool waitFor(const std::function<bool()> &pred)
    {
        // Runs due timers before each check without moving the fake time, so waiting for a load
        // doesn't end a gesture or advance an animation.
        return NavHarness::waitFor([&] {
            clock.runPending();
            return pred();
        });
    }
    // False while the file info is absent or its image fitted to the screen is not loaded yet.
    bool hasImage(qsizetype index)
    {
        const ZBNavFileInfoPtr info = nav->fileInfoByIndex(quint64(index));
        return info && info->imageByType(ImageScaleTypeFitScreen);
    }
    // Waits for the neighbours as well as the file itself, because a swipe shows the adjacent
    // image straight away. At index 0 the previous one is skipped, and at the last index the next
    // one, so no index outside the list is asked for.
    void goTo(qsizetype index)
    {
        nav->doNavCurFileToIndex(quint64(index), false, nullptr);
        ASSERT_TRUE(waitFor([&] {
            return qsizetype(nav->curFileIndex()) == index && hasImage(index)
                && (index == 0 || hasImage(index - 1)) && (index + 1 >= nav->filePaths().size() || hasImage(index + 1));
        }));
    }
    // A scroll event reaching the main window, as the desktop delivers it.
    void scroll(double dx, double dy, Qt::ScrollPhase phase, bool pixels = true)
    {
        // The event goes to the native window handle, so it passes through the normal routing down
        // to the image view and back up to the window.
        QWindow *handle = ui->window()->windowHandle();
        const QPointF pos(300, 300);
        const QPoint pixel = pixels ? QPoint(int(dx), int(dy)) : QPoint();
        // With pixels set, dx and dy are pixel distances and lose their fractions. Otherwise they
        // count wheel notches of 120 angle units and the pixel delta stays null: 0.125 becomes 15.
        const QPoint angle = pixels ? QPoint(int(dx), int(dy)) : QPoint(int(dx * 120), int(dy * 120));
        QWheelEvent wheel(pos, handle->mapToGlobal(pos), pixel, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        // Spontaneous, as from the window system: only such wheel events
        // travel on from the image view to the window.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Calls notify directly because sendEvent would clear the spontaneous mark set just above.
        qApp->notify(handle, &wheel);
    }
    // Takes two steps because the settling begins only once the gesture counts as ended. Tests
    // that look at the state in between advance the clock themselves.
    void settle()
    {
        clock.advance(0.06);   // the end of the gesture
        clock.advance(0.35);   // the settling animation
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Running operations are finished before the interface they may work for is destroyed. ui
        // is still null if the test stopped before open() created it.
        if (ui && ui->delegate())
            ui->delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
        ui.reset();
    }

    // Members are destroyed in reverse order, so the clock and the folder outlive the interface
    // that uses them.
    FakeClock clock;
    QTemporaryDir dir;
    std::unique_ptr<MainInterface> ui;
    // Owned by ui, and therefore valid only from open() until TearDown resets ui.
    NavigateController *nav = nullptr;
};

TEST_F(SwipeWindow, ASwipeLeftShowsTheCurrentImageSlidingOverTheFadingNextOneThenCommits)
{
    // Index 4 is img_5.png, so the current image has colourOf(5) and the next one colourOf(6).
    const QStringList files = makePngFolder(dir.path(), 10, 800, 560);
    open(files, 4);
    ZBOpenGLView *main = ui->openGLView();
    const double quarter = std::round(main->width() / 4.0);

    scroll(-10, 0, Qt::ScrollBegin);
    NavGestureScrollFileSession *session = nav->gestureScrollFileSession();
    ASSERT_NE(session, nullptr);
    ZBOpenGLView *move = session->imageViewMove(), *stay = session->imageViewStay();
    // The first event has already moved the view by 10 pixels; adding them back gives its resting
    // position.
    const int startX = move->x() + 10;
    scroll(-float(quarter), 0, Qt::ScrollUpdate);
    QCoreApplication::processEvents();

    EXPECT_TRUE(session->scrollSessionRunning());
    EXPECT_EQ(session->scrollDirection(), 2);
    EXPECT_TRUE(move->isVisible());
    EXPECT_TRUE(stay->isVisible());
    EXPECT_FALSE(main->enable());
    // Both events count towards the distance. In a view 1000 pixels wide the quarter is 250, so
    // the image lies 260 pixels left of its resting position.
    EXPECT_EQ(move->x(), startX - 10 - int(quarter));
    // Only a range is checked here, but the exact value is kept, as the colour of the staying view
    // is compared with it below.
    const double opacity = stay->opacity();
    EXPECT_GT(opacity, 0.2);
    EXPECT_LT(opacity, 0.6);
    // The moving view shows file 5 at full strength, the staying one file 6
    // at its opacity, and the main view nothing.
    const QImage moved = move->grabFramebuffer();
    // The framebuffers are read before the gesture ends, because both swipe views are hidden after
    // the commit.
    const QImage stayed = stay->grabFramebuffer();
    const QImage behind = main->grabFramebuffer();
    EXPECT_TRUE(near(moved.pixel(moved.width() / 2, moved.height() / 2), colourOf(5), 1.0));
    EXPECT_TRUE(near(stayed.pixel(stayed.width() / 2, stayed.height() / 2), colourOf(6), opacity));
    // The same pixel must differ from the undimmed colour even with a wide tolerance, which proves
    // that the opacity reaches the drawing.
    EXPECT_FALSE(near(stayed.pixel(stayed.width() / 2, stayed.height() / 2), colourOf(6), 1.0, 30));
    EXPECT_TRUE(near(behind.pixel(behind.width() / 2, behind.height() / 2), Qt::black, 1.0));
    screenshot(ui->window(), "viewer-swipe");

    scroll(0, 0, Qt::ScrollEnd);
    // Lifting the fingers doesn't navigate yet: the index stays at 4 until the gesture end and the
    // animation have run.
    EXPECT_EQ(nav->curFileIndex(), 4u);
    settle();
    EXPECT_EQ(nav->curFileIndex(), 5u);
    EXPECT_FALSE(session->scrollSessionRunning());
    EXPECT_FALSE(move->isVisible());
    EXPECT_FALSE(ui->swipeContainer()->isVisible());
    // The main view was disabled for the length of the swipe and has to draw again afterwards.
    EXPECT_TRUE(main->enable());
}

// Runs a table of gestures in one window; goTo() puts each case on its own start file, so the
// cases don't depend on each other's result.
TEST_F(SwipeWindow, CommitAndSpringBackDecisions)
{
    const QStringList files = makePngFolder(dir.path(), 10, 400, 280);
    struct Step { double dx, dy; Qt::ScrollPhase phase; };
    struct Case {
        const char *what;
        qsizetype start;
        QList<Step> steps;
        qsizetype end;
        bool settlingBeforeGestureEnd;   // momentum that commits at once
    };
    // Opened once for the whole table, before the distances below are derived from the size of the
    // view.
    open(files, 4);
    // Just beyond a quarter of the view (whatever size the window got).
    const double q = std::round(ui->openGLView()->width() / 4.0) + 10;
    const double qv = std::round(ui->openGLView()->height() / 4.0) + 10;
    // Distances add up over the steps of a case. In a view 1000 pixels wide, q is 260: the short
    // swipe reaches 110 and springs back, while the swipe to the right reaches 270 and passes the
    // quarter of 250. In the momentum case the fingers leave at 70, the first momentum step gives
    // 200 and the second 330, so the limit is crossed after the release.
    const QList<Case> cases = {
        {"short swipe left springs back", 4, {{-10, 0, Qt::ScrollBegin}, {-100, 0, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}}, 4, false},
        {"swipe right past a quarter goes back a file", 4, {{10, 0, Qt::ScrollBegin}, {q, 0, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}}, 3, false},
        {"a diagonal first move is horizontal", 4, {{-8, 8, Qt::ScrollBegin}, {-q, 0, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}}, 5, false},
        {"vertical swipe down to the next file", 4, {{0, -10, Qt::ScrollBegin}, {0, -qv, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}}, 5, false},
        {"at the last file the image springs back", 9, {{-10, 0, Qt::ScrollBegin}, {-900, 0, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}}, 9, false},
        {"at the first file towards the previous", 0, {{10, 0, Qt::ScrollBegin}, {900, 0, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}}, 0, false},
        {"momentum past a quarter commits at once", 4,
         {{-10, 0, Qt::ScrollBegin}, {-60, 0, Qt::ScrollUpdate}, {0, 0, Qt::ScrollEnd}, {-q / 2, 0, Qt::ScrollMomentum},
          {-q / 2, 0, Qt::ScrollMomentum}},
         5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        goTo(c.start);
        for (const Step &s : c.steps)
            scroll(s.dx, s.dy, s.phase);
        NavGestureScrollFileSession *session = nav->gestureScrollFileSession();
        ASSERT_NE(session, nullptr);
        // Only the last-file case starts at 9. It drags by 910 pixels in all, far more than the
        // distance the image may follow when there is no next file.
        if (c.start == 9) {
            // Pulled at most a quarter of the view.
            const double quarter = std::round(ui->openGLView()->width() / 4.0);
            // The resting place of the fitted image, worked out independently of the swipe views.
            // The tolerance of 1.5 pixels allows for rounding.
            const QRectF base = ui->openGLView()->calcVisibleViewRectForImageWithoutModified(
                nav->fileInfoByIndex(9)->imageByType(ImageScaleTypeFitScreen), nav->curScale());
            EXPECT_NEAR(session->imageViewMove()->x(), base.x() - quarter, 1.5);
        }
        // Checked before the clock moves. Normal gestures are still waiting for their end to be
        // recognised; the momentum case must be settling already.
        EXPECT_EQ(session->settling(), c.settlingBeforeGestureEnd);
        settle();
        EXPECT_EQ(qsizetype(nav->curFileIndex()), c.end);
        EXPECT_FALSE(session->scrollSessionRunning());
        // Whether the swipe was committed or sprang back, the main view must be in use again.
        EXPECT_TRUE(ui->openGLView()->enable());
    }
}

TEST_F(SwipeWindow, ANewSwipeDuringTheSettlingFinishesThePreviousOneWithItsNavigation)
{
    const QStringList files = makePngFolder(dir.path(), 10, 400, 280);
    open(files, 4);
    scroll(-10, 0, Qt::ScrollBegin);
    // Well past a quarter of the view, so the settling that follows is a commit and not a spring
    // back.
    scroll(-std::round(ui->openGLView()->width() / 4.0) - 50, 0, Qt::ScrollUpdate);
    scroll(0, 0, Qt::ScrollEnd);
    clock.advance(0.06);
    clock.advance(0.1);   // settling, not done
    NavGestureScrollFileSession *session = nav->gestureScrollFileSession();
    ASSERT_TRUE(session->settling());
    // A commit changes the file when the animation ends, not when it starts.
    EXPECT_EQ(nav->curFileIndex(), 4u);
    // Starting another swipe can't wait for the old animation, so the pending navigation is
    // carried out immediately and the new swipe starts from file index 5.
    scroll(-5, 0, Qt::ScrollBegin);
    EXPECT_EQ(nav->curFileIndex(), 5u);   // at once
    // The second swipe covers just 5 pixels and springs back, so the index must not move again.
    scroll(0, 0, Qt::ScrollEnd);
    settle();
    EXPECT_EQ(nav->curFileIndex(), 5u);
}

TEST_F(SwipeWindow, NavigatingByOtherMeansEndsASwipeWithoutItsNavigation)
{
    const QStringList files = makePngFolder(dir.path(), 10, 400, 280);
    open(files, 4);
    scroll(-10, 0, Qt::ScrollBegin);
    // Far enough to commit to index 5 if it were released now, so a result of 3 shows that the
    // swipe's own navigation was dropped.
    scroll(-std::round(ui->openGLView()->width() / 4.0) - 50, 0, Qt::ScrollUpdate);
    NavGestureScrollFileSession *session = nav->gestureScrollFileSession();
    ASSERT_TRUE(session->scrollSessionRunning());
    // Must take effect from index 4, the file current before the swipe, which gives 3.
    nav->doNavCurFileToNext(false);   // the previous file, by key or menu
    EXPECT_FALSE(session->scrollSessionRunning());
    EXPECT_FALSE(session->imageViewMove()->isVisible());
    EXPECT_TRUE(ui->openGLView()->enable());
    EXPECT_EQ(nav->curFileIndex(), 3u);
    // The late end event finds no running swipe. It must neither start a session nor bring back
    // the cancelled navigation.
    scroll(0, 0, Qt::ScrollEnd);   // the fingers leave after the swipe was ended
    settle();
    EXPECT_EQ(nav->curFileIndex(), 3u);
}

TEST_F(SwipeWindow, ShowFavoritesDuringASwipeEndsTheSwipeWithoutItsNavigation)
{
    const QStringList files = makePngFolder(dir.path(), 6, 400, 280);
    open(files, 2);
    // Favouring is possible only after the controller allows the action, which may take a moment
    // after opening.
    ASSERT_TRUE(waitFor([&] { return nav->canDoAction(MainActionTypeILoveIt); }));
    nav->favorCurFile();
    clock.advance(0.5);   // the fly animation
    scroll(-10, 0, Qt::ScrollBegin);
    // Past the quarter again, so that an unwanted commit would show up as index 3.
    scroll(-std::round(ui->openGLView()->width() / 4.0) - 50, 0, Qt::ScrollUpdate);
    NavGestureScrollFileSession *session = nav->gestureScrollFileSession();
    ASSERT_TRUE(session->scrollSessionRunning());
    ui->mainWndController()->performMenuAction("myFavoritesMenuItemClicked:");   // Ctrl+F
    EXPECT_EQ(ui->mainWndController()->showMode(), ShowModeFavorites);
    EXPECT_FALSE(session->scrollSessionRunning());
    EXPECT_FALSE(session->imageViewMove()->isVisible());
    // The end of the gesture arrives when the favourites are already showing and must have no
    // effect on the viewer's file.
    scroll(0, 0, Qt::ScrollEnd);
    settle();
    EXPECT_EQ(nav->curFileIndex(), 2u) << "the swipe did not navigate";
}

TEST_F(SwipeWindow, ABurstOfFortyUnphasedPixelEventsChangesTheFileOnceAndThreeNotchesThreeTimes)
{
    const QStringList files = makePngFolder(dir.path(), 10, 400, 280);
    open(files, 2);
    // The events are 8 ms apart, well within the 0.06 s after which a gesture counts as ended, so
    // they form one swipe. Together they cover 1600 pixels, more than the width of the view, and
    // still change the file only once. The small vertical part must not turn the swipe.
    for (int i = 0; i < 40; ++i) {
        scroll(-40, -2, Qt::NoScrollPhase);   // X11 touchpad scrolling: pixel deltas, no phases
        clock.advance(0.008);
    }
    settle();
    // Extra time, so that a second navigation triggered by the rest of the burst would be noticed.
    clock.advance(0.2);
    EXPECT_EQ(nav->curFileIndex(), 3u);
    EXPECT_FALSE(nav->gestureScrollSessionRunning());

    // Turns wheel zooming off so that notches step through the files. The value alone isn't
    // enough; the notification after it makes the view take it up.
    ui->delegate()->mainConfig()->setZoomWhileMouseWheel(false);
    // As the options window announces a saved change (the image view then passes the wheel on).
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("didChangeOptionSetting"), nullptr);
    for (int i = 0; i < 3; ++i)
        scroll(0, -1, Qt::NoScrollPhase, false);   // one notch down each
    // The clock isn't advanced between notches: each steps at once, from 3 to 6, without being
    // merged into a gesture.
    EXPECT_EQ(nav->curFileIndex(), 6u);
    // Eight events of 15 angle units add up to the 120 of a full notch, so the file steps back
    // once and not eight times.
    for (int i = 0; i < 8; ++i)
        scroll(0, 0.125, Qt::NoScrollPhase, false);   // a fine-grained wheel: eighths of a notch up
    EXPECT_EQ(nav->curFileIndex(), 5u);
}

}  // namespace

namespace {

// The navigator: an image larger than the view after zooming to actual size.
class NavigatorWindow : public SwipeWindow {
protected:
    // Advances a full second so that the zoom animation is over and the navigator has been updated
    // before the test reads any geometry.
    void zoomToActualSize()
    {
        nav->switchToOriginal();
        clock.advance(1.0);
        QCoreApplication::processEvents();
    }
    ZBAreaTrackView *tracker() { return ui->navigateView()->trackViewZoom(); }
    // A tracker point (y up) as a widget position.
    QPoint at(const QPointF &p) { return QPoint(int(std::round(p.x())), int(std::round(tracker()->height() - p.y()))); }
    // Takes tracker points with y pointing up. The stop halfway makes the tracker see a continued
    // drag and not just one jump.
    void drag(const QPointF &from, const QPointF &to)
    {
        QTest::mousePress(tracker(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(tracker(), at((from + to) / 2));
        QTest::mouseMove(tracker(), at(to));
        QTest::mouseRelease(tracker(), Qt::LeftButton, {}, at(to));
        QCoreApplication::processEvents();
    }
    // The image's rectangle in view coordinates. When the image is larger than the view it reaches
    // beyond area(), and at the limit of a pan the matching edges of both coincide.
    QRectF visible() { return ui->openGLView()->imageVisibleViewRect(); }
    QRectF area() { return ui->openGLView()->getBoundsForFitin(); }
};

TEST_F(NavigatorWindow, ZoomingInShowsItAndDraggingTheRectangleToTheEdgesPansToTheImageEdges)
{
    QStringList files = makePngFolder(dir.path(), 2, 2400, 1800);
    {
        // A picture with something to see in the miniature.
        QImage image(files[0]);
        // Twelve stripes, 100 pixels wide and 200 apart, fill the width of 2400, and a white band
        // marks the top. The file is rewritten before open(), so the viewer loads the finished
        // picture.
        QPainter painter(&image);
        for (int i = 0; i < 12; ++i)
            painter.fillRect(i * 200, 0, 100, 1800, colourOf(i + 3));
        painter.fillRect(0, 0, 2400, 200, Qt::white);
        // The painter has to let go of the image before it is saved.
        painter.end();
        image.save(files[0], "PNG");
    }
    open(files, 0);
    NavigateView *navigator = ui->navigateView();
    EXPECT_FALSE(navigator->isVisible());   // fitted: nothing to pan

    zoomToActualSize();
    ASSERT_TRUE(ui->openGLView()->canDragImageWithoutCheckCursorPosition());
    // showStatus() tells whether the navigator is wanted, isVisible() whether it is on screen. The
    // two differ later, when another mode hides it.
    EXPECT_TRUE(navigator->showStatus());
    EXPECT_TRUE(navigator->isVisible());
    // The miniature arrives separately from the zoom, so it has to be waited for.
    ASSERT_TRUE(waitFor([&] { return !navigator->imageViewThumb()->image().isNull(); }));
    const QRectF whole = tracker()->wholeTrackableRect();
    QRectF r = tracker()->cropTrackRect();
    ASSERT_FALSE(r.isEmpty());
    // One pixel of slack on each side allows for rounding when the visible part is scaled down to
    // the miniature.
    EXPECT_TRUE(whole.adjusted(-1, -1, 1, 1).contains(r));
    EXPECT_NEAR(r.center().x(), whole.center().x(), 1.5);   // the centre is shown
    EXPECT_NEAR(r.center().y(), whole.center().y(), 1.5);
    screenshot(ui->window(), "viewer-navigator");

    // Drag to the top edge: the image's top edge comes to the view's top (y up).
    drag(r.center(), r.center() + QPointF(0, 200));
    EXPECT_NEAR(visible().y() + visible().height(), area().y() + area().height(), 0.5);
    // To the right edge: the image's right edge at the view's right edge.
    r = tracker()->cropTrackRect();
    drag(r.center(), r.center() + QPointF(300, 0));
    EXPECT_NEAR(visible().x() + visible().width(), area().x() + area().width(), 0.5);
    // The sideways drag must leave the image at the top edge reached before.
    EXPECT_NEAR(visible().y() + visible().height(), area().y() + area().height(), 0.5);
    // A press beside the rectangle moves it there (its top-left corner) and pans at once.
    const QRectF before = visible();
    // The view is at the right edge here, so a press 2 pixels from the left edge of the miniature
    // moves the image a long way to the right.
    QTest::mouseClick(tracker(), Qt::LeftButton, {}, at(QPointF(whole.x() + 2, whole.y() + whole.height() / 2)));
    QCoreApplication::processEvents();
    EXPECT_GT(visible().x(), before.x() + 100);   // the image moved right: its left part shows
    EXPECT_NEAR(tracker()->cropTrackRect().x(), whole.x() + 2, 1.5);

    // The wheel over the navigator zooms the view and does not change the file.
    const double scale = ui->openGLView()->scale();
    QWindow *handle = ui->window()->windowHandle();
    // The event is sent to the window, so the tracker's centre is converted to window coordinates.
    // scroll() can't be used, since its position is fixed at (300, 300), not over the tracker.
    const QPointF pos = QPointF(tracker()->mapTo(ui->window(), QPoint(tracker()->width() / 2, tracker()->height() / 2)));
    QWheelEvent wheel(pos, handle->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &wheel);
    clock.advance(1.0);
    QCoreApplication::processEvents();
    // One notch down zooms out.
    EXPECT_LT(ui->openGLView()->scale(), scale);
    EXPECT_EQ(nav->curFileIndex(), 0u);

    // Another mode hides it; back in the viewer it shows again, still wanted.
    MainWndController *main = ui->mainWndController();
    main->setShowMode(ShowModeStartBrowser);
    QCoreApplication::processEvents();
    // Hidden with the viewer but still wanted, which is why it returns below without another zoom.
    EXPECT_FALSE(navigator->isVisible());
    EXPECT_TRUE(navigator->showStatus());
    main->setShowMode(ShowModeViewer);
    clock.advance(1.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(navigator->isVisible());

    // Back to fit: hidden and not wanted.
    nav->switchToFitin();
    clock.advance(1.0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(navigator->isVisible());
    EXPECT_FALSE(navigator->showStatus());
}

TEST_F(NavigatorWindow, AtNineHundredSixtyPixelsThePanelLeavesTheToolbarClickable)
{
    const QStringList files = makePngFolder(dir.path(), 2, 2400, 1800);
    open(files, 0);
    // Narrows the window after opening, then waits for the layout, as the zoom and the position of
    // the panel depend on the new width.
    ui->window()->resize(960, 700);
    ASSERT_TRUE(waitFor([&] { return ui->openGLView()->width() == 960; }));
    zoomToActualSize();
    NavigateView *panel = ui->navigateView();
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    NavToolbarController *toolbar = ui->viewerToolbar()->toolbar();
    // Both states are tried because the photo bin changes which controls the toolbar shows and
    // where they lie.
    for (bool binShown : {true, false}) {
        // The setting is stored first, then the toolbar adapts to it and is shown, so the
        // positions checked below belong to this state.
        ui->delegate()->mainConfig()->setPhotoBinVisible(binShown);
        toolbar->updatePhotoBinUIState();
        toolbar->updateToolbarShowStatus(true, false);
        clock.advance(0.5);
        QCoreApplication::processEvents();
        QWidget *window = ui->window();
        for (QWidget *control : {static_cast<QWidget *>(toolbar->btnFavoriteBin()),
                                 static_cast<QWidget *>(toolbar->btnFavorite()), static_cast<QWidget *>(toolbar->btnEditMore()),
                                 toolbar->viewHitTestNavToolbar(), toolbar->viewNavToolbarContainer()}) {
            // The controls and the panel have different parents, so both rectangles are brought
            // into window coordinates before they are compared.
            const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
            const QRect panelRect(panel->mapTo(window, QPoint(0, 0)), panel->size());
            EXPECT_FALSE(inWindow.intersects(panelRect)) << control->objectName().toStdString() << " bin " << binShown;
        }
        // Finds the widget a click would really reach. It may be a child of the panel as well as
        // the panel itself, so both are ruled out.
        QWidget *top = window->childAt(toolbar->btnFavoriteBin()->mapTo(window, QPoint(20, 20)));
        EXPECT_NE(top, nullptr);
        EXPECT_NE(top, static_cast<QWidget *>(panel)) << top->objectName().toStdString();
        EXPECT_FALSE(panel->isAncestorOf(top)) << top->objectName().toStdString();
        // Makes sure the overlap isn't avoided by moving the panel away: at a width of 960 its
        // right edge must be at 939 or beyond, a margin of 20 plus one pixel.
        EXPECT_GE(panel->x() + panel->width(), window->width() - 20 - 1) << "still in the right corner";
        screenshot(window, binShown ? "navigator-960-photobin" : "navigator-960");
    }
}

TEST_F(NavigatorWindow, AFlipTurnsTheThumbnailAndKeepsTheAreaAQuarterTurnRecomputesIt)
{
    QStringList files = makePngFolder(dir.path(), 2, 2400, 1800);
    open(files, 0);
    zoomToActualSize();
    NavigateView *navigator = ui->navigateView();
    ASSERT_TRUE(waitFor([&] { return !navigator->imageViewThumb()->image().isNull(); }));
    // Wider than high, like the picture of 2400 by 1800. This is the state the flip must keep and
    // the quarter turn must change.
    const QRectF whole = tracker()->wholeTrackableRect();
    EXPECT_GT(whole.width(), whole.height());

    ui->openGLView()->rotate(3);   // flip horizontally
    clock.advance(1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->imageViewThumb()->imageAngle().angleHorizontalFlip(), 180);
    // Mirroring leaves the proportions as they are, so the rectangle must be exactly the same.
    EXPECT_EQ(tracker()->wholeTrackableRect(), whole);

    ui->openGLView()->rotate(2);   // a quarter turn
    clock.advance(1.0);
    QCoreApplication::processEvents();
    // The turned image must still be larger than the view, or the navigator would have nothing to
    // track.
    ASSERT_TRUE(ui->openGLView()->canDragImageWithoutCheckCursorPosition());
    // The turned picture is 1800 by 2400, so the trackable area has to be higher than wide.
    EXPECT_LT(tracker()->wholeTrackableRect().width(), tracker()->wholeTrackableRect().height());
    EXPECT_NE(navigator->imageViewThumb()->imageAngle().angleRotate(), 0);
}

}  // namespace
