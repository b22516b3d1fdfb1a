/*
 * Lists the grid blocks a rectangle touches and decides whether a coarse tile still shows between
 * finer ones. Both work in image pixels, and blocks start at multiples of 510.
 */
#include "viewer/render/TileLayout.h"

#include <algorithm>
#include <cmath>

QList<TileBlock> TileLayout::blocksForRect(const QRectF &rect, qint64 width, qint64 height)
{
    QList<TileBlock> blocks;
    // The negated comparisons also reject NaN sizes.
    if (width <= 0 || height <= 0 || !(rect.width() > 0) || !(rect.height() > 0))
        return blocks;
    // The far edge is rounded up: a block that is partly visible at the
    // right or bottom is still drawn.
    const double x0 = std::max(0.0, rect.x()), y0 = std::max(0.0, rect.y());
    const double x1 = std::min(double(width), std::ceil(rect.x() + rect.width()));
    const double y1 = std::min(double(height), std::ceil(rect.y() + rect.height()));
    // Rounds down to a block start: x from 600 to 1030 in an image 1200 wide gives blocks at 510
    // and 1020, the second only 180 wide.
    const qint64 firstX = qint64(std::floor(x0 / kBlockSize)) * kBlockSize;
    const qint64 firstY = qint64(std::floor(y0 / kBlockSize)) * kBlockSize;
    for (qint64 X = firstX; double(X) < x1; X += kBlockSize) {
        for (qint64 Y = firstY; double(Y) < y1; Y += kBlockSize) {
            TileBlock b;
            b.key = tileKey(X, Y);
            b.left = int(X);
            b.top = int(Y);
            b.width = int(std::min<qint64>(width - X, kBlockSize));
            b.height = int(std::min<qint64>(height - Y, kBlockSize));
            blocks.append(b);
        }
    }
    return blocks;
}

bool TileLayout::fitinTileNeeded(const QRectF &fitinTileRaw, const QRectF &visibleRaw,
                                 const QList<QRectF> &normalTilesRaw)
{
    const QRectF part = fitinTileRaw.intersected(visibleRaw);
    if (part.isEmpty())
        return false;
    // Areas are simply summed, so the result is right only if the normal tiles do not overlap one
    // another, as grid blocks do not.
    double covered = 0;
    for (const QRectF &n : normalTilesRaw) {
        const QRectF c = part.intersected(n);
        if (!c.isEmpty())
            covered += c.width() * c.height();
    }
    return covered < 0.9999999 * part.width() * part.height();
}
