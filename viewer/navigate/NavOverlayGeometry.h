#pragma once
// Where the viewer's overlays sit over the image view (Qt coordinates of the
// view's parent, y down): the previous and next arrows with their hover
// strips, the toolbar's hover strip at the bottom, and the status bubble's
// container, above that strip while loading and centred on the image
// otherwise.
#include <QRectF>
#include <QSizeF>

namespace NavOverlayGeometry {

constexpr double kArrowWidth = 40;
constexpr double kArrowHeight = 80;
constexpr double kArrowInset = 12;
constexpr double kHoverWidth = 140;
constexpr double kToolbarStripHeight = 72;
constexpr double kStatusHeight = 44;

struct Layout {
    QRectF prevButton, nextButton;
    QRectF prevHover, nextHover;
    QRectF toolbarHitTest;
    QSizeF statusContainerSize;
};

// The layout over an area of the given bounds (origin 0, 0).
Layout layoutForBounds(const QSizeF &bounds);

// The origin of the status container C of height h: while loading, its bottom
// edge on the top edge of the anchor (the toolbar's place); otherwise centred
// vertically on the image view's rectangle.
QPointF statusContainerOrigin(bool loading, const QRectF &anchor, const QRectF &viewRect, double containerHeight);

}
