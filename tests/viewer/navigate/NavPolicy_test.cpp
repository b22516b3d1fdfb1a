// The preload arithmetic and the stepping arithmetic, by tables.
#include "viewer/navigate/NavPreloadPolicy.h"
#include "viewer/navigate/NavStepPolicy.h"

#include <gtest/gtest.h>

namespace {

// The room counts the current file too: room 10 leaves 9 places, 4 behind and 5 ahead, the odd one
// going forward. A short list limits it first, so room 40 with 4 files gives 1 and 2. Room 0 must
// not give negative sides.
TEST(NavPreloadPolicy, KeepWindowAndNeighbourSides)
{
    struct Case { qsizetype room, count, back, fwd; };
    const Case window[] = {
        {9, 100, 4, 4}, {10, 100, 4, 5}, {40, 1, 0, 0}, {40, 2, 0, 1}, {40, 4, 1, 2}, {0, 10, 0, 0}, {1, 10, 0, 0},
    };
    for (const Case &c : window) {
        const auto s = NavPreloadPolicy::keepWindowSides(c.room, c.count);
        EXPECT_EQ(s.back, c.back) << c.room << " / " << c.count;
        EXPECT_EQ(s.fwd, c.fwd) << c.room << " / " << c.count;
    }
    // The neighbour sides follow the same split but stop at 3 each way, which 7 files already
    // reach.
    struct NCase { qsizetype count, back, fwd; };
    const NCase near[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 1, 1}, {4, 1, 2}, {7, 3, 3}, {100, 3, 3}};
    for (const NCase &c : near) {
        const auto s = NavPreloadPolicy::neighbourSides(c.count);
        EXPECT_EQ(s.back, c.back) << c.count;
        EXPECT_EQ(s.fwd, c.fwd) << c.count;
    }
}

// The forward side comes first at each distance and the longer side finishes alone. From index 0
// of 10 with sides 2 and 3 that is 1, 9, 2, 8, 3. The current index is left out.
TEST(NavPreloadPolicy, AlternatingOrderWrapsBothWays)
{
    EXPECT_EQ(NavPreloadPolicy::alternatingIndices(0, 10, {2, 3}), (QList<qsizetype>{1, 9, 2, 8, 3}));
    EXPECT_EQ(NavPreloadPolicy::alternatingIndices(9, 10, {1, 2}), (QList<qsizetype>{0, 8, 1}));
    EXPECT_EQ(NavPreloadPolicy::alternatingIndices(1, 2, {0, 1}), (QList<qsizetype>{0}));
    EXPECT_EQ(NavPreloadPolicy::nextIndex(9, 10, true), 0);
    EXPECT_EQ(NavPreloadPolicy::nextIndex(0, 10, false), 9);
}

TEST(NavPreloadPolicy, RequestOrderIsFixed)
{
    // 10 files, current 5, room for 5 photo-bin items, travelling backwards.
    const NavPreloadPlan p = NavPreloadPolicy::plan(10, 5, 5, false, false, 10);
    // The comparison covers order and repeats: file 4 is asked for class 10 early, as the next
    // file, and again among its neighbours. Only requests for the current file carry true. Room 5
    // limits classes 8 and 9 to two files each side, while class 10 reaches three.
    const QList<NavLoadRequest> expected = {
        {5, 8, true}, {5, 10, true}, {5, 9, true}, {5, 1, true},
        {4, 10, false},                                               // next in the direction of travel
        {6, 8, false}, {4, 8, false}, {7, 8, false}, {3, 8, false},   // photo-bin thumbnails
        {6, 9, false}, {4, 9, false}, {7, 9, false}, {3, 9, false},
        {6, 10, false}, {4, 10, false}, {7, 10, false}, {3, 10, false}, {8, 10, false}, {2, 10, false},
    };
    EXPECT_EQ(p.requests, expected);
    // The value equals the index of the current file's class 9 request: 2 here, and 1 in the quick
    // plan, which has no class 10 or 11 request before it.
    EXPECT_EQ(p.searchStartPosition, 2);
    EXPECT_EQ(p.keepWindow, (QList<qsizetype>{5, 6, 4, 7, 3}));
    EXPECT_EQ(p.neighbours, (QList<qsizetype>{5, 6, 4, 7, 3, 8, 2}));
}

TEST(NavPreloadPolicy, QuickAndSmallLists)
{
    // A quick plan keeps two requests for the current file and none for its neighbours, however
    // much room there is.
    const NavPreloadPlan quick = NavPreloadPolicy::plan(10, 5, 40, true, true, 11);
    EXPECT_EQ(quick.requests, (QList<NavLoadRequest>{{5, 8, true}, {5, 9, true}}));
    EXPECT_EQ(quick.searchStartPosition, 1);

    // With one file, the next index wraps to the file itself, yet no second request for it may
    // appear.
    const NavPreloadPlan single = NavPreloadPolicy::plan(1, 0, 40, true, false, 11);
    EXPECT_EQ(single.requests, (QList<NavLoadRequest>{{0, 8, true}, {0, 11, true}, {0, 9, true}, {0, 1, true}}));
    EXPECT_EQ(single.keepWindow, (QList<qsizetype>{0}));

    // An empty list and a current index just past the end both give no requests.
    EXPECT_TRUE(NavPreloadPolicy::plan(0, 0, 40, true, false, 11).requests.isEmpty());
    EXPECT_TRUE(NavPreloadPolicy::plan(3, 3, 40, true, false, 11).requests.isEmpty());
}

TEST(NavPreloadPolicy, ZoomLoadsTheClassItsEndScaleNeeds)
{
    // A 0 in atScale or atEnd means nothing is missing there, and a 0 in load means no request.
    // Direction decides between the two inputs: 2 and 1 give 1 when zooming in, while 3 and 1 give
    // 3 when zooming out.
    struct Case {
        ImageScaleType atScale, atEnd;
        bool zoomingIn;
        ImageScaleType load;
    };
    const Case cases[] = {
        {0, 0, false, 0},   // the cache suits the scale
        {2, 0, false, 2},   // at rest: the class the scale lacks
        {0, 1, true, 1},    // a zoom to actual size starts the full-size decode at once
        {2, 1, true, 1},    // ...and skips the octave on the way
        {2, 0, true, 2},    // the end is served: the scale's own class
        {3, 1, false, 3},   // zooming out never loads for the end
        {0, 8, true, 0},    // thumbnails and fit types are never loaded from here
        {9, 0, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NavPreloadPolicy::zoomLoadType(c.atScale, c.atEnd, c.zoomingIn), c.load)
            << c.atScale << " " << c.atEnd << " " << c.zoomingIn;
}

TEST(NavStepPolicy, AutoRepeatCurve)
{
    // A negative time counts as 0. At 1000 the interval only has to be within the tolerance of
    // 0.02.
    struct Case { double t, interval; };
    const Case cases[] = {{0, 0.19301}, {1, 0.08859}, {3.3, 0.04}, {1000, 0.02}, {-1, 0.19301}};
    for (const Case &c : cases)
        EXPECT_NEAR(NavStepPolicy::autoNavInterval(c.t), c.interval, 1e-4) << c.t;
    // Strictly shrinking towards the floor.
    double last = 1;
    // Steps of 0.5 are exact in binary, so this checks 20 times from 0 to 9.5. Starting last at 1
    // lets the first value, about 0.193, pass.
    for (double t = 0; t < 10; t += 0.5) {
        const double v = NavStepPolicy::autoNavInterval(t);
        EXPECT_LT(v, last);
        EXPECT_GT(v, 0.02);
        last = v;
    }
}

TEST(NavStepPolicy, PageStepsAndTitle)
{
    struct Case { qsizetype current, count, visible; bool up; qsizetype expected; };
    // A page moves by one less than the visible count, then is limited to the list: 3 + 7 = 10, 25
    // + 7 = 32 becomes 29, and 3 - 7 becomes 0. With 0 or 1 visible the index stays put, and an
    // empty list gives 0, not -1.
    const Case cases[] = {
        {3, 30, 8, true, 0}, {3, 30, 8, false, 10}, {25, 30, 8, false, 29}, {10, 30, 8, true, 3},
        {5, 30, 0, false, 5}, {5, 30, 1, true, 5}, {0, 0, 8, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NavStepPolicy::pageStepIndex(c.current, c.count, c.visible, c.up), c.expected)
            << c.current << " " << c.count << " " << c.visible << " " << c.up;

    // The index counts from 0 but the title from 1, so 6 shows as 7. A single file gets no
    // counter.
    EXPECT_EQ(NavStepPolicy::windowTitle("a.jpg", 0, 1), "a.jpg");
    EXPECT_EQ(NavStepPolicy::windowTitle("a.jpg", 6, 20), "a.jpg ( 7 of 20 )");
    // A file name is never a format.
    EXPECT_EQ(NavStepPolicy::windowTitle("%1 %ld.jpg", 0, 2), "%1 %ld.jpg ( 1 of 2 )");
}

} // namespace

#include "viewer/navigate/NavWindowPlacement.h"

namespace {

TEST(NavWindowPlacement, StoredOriginIsPulledBackOnScreen)
{
    const QRectF screen(0, 25, 1440, 875);
    const QSizeF size(300, 400);
    struct Case { QPointF in, out; };
    // The largest origin is the screen's far edge less the window size: 1440 - 300 = 1140 across
    // and 25 + 875 - 400 = 500 down.
    const Case cases[] = {
        {{100, 100}, {100, 100}}, {{1300, 100}, {1140, 100}}, {{-50, 100}, {0, 100}},
        {{100, 700}, {100, 500}}, {{100, 0}, {100, 25}},       {{5000, -5000}, {1140, 25}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NavWindowPlacement::clampedOrigin(screen, size, c.in), c.out) << c.in.x() << "," << c.in.y();
    // With an empty screen the far limit, 0 - 300 and 0 - 400, lies below the near one and must
    // win, so the order of the two limits matters.
    EXPECT_EQ(NavWindowPlacement::clampedOrigin(QRectF(), size, {10, 10}), QPointF(-300, -400));
}

} // namespace
