// Zoom animation, scale modes, turns, frame animation and input of the image
// view, on a fake clock.
#include "support/FakeClock.h"
#include "support/RenderViewHarness.h"

#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace render_test;

namespace {

// Drives an image view shown at 400 x 300 through its zooms, turns, animated frames and mouse,
// wheel and gesture input. Time comes from a fake clock, so animations move when a test advances
// it, and a jump past the end, such as 1.6 s for a 1.5 s zoom, finishes them. A test sets an
// image, acts, advances the clock, then reads scale, offset, angle or a grabbed frame.
// Notifications are counted from the moment observe is called, so its place among the steps
// matters.
class ViewInteraction : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a view that was not shown.
    void SetUp() override { ASSERT_TRUE(showView(view, 400, 300)); }
    // The observers capture this, and the default centre is shared, so they have to go before the
    // fixture does.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // Counts of each notification the view posts.
    QMap<QString, int> &observe()
    {
        for (const char *name : {"beginRotate", "endRotate", "doChangeScale", "doMoveImage", "didChangeImageVisibleRect"})
            NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name), &view,
                                                            [this](const Notification &n) { ++posted[n.name]; });
        return posted;
    }

    // Without a phase the event stands for a mouse wheel, where 120 is one notch; pixelDelta with
    // a phase stands for a trackpad. The returned flag tells whether the view kept the event or
    // left it for its parent.
    bool sendWheel(QPoint angleDelta, QPoint pixelDelta = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF pos(200, 150);
        QWheelEvent event(pos, view.mapToGlobal(pos), pixelDelta, angleDelta, Qt::NoButton, modifiers, phase, false);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    // Declared before the view, so it exists before the view is built and outlives it.
    FakeClock clock;
    ZBOpenGLView view;
    // Reading a name that was not posted yields 0, so a test can expect zero without an entry.
    QMap<QString, int> posted;
};

// Counts how often the view asks its delegate to take over a drag, and answers with the preset
// value, true unless a test changes it.
class RecordingDelegate : public ZBOpenGLViewDelegate {
public:
    int asked = 0;
    bool answer = true;
    bool openGLView(ZBOpenGLView *, QMouseEvent *) override
    {
        ++asked;
        return answer;
    }
};

} // namespace

TEST_F(ViewInteraction, ScaleModesAnimateToExactTargets)
{
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    ASSERT_TRUE(view.fitinMode());
    const double fitin = view.scale();
    // 1600 x 1200 into 400 x 300 gives 0.25 on both axes.
    EXPECT_DOUBLE_EQ(fitin, 0.25);

    // Mode 2 goes to actual size, mode 1 to fit-in and mode 3 to 4.0, as the checks below show.
    view.switchToScaleMode(2);
    EXPECT_TRUE(view.isZooming());
    EXPECT_TRUE(view.needOptimizeDrawImage());
    clock.advance(0.5);
    // Each drawn frame applies the curve and leaves fit-in mode.
    EXPECT_EQ(pixelAt(grab(view), 200, 150), QColor(Qt::red));
    EXPECT_GT(view.scale(), fitin);
    EXPECT_LT(view.scale(), 1.0);
    EXPECT_FALSE(view.fitinMode());
    // With the 0.5 s before, 1.6 s have passed, beyond the 1.5 s curve, so the scale must equal
    // its target exactly.
    clock.advance(1.1);
    EXPECT_FALSE(view.isZooming());
    EXPECT_EQ(view.scale(), 1.0);
    // The animation's end made every tile under the view (one column, two rows).
    EXPECT_EQ(view.texturesNormal().size(), 2);
    const QImage frame = grab(view);
    EXPECT_EQ(pixelAt(frame, 1, 1), QColor(Qt::red));
    EXPECT_EQ(pixelAt(frame, 398, 298), QColor(Qt::red));

    view.switchToScaleMode(2);   // already there
    EXPECT_FALSE(view.isZooming());
    view.switchToScaleMode(1);
    clock.advance(1.6);
    EXPECT_TRUE(view.fitinMode());
    EXPECT_EQ(view.scale(), fitin);
    view.switchToScaleMode(1);   // in fit-in mode: nothing
    EXPECT_FALSE(view.isZooming());

    // Without animation the new scale is there at once, with no clock step in between.
    view.setAnimationZoom(false);
    view.switchToScaleMode(3);
    EXPECT_FALSE(view.isZooming());
    EXPECT_EQ(view.scale(), 4.0);
}

TEST_F(ViewInteraction, ArrowKeyZoomRenewsWhileHeldAndRunsOutWhenReleased)
{
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.switchToScaleMode(2);
    clock.advance(1.6);
    // The first step heads for 1.15 and is renewed from 0.75 s while the key is held, so after 1.0
    // s the scale has already passed it.
    view.beginArrowKeyZoom(true);
    EXPECT_TRUE(view.inArrowKeyZoomSession());
    view.switchToScaleMode(1);   // ignored during the session
    clock.advance(1.0);
    const double held = view.scale();
    EXPECT_GT(held, 1.15);   // renewed past the first step's end
    // Releasing does not stop the zoom on the spot: the running curve is played out, hence a final
    // scale at or above the held one.
    view.endArrowKeyZoom();
    clock.advance(2.0);
    EXPECT_FALSE(view.isZooming());
    EXPECT_GE(view.scale(), held);
    EXPECT_LE(view.scale(), 4.0);
}

TEST_F(ViewInteraction, DoubleClickSwitchesBetweenFitinAndActualSize)
{
    view.setImage(makeImage(solid(800, 600, Qt::red)), ZBOpenGLView::ImageModeNormal);
    ASSERT_DOUBLE_EQ(view.scale(), 0.5);
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    clock.advance(1.6);
    EXPECT_EQ(view.scale(), 1.0);
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    clock.advance(1.6);
    EXPECT_TRUE(view.fitinMode());
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);

    // Fit-in scale already 1.0: nothing happens.
    view.didChangeFile();
    // An image smaller than the view is not enlarged to fit, so fit-in and actual size coincide at
    // 1.0.
    view.setImage(makeImage(solid(100, 80, Qt::red)), ZBOpenGLView::ImageModeNormal);
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_FALSE(view.isZooming());
    EXPECT_TRUE(view.fitinMode());
}

TEST_F(ViewInteraction, TurnEndsOnItsTargetInFitinMode)
{
    observe();
    view.setImage(makeImage(solid(800, 400, Qt::red)), ZBOpenGLView::ImageModeNormal);
    ASSERT_DOUBLE_EQ(view.scale(), 0.5);
    view.rotate(RotateActionRight);
    EXPECT_EQ(posted["beginRotate"], 1);
    // Half of the 0.3 s turn: the angle has to lie strictly between start and target.
    clock.advance(0.15);
    EXPECT_GT(view.angleRotate().angleRotate(), 0);
    EXPECT_LT(view.angleRotate().angleRotate(), 90);
    EXPECT_EQ(posted["doChangeScale"], 0);   // nothing per step
    clock.advance(0.2);
    EXPECT_FALSE(view.isRotating());
    EXPECT_EQ(view.angleRotate().angleRotate(), 90);
    EXPECT_TRUE(view.fitinMode());
    EXPECT_DOUBLE_EQ(view.scale(), 0.375);   // 400 x 800 into 400 x 300
    EXPECT_EQ(posted["endRotate"], 1);
    EXPECT_EQ(posted["doChangeScale"], 1);

    // Two quick turns: the first jumps to its end, the second animates from there.
    view.rotate(RotateActionRight);
    clock.advance(0.05);
    view.rotate(RotateActionRight);
    // One turn from before plus these two make three begins. The interrupted second turn has
    // already posted its end, at 180 degrees, so the third runs from there to 270.
    EXPECT_EQ(posted["beginRotate"], 3);
    EXPECT_EQ(posted["endRotate"], 2);
    clock.advance(0.4);
    EXPECT_EQ(view.angleRotate().angleRotate(), 270);
    EXPECT_EQ(posted["endRotate"], 3);
    EXPECT_TRUE(view.fitinMode());

    // The reset takes effect at once and brings back the unturned fit-in scale, 400 / 800 = 0.5.
    view.resetRotateAngle();
    EXPECT_TRUE(view.angleRotate() == ZBImageRotateAngle::zeroAngle());
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
}

TEST_F(ViewInteraction, RotateGestureTurnsAfterFiveDegrees)
{
    view.setImage(makeImage(solid(800, 400, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setImageSupportRotate(true);
    // Builds the rotation event a trackpad would send. The value is in degrees and the timestamp
    // in milliseconds.
    auto gesture = [&](double value, quint64 ms) {
        QNativeGestureEvent event(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 1,
                                  QPointF(200, 150), QPointF(200, 150), view.mapToGlobal(QPointF(200, 150)), value,
                                  QPointF());
        event.setTimestamp(ms);
        QApplication::sendEvent(&view, &event);
    };
    // Steps of 2 degrees, 100 ms apart, lie well inside the half second; 4 degrees are too few,
    // and the third makes 6.
    gesture(-2, 10000);
    gesture(-2, 10100);
    EXPECT_FALSE(view.isRotating());
    gesture(-2, 10200);   // Qt's negative is counter-clockwise: a left turn
    EXPECT_TRUE(view.isRotating());
    clock.advance(0.4);
    // A left turn from 0 is reported as 270, not -90.
    EXPECT_EQ(view.angleRotate().angleRotate(), 270);
}

TEST_F(ViewInteraction, EachFrameShowsForItsOwnDelay)
{
    // Three frames in hues 0, 100 and 200, so a frame can be told by its colour.
    QList<imageio::PixelBuffer> frames;
    for (int i = 0; i < 3; ++i)
        frames.append(makeImage(solid(40, 30, QColor::fromHsv(i * 100, 255, 255)))->frameDatas().first());
    QVariantMap gif{{QStringLiteral("DelayTime"), 0.05}};
    auto header = ZBFileImgBaseInfo::create(ZBPathString::memoryFilePathString(), QStringLiteral("image/gif"), 0,
                                            std::nullopt, QSizeF(40, 30), 1, {{QStringLiteral("{GIF}"), gif}});
    auto animated = std::make_shared<ZBImage>(1, QColorSpace(QColorSpace::SRgb), 32, 160, 40, 30, frames, header);
    // These times per frame take the place of the single 0.05 s in the header.
    animated->setFrameDelayTimes({0.05, 0.5, 0.01});
    view.didChangeFile();
    view.setImage(animated, ZBOpenGLView::ImageModeNormal);
    // Frame 0 for 0.05 s, frame 1 for 0.5 s, frame 2 (below 0.02 s) for 0.1 s.
    const struct { double advance; qint64 frame; } steps[] = {
        {0.04, 0}, {0.02, 1}, {0.45, 1}, {0.06, 2}, {0.05, 2}, {0.05, 0}, {0.02, 0}, {0.03, 1}};
    double t = 0;
    // The frames change at 0.05, 0.55 and 0.65 s, where the loop starts over, and again at 0.70 s.
    // The running time is 0.51 s after the third step, still frame 1, and 0.72 s after the last,
    // frame 1 of the second round.
    for (const auto &s : steps) {
        clock.advance(s.advance);
        t += s.advance;
        EXPECT_EQ(view.curFrameIdx(), s.frame) << "at " << t << " s";
    }
}

TEST_F(ViewInteraction, FramesAdvanceByTheirDelay)
{
    QList<imageio::PixelBuffer> frames;
    for (int i = 0; i < 3; ++i)
        frames.append(makeImage(solid(40, 30, QColor::fromHsv(i * 100, 255, 255)))->frameDatas().first());
    struct Case {
        // No times per frame are set here, so the header's delay counts for all frames; 0.01 s is
        // too short and plays as 0.1 s.
        double delay, interval;
    } cases[] = {{0.25, 0.25}, {0.01, 0.1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delay);
        QVariantMap gif{{QStringLiteral("DelayTime"), c.delay}};
        auto header = ZBFileImgBaseInfo::create(ZBPathString::memoryFilePathString(), QStringLiteral("image/gif"), 0,
                                                std::nullopt, QSizeF(40, 30), 1, {{QStringLiteral("{GIF}"), gif}});
        auto animated = std::make_shared<ZBImage>(1, QColorSpace(QColorSpace::SRgb), 32, 160, 40, 30, frames, header);
        view.didChangeFile();
        view.setImage(animated, ZBOpenGLView::ImageModeNormal);
        EXPECT_EQ(view.curFrameIdx(), 0);
        clock.advance(c.interval * 0.9);
        EXPECT_EQ(view.curFrameIdx(), 0);
        // Now 1.1 intervals have passed. Two more make 3.1, which is frame 3 and wraps to 0; one
        // more makes 4.1, frame 1 again.
        clock.advance(c.interval * 0.2);
        EXPECT_EQ(view.curFrameIdx(), 1);
        clock.advance(c.interval * 2);
        EXPECT_EQ(view.curFrameIdx(), 0);   // wrapped after the last
        // toRgb is needed because comparing two QColor values also compares their colour model,
        // and a grabbed pixel is RGB.
        EXPECT_EQ(pixelAt(grab(view), 200, 150), QColor::fromHsv(0, 255, 255).toRgb());
        clock.advance(c.interval);
        EXPECT_EQ(pixelAt(grab(view), 200, 150), QColor::fromHsv(100, 255, 255).toRgb());
    }
}

TEST_F(ViewInteraction, WheelActions)
{
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setAnimationZoom(false);
    // At 1.0 the image is larger than the view on both axes, which is what lets the wheel scroll
    // it.
    view.setScale(1.0);
    const QPointF start = view.offset();

    view.setMouseWheelAction(MouseWheelActionScroll);
    EXPECT_TRUE(sendWheel(QPoint(0, 168)));   // 1.4 lines
    // Offsets run upwards, so turning the wheel forward moves the image down and y falls.
    EXPECT_DOUBLE_EQ(view.offset().y() - start.y(), -4);
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);

    view.setMouseWheelAction(MouseWheelActionZoomWithCommand);
    // Refusing the event leaves it to the parent, so scrolling without Ctrl can still act
    // elsewhere.
    EXPECT_FALSE(sendWheel(QPoint(0, 120)));   // passed on without Ctrl
    EXPECT_TRUE(sendWheel(QPoint(0, 120), {}, Qt::NoScrollPhase, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(view.scale(), 1.15);

    view.setMouseWheelAction(MouseWheelActionZoom);
    EXPECT_TRUE(sendWheel(QPoint(0, -120)));
    // One notch back undoes the 1.15 and lands on actual size.
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);

    // A trackpad scroll pans both axes whatever the action.
    view.setMouseWheelAction(7);
    const QPointF before = view.offset();
    // The pixels are taken one to one, with y negated because view y runs up: (-10, 6) moves the
    // offset by (-10, -6).
    EXPECT_TRUE(sendWheel(QPoint(), QPoint(-10, 6), Qt::ScrollUpdate));
    EXPECT_DOUBLE_EQ(view.offset().x() - before.x(), -10);
    EXPECT_DOUBLE_EQ(view.offset().y() - before.y(), -6);
    EXPECT_TRUE(sendWheel(QPoint(0, 120)));   // other actions swallow the wheel

    // A smaller image passes scrolling on.
    view.didChangeFile();
    view.setImage(makeImage(solid(100, 80, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setMouseWheelAction(MouseWheelActionScroll);
    // At fit-in there is nothing to scroll, so wheel and trackpad events are both refused.
    EXPECT_FALSE(sendWheel(QPoint(0, 120)));
    EXPECT_FALSE(sendWheel(QPoint(), QPoint(-10, 6), Qt::ScrollUpdate));
}

TEST_F(ViewInteraction, PinchScalesAboutTheCentreWithinTheLimits)
{
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    // The value is a relative change: 1.0 doubles the scale, from 0.25 to 0.5.
    auto pinch = [&](double value) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                  QPointF(10, 10), QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), value,
                                  QPointF());
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(pinch(1.0));
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
    // 0.5 x 21 would be 10.5 and is held at the maximum, 4.0.
    EXPECT_TRUE(pinch(20));
    EXPECT_DOUBLE_EQ(view.scale(), 4.0);
    // 4.0 x 0.01 would be 0.04 and is held at the fit-in scale, 0.25; reaching it turns fit-in
    // mode back on.
    EXPECT_TRUE(pinch(-0.99));
    EXPECT_DOUBLE_EQ(view.scale(), 0.25);
    EXPECT_TRUE(view.fitinMode());
    // A disabled view leaves the gesture unaccepted.
    view.setEnable(false);
    EXPECT_FALSE(pinch(1.0));
}

TEST_F(ViewInteraction, DraggingPansALargerImageAndHandsASmallerOneToTheDelegate)
{
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setAnimationZoom(false);
    view.setScale(1.0);
    const QPointF start = view.offset();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(230, 140));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(230, 140));
    EXPECT_DOUBLE_EQ(view.offset().x() - start.x(), 30);
    EXPECT_DOUBLE_EQ(view.offset().y() - start.y(), 10);   // up on screen is +y
    // While the image can be panned, a drag belongs to the view and the delegate is not asked.
    EXPECT_EQ(delegate.asked, 0);

    view.didChangeFile();
    view.setImage(makeImage(solid(100, 80, Qt::red)), ZBOpenGLView::ImageModeNormal);
    // Read from the application at run time, so the test holds whatever distance the platform
    // uses.
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(200 + distance - 1, 150));
    EXPECT_EQ(delegate.asked, 0);   // within the drag distance: no drag-out yet
    QTest::mouseMove(&view, QPoint(200 + distance, 150));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200 + distance, 150));
    EXPECT_EQ(delegate.asked, 1);   // the drag-out ended the press
    // The small image stayed where it was, since the drag was handed over and not used for
    // panning.
    EXPECT_EQ(view.offset(), QPointF(0, 0));
}

TEST_F(ViewInteraction, ScaleChangesKeepTheImagePointUnderTheHoldPosition)
{
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    const QPointF hold(100, 200);   // view point, y up
    // The image point under the hold position is noted before the scale changes, to be compared
    // with the one found there afterwards.
    const QPointF under = view.convertToOriginalImagePointForPoint(hold);
    view.setScale(2.0, hold, true);
    EXPECT_DOUBLE_EQ(view.scale(), 2.0);
    const QPointF after = view.convertToOriginalImagePointForPoint(hold);
    // A difference of up to one image pixel is allowed for.
    EXPECT_NEAR(after.x(), under.x(), 1);
    EXPECT_NEAR(after.y(), under.y(), 1);

    // A hold position off the image zooms about the centre of the fit-in area.
    view.didChangeFile();
    view.setImage(makeImage(solid(400, 100, Qt::red)), ZBOpenGLView::ImageModeNormal);
    const QPointF centre = view.convertToOriginalImagePointForPoint(QPointF(200, 150));
    // The 400 x 100 image covers y 100 to 200, so 290 lies above it. The centre of the view then
    // keeps its image point.
    view.setScale(2.0, QPointF(200, 290), true);
    EXPECT_EQ(view.convertToOriginalImagePointForPoint(QPointF(200, 150)), centre);
}

TEST_F(ViewInteraction, PanningLeavesNoGapAndKeepsSmallAxesCentred)
{
    view.setImage(makeImage(solid(1600, 200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setAnimationZoom(false);
    view.setScale(1.0);
    // Far more than the image can move: x is cut off at the edge of the area, and y is ignored
    // because 200 is less than the view's 300.
    view.moveImageByDeltaPoint(QPointF(5000, 50));
    const QRectF r = view.imageVisibleViewRect();
    EXPECT_EQ(r.x(), 0);                          // left edge at the area's left edge
    EXPECT_EQ(r.center().y(), 150);               // the short axis stays centred
    view.moveImageByDeltaPoint(QPointF(-5000, 0));
    // The same rule from the other side: the right edge stops at the area's right edge, 400.
    EXPECT_EQ(view.imageVisibleViewRect().right(), 400);
    // setOffset stores what it is given.
    view.setScale(2.0);
    // The fractions survive, so neither centring nor the pixel snap is applied on this path.
    view.setOffset(QPointF(10.3, -4.8));
    EXPECT_EQ(view.offset(), QPointF(10.3, -4.8));
}

TEST_F(ViewInteraction, FlipPostsOnlyTheVisibleRectChange)
{
    view.setImage(makeImage(solid(800, 400, Qt::red)), ZBOpenGLView::ImageModeNormal);
    // Observing starts after the image is set, so what that posts is not counted.
    observe();
    view.rotate(RotateActionFlipHorizontal);
    // Past the 0.3 s of the turn, so the flip has ended at exactly 180.
    clock.advance(0.4);
    EXPECT_EQ(view.angleRotate().angleHorizontalFlip(), 180);
    EXPECT_EQ(posted["didChangeImageVisibleRect"], 1);
    EXPECT_EQ(posted["doChangeScale"], 0);
    EXPECT_EQ(posted["doMoveImage"], 0);
    // The same image with the same angle again changes nothing.
    view.setImage(view.validImage(), ZBOpenGLView::ImageModeNormal, view.angleRotate());
    EXPECT_EQ(posted["didChangeImageVisibleRect"], 1);
}

TEST_F(ViewInteraction, FileChangeKeepsOrResetsTheScale)
{
    view.setImage(makeImage(solid(1600, 1200, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setAnimationZoom(false);
    view.setScale(2.0);
    // With true, the next image takes over the scale of 2.0 although its size differs, and fit-in
    // mode stays off.
    view.didChangeFileByKeepPrevScale(true);
    view.setImage(makeImage(solid(1000, 800, Qt::blue)), ZBOpenGLView::ImageModeNormal);
    EXPECT_FALSE(view.fitinMode());
    EXPECT_DOUBLE_EQ(view.scale(), 2.0);
    view.didChangeFileByKeepPrevScale(false);
    view.setImage(makeImage(solid(1000, 800, Qt::blue)), ZBOpenGLView::ImageModeNormal);
    EXPECT_TRUE(view.fitinMode());
    // min(400 / 1000, 300 / 800) = 0.375, the fit-in scale of the new image.
    EXPECT_DOUBLE_EQ(view.scale(), 0.375);
    // The keep-zoom-scale setting decides for didChangeFile.
    view.setScale(2.0);
    // The provider is set on the class, not on this view, so it is cleared right after the call;
    // left in place it would affect later tests.
    ZBOpenGLView::setKeepZoomScaleProvider([] { return true; });
    view.didChangeFile();
    ZBOpenGLView::setKeepZoomScaleProvider(nullptr);
    view.setImage(makeImage(solid(1000, 800, Qt::blue)), ZBOpenGLView::ImageModeNormal);
    EXPECT_DOUBLE_EQ(view.scale(), 2.0);
}
