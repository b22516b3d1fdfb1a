#pragma once
// The grid of 510 x 510 pixel blocks an image is cut into, and the choice of
// the fit-in tiles that must show beneath the finer tiles while zooming.
#include <QList>
#include <QRectF>
#include <QtGlobal>

struct TileBlock {
    qint64 key = 0;   // column index x 0x10000 + row index
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class TileLayout {
public:
    static constexpr int kBlockSize = 510;

    // Key of the block whose left and top are (left, top) image pixels.
    static qint64 tileKey(qint64 left, qint64 top) { return (left / kBlockSize) * 0x10000 + top / kBlockSize; }

    // Every block of a width x height image that meets rect (image pixels),
    // column by column, top to bottom. A block that is only partly inside
    // rect counts, at either end.
    static QList<TileBlock> blocksForRect(const QRectF &rect, qint64 width, qint64 height);

    // Whether a fit-in tile (its raw-pixel rectangle) must be drawn: the part
    // of it inside the visible raw rectangle is not (all but 1e-7 of its
    // area) covered by the normal tiles' raw rectangles. A tile outside the
    // visible rectangle is never needed.
    static bool fitinTileNeeded(const QRectF &fitinTileRaw, const QRectF &visibleRaw,
                                const QList<QRectF> &normalTilesRaw);
};
