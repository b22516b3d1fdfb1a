/*
 * Computes a pop-up's frame in two stages: first the free position above the anchor, then, if
 * there are bounds, a sideways shift and a choice between opening up, opening down and cutting the
 * height. It keeps no state.
 */
#include "kit/PopupPlacement.h"

#include <algorithm>
#include <cmath>

namespace PopupPlacement {

namespace {

// Start kept within [low, high - length]; at low when the length does not fit.
qreal keepInside(qreal start, qreal length, qreal low, qreal high)
{
    // Handled first because std::clamp needs a lower limit that is not above the upper one.
    if (length >= high - low)
        return low;
    return std::clamp(start, low, high - length);
}

}  // namespace

Result place(const QPointF &anchor, const QSizeF &size, bool alignLeft, const QRectF &bounds)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal x = alignLeft ? anchor.x() : std::floor(anchor.x() - w / 2);
    const qreal bottom = std::floor(anchor.y());
    Result r;
    r.frame = QRectF(x, bottom - h, w, h);
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return r;

    r.frame.moveLeft(keepInside(x, w, bounds.left(), bounds.right()));
    const qreal ay = std::clamp(bottom, bounds.top(), bounds.bottom());
    const qreal roomAbove = ay - bounds.top();
    const qreal roomBelow = bounds.bottom() - ay;
    qreal top;
    qreal height = h;
    // Above wins whenever it fits. With bounds 0 to 300, an anchor at 50 and height 120, the room
    // above is 50 and below 250, so the pop-up spans 50 to 170.
    if (h <= roomAbove) {
        top = ay - h;
    } else if (h <= roomBelow) {
        top = ay;
        r.opensDownward = true;
    } else if (roomAbove >= roomBelow) {
        height = roomAbove;
        top = bounds.top();
    } else {
        height = roomBelow;
        top = ay;
        r.opensDownward = true;
    }
    r.cut = height < h;
    r.frame = QRectF(r.frame.left(), top, w, height);
    return r;
}

}  // namespace PopupPlacement
