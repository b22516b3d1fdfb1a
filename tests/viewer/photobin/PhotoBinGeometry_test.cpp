// The strip's arithmetic: frames, visible ranges, page counts, hit testing,
// free scrolling with its end stops, where a swipe settles, and the bin's
// capacity that the viewer's cache keeps loaded.
#include "viewer/photobin/PhotoBinGeometry.h"

#include <gtest/gtest.h>

namespace {

// Items 66 x 56 (pitch 70) in a 700 x 76 clip area at x 0.
PhotoBinGeometry strip(quint64 count, double frameX = 0, double clipWidth = 700)
{
    PhotoBinGeometry g(QSizeF(66, 56));
    g.setItemCount(count);
    g.setSuperBounds(QRectF(0, 0, clipWidth, 76));
    g.setStripFrame(QRectF(frameX, 0, double(count) * 70 + 4, 76));
    return g;
}

} // namespace

TEST(PhotoBinGeometry, FramesRangesAndPageCountsFollowTheCurrentItem)
{
    struct Row {
        quint64 count, current;
        double x;                 // strip x that centres the current item
        quint64 first, length;    // visible range of that frame
        quint64 wholePage;        // whole pitches of the page
    } rows[] = {
        {10, 0, 313, 0, 6, 10},       // only items 0..5 are on screen, yet 10 pitches fit
        {30, 20, -1087, 15, 11, 9},
        {0, 0, 313, 0, 0, 10},        // no items: 4 points wide, nothing visible
        {17, 16, -807, 11, 6, 9},     // the range is capped by the count
        {1000, 500, -34687, 495, 11, 9},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.count << " items, current " << r.current);
        PhotoBinGeometry g = strip(r.count);
        const QRectF f = g.frameRectByIndex(r.current);
        EXPECT_DOUBLE_EQ(f.x(), r.x);
        EXPECT_DOUBLE_EQ(f.width(), double(r.count) * 70 + 4);
        const PhotoBinRange range = g.visibleItemRangeByFrame(f);
        EXPECT_EQ(range.location, r.first);
        EXPECT_EQ(range.length, r.length);
        EXPECT_EQ(g.wholeVisibleItemCountOfCurPage(r.current), r.wholePage);
    }
}

TEST(PhotoBinGeometry, WithoutSuperviewEverythingIsEmpty)
{
    PhotoBinGeometry g(QSizeF(66, 56));
    g.setItemCount(10);
    EXPECT_EQ(g.frameRectByIndex(3), QRectF());
    EXPECT_EQ(g.visibleItemRangeByFrame(QRectF(0, 0, 704, 76)), PhotoBinRange{});
    EXPECT_EQ(g.wholeVisibleItemCountOfCurPage(3), 0u);
    EXPECT_FALSE(g.settleTargetForDelta(10).has_value());
}

TEST(PhotoBinGeometry, HitTestingFindsItemsAndRefusesGapsBandsAndTheEnd)
{
    const PhotoBinGeometry g = strip(10);   // band: y 10 to 66
    struct Row {
        QPointF p;
        std::optional<quint64> index;
    } rows[] = {
        {{3.9, 30}, std::nullopt},   // before the first item
        {{4, 30}, 0},
        {{69.9, 30}, 0},             // 65.9 into the item: still inside
        {{72, 30}, std::nullopt},    // 68 into pitch 0: the gap after item 0
        {{74, 30}, 1},
        {{74, 9.9}, std::nullopt},   // above the band
        {{74, 10}, 1},
        {{74, 66}, std::nullopt},    // the band ends at 66
        {{4 + 9 * 70 + 10, 30}, 9},
        {{4 + 10 * 70 + 10, 30}, std::nullopt},   // beyond the last item
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.p.x() << ", " << r.p.y());
        EXPECT_EQ(g.itemIndexByPosition(r.p), r.index);
    }
    EXPECT_FALSE(strip(0).itemIndexByPosition(QPointF(10, 30)).has_value());
}

TEST(PhotoBinGeometry, FreeScrollingStopsWithTheCentreLineAtEitherEnd)
{
    struct Row {
        double frameX, delta, expectedX;
        bool reach;
    } rows[] = {
        {313, 10, 323, false},
        {313, 100, 350, true},        // the first edge would pass the centre line
        {-300, -50, -350, false},
        {-300, -100, -354, true},     // 10 items: width 704, the last edge stops at 350
        {350, 0, 350, true},          // already at the stop
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.frameX << " by " << r.delta);
        bool reach = !r.reach;
        const QRectF f = strip(10, r.frameX).frameRectByDelta(r.delta, &reach);
        EXPECT_DOUBLE_EQ(f.x(), r.expectedX);
        EXPECT_EQ(reach, r.reach);
    }
}

TEST(PhotoBinGeometry, ASwipeSettlesOneItemFurtherInItsDirection)
{
    // The clip centre is at strip x 350 - frameX.
    struct Row {
        quint64 count;
        double frameX, delta;
        std::optional<quint64> target;
    } rows[] = {
        // Positive delta, centre line in the gap after item 7 (strip x 4 + 7 * 70 + 68 = 562):
        // half an item back finds item 7, the step for the direction gives 6.
        {20, 350 - 562 - 5, 5, 6},
        // Negative delta, centre over item 7: one further, item 8.
        {20, 350 - 530 + 5, -5, 8},
        // Negative delta over the last item stays on it.
        {10, 350 - (4 + 9 * 70 + 30) + 2, -2, 9},
        // Positive delta over item 0 stays on 0.
        {10, 350 - 34 - 2, 2, 0},
        // Momentum reaching the ends: first item for a positive delta, last for any other.
        {10, 340, 50, 0},
        {10, -340, -50, 9},
        // No items at all and an end reached: back to the current item.
        {0, 346, -50, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.count << " items at " << r.frameX << " by " << r.delta);
        EXPECT_EQ(strip(r.count, r.frameX).settleTargetForDelta(r.delta), r.target);
    }
}

TEST(PhotoBinGeometry, TheCacheKeepsEveryItemTheBinCanShow)
{
    // The capacity follows the bin's width, not the main screen's: on a
    // wider second screen no shown item falls outside the keep window.
    for (double width : {300.0, 700.0, 1440.0, 2560.0, 3840.0}) {
        const quint64 capacity = PhotoBinCapacity::maxVisibleItemCount(70.5, width, 1440);
        PhotoBinGeometry g(QSizeF(66.5, 56));
        g.setItemCount(100000);
        g.setSuperBounds(QRectF(0, 0, width, 76));
        for (double x = -20000; x < -19000; x += 3.7) {
            const PhotoBinRange range = g.visibleItemRangeByFrame(QRectF(x, 0, 7050004, 76));
            ASSERT_LE(range.length, capacity) << "width " << width << " at " << x;
        }
    }
    EXPECT_EQ(PhotoBinCapacity::maxVisibleItemCount(0, 700, 1440), 40u);        // pitch unknown
    EXPECT_EQ(PhotoBinCapacity::maxVisibleItemCount(70, 0, 1440), 22u);         // no bin width yet: the screen
    EXPECT_EQ(PhotoBinCapacity::maxVisibleItemCount(70, 2560, 1440), 38u);
}
