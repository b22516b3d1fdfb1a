// Cutting images into grids: the draw cuts per axis and the pieces drawn,
// checked pixel by pixel on images whose pieces have distinct colours.
#include "kit/ZBMultiSliceImageView.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBTiledImageView.h"
#include "support/KitTestImages.h"

#include <QPainter>
#include <gtest/gtest.h>

using KitTestImages::cellIndex;
using KitTestImages::pieceColour;

namespace {

// One axis of a cut calculation: the length to draw, the length of the image and the cuts in it,
// with the draw cuts that must come back. An expected nullopt means the cuts are refused.
struct DivCase {
    double draw;
    double image;
    QList<double> cuts;
    std::optional<QList<double>> expected;
};

TEST(SliceDrawing, DrawCutsPerAxis)
{
    // Shrinking scales every cut: 50/100 turns 10 and 90 into 5 and 45. Growing keeps the end
    // zones at image size and stretches what lies between: at 160 the second cut is 160 - 10 =
    // 150. With four cuts drawn at 200, the fixed zones take 10 + 20 + 10 = 40, and the other 160
    // is shared by two equal zones, 80 each. Refused are no cuts, an odd number of cuts, a cut at
    // 0 or at the image's end, and an image of length 0.
    const DivCase cases[] = {
        {50, 100, {10, 90}, QList<double>{5, 45}},
        {100, 100, {10, 90}, QList<double>{10, 90}},
        {160, 100, {10, 90}, QList<double>{10, 150}},
        {200, 100, {10, 40, 60, 90}, QList<double>{10, 90, 110, 190}},
        {80, 100, {10, 40, 60, 90}, QList<double>{8, 32, 48, 72}},
        {15, 30, {5, 25}, QList<double>{3, 13}},  // 2.5 and 12.5 round away from zero
        {50, 100, {}, std::nullopt},
        {50, 100, {10}, std::nullopt},
        {50, 100, {10, 40, 60}, std::nullopt},
        {50, 100, {0, 90}, std::nullopt},
        {50, 100, {10, 100}, std::nullopt},
        {50, 0, {10, 90}, std::nullopt},
    };
    for (const DivCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw << " image " << c.image << " cuts " << c.cuts.size());
        // Comparing the optionals themselves keeps a refusal distinct from an empty list of cuts.
        EXPECT_EQ(ZBMultiSliceImageView::calcDrawDivsWithMaxDrawSize(c.draw, c.image, c.cuts), c.expected);
    }
}

// Checks every pixel of a drawn canvas against the grid the draw cuts make:
// columns from the left, rows given from the bottom of the canvas.
void expectGrid(const QImage &canvas, const QList<double> &colDraw, const QList<double> &rowDrawFromBottom)
{
    // Subtracting from the height turns the cuts round, and walking them backwards keeps the
    // result ascending: {8, 56} on a canvas 60 high becomes {4, 52}.
    QList<double> rowDrawFromTop;
    for (auto it = rowDrawFromBottom.crbegin(); it != rowDrawFromBottom.crend(); ++it)
        rowDrawFromTop.append(canvas.height() - *it);
    int wrong = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The pixel's centre is looked up, so a whole-numbered cut cannot fall on a sample:
            // with a cut at 6, column 5 asks for 5.5 and column 6 for 6.5.
            const QColor want = pieceColour(cellIndex(rowDrawFromTop, y + 0.5), cellIndex(colDraw, x + 0.5));
            // The counter is raised only on a mismatch, because && stops before it otherwise. Five
            // pixels are reported singly; later ones are just counted, so a badly wrong picture
            // does not flood the log.
            if (canvas.pixelColor(x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << canvas.pixelColor(x, y).name().toStdString()
                              << ", want " << want.name().toStdString();
        }
    }
    EXPECT_EQ(wrong, 0);
}

// One canvas size for the same image, with the draw cuts that expectGrid must find on it.
struct RepCase {
    const char *name;
    QSize canvas;
    QList<double> colDraw;            // expected column draw cuts
    QList<double> rowDrawFromBottom;  // expected row draw cuts
};

// A 30 x 24 image with caps left 6, top 4, right 10, bottom 8: the top and
// bottom caps differ, so drawing them the wrong way round shows.
TEST(SliceDrawing, NineSliceRecordKeepsEveryCapInItsCorner)
{
    // The grid's row cuts count from the top, and the far cuts follow from the caps: 30 - 10 = 20
    // across, 24 - 8 = 16 down. Seen from the bottom, the rows are cut at 8 and 24 - 4 = 20.
    const QImage image = KitTestImages::gridImage(30, 24, {6, 20}, {4, 16});
    const ZBNineSliceImageRep rep(image, QPointF(6, 4), QPointF(10, 8));
    // When growing, the far cuts keep their distance from the far edge: 100 - 10 = 90 and 60 - 4 =
    // 56. At half size everything halves: 6 and 20 become 3 and 10, 8 and 20 become 4 and 10. The
    // last case shows that each axis is worked out by itself.
    const RepCase cases[] = {
        {"grow", QSize(100, 60), {6, 90}, {8, 56}},
        {"same", QSize(30, 24), {6, 20}, {8, 20}},
        {"shrink", QSize(15, 12), {3, 10}, {4, 10}},
        {"grow one axis", QSize(100, 24), {6, 90}, {8, 20}},
    };
    for (const RepCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage canvas = KitTestImages::canvas(c.canvas.width(), c.canvas.height());
        QPainter p(&canvas);
        ZBMultiSliceImageView::drawMultiSliceImageImage(&p, rep, QRectF(canvas.rect()));
        // Drawing is finished before the pixels are read back.
        p.end();
        expectGrid(canvas, c.colDraw, c.rowDrawFromBottom);
    }
}

TEST(SliceDrawing, FourCutsStretchTwoZonesAndKeepTheMiddle)
{
    // Columns (10, 40, 60, 90) of a 100-wide image drawn 200 wide; rows from
    // the bottom (5, 15) of a 20-high image drawn 20 high.
    const QImage image = KitTestImages::gridImage(100, 20, {10, 40, 60, 90}, {5, 15});
    QImage canvas = KitTestImages::canvas(200, 20);
    QPainter p(&canvas);
    // Row cuts come before column cuts. Swapped, 40, 60 and 90 would lie outside an image 20 high.
    // The row cuts 5 and 15 are symmetric in 20, so they read the same from the top and from the
    // bottom.
    ZBMultiSliceImageView::drawMultiSliceImageImage(&p, image, QRectF(canvas.rect()), {5, 15}, {10, 40, 60, 90});
    p.end();
    expectGrid(canvas, {10, 90, 110, 190}, {5, 15});
}

TEST(SliceDrawing, DrawsAtTheRectanglesOriginAndNowhereElse)
{
    const QImage image = KitTestImages::gridImage(30, 24, {6, 20}, {4, 16});
    const ZBNineSliceImageRep rep(image, QPointF(6, 4), QPointF(10, 8));
    QImage canvas = KitTestImages::canvas(80, 50);
    QPainter p(&canvas);
    // The target covers columns 10 to 69 and rows 5 to 44. The pixels checked below lie directly
    // on either side of those borders.
    ZBMultiSliceImageView::drawMultiSliceImageImage(&p, rep, QRectF(10, 5, 60, 40));
    p.end();
    // Alpha 0 means untouched, one pixel outside the left, right, top and bottom edge in turn.
    EXPECT_EQ(canvas.pixelColor(9, 20).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(70, 20).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(30, 4).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(30, 45).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(10, 5), pieceColour(0, 0));   // top-left cap
    EXPECT_EQ(canvas.pixelColor(69, 5), pieceColour(0, 2));   // top-right cap
    EXPECT_EQ(canvas.pixelColor(10, 44), pieceColour(2, 0));  // bottom-left cap
    EXPECT_EQ(canvas.pixelColor(69, 44), pieceColour(2, 2));  // bottom-right cap
    EXPECT_EQ(canvas.pixelColor(10, 37), pieceColour(2, 0));  // bottom cap is 8 high
    // The bottom cap starts at 45 - 8 = 37, so row 36 must already belong to the middle piece.
    EXPECT_EQ(canvas.pixelColor(10, 36), pieceColour(1, 0));
    EXPECT_EQ(canvas.pixelColor(10, 8), pieceColour(0, 0));   // top cap is 4 high
    EXPECT_EQ(canvas.pixelColor(10, 9), pieceColour(1, 0));
}

TEST(SliceDrawing, InvalidCutsDrawNothingAndNoCutsStretchTheWhole)
{
    const QImage image = KitTestImages::gridImage(20, 20, {10}, {10});
    // An odd count, a first cut at 0, a last cut at the image's own length of 20, and an odd count
    // again.
    const QList<double> invalid[] = {{5}, {0, 10}, {5, 20}, {2, 4, 6}};
    for (const QList<double> &cuts : invalid) {
        // The bad cuts go on one axis while the other gets the valid {5, 15}, so one refused axis
        // must be enough to stop the whole drawing.
        for (bool asRows : {false, true}) {
            QImage canvas = KitTestImages::canvas(40, 40);
            QPainter p(&canvas);
            ZBMultiSliceImageView::drawMultiSliceImageImage(&p, image, QRectF(canvas.rect()),
                                                            asRows ? cuts : QList<double>{5, 15},
                                                            asRows ? QList<double>{5, 15} : cuts);
            p.end();
            QImage empty = KitTestImages::canvas(40, 40);
            EXPECT_EQ(canvas, empty) << "cuts of " << cuts.size() << (asRows ? " rows" : " columns");
        }
    }
    // Without cuts the whole image is stretched: each quadrant lands in its quarter.
    QImage canvas = KitTestImages::canvas(40, 40);
    QPainter p(&canvas);
    // Empty lists on both axes are a case of their own here, although the cut calculation gives
    // nullopt for them. The image doubles from 20 to 40, so its cut at 10 lands at 20.
    ZBMultiSliceImageView::drawMultiSliceImageImage(&p, image, QRectF(canvas.rect()), {}, {});
    p.end();
    EXPECT_EQ(canvas.pixelColor(0, 0), pieceColour(0, 0));
    EXPECT_EQ(canvas.pixelColor(39, 0), pieceColour(0, 1));
    EXPECT_EQ(canvas.pixelColor(0, 39), pieceColour(1, 0));
    EXPECT_EQ(canvas.pixelColor(39, 39), pieceColour(1, 1));
    EXPECT_EQ(canvas.pixelColor(10, 30), pieceColour(1, 0));
}

TEST(SliceDrawing, HighResolutionImageCutsInPoints)
{
    // The same grid at two pixels per point: cuts stay in points.
    const QImage image = KitTestImages::gridImage(30, 24, {6, 20}, {4, 16}, 2.0);
    const ZBNineSliceImageRep rep(image, QPointF(6, 4), QPointF(10, 8));
    // The size is in points too, so the caps subtract from 30 and 24 and the picture has the same
    // draw cuts as at one pixel per point.
    EXPECT_EQ(rep.imageSize(), QSizeF(30, 24));
    QImage canvas = KitTestImages::canvas(100, 60);
    QPainter p(&canvas);
    ZBMultiSliceImageView::drawMultiSliceImageImage(&p, rep, QRectF(canvas.rect()));
    p.end();
    expectGrid(canvas, {6, 90}, {8, 56});
}

TEST(SliceDrawing, RowsGivenFromTheTopAreStoredFromTheBottom)
{
    ZBMultiSliceImageView view;
    const QImage image = KitTestImages::gridImage(10, 40, {}, {});
    // With a height of 40 these rows turn into {40 - 30, 40 - 10}, which is the same list; only
    // the uneven rows further down reveal the turning.
    view.setBackgroundImage(image, {10, 30}, {3, 7});
    EXPECT_EQ(view.imageRowDivValues(), (QList<double>{10, 30}));
    EXPECT_EQ(view.imageColDivValues(), (QList<double>{3, 7}));
    view.setBackgroundImage(image, {5, 30}, {});
    // 40 - 30 = 10 and 40 - 5 = 35, again in ascending order.
    EXPECT_EQ(view.imageRowDivValues(), (QList<double>{10, 35}));
    // Empty lists replace the earlier cuts instead of leaving them in place.
    view.setBackgroundImage(image, {}, {});
    EXPECT_TRUE(view.imageRowDivValues().isEmpty());
}

TEST(SliceDrawing, NineSliceViewPaintsTheRecordOverItsBounds)
{
    const QImage image = KitTestImages::gridImage(30, 24, {6, 20}, {4, 16});
    auto rep = ZBNineSliceImageRep::make(image, QPointF(6, 4), QPointF(10, 8));
    ZBNineSliceImageView view(QRect(0, 0, 100, 60), rep);
    // The record's caps become cuts in the view: the bottom cap 8 and 24 - 4 = 20 for the rows,
    // the left cap 6 and 30 - 10 = 20 for the columns.
    EXPECT_EQ(view.imageRowDivValues(), (QList<double>{8, 20}));
    EXPECT_EQ(view.imageColDivValues(), (QList<double>{6, 20}));
    QImage canvas = KitTestImages::canvas(100, 60);
    // DrawChildren alone leaves out the window background, which would otherwise fill the
    // transparent canvas and hide what the view itself paints.
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    expectGrid(canvas, {6, 90}, {8, 56});

    // A record without image leaves nothing to draw.
    view.setBackgroundImageRep(ZBNineSliceImageRep::make(QImage(), QPointF(6, 4), QPointF(10, 8)));
    QImage blank = KitTestImages::canvas(100, 60);
    view.render(&blank, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(blank, KitTestImages::canvas(100, 60));
}

TEST(SliceDrawing, ContentsCentreIsMeasuredFromTheBottomLeft)
{
    const QImage image = KitTestImages::gridImage(40, 20, {}, {});
    // Equal caps give the same answer from either end, so this case checks only the fractions:
    // 10/40, 5/20, and half of each side left between the caps.
    EXPECT_EQ(ZBNineSliceImageRep(image, QPointF(10, 5), QPointF(10, 5)).contentsCenterForLayer(),
              QRectF(0.25, 0.25, 0.5, 0.5));
    // The uneven caps show the direction: y is the bottom cap, 6/20 = 0.3, where the top cap would
    // give 0.1. The centre measures 28/40 by 12/20.
    EXPECT_EQ(ZBNineSliceImageRep(image, QPointF(4, 2), QPointF(8, 6)).contentsCenterForLayer(),
              QRectF(0.1, 0.3, 0.7, 0.6));
    // An image without size allows no fractions, so the whole unit square is the centre.
    EXPECT_EQ(ZBNineSliceImageRep(QImage(), QPointF(4, 2), QPointF(8, 6)).contentsCenterForLayer(),
              QRectF(0, 0, 1, 1));
}

TEST(SliceDrawing, TiledViewSamePixelsAndBottomAnchoredTiles)
{
    ZBTiledImageView view;
    view.setTileImage(KitTestImages::gridImage(1, 1, {}, {}));
    EXPECT_TRUE(view.samePixels());
    view.setTileImage(KitTestImages::gridImage(64, 64, {}, {}));
    EXPECT_TRUE(view.samePixels());
    // This setter takes the flag from the caller, whereas the plain one gave true for both sizes
    // above.
    view.setTileImageSamePixels(KitTestImages::gridImage(10, 10, {}, {5}), false);
    EXPECT_FALSE(view.samePixels());

    // Tiles of 10 x 10 (top half piece 0, bottom half piece 1) in a view 25 high:
    // the lowest row of the view is the bottom half of a tile.
    view.resize(30, 25);
    QImage canvas = KitTestImages::canvas(30, 25);
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    // Counted up from the bottom, the tiles start at rows 15, 5 and -5. Bottom halves fill rows 20
    // to 24, 10 to 14 and 0 to 4, the last from a tile cut off by the top edge.
    for (int y : {24, 20, 14, 10, 4, 0})
        EXPECT_EQ(canvas.pixelColor(3, y), pieceColour(1, 0)) << y;
    for (int y : {19, 15, 9, 5})
        EXPECT_EQ(canvas.pixelColor(3, y), pieceColour(0, 0)) << y;
}

}  // namespace
