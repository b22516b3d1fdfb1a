// The block grid under a rectangle and the fit-in underlay choice.
#include "viewer/render/TileLayout.h"

#include <gtest/gtest.h>

namespace {
// Keeps the blocks in the order they were returned, so comparing the result checks order as well
// as membership.
QList<qint64> keys(const QList<TileBlock> &blocks)
{
    QList<qint64> k;
    for (const TileBlock &b : blocks)
        k.append(b.key);
    return k;
}
} // namespace

TEST(TileLayout, BlocksUnderRectangles)
{
    struct Case {
        const char *name;
        QRectF rect;
        qint64 w, h;
        // Expected keys hold the column in the upper 16 bits and the row in the lower, listed
        // column by column. In the inner window, x from 520 to 1120 crosses the column edge at
        // 1020 while y from 530 to 540 stays in row 1, giving 0x10001 and 0x20001.
        QList<qint64> keys;
    } cases[] = {
        {"1020 x 511 whole", QRectF(0, 0, 1020, 511), 1020, 511, {0x00000, 0x00001, 0x10000, 0x10001}},
        {"top-left quarter of 2000 x 2000", QRectF(0, 0, 1000, 1000), 2000, 2000, {0x00000, 0x00001, 0x10000, 0x10001}},
        // A fractional far edge (a reduced image's mapped rectangle) still
        // reaches into the next column and row.
        {"partly visible last column", QRectF(0, 0, 510.4, 100), 1100, 700, {0x00000, 0x10000}},
        {"partly visible last row", QRectF(600, 0, 10, 510.5), 1100, 700, {0x10000, 0x10001}},
        {"inner window", QRectF(520, 530, 600, 10), 2000, 2000, {0x10001, 0x20001}},
        {"clipped to the image", QRectF(-50, -50, 5000, 5000), 600, 400, {0x00000, 0x10000}},
        {"empty", QRectF(10, 10, 0, 10), 600, 400, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys(TileLayout::blocksForRect(c.rect, c.w, c.h)), c.keys);
    }
}

TEST(TileLayout, EdgeBlocksAreCutAtTheImage)
{
    // 1020 is exactly two columns of 510, but a height of 511 leaves one pixel for the second row,
    // so the blocks at index 1 and 3 are one pixel high.
    const QList<TileBlock> blocks = TileLayout::blocksForRect(QRectF(0, 0, 1020, 511), 1020, 511);
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[1].top, 510);
    EXPECT_EQ(blocks[1].height, 1);
    EXPECT_EQ(blocks[2].left, 510);
    EXPECT_EQ(blocks[2].width, 510);
    EXPECT_EQ(blocks[3].height, 1);
}

TEST(TileLayout, FitinTileNeededWhereTheFinerTilesLeaveAGap)
{
    // Only the part of the view lying on this tile matters: a view starting at x 2000 misses it,
    // so even an empty list needs no underlay. In the gap case, x from 510 to 800 stays uncovered.
    const QRectF fitTile(0, 0, 1000, 1000);
    struct Case {
        const char *name;
        QRectF visible;
        QList<QRectF> normal;
        bool needed;
    } cases[] = {
        {"no normal tiles", QRectF(0, 0, 500, 500), {}, true},
        {"covered exactly", QRectF(0, 0, 500, 500), {QRectF(0, 0, 510, 510)}, false},
        {"covered by two", QRectF(0, 0, 800, 400), {QRectF(0, 0, 510, 510), QRectF(510, 0, 510, 510)}, false},
        {"one gap", QRectF(0, 0, 800, 400), {QRectF(0, 0, 510, 510)}, true},
        {"outside the view", QRectF(2000, 0, 100, 100), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileLayout::fitinTileNeeded(fitTile, c.visible, c.normal), c.needed);
    }
}
