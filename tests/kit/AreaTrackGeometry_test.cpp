// The tracker's arithmetic by tables: handle cells and hit tests, the drag
// geometry with its clamps and turn-overs, normalising, relocating, the
// new-rectangle threshold and the darkened strips and thirds lines.
#include "kit/AreaTrackGeometry.h"

#include <gtest/gtest.h>

using namespace AreaTrackGeometry;

namespace {

// Frame with caps L 4, T 5, R 6, B 7 and offsets left 1, top 2, right 3, bottom 4.
FrameMetrics frame()
{
    FrameMetrics m;
    m.drawOffsetLeftTop = {1, 2};
    m.drawOffsetRightBottom = {3, 4};
    m.capLeftTop = {4, 5};
    m.capRightBottom = {6, 7};
    return m;
}

const QRectF kBounds(0, 0, 400, 300);
// Y points up, so the bottom offset 4 lowers the origin to 96 and the top offset 2 only adds to
// the height: 50 + 2 + 4 = 56.
const QRectF kRect(100, 100, 100, 50);   // grown: (99, 96, 104, 56)

TEST(AreaTrackGeometry, HandleCellsAreTheNineSliceGridOfTheGrownRectangle)
{
    struct Row { qint64 pos; QRectF cell; };
    // Positions run clockwise from the bottom-left corner, with 9 for the middle. The caps cut the
    // grown width 104 into 4, 94 and 6, and the height 56 into 7, 44 and 5 from the bottom.
    // Numbers outside 1 to 9 give an empty cell.
    const Row rows[] = {
        {1, {99, 96, 4, 7}},   {2, {99, 103, 4, 44}},  {3, {99, 147, 4, 5}},
        {4, {103, 147, 94, 5}}, {5, {197, 147, 6, 5}}, {6, {197, 103, 6, 44}},
        {7, {197, 96, 6, 7}},  {8, {103, 96, 94, 7}},  {9, {103, 103, 94, 44}},
        {0, {}},               {10, {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(cellForPosition(r.pos, kRect, true, frame(), kBounds), r.cell) << r.pos;
    // Clipped to the bounds.
    EXPECT_EQ(cellForPosition(1, QRectF(0, 0, 50, 50), true, frame(), kBounds), QRectF(0, 0, 3, 3));
}

TEST(AreaTrackGeometry, WithoutResizingOnlyTheInsideIsACellAndItIsTheRectangleItself)
{
    EXPECT_EQ(cellForPosition(9, kRect, false, frame(), kBounds), kRect);
    for (qint64 pos = 1; pos <= 8; ++pos)
        EXPECT_EQ(cellForPosition(pos, kRect, false, frame(), kBounds), QRectF()) << pos;
    // This point lies in the grown rectangle's corner cell but outside kRect, so it hits nothing
    // once resizing is off.
    EXPECT_EQ(positionAtPoint({99.5, 97}, kRect, false, frame(), kBounds), TrackPositionNone);
    EXPECT_EQ(positionAtPoint({100, 100}, kRect, false, frame(), kBounds), TrackPositionInside);
    EXPECT_EQ(positionAtPoint({200, 120}, kRect, false, frame(), kBounds), TrackPositionNone);   // far edge excluded
}

TEST(AreaTrackGeometry, HitTestsFindTheHandleUnderThePoint)
{
    struct Row { QPointF p; qint64 pos; };
    const Row rows[] = {
        {{100, 97}, 1}, {{100, 120}, 2}, {{100, 150}, 3}, {{150, 150}, 4}, {{200, 150}, 5},
        {{200, 120}, 6}, {{200, 97}, 7}, {{150, 97}, 8}, {{150, 120}, 9}, {{50, 50}, 0},
        {{203, 120}, 0},   // the grown rectangle's far edge is outside
    };
    for (const Row &r : rows)
        EXPECT_EQ(positionAtPoint(r.p, kRect, true, frame(), kBounds), r.pos) << r.p.x() << "," << r.p.y();
}

TEST(AreaTrackGeometry, DragGeometryKeepsTheOppositeSideAndTurnsOverPastIt)
{
    const QRectF W(0, 0, 400, 300);
    const QRectF R(100, 100, 100, 50);
    struct Row { qint64 pos; QSizeF d; QRectF out; const char *what; };
    // A move keeps the size and stops at the area: x can reach 400 - 100 = 300 and y 300 - 50 =
    // 250. An edge dragged past its opposite swaps roles with it: the left edge goes to 100 + 150
    // = 250, so the result spans from the fixed right edge 200 to 250. The corner at position 7
    // does this on both axes.
    const Row rows[] = {
        {9, {10, -20}, {110, 80, 100, 50}, "move"},
        {9, {-500, 0}, {0, 100, 100, 50}, "move clamped left"},
        {9, {250, 500}, {300, 250, 100, 50}, "move clamped right and top"},
        {2, {30, 0}, {130, 100, 70, 50}, "left edge in"},
        {2, {150, 0}, {200, 100, 50, 50}, "left edge past the right edge"},
        {6, {-130, 0}, {70, 100, 30, 50}, "right edge past the left edge"},
        {4, {0, 20}, {100, 100, 100, 70}, "top edge up"},
        {8, {0, -500}, {100, 0, 100, 150}, "bottom edge clamped at the area"},
        {1, {-10, -10}, {90, 90, 110, 60}, "bottom-left corner"},
        {5, {500, 500}, {100, 100, 300, 200}, "top-right corner clamped"},
        {7, {-150, 80}, {50, 150, 50, 30}, "bottom-right corner turned over both ways"},
        {0, {5, 5}, {}, "no handle"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(dragRect(R, r.pos, r.d, W), r.out) << r.what;
}

TEST(AreaTrackGeometry, AWiderRectangleThanTheAreaLandsOnOneOfItsEdges)
{
    // The area spans 10 to 110, too narrow for a width of 150. Moving by -20 puts the left edge
    // below 10, which gives x = 10; moving by 30 puts the right edge at 180, which gives x = -40.
    const QRectF W(10, 10, 100, 100);
    const QRectF R(0, 20, 150, 50);
    // Leaving on the left: the left edge on the area's left edge.
    EXPECT_EQ(dragRect(R, 9, {-20, 0}, W).x(), 10);
    // Anywhere else: the right edge on the area's right edge.
    EXPECT_EQ(dragRect(R, 9, {30, 0}, W).x(), 110 - 150);
}

TEST(AreaTrackGeometry, NormalisingRaisesSidesKeepingTheTopEdgeAndKeepsTheOriginInside)
{
    const QRectF W(0, 0, 200, 100);
    struct Row { QRectF in; qint64 min; QRectF out; };
    // With y up, a height raised from 0 to 5 must lower y from 40 to 35 to hold the top edge. A
    // width raised to the minimum leaves x alone.
    const Row rows[] = {
        {{50, 40, 0, 10}, 1, {50, 40, 1, 10}},
        {{50, 40, 10, 0}, 5, {50, 35, 10, 5}},          // top edge 40 stays
        {{-5, -5, 20, 20}, 1, {0, 0, 20, 20}},          // raised into the area
        {{190, 90, 30, 30}, 1, {170, 70, 30, 30}},      // lowered into the area
        {{10, 10, 300, 20}, 1, {-100, 10, 300, 20}},    // too wide: the far edge wins
    };
    for (const Row &r : rows)
        EXPECT_EQ(normalise(r.in, r.min, W), r.out);
}

TEST(AreaTrackGeometry, LocatingPutsTheTopLeftCornerAtThePointInsideTheArea)
{
    const QRectF W(0, 0, 200, 100);
    const QSizeF s(40, 30);
    struct Row { QPointF p; QRectF out; };
    // The origin is the point's y less the height, 60 - 30 = 30, and is then clamped: 120 gives
    // 90, lowered to 70, and 10 gives -20, raised to 0.
    const Row rows[] = {
        {{50, 60}, {50, 30, 40, 30}},
        {{190, 60}, {160, 30, 40, 30}},   // right edge kept inside
        {{-10, 60}, {0, 30, 40, 30}},
        {{50, 120}, {50, 70, 40, 30}},    // above the area
        {{50, 10}, {50, 0, 40, 30}},      // bottom kept inside
    };
    for (const Row &r : rows)
        EXPECT_EQ(locate(r.p, s, W), r.out);
}

TEST(AreaTrackGeometry, ANewRectangleNeedsMoreThanOneByThreePoints)
{
    const QRectF W(0, 0, 100, 100);
    struct Row { QPointF from, to; bool passes; };
    // Both sides must exceed 1 and at least one must exceed 3, in either direction: 2 x 4 and 4 x
    // 2 pass, while 3 x 3 and 1 x 10 do not. The box is clipped to the area before it is measured.
    const Row rows[] = {
        {{10, 10}, {12, 14}, true},  {{10, 10}, {14, 12}, true},  {{10, 10}, {11, 20}, false},
        {{10, 10}, {13, 13}, false}, {{10, 10}, {40, 10}, false}, {{95, 50}, {120, 60}, true},
        {{99, 50}, {130, 60}, false},   // clipped to the area it is only 1 wide
        {{20, 20}, {16, 16}, true},     // any quadrant
    };
    for (const Row &r : rows)
        EXPECT_EQ(passesNewRectThreshold(newRectBox(r.from, r.to, W)), r.passes)
            << r.from.x() << "," << r.from.y() << " -> " << r.to.x() << "," << r.to.y();
}

TEST(AreaTrackGeometry, DarkStripsSurroundTheRectangleAndThirdsNeedMoreThan51Points)
{
    const QRectF A(0, 0, 100, 80);
    EXPECT_EQ(darkStrips(A, QRectF()), QList<QRectF>{A});
    const QList<QRectF> strips = darkStrips(A, QRectF(20, 10, 50, 40));
    // The left and right strips take the full height, and those above and below only the
    // rectangle's width, so no part is covered twice. Strips without area are left out.
    EXPECT_EQ(strips, (QList<QRectF>{{0, 0, 20, 80}, {70, 0, 30, 80}, {20, 50, 50, 30}, {20, 0, 50, 10}}));
    EXPECT_EQ(darkStrips(A, QRectF(0, 0, 100, 40)).size(), 1);   // only the top is left

    EXPECT_TRUE(thirdsLines(QRectF(0, 0, 51, 100), 2, 2).horizontal.isEmpty());
    // The second argument is the thickness of the horizontal lines, the third that of the vertical
    // ones. Each line is centred on its third: 20 + 90 / 3 = 50 less half of 2 gives y = 49, and
    // 10 + 60 / 3 = 30 less half of 4 gives x = 28.
    const ThirdsLines lines = thirdsLines(QRectF(10, 20, 60, 90), 2, 4);
    EXPECT_EQ(lines.horizontal, (QList<QRectF>{{10, 49, 60, 2}, {10, 79, 60, 2}}));
    EXPECT_EQ(lines.vertical, (QList<QRectF>{{28, 20, 4, 90}, {48, 20, 4, 90}}));
}

TEST(AreaTrackGeometry, IntersectionsWithoutAreaAreTheEmptyRectangle)
{
    EXPECT_TRUE(isEmptyRect(intersect(QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10))));   // touching
    EXPECT_TRUE(isEmptyRect(intersect(QRectF(5, 5, 0, 10), QRectF(0, 0, 20, 20))));     // zero width
    // isEmptyRect is not a test for zero area: a rectangle of width 0 and height 10 does not count
    // as empty, whereas intersect turns such a result into the empty rectangle.
    EXPECT_FALSE(isEmptyRect(QRectF(5, 5, 0, 10)));
    // Rounds outwards: 0.5 to 10.5 becomes 0 to 11, and 1.2 to 4.3 becomes 1 to 5.
    EXPECT_EQ(integral(QRectF(0.5, 1.2, 10, 3.1)), QRectF(0, 1, 11, 4));
    EXPECT_EQ(storeLimit(kBounds, true, QRectF(1.5, 2.5, 10, 10)), QRectF(1, 2, 11, 11));
    EXPECT_EQ(storeLimit(kBounds, true, QRectF()), kBounds);
    EXPECT_EQ(storeLimit(kBounds, false, QRectF(1, 2, 3, 4)), kBounds);
}

}  // namespace
