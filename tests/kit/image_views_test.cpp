// Turned images: the image view's target rectangle and drawing, the layer
// view's three-axis turn, and the zoom slider's knob and track.
#include "kit/ZBImageView.h"
#include "kit/ZBLayerView.h"
#include "kit/ZBThumbZoomSlider.h"
#include "support/KitTestImages.h"
#include "support/KitTestResources.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using KitTestImages::pieceColour;

namespace {

TEST(ImageView, TargetIsWidenedOutwardsToWholePoints)
{
    EXPECT_EQ(ZBImageView::targetRect(QSizeF(200, 100), 90, 0, QRectF(0, 0, 50, 50)), QRectF(12, 0, 26, 50));
    EXPECT_EQ(ZBImageView::targetRect(QSizeF(200, 100), 0, 0, QRectF(0, 0, 50, 50)), QRectF(0, 12, 50, 26));
    EXPECT_EQ(ZBImageView::targetRect(QSizeF(20, 10), 0, 0, QRectF(0, 0, 50, 50)), QRectF(15, 20, 20, 10));
    EXPECT_EQ(ZBImageView::targetRect(QSizeF(20, 10), 0, 1, QRectF(10, 10, 50, 50)), QRectF(10, 10, 50, 50));
}

// Samples of a 2 x 2 grid image turned a quarter clockwise into a square:
// the left column of the image lands at the top.
void expectQuarterTurnClockwise(const QImage &canvas, const QRect &area)
{
    const int l = area.left() + area.width() / 4, r = area.left() + 3 * area.width() / 4;
    const int t = area.top() + area.height() / 4, b = area.top() + 3 * area.height() / 4;
    EXPECT_EQ(canvas.pixelColor(l, t), pieceColour(1, 0));  // was bottom-left
    EXPECT_EQ(canvas.pixelColor(r, t), pieceColour(0, 0));  // was top-left
    EXPECT_EQ(canvas.pixelColor(r, b), pieceColour(0, 1));  // was top-right
    EXPECT_EQ(canvas.pixelColor(l, b), pieceColour(1, 1));  // was bottom-right
}

TEST(ImageView, DrawsTurnedClockwiseAndClippedToTheTarget)
{
    const QImage image = KitTestImages::gridImage(200, 100, {100}, {50});
    QImage canvas = KitTestImages::canvas(50, 50);
    QPainter p(&canvas);
    ZBImageView::drawImage(&p, image, 90, 0, QRectF(0, 0, 50, 50));
    p.end();
    expectQuarterTurnClockwise(canvas, QRect(12, 0, 26, 50));
    for (int y = 0; y < 50; y += 7) {
        EXPECT_EQ(canvas.pixelColor(11, y).alpha(), 0);
        EXPECT_EQ(canvas.pixelColor(38, y).alpha(), 0);
    }

    // No image, or a zero rectangle: nothing is drawn and the painter is as it was.
    QImage untouched = KitTestImages::canvas(50, 50);
    QPainter q(&untouched);
    q.translate(3, 4);
    ZBImageView::drawImage(&q, QImage(), 90, 0, QRectF(0, 0, 50, 50));
    ZBImageView::drawImage(&q, image, 90, 0, QRectF());
    EXPECT_EQ(q.transform(), QTransform::fromTranslate(3, 4));
    EXPECT_FALSE(q.hasClipping());
    q.end();
    EXPECT_EQ(untouched, KitTestImages::canvas(50, 50));
}

struct TurnCase {
    ZBImageRotateAngle angle;
    QPointF right;  // where (1, 0) goes on screen (y down)
    QPointF down;   // where (0, 1) goes
};

TEST(RotateImageView, TurnsAndFlipsOnScreenAxes)
{
    const TurnCase cases[] = {
        {ZBImageRotateAngle(), {1, 0}, {0, 1}},
        {ZBImageRotateAngle(90, 0, 0), {0, 1}, {-1, 0}},
        {ZBImageRotateAngle(-90, 0, 0), {0, -1}, {1, 0}},
        {ZBImageRotateAngle(0, 180, 0), {-1, 0}, {0, 1}},
        {ZBImageRotateAngle(0, 0, 180), {1, 0}, {0, -1}},
        {ZBImageRotateAngle(90, 180, 0), {0, 1}, {1, 0}},  // turned first, then mirrored
        {ZBImageRotateAngle(0, 90, 0), {0, 0}, {0, 1}},    // half-way through a flip: edge on
    };
    for (const TurnCase &c : cases) {
        const QTransform t = ZB3DRotateImageView::transformForAngle(c.angle);
        SCOPED_TRACE(testing::Message() << c.angle.angleRotate() << "/" << c.angle.angleHorizontalFlip() << "/"
                                        << c.angle.angleVerticalFlip());
        const QPointF r = t.map(QPointF(1, 0)), d = t.map(QPointF(0, 1));
        EXPECT_NEAR(r.x(), c.right.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.right.y(), 1e-9);
        EXPECT_NEAR(d.x(), c.down.x(), 1e-9);
        EXPECT_NEAR(d.y(), c.down.y(), 1e-9);
    }
}

TEST(RotateImageView, LaysOutOnlyWhenImageAngleOrModeChange)
{
    ZB3DRotateImageView view;
    view.resize(40, 40);
    const QImage image = KitTestImages::gridImage(40, 20, {20}, {10});
    view.setImage(image, ZBImageRotateAngle(90, 0, 0));
    EXPECT_EQ(view.imgLayer()->frame, QRectF(0, 10, 40, 20));
    QImage canvas = KitTestImages::canvas(40, 40);
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    expectQuarterTurnClockwise(canvas, QRect(10, 0, 20, 40));

    view.resize(80, 80);
    EXPECT_EQ(view.imgLayer()->frame, QRectF(0, 10, 40, 20));
    view.setImage(QImage(), ZBImageRotateAngle(90, 0, 0));  // stored, the layer keeps the old picture
    EXPECT_EQ(view.imgLayer()->contents.cacheKey(), image.cacheKey());
    view.setImageScaling(3);
    EXPECT_EQ(view.imgLayer()->frame, QRectF(0, 10, 40, 20));  // without image the frame stays
    view.setImage(image, ZBImageRotateAngle(0, 0, 0));
    EXPECT_EQ(view.imgLayer()->frame, QRectF(0, 20, 80, 40));
}

struct KnobCase {
    QStringList files;
    int state;
    const char *expected;
};

TEST(ZoomSlider, KnobImageFallbacks)
{
    const KnobCase cases[] = {
        {{"tm_zoom", "tm_zoomr", "tm_zoomp"}, 2, "tm_zoomp"},
        {{"tm_zoom", "tm_zoomr"}, 2, "tm_zoomr"},
        {{"tm_zoom"}, 2, "tm_zoom"},
        {{"tm_zoom", "tm_zoomr"}, 1, "tm_zoomr"},
        {{"tm_zoom"}, 1, "tm_zoom"},
        {{"tm_zoom", "tm_zoomp"}, 0, "tm_zoom"},
        {{"tm_zoom"}, 3, ""},
    };
    for (const KnobCase &c : cases) {
        KitTestResources resources;
        for (const QString &f : c.files)
            resources.addSolidImage(f, QSize(10, 10));
        ZBThumbZoomSlider slider;
        EXPECT_EQ(KitTestResources::nameOfImage(slider.imageByState(c.state), c.files), c.expected)
            << c.files.join(',').toStdString() << " state " << c.state;
    }
}

TEST(ZoomSlider, KnobStaysInsideTheBounds)
{
    const QRectF bounds(0, 0, 100, 20);
    // A knob inside the bounds is kept as the platform gives it.
    EXPECT_EQ(ZBThumbZoomSliderCell::knobRectInBounds(QRectF(40, 2, 12, 16), bounds, 50, 0, 100),
              QRectF(40, 2, 12, 16));
    // Sticking out at the maximum: flush with the right edge.
    EXPECT_EQ(ZBThumbZoomSliderCell::knobRectInBounds(QRectF(94, 2, 12, 16), bounds, 100, 0, 100),
              QRectF(88, 2, 12, 16));
    EXPECT_EQ(ZBThumbZoomSliderCell::knobRectInBounds(QRectF(-4, 0, 12, 25), bounds, 0, 0, 100),
              QRectF(0, -3, 12, 26));  // centred vertically, widened to whole points
    // An empty range keeps the platform's knob.
    EXPECT_EQ(ZBThumbZoomSliderCell::knobRectInBounds(QRectF(94, 2, 12, 16), bounds, 5, 5, 5),
              QRectF(94, 2, 12, 16));
}

TEST(ZoomSlider, TrackMarginsComeFromTheControlView)
{
    KitTestResources resources;
    resources.addSolidImage("bg_zoom", QSize(20, 4));
    ZBThumbZoomSlider slider;
    EXPECT_EQ(slider.cell()->trackRect(QRectF(0, 0, 100, 20)), QRectF(5, 8, 89, 4));
    QSlider plain(Qt::Horizontal);
    ZBThumbZoomSliderCell cell(&plain);
    EXPECT_EQ(cell.trackRect(QRectF(0, 0, 100, 20)), QRectF(0, 8, 100, 4));
}

TEST(ZoomSlider, PushOnlyForAPressThatBeganOnTheKnob)
{
    ZBThumbZoomSlider slider;
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.resize(200, 24);
    const QPoint knob = slider.cell()->knobRectFlipped(false).center().toPoint();
    QTest::mousePress(&slider, Qt::LeftButton, {}, knob);
    EXPECT_TRUE(slider.isMouseDownOnKnob());
    EXPECT_EQ(slider.knobVisualStateByLocationInWindow(QPointF(-50, -50)), ButtonVisualState::Push);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, knob);
    EXPECT_FALSE(slider.isMouseDownOnKnob());

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(190, 12));
    EXPECT_FALSE(slider.isMouseDownOnKnob());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(190, 12));
    EXPECT_GT(slider.value(), 0);  // the track click moved the value as usual
    EXPECT_EQ(slider.knobVisualStateByLocationInWindow(slider.mapTo(slider.window(), QPointF(-50, -50))),
              ButtonVisualState::Normal);
}

}  // namespace
