// The self-sizing bubble (frame numbers with and without its indicator, the
// delayed start of the indicator), the intro tips view and the progress bar.
#include "kit/FlippedGeometry.h"
#include "kit/ZBBkgrdImageTextView.h"
#include "kit/ZBProgressBar.h"
#include "kit/ZBSpinningIndicator.h"
#include "support/FakeClock.h"
#include "kit/ZBImageScroller.h"
#include "support/KitTestImages.h"
#include "support/KitTestResources.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using FlippedGeometry::flipRect;

namespace {

// One row of the layout table: the inputs to calcLayout and the rectangles it must return. No
// widget is involved, so the numbers do not depend on fonts.
struct LayoutCase {
    const char *name;
    QRectF superBounds;
    QSizeF text;
    bool waiting;
    bool alignLeft;
    QRectF frame;
    // Compared only in rows that wait. The other rows carry a value here that nothing checks.
    QPointF indicatorOrigin;
    QRectF textFrame;
};

TEST(Bubble, FrameNumbers)
{
    // A frame is centred in its parent: (800 - 144) / 2 = 328 and (600 - 34) / 2 = 283. The
    // indicator widens it by 24, from 144 to 168, and moves the text right by the same 24, from 19
    // to 43. In a 100 by 20 parent centring would give -22 and -7, and the origin stops at 0
    // instead. With text 10 high, the 16 high indicator keeps the frame at 34.
    const LayoutCase cases[] = {
        {"text only", {0, 0, 800, 600}, {100.4, 16.6}, false, false, {328, 283, 144, 34}, {17, 10}, {19, 10, 127, 18}},
        {"with indicator", {0, 0, 800, 600}, {100.4, 16.6}, true, false, {316, 283, 168, 34}, {17, 10},
         {43, 10, 127, 18}},
        {"aligned left", {0, 0, 800, 600}, {100.4, 16.6}, false, true, {0, 283, 128, 34}, {9, 10}, {11, 10, 119, 18}},
        {"wider and taller than its parent", {0, 0, 100, 20}, {100.4, 16.6}, false, false, {0, 0, 144, 34},
         {17, 10}, {19, 10, 127, 18}},
        {"indicator taller than the text", {0, 0, 800, 600}, {50, 10}, true, false, {341, 283, 118, 34}, {17, 10},
         {43, 10, 77, 17}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ZBBubbleLayout l =
            ZBBkgrdImageTextView::calcLayout(c.superBounds, c.text, c.waiting, QSizeF(16, 16), 9, 9, c.alignLeft);
        EXPECT_EQ(l.frame, c.frame);
        if (c.waiting) {
            EXPECT_EQ(l.indicatorOrigin, c.indicatorOrigin);
        }
        EXPECT_EQ(l.textFrame, c.textFrame);
    }
}

// A centred bubble in an 800 by 600 parent, with a label and a 16 by 16 indicator. The parent
// stays hidden unless a test shows it, so checks made before that rest on geometry set directly by
// the bubble.
struct BubbleRig {
    BubbleRig()
    {
        parent.resize(800, 600);
        bubble = new ZBBkgrdImageTextView(&parent);
        // The 30 pixel image is cut at 9 and 21, which leaves 9 pixel corners. They match the 9, 9
        // that expected() passes to calcLayout, so change both together.
        bubble->setBackgroundImageRep(
            ZBNineSliceImageRep::make(KitTestImages::gridImage(30, 30, {9, 21}, {9, 21}), {9, 9}, {9, 9}));
        label = new QLabel;
        bubble->setTextField(label);
        indicator = new ZBSpinningIndicator;
        indicator->resize(16, 16);
        bubble->setWaitingIndicator(indicator);
    }
    // The layout the bubble should have now, in widget coordinates.
    ZBBubbleLayout expected(bool waiting) const
    {
        // Measures the label's present text in its own font, so call this after setText. The
        // result then holds whatever font the machine has.
        const QFontMetricsF fm(label->font());
        return ZBBkgrdImageTextView::calcLayout(QRectF(parent.rect()),
                                                QSizeF(fm.horizontalAdvance(label->text()), fm.height()), waiting,
                                                QSizeF(16, 16), 9, 9, false);
    }
    // Declared first so that it is built before the widgets and destroyed after them. Timers the
    // bubble starts therefore always find this clock.
    FakeClock clock;
    QWidget parent;
    ZBBkgrdImageTextView *bubble;
    QLabel *label;
    ZBSpinningIndicator *indicator;
};

TEST(Bubble, PlacesItsSubviewsAndFollowsItsParent)
{
    BubbleRig r;
    r.bubble->setText("Copying <b>photo</b>.jpg", true);
    EXPECT_EQ(r.label->text(), "Copying <b>photo</b>.jpg");
    // The tags in the text must appear as typed. With automatic format detection a file name
    // holding markup would be rendered as rich text.
    EXPECT_EQ(r.label->textFormat(), Qt::PlainText);
    ZBBubbleLayout l = r.expected(true);
    EXPECT_EQ(QRectF(r.bubble->geometry()), flipRect(l.frame, 600));
    // The layout counts y upwards and widgets count it downwards, so child rectangles are flipped
    // within the bubble's height. In a frame 34 high, a text frame at y 10 and 18 high lands at 34
    // - 10 - 18 = 6.
    EXPECT_EQ(QRectF(r.label->geometry()), flipRect(l.textFrame, l.frame.height()));
    EXPECT_EQ(QRectF(r.indicator->geometry()), flipRect(QRectF(l.indicatorOrigin, QSizeF(16, 16)), l.frame.height()));

    // Resize events reach only shown widgets.
    r.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.parent));
    r.parent.resize(400, 300);
    // Widget geometry is whole pixels, so an odd width or height puts the true centre half a pixel
    // off. That is the tolerance.
    EXPECT_NEAR(QRectF(r.bubble->geometry()).center().x(), 200, 0.5);
    EXPECT_NEAR(QRectF(r.bubble->geometry()).center().y(), 150, 0.5);
}

TEST(Bubble, SameTextAndIndicatorStateTouchesNothing)
{
    BubbleRig r;
    r.bubble->setText("Loading", false);
    // A marker position: a second layout would move the bubble back to the centre, so finding it
    // still at (5, 5) proves that none ran.
    r.bubble->move(5, 5);
    r.bubble->setText("Loading", false);
    EXPECT_EQ(r.bubble->pos(), QPoint(5, 5));
    r.bubble->setText("Loading", true);  // the indicator changes: laid out again
    EXPECT_EQ(QRectF(r.bubble->geometry()), flipRect(r.expected(true).frame, 600));
    r.bubble->setText(QString(), false);
    EXPECT_EQ(r.label->text(), "");
}

TEST(Bubble, IndicatorStartsSpinningAfterTwentyMilliseconds)
{
    BubbleRig r;
    r.bubble->setText("Saving", true);
    // The indicator is visible at once and only its spinning waits. isHidden() reads the widget's
    // own flag, so it works although the parent was never shown.
    EXPECT_FALSE(r.indicator->isHidden());
    EXPECT_FALSE(r.indicator->isAnimating());
    r.clock.advance(0.019);
    EXPECT_FALSE(r.indicator->isAnimating());
    // Brings the total to 21 ms, just past the 20 ms delay; the step before stopped at 19 ms.
    r.clock.advance(0.002);
    EXPECT_TRUE(r.indicator->isAnimating());
    r.bubble->setText("Saved", false);
    EXPECT_TRUE(r.indicator->isHidden());
    EXPECT_FALSE(r.indicator->isAnimating());

    // Hidden again before the start: the animation never starts.
    r.bubble->setText("Saving", true);
    r.clock.advance(0.01);
    r.bubble->setText("Saving", false);
    r.clock.advance(0.1);
    EXPECT_FALSE(r.indicator->isAnimating());
}

// Stands for whatever lies under the tip. Qt passes a mouse or wheel event that a child ignores on
// to its parent, so a leak through the tip would be listed in seen.
struct EventSink : QWidget {
    QStringList seen;
    void mousePressEvent(QMouseEvent *) override { seen << "press"; }
    void mouseReleaseEvent(QMouseEvent *) override { seen << "release"; }
    void wheelEvent(QWheelEvent *) override { seen << "wheel"; }
};

struct TipsRecorder : ZBOverlapIntroTipsViewDelegate {
    int clicks = 0;
    void mouseDownOnOverlapIntroTipsView(ZBOverlapIntroTipsView *) override { ++clicks; }
};

TEST(IntroTips, ClicksAndScrollingStopAtTheTip)
{
    EventSink beneath;
    beneath.resize(200, 200);
    auto *tips = new ZBOverlapIntroTipsView(&beneath);
    // Covers 50 to 149 both ways: the click at (100, 100) hits the tip and the later one at (10,
    // 10) misses it.
    tips->setGeometry(50, 50, 100, 100);
    TipsRecorder recorder;
    tips->setDelegate(&recorder);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    QWindow *w = beneath.windowHandle();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(100, 100));
    QWheelEvent wheel(QPointF(50, 50), tips->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tips, &wheel);
    EXPECT_EQ(recorder.clicks, 1);
    EXPECT_TRUE(beneath.seen.isEmpty()) << beneath.seen.join(',').toStdString();
    // The control case: a click beside the tip does reach the sink, so the empty list above was
    // not due to a sink that records nothing.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10), 300);
    EXPECT_EQ(beneath.seen.join(','), "press,release");
}

struct FillCase {
    double min, max, value;
    QRectF fill;  // empty: no fill drawn
};

TEST(ProgressBar, FillAndTrackGeometry)
{
    ZBProgressBar bar;
    const QImage fillImage = KitTestImages::gridImage(4, 6, {}, {});
    auto track = ZBNineSliceImageRep::make(KitTestImages::gridImage(20, 10, {5, 15}, {}), {5, 0}, {5, 0});
    bar.setProgessImage(fillImage, 4, 4, track);
    // The fill has 200 - 4 - 4 = 192 pixels to run in. A value of 25 in 0 to 100 gives 48, 150
    // gives 288, and 15 in 10 to 20 gives 96. The 6 high image is centred at (20 - 6) / 2 = 7. The
    // row with equal limits covers a range of zero length.
    const FillCase cases[] = {
        {0, 100, 25, {4, 7, 48, 6}},
        {0, 100, 150, {4, 7, 288, 6}},  // not clamped
        {0, 100, 0, {}},
        {50, 50, 50, {}},
        {10, 20, 15, {4, 7, 96, 6}},
    };
    for (const FillCase &c : cases) {
        ZBProgressBar b;
        b.setProgessImage(fillImage, 4, 4, track);
        b.setMaxValue(c.max);
        b.setMinValue(c.min);
        // Set last, because changing either limit can move the value.
        b.setDoubleValue(c.value);
        EXPECT_EQ(b.fillRectInBounds(QRectF(0, 0, 200, 20)), c.fill) << c.min << ".." << c.max << " " << c.value;
    }
    EXPECT_EQ(bar.trackRectInBounds(QRectF(0, 0, 200, 20)), QRectF(0, 5, 200, 10));

    // A track without fill draws its caps at both ends.
    bar.resize(200, 20);
    QImage canvas = KitTestImages::canvas(200, 20);
    // Leaves out the window background, so pixels the bar does not paint keep the canvas's zero
    // alpha.
    bar.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(canvas.pixelColor(0, 10), KitTestImages::pieceColour(0, 0));
    EXPECT_EQ(canvas.pixelColor(100, 10), KitTestImages::pieceColour(0, 1));
    EXPECT_EQ(canvas.pixelColor(199, 10), KitTestImages::pieceColour(0, 2));
    EXPECT_EQ(canvas.pixelColor(100, 2).alpha(), 0);

    // A new fill image with other margins is taken; margins alone are not.
    bar.setProgessImage(fillImage, 10, 10, track);
    EXPECT_EQ(bar.progressMarginLeft(), 4);
    // Made by a second call with the same arguments, yet it counts as a new image, so its margins
    // replace the old 4.
    bar.setProgessImage(KitTestImages::gridImage(4, 6, {}, {}), 10, 10, track);
    EXPECT_EQ(bar.progressMarginLeft(), 10);
}

TEST(ProgressBar, RangeChangesMoveTheValueIntoRange)
{
    ZBProgressBar bar;
    bar.setMaxValue(100);
    bar.setDoubleValue(80);
    bar.setMaxValue(50);
    EXPECT_EQ(bar.doubleValue(), 50);
    // The minimum now lies above the maximum of 50, and the value follows the minimum.
    bar.setMinValue(60);
    EXPECT_EQ(bar.doubleValue(), 60);
    bar.setDoubleValue(500);  // stored without clamping
    EXPECT_EQ(bar.doubleValue(), 500);
}

TEST(ImageScroller, DrawsOnlyTheKnobWithTheRollImageUnderThePointer)
{
    KitTestResources resources;
    resources.addSolidImage("bt_scrpicthm", QSize(8, 8));
    resources.addSolidImage("bt_scrpicthmr", QSize(8, 8));
    ZBImageScroller scroller(Qt::Vertical);
    scroller.setKnobImageName("BT_ScrPicThm", "BT_ScrPicThmR");
    scroller.setRange(0, 100);
    scroller.setPageStep(50);
    scroller.resize(16, 200);
    // Read after the range, page step and size are set, since the knob's place follows from them.
    const QRect knob = scroller.knobDrawRect();
    ASSERT_FALSE(knob.isEmpty());
    // Returns a fresh rendering of the whole scroller on each call, so a hover change shows up in
    // the next one.
    auto centre = [&] {
        QImage canvas = KitTestImages::canvas(16, 200);
        scroller.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        return canvas;
    };
    QImage drawn = centre();
    EXPECT_EQ(drawn.pixelColor(knob.center()), KitTestResources::colourForName("bt_scrpicthm"));
    EXPECT_EQ(drawn.pixelColor(knob.left() - 1, knob.center().y()).alpha(), 0);  // inset: no track
    EXPECT_EQ(drawn.pixelColor(8, 199).alpha(), 0);
    scroller.mouseEntered();
    EXPECT_EQ(centre().pixelColor(knob.center()), KitTestResources::colourForName("bt_scrpicthmr"));
    scroller.mouseExited();
    EXPECT_EQ(centre().pixelColor(knob.center()), KitTestResources::colourForName("bt_scrpicthm"));
}

}  // namespace
