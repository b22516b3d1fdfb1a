// The arithmetic of the swipe and of the navigator by tables, and the scroll
// input that gives touchpad bursts their phases and counts wheel notches.
#include "support/FakeClock.h"
#include "viewer/navigate/NavScrollWheelInput.h"
#include "viewer/navigate/NavSwipeGeometry.h"
#include "viewer/navigate/NavigatorGeometry.h"

#include <QList>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace NavSwipeGeometry;

TEST(NavSwipeGeometry, TheFirstDeltaChoosesTheDirectionAndATieIsHorizontal)
{
    struct Row { QPointF d; int direction; };
    const Row rows[] = {
        {{-5, 2}, DirectionLeftToNext}, {{5, -2}, DirectionRightToPrevious}, {{3, -3}, DirectionRightToPrevious},
        {{-3, 3}, DirectionLeftToNext}, {{1, -4}, DirectionDownToNext},      {{-1, 4}, DirectionUpToPrevious},
    };
    for (const Row &r : rows)
        EXPECT_EQ(directionForDelta(r.d), r.direction) << r.d.x() << "," << r.d.y();
}

TEST(NavSwipeGeometry, ThePairAlwaysMovesTheLowerNumberedFile)
{
    struct Row { int direction; qsizetype cur, count; qsizetype move; std::optional<qsizetype> stay, target; int pos; };
    const Row rows[] = {
        {DirectionLeftToNext, 4, 10, 4, 5, 5, 1},
        {DirectionRightToPrevious, 4, 10, 3, 4, 3, 1},
        {DirectionDownToNext, 9, 10, 9, std::nullopt, std::nullopt, 2},     // last file: springs back
        {DirectionUpToPrevious, 0, 10, 0, std::nullopt, std::nullopt, 0},   // first file
        {DirectionRightToPrevious, 9, 10, 8, 9, 8, 2},
        {DirectionLeftToNext, 0, 1, 0, std::nullopt, std::nullopt, 0},      // first and last: 0
    };
    for (const Row &r : rows) {
        const Pair p = pairFor(r.direction, r.cur, r.count);
        EXPECT_EQ(p.moveIndex, r.move);
        EXPECT_EQ(p.stayIndex, r.stay);
        EXPECT_EQ(p.target, r.target);
        EXPECT_EQ(p.curFilePos, r.pos);
    }
}

TEST(NavSwipeGeometry, TheMovingImageTravelsOutOfTheContainerOrAQuarterAtTheEnds)
{
    const QRectF base(100, 50, 600, 400);
    const QSizeF container(800, 500), gl(802, 502);   // quarters round to 201 and 126
    struct Row { int direction, pos; bool before; QRectF out; };
    const Row rows[] = {
        {DirectionLeftToNext, 1, true, base},
        {DirectionLeftToNext, 1, false, {-600, 50, 600, 400}},
        {DirectionDownToNext, 1, false, {100, 500, 600, 400}},       // y-up: out at the top
        {DirectionRightToPrevious, 1, true, {-600, 50, 600, 400}},
        {DirectionRightToPrevious, 1, false, base},
        {DirectionUpToPrevious, 1, true, {100, 500, 600, 400}},
        {DirectionLeftToNext, 2, false, {-101, 50, 600, 400}},       // last file: a quarter
        {DirectionDownToNext, 2, false, {100, 176, 600, 400}},
        {DirectionRightToPrevious, 0, false, {301, 50, 600, 400}},   // first file
        {DirectionUpToPrevious, 0, false, {100, -76, 600, 400}},
        {DirectionUpToPrevious, 0, true, base},
        {DirectionNone, 1, false, base},
    };
    for (const Row &r : rows)
        EXPECT_EQ(imageViewRect(r.direction, base, container, gl, r.pos, r.before), r.out)
            << r.direction << " pos " << r.pos << " before " << r.before;
}

TEST(NavSwipeGeometry, MovingIsKeptBetweenBeforeAndAfterAndFadesTheStayingImage)
{
    const QRectF before(100, 50, 600, 400), after(-600, 50, 600, 400);
    // Left to the next file: the delta is added.
    QPointF o = movedOrigin(DirectionLeftToNext, before.topLeft(), {-175, 30}, before, after);
    EXPECT_EQ(o, QPointF(-75, 50));
    EXPECT_DOUBLE_EQ(progress(DirectionLeftToNext, o, before, after), 0.25);
    EXPECT_DOUBLE_EQ(stayOpacity(DirectionLeftToNext, 0.25), 0.25);
    EXPECT_EQ(movedOrigin(DirectionLeftToNext, o, {+500, 0}, before, after), before.topLeft());   // not past before
    EXPECT_EQ(movedOrigin(DirectionLeftToNext, o, {-5000, 0}, before, after), after.topLeft());
    // Vertical: minus the vertical delta (y-up), towards the top.
    const QRectF vAfter(100, 500, 600, 400);
    o = movedOrigin(DirectionDownToNext, before.topLeft(), {0, -90}, before, vAfter);
    EXPECT_EQ(o, QPointF(100, 140));
    EXPECT_DOUBLE_EQ(progress(DirectionDownToNext, o, before, vAfter), 0.2);
    // Towards the previous file the current image fades as the previous one slides over it.
    EXPECT_DOUBLE_EQ(stayOpacity(DirectionRightToPrevious, 0.25), 0.75);
    EXPECT_EQ(progress(DirectionLeftToNext, before.topLeft(), before, before), 0);   // no span: no division
    EXPECT_EQ(settledStayOpacity(DirectionLeftToNext, true), 1);
    EXPECT_EQ(settledStayOpacity(DirectionLeftToNext, false), 0);
    EXPECT_EQ(settledStayOpacity(DirectionUpToPrevious, true), 0);
    EXPECT_EQ(settledStayOpacity(DirectionUpToPrevious, false), 1);
}

TEST(NavSwipeGeometry, CommittingNeedsMoreThanAQuarterOfTheViewAndATarget)
{
    const QRectF before(0, 0, 800, 600);
    const QSizeF gl(802, 600);   // a quarter of the width rounds to 201
    struct Row { int direction; bool target; QPointF origin; bool commit; };
    const Row rows[] = {
        {DirectionLeftToNext, true, {-201, 0}, false},  {DirectionLeftToNext, true, {-202, 0}, true},
        {DirectionRightToPrevious, true, {202, 0}, true}, {DirectionLeftToNext, false, {-700, 0}, false},
        {DirectionDownToNext, true, {0, 150}, false},    {DirectionDownToNext, true, {0, 151}, true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(canScrollFile(r.direction, r.target, r.origin, before, gl), r.commit) << r.origin.x() << "," << r.origin.y();
    EXPECT_DOUBLE_EQ(settleFraction(0), 0);
    EXPECT_DOUBLE_EQ(settleFraction(0.15), std::sin(M_PI / 4));
    EXPECT_DOUBLE_EQ(settleFraction(1), 1);
    EXPECT_TRUE(reachedAfter(DirectionLeftToNext, {-600, 0}, QRectF(-600, 0, 1, 1)));
    EXPECT_FALSE(reachedAfter(DirectionLeftToNext, {-599, 0}, QRectF(-600, 0, 1, 1)));
    EXPECT_FALSE(reachedAfter(DirectionUpToPrevious, {0, 10}, QRectF(0, 0, 1, 1)));
}

TEST(NavigatorGeometry, TheThumbnailRectangleAndTheMapOfTheVisiblePart)
{
    // An image twice as wide as the fit-in area, scrolled to its left end.
    const QRectF B(0, 0, 184, 138);
    const QRectF V(0, 0, 1600, 600);   // the whole image in view coordinates
    const QRectF T = NavigatorGeometry::thumbRect(B, V.size());
    EXPECT_EQ(T, QRectF(0, 34.5, 184, 69));
    const NavigatorGeometry::Map map = NavigatorGeometry::mapFromImageViewRectToTrackRect(V, T);
    ASSERT_TRUE(map.valid);
    // The left half, rounded outwards to whole points.
    EXPECT_EQ(NavigatorGeometry::trackRectForVisiblePart(QRectF(0, 0, 800, 600), map), QRectF(0, 34, 92, 70));
    // Empty parts and zero sides give the zero rectangle, never a division by zero.
    EXPECT_EQ(NavigatorGeometry::trackRectForVisiblePart(QRectF(), map), QRectF());
    EXPECT_FALSE(NavigatorGeometry::mapFromImageViewRectToTrackRect(QRectF(0, 0, 0, 600), T).valid);
    EXPECT_EQ(NavigatorGeometry::thumbRect(B, QSizeF(0, 10)), QRectF());
    EXPECT_EQ(NavigatorGeometry::moveDeltaForTrackRect(QRectF(1, 1, 2, 2), T, QRectF(), {}), QPointF());
}

TEST(NavigatorGeometry, MovingTheRectanglePansOppositelyAndTheEdgesAreReachedWithTheNudge)
{
    // The image 1600 x 1200 at (-400, -300) in a 800 x 600 view: the centre is visible.
    const QRectF V(-400, -300, 1600, 1200), I(0, 0, 800, 600);
    const QRectF T(0, 0, 160, 120);   // ten view points per thumbnail point
    const NavigatorGeometry::Map map = NavigatorGeometry::mapFromImageViewRectToTrackRect(V, T);
    EXPECT_EQ(NavigatorGeometry::trackRectForVisiblePart(I, map), QRectF(40, 30, 80, 60));
    struct Row { QRectF r; QPointF delta; const char *what; };
    const Row rows[] = {
        {{50, 30, 80, 60}, {-100, 0}, "right by 10: the image goes left by 100"},
        {{40, 20, 80, 60}, {0, 100}, "down by 10 (y up): the image goes up"},
        {{80, 30, 80, 60}, {-420, 0}, "against the right edge: two points further"},
        {{40, 60, 80, 60}, {0, -320}, "against the top edge: two points further"},
        {{0, 0, 80, 60}, {400, 300}, "bottom-left corner: no nudge"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(NavigatorGeometry::moveDeltaForTrackRect(r.r, T, I, map), r.delta) << r.what;
    EXPECT_EQ(NavigatorGeometry::imageViewPointForTrackPoint({80, 60}, map), QPointF(400, 300));
}

TEST(NavScrollWheelInput, WheelNotchesStepOnceEachAndPartsAddUp)
{
    struct Row { QList<double> deltas; QList<int> steps; const char *what; };
    const Row rows[] = {
        {{1, 1, 1}, {1, 1, 1}, "three notches"},
        {{-1}, {-1}, "one notch down"},
        {{0.125, 0.125, 0.125, 0.125, 0.125, 0.125, 0.125, 0.125}, {0, 0, 0, 0, 0, 0, 0, 1}, "eighths of a notch"},
        {{0.5, -0.5, -0.5}, {0, 0, -1}, "a change of direction drops the rest"},
        {{2.5, 0.5}, {2, 1}, "two notches at once, then the rest completes one"},
        {{0, std::nan("")}, {0, 0}, "nothing"},
    };
    for (const Row &r : rows) {
        NavScrollWheelInput input;
        QList<int> steps;
        for (double d : r.deltas)
            steps << input.takeWheelSteps(d);
        EXPECT_EQ(steps, r.steps) << r.what;
    }
}

TEST(NavScrollWheelInput, ATouchpadBurstWithoutPhasesBecomesOneGestureEndedAfterQuiet)
{
    FakeClock clock;
    NavScrollWheelInput input;
    Event e;
    e.setType(Event::ScrollWheel);
    e.setScrollingDeltas(-12, 0, true);
    ASSERT_TRUE(NavScrollWheelInput::needsSynthesizedPhases(e));
    Event classic = e;
    classic.setScrollingDeltas(0, 1, false);
    EXPECT_FALSE(NavScrollWheelInput::isGesture(classic));

    QList<int> phases;
    int ended = 0;
    for (int i = 0; i < 40; ++i) {
        phases << input.phasedEvent(e, [&](const Event &end) {
            ++ended;
            EXPECT_EQ(end.phase(), int(Event::PhaseEnded));
            EXPECT_EQ(end.scrollingDeltaX(), 0);
        }).phase();
        clock.advance(0.01);
    }
    EXPECT_EQ(phases.count(int(Event::PhaseBegan)), 1);
    EXPECT_EQ(phases.first(), int(Event::PhaseBegan));
    EXPECT_EQ(ended, 0);
    clock.advance(0.2);
    EXPECT_EQ(ended, 1);
    // After the quiet spell the next event begins a new gesture.
    EXPECT_EQ(input.phasedEvent(e, [](const Event &) {}).phase(), int(Event::PhaseBegan));
}

}  // namespace

TEST(NavigatorGeometry, ThePanelSitsInTheRightCornerAboveTheToolbar)
{
    const QSize panel(196, 166);
    struct Case { QSize parent; int reservedTop; QPoint expected; } cases[] = {
        {{960, 700}, 700, {744, 514}},    // no toolbar: 20 px from the corner
        {{960, 700}, 610, {744, 424}},    // above the hover strip
        {{960, 700}, 520, {744, 334}},    // above the photo bin
        {{960, 700}, 900, {744, 514}},    // a part below the parent does not push it down
        {{150, 150}, 100, {0, 0}},        // never out of the parent
    };
    for (const Case &c : cases)
        EXPECT_EQ(NavigatorGeometry::panelTopLeft(c.parent, panel, c.reservedTop), c.expected)
            << c.parent.width() << "x" << c.parent.height() << " top " << c.reservedTop;
}
