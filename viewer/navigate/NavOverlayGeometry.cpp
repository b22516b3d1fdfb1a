/*
 * Computes the overlay rectangles from sizes alone and keeps no state.
 */
#include "viewer/navigate/NavOverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace NavOverlayGeometry {

Layout layoutForBounds(const QSizeF &bounds)
{
    const double w = std::max(0.0, bounds.width());
    const double h = std::max(0.0, bounds.height());
    Layout l;
    // A view lower than the strip gives it its whole height, leaving no hover area above.
    const double strip = std::min(kToolbarStripHeight, h);
    const double above = h - strip;
    // For a height of 672, above is 600 and y is 300 - 40 = 260.
    const double y = std::floor(above / 2 - kArrowHeight / 2);
    l.prevButton = QRectF(kArrowInset, y, kArrowWidth, kArrowHeight);
    l.nextButton = QRectF(w - kArrowInset - kArrowWidth, y, kArrowWidth, kArrowHeight);
    // Capped at half the width so the two sides cannot overlap: a width of 200 gives 100 each.
    const double hover = std::min(kHoverWidth, w / 2);
    l.prevHover = QRectF(0, 0, hover, above);
    l.nextHover = QRectF(w - hover, 0, hover, above);
    l.toolbarHitTest = QRectF(0, above, w, strip);
    l.statusContainerSize = QSizeF(w, kStatusHeight);
    return l;
}

QPointF statusContainerOrigin(bool loading, const QRectF &anchor, const QRectF &viewRect, double containerHeight)
{
    if (loading)
        return QPointF(anchor.x(), anchor.y() - containerHeight);
    return QPointF(viewRect.x(), std::floor(viewRect.y() + viewRect.height() / 2 - containerHeight / 2));
}

}
