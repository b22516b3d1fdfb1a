// Fit-in area and scale, the image-to-view matrix, centring and the pixel
// snap at actual size.
#include "viewer/render/ViewGeometry.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
// Checks the pure geometry behind the image view: the area an image may fill, its scale there, the
// matrix from raw image pixels to view points and back, and the offset that centres or snaps it.
// Raw rows run downwards while view y runs upwards, so most expected values hinge on that flip.
// The file's orientation is applied first and the user's turn or flip after it. Most tests walk a
// table of named cases, and several feed a result back through the inverse to prove the two agree.
const ZBImageRotateAngle kZero;

QPointF map(const ZBMatrix &m, double x, double y)
{
    return ZBMatrixApplyToPoint(x, y, m);
}
} // namespace

// The margins are given as left, top, right, bottom. With 10, 20, 30, 40 the size is 1000 - 10 -
// 30 = 960 by 800 - 20 - 40 = 740, and the origin is (10, 40) because y runs up from the bottom
// margin. Margins of 80 + 80 in a 100 wide view would give -60, which is held at 0.
TEST(ViewGeometry, FitinBounds)
{
    struct Case {
        const char *name;
        QRectF bounds;
        double l, t, r, b, dpr;
        QRectF expected;
    } cases[] = {
        {"odd width floored to even", QRectF(0, 0, 801, 601), 0, 0, 0, 0, 1, QRectF(0, 0, 800, 600)},
        {"high density keeps odd", QRectF(0, 0, 801, 601), 0, 0, 0, 0, 2, QRectF(0, 0, 801, 601)},
        {"fractional ratio keeps odd", QRectF(0, 0, 801, 601), 0, 0, 0, 0, 1.5, QRectF(0, 0, 801, 601)},
        {"margins; bottom sets the origin (y up)", QRectF(0, 0, 1000, 800), 10, 20, 30, 40, 1,
         QRectF(10, 40, 960, 740)},
        {"margins larger than the view", QRectF(0, 0, 100, 100), 80, 80, 80, 80, 1, QRectF(80, 80, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewGeometry::fitinBounds(c.bounds, c.l, c.t, c.r, c.b, c.dpr), c.expected);
    }
}

TEST(ViewGeometry, ViewPortSizeScale)
{
    // A zero margin or an empty size gives a factor of 1, so there is no division by zero.
    EXPECT_EQ(ViewGeometry::viewPortSizeScale(QSizeF(200, 100), 0), QSizeF(1, 1));
    EXPECT_EQ(ViewGeometry::viewPortSizeScale(QSizeF(0, 100), 10), QSizeF(1, 1));
    // The margin is taken off both sides: 1 - 20 / 200 = 0.9 across and 1 - 20 / 100 = 0.8 down.
    const QSizeF s = ViewGeometry::viewPortSizeScale(QSizeF(200, 100), 10);
    EXPECT_DOUBLE_EQ(s.width(), 0.9);
    EXPECT_DOUBLE_EQ(s.height(), 0.8);
}

// The scale counts device pixels per image pixel, so the ratio multiplies it: min(1600 / 1000,
// 1000 / 500) = 1.6 at ratio 1 becomes 3.2 at ratio 2. Without the uncapped flag it stops at 1.0.
TEST(ViewGeometry, FitinScale)
{
    const QRectF raw(0, 0, 1000, 500);
    const QRectF area(0, 0, 1600, 1000);
    struct Case {
        const char *name;
        // The file's angle and the view's turn are added before width and height are swapped.
        // Turned by 90, the image is 500 x 1000, and 800 x 400 gives min(1.6, 0.4) = 0.4;
        // unswapped it would be 0.8. With 90 and -90 together nothing is swapped.
        double orientation;
        ZBImageRotateAngle angle;
        QRectF area;
        double dpr;
        bool uncapped;
        double expected;
    } cases[] = {
        {"capped at actual size", 0, kZero, area, 1, false, 1.0},
        {"fit in and enlarge", 0, kZero, area, 1, true, 1.6},
        {"high density uncapped", 0, kZero, area, 2, true, 3.2},
        {"high density capped", 0, kZero, area, 2, false, 1.0},
        {"smaller area", 0, kZero, QRectF(0, 0, 800, 200), 1, false, 0.4},
        {"turned by the view", 0, ZBImageRotateAngle(90, 0, 0), QRectF(0, 0, 800, 400), 1, false, 0.4},
        {"turned by the EXIF angle", 90, kZero, QRectF(0, 0, 800, 400), 1, false, 0.4},
        {"both turns cancel", 90, ZBImageRotateAngle(-90, 0, 0), QRectF(0, 0, 800, 200), 1, false, 0.4},
        {"flips do not matter", 0, ZBImageRotateAngle(0, 180, 180), QRectF(0, 0, 800, 200), 1, false, 0.4},
        {"empty area", 0, kZero, QRectF(0, 0, 0, 100), 1, false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ViewGeometry::fitinScale(raw, c.orientation, c.angle, c.area, c.dpr, c.uncapped), c.expected);
    }
    // An empty image has no size to divide by and gives scale 0.
    EXPECT_EQ(ViewGeometry::fitinScale(QRectF(), 0, kZero, area, 1, false), 0.0);
}

TEST(ViewGeometry, ImageToViewPlacesTheRawCorners)
{
    const QRectF raw(0, 0, 200, 100);
    const QRectF F(0, 0, 400, 300);   // centre (200, 150)
    const QSizeF one(1, 1);
    struct Case {
        const char *name;
        // A bare number means a turn without a mirror; the pair adds the mirror flag.
        ZBOrientationTransform orientation;
        double scale, dpr;
        ZBImageRotateAngle angle;
        QPointF offset;
        // Unturned at scale 1 the image covers x 100 to 300 and y 100 to 200, so raw (0, 0), its
        // top-left, lands on (100, 200). A quarter turn makes it 100 x 200, covering x 150 to 250
        // and y 50 to 250. In the flip case the pan of 10 moves the corner from 300 to 290, so the
        // pan is applied before the flip.
        QPointF topLeft;   // where raw (0, 0) lands, view y up
    } cases[] = {
        {"plain: rows run downwards", 0, 1, 1, kZero, QPointF(), QPointF(100, 200)},
        {"device pixels per image pixel", 0, 2, 2, kZero, QPointF(), QPointF(100, 200)},
        {"half size", 0, 0.5, 1, kZero, QPointF(), QPointF(150, 175)},
        {"EXIF 90: top-left goes top-right", 90, 1, 1, kZero, QPointF(), QPointF(250, 250)},
        {"EXIF 180", 180, 1, 1, kZero, QPointF(), QPointF(300, 100)},
        {"EXIF 2: mirrored, top-left goes top-right", {0, true}, 1, 1, kZero, QPointF(), QPointF(300, 200)},
        {"EXIF 5: transposed, top-left stays", {90, true}, 1, 1, kZero, QPointF(), QPointF(150, 250)},
        {"EXIF 7: transversed, top-left goes bottom-right", {270, true}, 1, 1, kZero, QPointF(), QPointF(250, 50)},
        {"EXIF 2, view turn right", {0, true}, 1, 1, ZBImageRotateAngle(90, 0, 0), QPointF(), QPointF(250, 50)},
        {"view turn right (90)", 0, 1, 1, ZBImageRotateAngle(90, 0, 0), QPointF(), QPointF(250, 250)},
        {"view turn left (-90)", 0, 1, 1, ZBImageRotateAngle(-90, 0, 0), QPointF(), QPointF(150, 50)},
        {"pan", 0, 1, 1, kZero, QPointF(10, -5), QPointF(110, 195)},
        {"horizontal flip mirrors the pan", 0, 1, 1, ZBImageRotateAngle(0, 180, 0), QPointF(10, -5),
         QPointF(290, 195)},
        {"vertical flip", 0, 1, 1, ZBImageRotateAngle(0, 0, 180), QPointF(), QPointF(100, 100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZBMatrix m = ViewGeometry::imageToView(raw, c.orientation, c.scale, c.angle, c.offset, F, one, c.dpr);
        const QPointF p = map(m, 0, 0);
        EXPECT_NEAR(p.x(), c.topLeft.x(), 1e-9);
        EXPECT_NEAR(p.y(), c.topLeft.y(), 1e-9);
        // The same arguments must give the exact inverse, so the landing point goes back to raw
        // (0, 0).
        const ZBMatrix back = ViewGeometry::viewToImage(raw, c.orientation, c.scale, c.angle, c.offset, F, one, c.dpr);
        const QPointF q = map(back, p.x(), p.y());
        EXPECT_NEAR(q.x(), 0, 1e-9);
        EXPECT_NEAR(q.y(), 0, 1e-9);
    }
    // The view-port size scale shrinks the drawn image about the area's centre.
    const ZBMatrix shrunk = ViewGeometry::imageToView(raw, 0, 1, kZero, QPointF(), F, QSizeF(0.5, 0.5), 1);
    // At half size the 200 x 100 image becomes 100 x 50, still centred on (200, 150).
    EXPECT_EQ(ZBMatrixApplyToRect(shrunk, raw), QRectF(150, 125, 100, 50));
}

// Each axis is handled by itself. An image shorter than the area is centred on that axis: (400 -
// 100) / 2 = 150. A longer one is moved just far enough to close a gap: spanning -300 to 300 in a
// 400 wide area, it shifts right by 100 to start at -200.
TEST(ViewGeometry, SmallerImageCentredLargerLeavesNoGap)
{
    const QRectF F(0, 0, 400, 300);
    struct Case {
        const char *name;
        QRectF rect, expected;
    } cases[] = {
        {"smaller: centred", QRectF(50, 60, 100, 100), QRectF(150, 100, 100, 100)},
        {"wider with a gap on the left", QRectF(20, 100, 600, 100), QRectF(0, 100, 600, 100)},
        {"wider with a gap on the right", QRectF(-300, 100, 600, 100), QRectF(-200, 100, 600, 100)},
        {"wider covering the area stays", QRectF(-100, 100, 600, 100), QRectF(-100, 100, 600, 100)},
        {"taller with a gap at the bottom", QRectF(150, 10, 100, 500), QRectF(150, 0, 100, 500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewGeometry::adjustImageViewRectInFitinBounds(c.rect, F), c.expected);
    }
}

TEST(ViewGeometry, ActualSizeLandsOnWholeDevicePixels)
{
    // After the offset rule, the image's on-screen origin is a whole device
    // pixel at scale 1.0, for odd and even sizes, any ratio and any flip.
    struct Case {
        // Centring alone often lands between pixels. The 101 wide image at ratio 2 is 50.5 points
        // wide, so in the 401 wide area it starts at 175.25, which is device pixel 350.5.
        double w, h, dpr;
        QRectF area;
        ZBImageRotateAngle angle;
    } cases[] = {
        {101, 101, 1, QRectF(0, 0, 400, 300), kZero},
        {100, 100, 1, QRectF(0, 0, 400, 300), kZero},
        {101, 77, 2, QRectF(0, 0, 401, 301), kZero},
        {101, 77, 1.5, QRectF(0, 0, 401, 301), kZero},
        {101, 77, 1, QRectF(0, 0, 400, 300), ZBImageRotateAngle(0, 180, 0)},
        {101, 77, 2, QRectF(0, 0, 401, 301), ZBImageRotateAngle(90, 0, 180)},
        {1001, 999, 1, QRectF(0, 0, 400, 300), kZero},   // larger than the area
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.dpr);
        const QRectF raw(0, 0, c.w, c.h);
        const QSizeF one(1, 1);
        const QRectF from = ZBMatrixApplyToRect(
            ViewGeometry::imageToView(raw, 0, 1, c.angle, QPointF(), c.area, one, c.dpr), raw);
        // The same rectangle is passed as the old and the new position, with no earlier offset, so
        // whatever offset comes back is due to centring and the pixel snap alone.
        const QPointF offset = ViewGeometry::offsetFromImageViewRect(from, from, QPointF(), 1.0, c.angle, c.area, c.dpr);
        const QRectF placed =
            ZBMatrixApplyToRect(ViewGeometry::imageToView(raw, 0, 1, c.angle, offset, c.area, one, c.dpr), raw);
        // View points times the ratio are device pixels, the unit in which the origin has to be
        // whole.
        const double dx = placed.x() * c.dpr, dy = placed.y() * c.dpr;
        EXPECT_NEAR(dx, std::round(dx), 1e-9);
        EXPECT_NEAR(dy, std::round(dy), 1e-9);
        // Within one device pixel of the centred position.
        EXPECT_LE(std::abs(placed.x() - ViewGeometry::adjustImageViewRectInFitinBounds(from, c.area).x()),
                  1 / c.dpr);
    }
    // At any other scale the offset is left as the rectangles give it.
    const QRectF from(150, 100, 101.0, 101.0);
    // The 101 x 101 target is smaller than the area and is centred again at (149.5, 99.5), so its
    // 0.25 shift drops out. The move is -0.5 on both axes, giving (2.5, 3.5); the half pixel stays
    // because the scale is 2.0.
    EXPECT_EQ(ViewGeometry::offsetFromImageViewRect(from, from.translated(0.25, 0), QPointF(3, 4), 2.0, kZero,
                                                    QRectF(0, 0, 400, 300), 1),
              QPointF(3, 4) + QPointF(-(from.x() - 149.5), -(from.y() - 99.5)));
}

TEST(ViewGeometry, IntegralRectIgnoresRoundingHairs)
{
    // The edges go outwards: the origin falls to (0, 0), while the far edges at 10.2 and 10.5 rise
    // to 11.
    EXPECT_EQ(ViewGeometry::integralRect(QRectF(0.2, 0.5, 10, 10)), QRectF(0, 0, 11, 11));
    // A plain floor would take the tiny negative x to -1 and add a column, so a hair this small
    // counts as the whole number beside it.
    EXPECT_EQ(ViewGeometry::integralRect(QRectF(-0.0000000001, 0, 100.0000000001, 50)), QRectF(0, 0, 100, 50));
    EXPECT_EQ(ViewGeometry::integralRect(QRectF(-3.5, -2, 1, 1)), QRectF(-4, -2, 2, 1));
}

// Visual rectangles are measured in the image as displayed, with y up. A right turn makes the 200
// x 100 image 100 x 200, and the raw left strip, 10 wide, becomes the top strip at y = 200 - 10 =
// 190.
TEST(ViewGeometry, CropRectanglesInDisplayedOrientation)
{
    const QRectF raw(0, 0, 200, 100);
    struct Case {
        const char *name;
        ZBOrientationTransform orientation;
        ZBImageRotateAngle angle;
        QRectF rect, visual;
    } cases[] = {
        {"whole, turned 90", 0, ZBImageRotateAngle(90, 0, 0), raw, QRectF(0, 0, 100, 200)},
        {"whole, EXIF 90", 90, ZBImageRotateAngle(), raw, QRectF(0, 0, 100, 200)},
        // Raw rows run down, visual y runs up: the raw top strip is the visual top.
        {"top strip, unturned", 0, ZBImageRotateAngle(), QRectF(0, 0, 200, 10), QRectF(0, 90, 200, 10)},
        {"left strip, turned right", 0, ZBImageRotateAngle(90, 0, 0), QRectF(0, 0, 10, 100), QRectF(0, 190, 100, 10)},
        {"left strip, mirrored", 0, ZBImageRotateAngle(0, 180, 0), QRectF(0, 0, 10, 100), QRectF(190, 0, 10, 100)},
        // The file's mirror: what the user sees on the right is the raw left.
        {"left strip, EXIF 2", {0, true}, ZBImageRotateAngle(), QRectF(0, 0, 10, 100), QRectF(190, 0, 10, 100)},
        {"left strip, EXIF 2 and the user's flip", {0, true}, ZBImageRotateAngle(0, 180, 0), QRectF(0, 0, 10, 100),
         QRectF(0, 0, 10, 100)},
        {"top strip, EXIF 5 (transposed): the visual left", {90, true}, ZBImageRotateAngle(), QRectF(0, 0, 200, 10),
         QRectF(0, 0, 10, 200)},
        {"top-left corner, EXIF 7 (transversed): the visual bottom-right", {270, true}, ZBImageRotateAngle(),
         QRectF(0, 0, 20, 10), QRectF(90, 0, 10, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF v = ViewGeometry::rawRectToVisualRect(c.rect, raw, c.orientation, c.angle);
        EXPECT_NEAR(v.x(), c.visual.x(), 1e-9);
        EXPECT_NEAR(v.y(), c.visual.y(), 1e-9);
        EXPECT_NEAR(v.width(), c.visual.width(), 1e-9);
        EXPECT_NEAR(v.height(), c.visual.height(), 1e-9);
        // Going back with the same orientation and angle has to return the rectangle the case
        // started from.
        const QRectF back = ViewGeometry::visualRectToRawRect(v, raw, c.orientation, c.angle);
        EXPECT_NEAR(back.x(), c.rect.x(), 1e-9);
        EXPECT_NEAR(back.y(), c.rect.y(), 1e-9);
        EXPECT_NEAR(back.width(), c.rect.width(), 1e-9);
    }
    // The sum is brought into 0 to 359 and its fraction dropped: -90 becomes 270, 90 + 270 becomes
    // 0, and 450.7 gives 90, not 91.
    EXPECT_EQ(ViewGeometry::totalTurnDegrees(-90, 0), 270);
    EXPECT_EQ(ViewGeometry::totalTurnDegrees(90, 270), 0);
    EXPECT_EQ(ViewGeometry::totalTurnDegrees(450.7, 0), 90);
}
