#pragma once
// Where a pop-up goes: the arithmetic of its frame from an anchor point, kept
// inside the area it may occupy. All in the container's Qt coordinates (y down).
//
// The anchor is the middle of the pop-up's bottom edge (its left end when
// aligned left): the pop-up opens upward from it, x = floor(ax - w / 2) (or ax)
// and bottom = floor(ay). Within a bounding area (the container's rectangle on
// the screen's available area), the frame is then moved sideways to stay
// inside; when there is no room above the anchor it opens downward from it
// instead (the arrow side flips), and a pop-up taller than both rooms gets the
// larger one, cut to its height (the caller scrolls its content).
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace PopupPlacement {

struct Result {
    QRectF frame;
    bool opensDownward = false;   // the anchor is at the top edge (the arrow points up)
    bool cut = false;             // the frame is shorter than the size asked for
};

// bounds: the area to stay in; an empty rectangle means no limit.
Result place(const QPointF &anchor, const QSizeF &size, bool alignLeft, const QRectF &bounds);

}  // namespace PopupPlacement
