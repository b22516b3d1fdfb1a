// The image browser grid's arithmetic: cell frames for zoom values and
// widths, the rows a scrolled viewport shows, hit testing, keyboard moves,
// drop indexes, the selection rules, and the bounded cell-image cache.
#include "platform/ImageBrowserLayout.h"
#include "platform/ImageBrowserSelection.h"
#include "platform/ImageBrowserThumbnailCache.h"

#include <gtest/gtest.h>

namespace {

using Move = ImageBrowserLayout::Move;

std::set<qsizetype> S(std::initializer_list<qsizetype> l) { return std::set<qsizetype>(l); }

}

TEST(ImageBrowserLayout, CellFramesFollowZoomAndWidth)
{
    struct Case {
        double zoom, width;
        int columns;
        qsizetype index;
        QRectF frame;
    } cases[] = {
        // zoom 0: 48-point image box, cell 64 x 84; 11 columns in 800 with 8 between.
        {0.0, 800, 11, 0, {8, 8, 64, 84}},
        {0.0, 800, 11, 11, {8, 100, 64, 84}},
        {0.0, 800, 11, 12, {80, 100, 64, 84}},
        // zoom 1: 320-point box, cell 336 x 356; two columns, the rest spread evenly.
        {1.0, 800, 2, 1, {800.0 / 3 * 0 + 128.0 / 3 * 2 + 336, 8, 336, 356}},
        // The stored default zoom 0.45: 170-point box, 4 columns in 800.
        {0.45, 800, 4, 5, {11.2 * 2 + 186, 8 + 206 + 8, 186, 206}},
        // Narrower than one cell: still one column.
        {1.0, 100, 1, 1, {8, 8 + 356 + 8, 336, 356}},
        // Out-of-range zoom values are clamped.
        {7.0, 800, 2, 0, {128.0 / 3, 8, 336, 356}},
    };
    for (const Case &c : cases) {
        const ImageBrowserLayout layout(20, c.width, c.zoom, true);
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " width " << c.width << " index " << c.index);
        EXPECT_EQ(layout.columns(), c.columns);
        const QRectF f = layout.cellFrame(c.index);
        EXPECT_NEAR(f.x(), c.frame.x(), 1e-9);
        EXPECT_NEAR(f.y(), c.frame.y(), 1e-9);
        EXPECT_EQ(f.size(), c.frame.size());
    }
    const ImageBrowserLayout layout(20, 800, 0, true);
    EXPECT_TRUE(layout.cellFrame(20).isNull());
    EXPECT_TRUE(layout.cellFrame(-1).isNull());
    // Without titles the cell is square.
    EXPECT_EQ(ImageBrowserLayout(1, 800, 0, false).cellSize(), QSizeF(64, 64));
}

TEST(ImageBrowserLayout, ImageFramesFitThePictureIntoTheBox)
{
    const ImageBrowserLayout layout(4, 800, 0.45, true);   // box 170 at (19.2, 16)
    const QRectF box = layout.imageBoxFrame(0);
    EXPECT_EQ(box.size(), QSizeF(170, 170));
    // Landscape: full width, resting on the box's bottom.
    const QRectF wide = layout.imageFrame(0, QSizeF(160, 120));
    EXPECT_EQ(wide.size(), QSizeF(170, 128));   // smaller than the box: enlarged to it
    EXPECT_EQ(wide.bottom(), box.bottom());
    const QRectF big = layout.imageFrame(0, QSizeF(1600, 800));
    EXPECT_EQ(big.size(), QSizeF(170, 85));
    const QRectF tall = layout.imageFrame(0, QSizeF(300, 600));
    EXPECT_EQ(tall.size(), QSizeF(85, 170));
    EXPECT_NEAR(tall.center().x(), box.center().x(), 0.5);
    // Unknown size: the whole box.
    EXPECT_EQ(layout.imageFrame(0, QSizeF()), box);
}

TEST(ImageBrowserLayout, VisibleRowsHitTestingAndBands)
{
    // 11 columns of 64 x 84 cells, rows every 92 points from y = 8.
    const ImageBrowserLayout layout(100, 800, 0, true);
    EXPECT_EQ(layout.rows(), 10);
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 8 + 10 * 92);
    struct Range {
        double top, height;
        qsizetype first, end;
    } ranges[] = {
        {0, 92, 0, 11},      // row 0 only
        {92, 92, 11, 22},    // row 0 ends at 92: only row 1
        {50, 92, 0, 22},     // rows 0 and 1 in part
        {900, 500, 99, 100}, // the last, partial row
        {5000, 100, 100, 100},
        {0, 0, 0, 0},
    };
    for (const Range &r : ranges) {
        const auto [first, end] = layout.visibleRange(r.top, r.height);
        EXPECT_EQ(first, r.first) << r.top;
        EXPECT_EQ(end, r.end) << r.top;
    }
    struct Hit {
        QPointF point;
        std::optional<qsizetype> index;
    } hits[] = {
        {{8, 8}, 0},     {{71.5, 91.5}, 0}, {{76, 50}, std::nullopt},  // gap between columns
        {{10, 95}, std::nullopt},                                      // gap between rows
        {{90, 110}, 12}, {{82, 836 + 20}, std::nullopt},               // past the last item (99)
        {{10, 836 + 20}, 99}, {{-1, 10}, std::nullopt},
    };
    for (const Hit &h : hits)
        EXPECT_EQ(layout.indexAtPoint(h.point), h.index) << h.point.x() << "," << h.point.y();
    // A band from inside cell 0 to inside cell 13 touches 0, 1, 2 and 11, 12, 13.
    EXPECT_EQ(layout.indexesInRect(QRectF(QPointF(160, 140), QPointF(40, 40))),
              (QList<qsizetype>{0, 1, 2, 11, 12, 13}));
    EXPECT_TRUE(layout.indexesInRect(QRectF(74, 0, 4, 4)).isEmpty());
}

TEST(ImageBrowserLayout, KeyboardMovesAndDropIndexes)
{
    const ImageBrowserLayout layout(100, 800, 0, true);   // 11 columns, last row holds only 99
    struct Case {
        std::optional<qsizetype> from;
        Move move;
        std::optional<qsizetype> to;
    } cases[] = {
        {5, Move::Down, 16},       {95, Move::Down, 99},   // to the last item below
        {99, Move::Down, 99},      {3, Move::Up, 3},       {20, Move::Up, 9},
        {0, Move::Left, 0},        {99, Move::Right, 99},  {std::nullopt, Move::Right, 0},
        {std::nullopt, Move::Left, 99}, {5, Move::PageDown, 27}, {27, Move::PageUp, 5},
        {3, Move::PageUp, 3},      {40, Move::Home, 0},    {40, Move::End, 99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(layout.moveFrom(c.from, c.move, 2), c.to) << (c.from ? *c.from : -1) << " " << int(c.move);
    EXPECT_EQ(ImageBrowserLayout(0, 800, 0, true).moveFrom(0, Move::Right, 1), std::nullopt);

    // Left half of cell 1: before it; right half: after it; below everything: the end.
    EXPECT_EQ(layout.dropIndexAtPoint(QPointF(82, 40)), 1);
    EXPECT_EQ(layout.dropIndexAtPoint(QPointF(140, 40)), 2);
    EXPECT_EQ(layout.dropIndexAtPoint(QPointF(10, 5000)), 100);
}

TEST(ImageBrowserSelection, ClicksBandsAndKeysFollowTheRules)
{
    using M = ImageBrowserSelection::Modifier;
    ImageBrowserSelection s;
    EXPECT_TRUE(s.clickItem(3, M::None));
    EXPECT_EQ(s.indexes(), S({3}));
    s.clickItem(6, M::Extend);   // range from the anchor
    EXPECT_EQ(s.indexes(), S({3, 4, 5, 6}));
    s.clickItem(1, M::Extend);   // the anchor stays at 3
    EXPECT_EQ(s.indexes(), S({1, 2, 3}));
    s.clickItem(8, M::Toggle);
    EXPECT_EQ(s.indexes(), S({1, 2, 3, 8}));
    s.clickItem(2, M::Toggle);
    EXPECT_EQ(s.indexes(), S({1, 3, 8}));
    s.clickItem(10, M::Toggle | M::Extend);   // adds the range from the new anchor 2
    EXPECT_EQ(s.indexes(), S({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(s.clickBackground(M::Extend));   // modified background clicks keep the selection
    EXPECT_TRUE(s.clickBackground(M::None));
    EXPECT_TRUE(s.isEmpty());

    // Rubber bands: plain replaces, Shift adds, Ctrl toggles against the start.
    s.setIndexes(S({1, 2}));
    s.beginRubberBand(M::None);
    s.updateRubberBand({5, 6});
    EXPECT_EQ(s.indexes(), S({5, 6}));
    s.beginRubberBand(M::Extend);
    s.updateRubberBand({7});
    EXPECT_EQ(s.indexes(), S({5, 6, 7}));
    s.updateRubberBand({});   // the band shrank back: the start again
    EXPECT_EQ(s.indexes(), S({5, 6}));
    s.beginRubberBand(M::Toggle);
    s.updateRubberBand({6, 8});
    EXPECT_EQ(s.indexes(), S({5, 8}));

    EXPECT_TRUE(s.selectAll(4));
    EXPECT_EQ(s.indexes(), S({0, 1, 2, 3}));
    EXPECT_TRUE(s.clampToCount(2));
    EXPECT_EQ(s.indexes(), S({0, 1}));

    // Keys: a move selects one; Shift extends from the anchor.
    s.moveTo(4, false);
    s.moveTo(6, true);
    EXPECT_EQ(s.indexes(), S({4, 5, 6}));
    s.moveTo(2, true);
    EXPECT_EQ(s.indexes(), S({2, 3, 4}));
    EXPECT_EQ(s.focus(), 2);

    // Single selection: every rule leaves one index.
    ImageBrowserSelection single;
    single.setAllowsMultipleSelection(false);
    single.clickItem(1, M::None);
    single.clickItem(4, M::Extend);
    EXPECT_EQ(single.indexes().size(), 1u);
    EXPECT_FALSE(single.selectAll(5));
}

TEST(ImageBrowserSelection, MovedItemsAreFoundAtTheirNewPlaces)
{
    struct Case {
        QList<qsizetype> moved;
        qsizetype destination;
        QList<qsizetype> after;
    } cases[] = {
        {{1, 2}, 5, {3, 4}},       // forward: two items leave before the destination
        {{4, 5}, 1, {1, 2}},       // backward
        {{0, 6}, 3, {2, 3}},       // from both sides
        {{2}, 2, {2}},             // onto itself
        {{3}, 10, {9}},            // to the end of ten items
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageBrowserSelection::indexesAfterMove(c.moved, c.destination), c.after) << c.destination;
}

TEST(ImageBrowserThumbnailCache, KeepsTheMostRecentlyUsedWithinItsCapacity)
{
    ImageBrowserThumbnailCache cache(3);
    QImage img(4, 2, QImage::Format_ARGB32_Premultiplied);
    for (const char *uid : {"a", "b", "c"})
        cache.insert(QString::fromLatin1(uid), img);
    EXPECT_FALSE(cache.image("a").isNull());   // a is now the most recent
    cache.insert("d", img);                    // b, the oldest, leaves
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("a"));
    cache.insert("bad", QImage());   // a failure is remembered
    EXPECT_TRUE(cache.failed("bad"));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.imageSize("a"), QSize(4, 2));
    cache.setCapacity(1);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.contains("bad"));
}
