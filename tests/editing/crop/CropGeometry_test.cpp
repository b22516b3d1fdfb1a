/*
 * Runs the crop arithmetic on plain numbers, without a window or a picture. Most tests hold a
 * table of inputs with worked results and loop over it, printing the case's label on failure. Two
 * directions of y are in play: rectangles in raw pixels count from the top, while drags, nudges
 * and the view's layout count from the bottom, and one conversion links the two. Many expected
 * values are whole pixels, so the direction of rounding is part of what is checked.
 */
#include "editing/crop/CropGeometry.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <optional>

using namespace CropGeometry;

namespace {

// Compares with a tolerance because a drag with a kept ratio gives fractions: a height of 190 at
// 16:9 is 337.777... wide, written as 337.78 in the table.
void expectRect(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
}

// The zero size is passed where no ratio is to be kept.
const QSizeF kNone(0, 0);
const QSizeF k16x9(16, 9);

}  // namespace

TEST(CropGeometry, RatioFollowsTheShapeOfTheSize)
{
    // The ratio is turned to suit the rectangle: 100 x 200 is taller than wide, so 16:9 is used as
    // 9:16.
    EXPECT_EQ(aspectRatioBySize(k16x9, QSizeF(100, 200)), QSizeF(9, 16));
    EXPECT_EQ(aspectRatioBySize(QSizeF(9, 16), QSizeF(200, 200)), QSizeF(16, 9));   // ties are landscape
}

TEST(CropGeometry, DefaultRectangleIsHalfThePictureAboutItsCentre)
{
    // Half of 1000 x 750 is 500 x 375, and the top offset of 187.5 becomes 187. A picture of one
    // pixel still gets a rectangle of one pixel, not an empty one.
    struct Case { QSizeF size; QRectF expected; } cases[] = {
        {{1000, 750}, {250, 187, 500, 375}},
        {{3, 3}, {1, 1, 2, 2}},
        {{1, 1}, {0, 0, 1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultRect(c.size), c.expected) << c.size.width();
}

TEST(CropGeometry, PresetsInRawPixels)
{
    const QRectF R0(0, 0, 1000, 750);
    // The longer side is kept and the other follows about the centre: 400 x 300 becomes 400 x 225,
    // with y = 375 - 112.5, cut to 262. In the last case 1000 wide would need 562.5 of height, so
    // the height stops at 500 and the width becomes 889.
    struct Case { const char *what; QRectF rect; QSizeF ratio; QRectF bounds; QRectF expected; } cases[] = {
        {"16x9 on 400x300", {300, 225, 400, 300}, k16x9, R0, {300, 262, 400, 225}},
        {"16x9 again changes nothing", {300, 262, 400, 225}, k16x9, R0, {300, 262, 400, 225}},
        {"1x1 on a tall rectangle", {350, 175, 300, 400}, {1, 1}, R0, {300, 175, 400, 400}},
        {"16x9 on a tall rectangle is 9:16", {350, 175, 300, 400}, k16x9, R0, {387, 175, 225, 400}},
        {"too high for the picture", {0, 0, 1000, 400}, k16x9, {0, 0, 1000, 500}, {55, 0, 889, 500}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fixedRatioRect(c.rect, c.ratio, c.bounds), c.expected) << c.what;

    // The display preset: a 1440 x 900 screen at backing scale 2 fitted into a 2000 x 1500 picture.
    EXPECT_EQ(displayRect({500, 375, 1000, 750}, {1440, 900}, 2, {0, 0, 2000, 1500}), QRectF(0, 125, 2000, 1250));
}

TEST(CropGeometry, RotateKeepsTheCentreAndStaysInside)
{
    const QRectF tall(0, 0, 300, 1000);
    // Sides are swapped about the centre, then limited to the bounds. In the first case 250 x 800
    // turns to 800 x 250 and the width is clipped to 300. At the right edge the turned rectangle
    // would span 825 to 1125, so it is pushed back to x = 700.
    struct Case { const char *what; QRectF rect; QRectF bounds; bool keep; QSizeF ratio; QRectF expected; } cases[] = {
        {"custom: too wide, width clipped", {25, 100, 250, 800}, tall, false, kNone, {0, 375, 300, 250}},
        {"16x9: the height follows the ratio", {37, 300, 225, 400}, tall, true, k16x9, {0, 387, 300, 169}},
        {"at the right edge", {950, 100, 50, 300}, {0, 0, 1000, 750}, false, kNone, {700, 225, 300, 50}},
        {"plain quarter turn", {400, 300, 200, 100}, {0, 0, 1000, 750}, false, kNone, {450, 250, 100, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rotatedRect(c.rect, c.bounds, c.keep, c.ratio), c.expected) << c.what;
}

TEST(CropGeometry, DragKernel)
{
    const QRectF W(0, 0, 1000, 750);
    const QRectF R(100, 100, 200, 100);
    // The labels tell what each position number drags. Here y grows upwards, so pulling the bottom
    // edge by -40 lowers y from 100 to 60 and adds 40 to the height. In the turned-over corner, x
    // goes from 300 to 0 and y from 100 to 250, past the fixed corner at (100, 200), which leaves
    // (0, 200, 100, 50).
    struct Case {
        const char *what;
        QRectF start;
        qint64 position;
        QSizeF travel;
        bool snap, keep;
        QSizeF ratio;
        QRectF expected;
    } cases[] = {
        {"move stops at the left edge, size kept", R, 9, {-500, 30}, false, false, kNone, {0, 130, 200, 100}},
        {"move stops at the right edge", R, 9, {900, 0}, false, false, kNone, {800, 100, 200, 100}},
        {"right edge keeps the height", R, 6, {50, 999}, false, false, kNone, {100, 100, 250, 100}},
        {"bottom edge keeps the width", R, 8, {50, -40}, false, false, kNone, {100, 60, 200, 140}},
        {"corner past the opposite corner turns over", R, 7, {-300, 150}, false, false, kNone, {0, 200, 100, 50}},
        {"16x9 corner: the larger travel wins", {100, 400, 160, 90}, 7, {100, -100}, false, true, k16x9,
         {100, 300, 337.78, 190}},
        {"16x9 right edge grows about the centre", {100, 300, 160, 90}, 6, {1000, 0}, false, true, k16x9,
         {100, 91.875, 900, 506.25}},
        {"16x9 right edge stops at the top", {100, 600, 160, 90}, 6, {1000, 0}, false, true, k16x9,
         {100, 540, 373.33, 210}},
        {"snap floors x, raises y, rounds the size", {10.4, 20.2, 100, 50}, 6, {0.6, 0}, true, false, kNone,
         {10, 21, 101, 50}},
        {"snap rounds the travel of a move", R, 9, {0.6, -0.4}, true, false, kNone, {101, 100, 200, 100}},
    };
    for (const Case &c : cases)
        expectRect(dragKernel(c.start, c.position, c.travel, W, c.snap, c.keep, c.ratio), c.expected, c.what);
}

TEST(CropGeometry, TravelScaledToPixelsWithoutDividingByZero)
{
    // The axes scale separately: 1000 / 500 doubles x and 1200 / 400 triples y. An empty view
    // gives no travel at all.
    EXPECT_EQ(scaleTravel({10, 20}, {0, 0, 500, 400}, {0, 0, 1000, 1200}), QSizeF(20, 60));
    EXPECT_EQ(scaleTravel({10, 20}, {0, 0, 0, 0}, {0, 0, 1000, 1200}), QSizeF(0, 0));
}

TEST(CropGeometry, CollapsedDragEndsOneSideWideInsideThePicture)
{
    const QRectF VW(0, 0, 1000, 750);
    // A side of zero length becomes one pixel. With the ratio kept, a height of 1 asks for a width
    // of 1.78, rounded to 2.
    struct Case { const char *what; QRectF actual; bool keep; QRectF expected; } cases[] = {
        // The top side stays; at the bottom edge the rectangle stays inside (not at y = -1).
        {"collapsed at the bottom edge", {300, 0, 100, 0}, false, {300, 0, 100, 1}},
        {"collapsed width", {300, 200, 0, 40}, false, {300, 200, 1, 40}},
        {"kept ratio", {300, 200, 0, 0}, true, {300, 199, 2, 1}},
        {"at the right edge", {1000, 200, 0, 0}, false, {999, 199, 1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(collapsedDragEnd(c.actual, {160, 90}, VW, c.keep, k16x9), c.expected) << c.what;
}

TEST(CropGeometry, NudgesMoveOrResizeByOnePixel)
{
    const QRectF VW(0, 0, 1000, 750);
    const QRectF v(10, 10, 100, 50);
    // A move blocked by the edge returns the unchanged rectangle, while a resize below one pixel
    // returns no value, so callers can tell the two apart. Making it taller lowers y from 10 to 9
    // and leaves the upper edge at 60.
    struct Case { const char *what; QRectF rect; QSizeF step; bool move; std::optional<QRectF> expected; } cases[] = {
        {"move right", v, {1, 0}, true, QRectF(11, 10, 100, 50)},
        {"move left stops at the edge", {0, 10, 100, 50}, {-1, 0}, true, QRectF(0, 10, 100, 50)},
        {"wider", v, {1, 0}, false, QRectF(10, 10, 101, 50)},
        {"narrower", v, {-1, 0}, false, QRectF(10, 10, 99, 50)},
        {"taller (the bottom edge moves down)", v, {0, -1}, false, QRectF(10, 9, 100, 51)},
        {"one pixel wide cannot get narrower", {10, 10, 1, 50}, {-1, 0}, false, std::nullopt},
        {"one pixel high cannot get shorter", {10, 10, 100, 1}, {0, 1}, false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nudge(c.rect, c.step, c.move, VW, false, kNone), c.expected) << c.what;
}

TEST(CropGeometry, PinchChangesEachSideByAtLeastOnePixel)
{
    // A thousandth of 500 is half a pixel, yet the sides change by a whole one in either
    // direction; otherwise a slow pinch would have no effect.
    EXPECT_EQ(pinch({100, 100, 500, 500}, 0.001, {0, 0, 1000, 1000}, false, kNone), QRectF(100, 100, 501, 501));
    EXPECT_EQ(pinch({100, 100, 500, 500}, -0.001, {0, 0, 1000, 1000}, false, kNone), QRectF(101, 101, 499, 499));
    EXPECT_EQ(pinch({0, 0, 1000, 750}, 0.5, {0, 0, 1000, 750}, false, kNone), QRectF(0, 0, 1000, 750));
    // Both sides grow by half, 160 x 90 to 240 x 135, about the centre (180, 145).
    EXPECT_EQ(pinch({100, 100, 160, 90}, 0.5, {0, 0, 1000, 750}, true, k16x9), QRectF(60, 78, 240, 135));
}

TEST(CropGeometry, ToolbarAndSizeLabelStayInTheView)
{
    const QRectF G(0, 0, 800, 600);
    const QSizeF t(100, 36);
    // The gap is 2 on both axes: x = 500 - 100 - 2 and y = 200 - 36 - 2. With the rectangle at y =
    // 10 there is no room below, and one only 30 high cannot hold the 36 of the toolbar.
    EXPECT_EQ(trackToolbarOrigin({300, 200, 200, 100}, G, t), QPointF(398, 162));   // below, right-aligned
    EXPECT_EQ(trackToolbarOrigin({300, 10, 200, 100}, G, t), QPointF(398, 12));     // low: inside
    EXPECT_EQ(trackToolbarOrigin({300, 10, 200, 30}, G, t), QPointF(398, 42));      // low and short: above
    EXPECT_EQ(trackToolbarOrigin({0, 200, 50, 100}, G, t), QPointF(0, 162));        // never left of the view

    const QRectF L(0, 0, 80, 24), V(0, 0, 800, 600);
    // The label sits 5 to the right of the point and is centred on it vertically, 300 - 12 = 288.
    // Near the corner it is held inside the view, at 800 - 80 = 720 and 0.
    EXPECT_EQ(sizeLabelOrigin({100, 300}, L, V), QPointF(105, 288));
    EXPECT_EQ(sizeLabelOrigin({790, 5}, L, V), QPointF(720, 0));
}

TEST(CropGeometry, TextsMeasureFromTheTopLeft)
{
    // The flip measures y from the other edge: 750 - 188 - 375 = 187.
    const QRectF display = visualToDisplay({250, 188, 500, 375}, {0, 0, 1000, 750});
    EXPECT_EQ(display, QRectF(250, 187, 500, 375));
    // Fractions are cut off, not rounded, so 187.9 reads 187.
    EXPECT_EQ(positionText({250, 187.9, 500.7, 375}), QStringLiteral("X:250 Y:187 | 500 x 375"));
    EXPECT_EQ(sizeText({0, 0, 12.9, 7}), QStringLiteral("12 x 7"));
}

TEST(CropGeometry, FlightCoversTheBoxAndEasesOut)
{
    // The end size covers the 40 x 40 target and keeps the picture's 2:1 shape, which gives 80 x
    // 40. An empty target gives an empty size.
    const QRectF T(900, 700, 40, 40), S(0, 0, 400, 200);
    const QSizeF E = flightEndSize(T, S);
    EXPECT_EQ(E, QSizeF(80, 40));
    EXPECT_EQ(flightEndSize(QRectF(), S), QSizeF(0, 0));
    EXPECT_EQ(flightFrame(S, E, T.center(), 0), S);
    const QRectF end = flightFrame(S, E, T.center(), 0.5);
    EXPECT_EQ(end.center(), T.center());
    EXPECT_EQ(end.size(), E);
    // Past the middle of the time the picture has gone more than half of the way.
    const QRectF mid = flightFrame(S, E, T.center(), 0.15);
    EXPECT_GT(mid.center().x(), (S.center().x() + T.center().x()) / 2);
}
