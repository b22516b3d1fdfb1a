#pragma once
// The arithmetic of edit mode's preview and panel placement, without widgets.
// The clip keeps a chosen point of its document at its centre; that point is
// normalised to 0 … 1000 on each axis of the document's size, measured from
// the document's bottom-left corner (y up, converted once to Qt's y-down).
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace EditPreviewGeometry {

// The zoom that fits an image of the given size into the bounds: 1 when it
// fits, else the smaller ratio (never above 1), in single precision.
double fitZoom(const QSizeF &imageSize, const QSizeF &boundsSize);
// The document's frame in the clip (y down) for a normalised centre.
QRectF documentFrame(const QSizeF &clipSize, const QSizeF &documentSize, const QPointF &center);
// The centre after panning by (dx, dy) points (y up), kept within 0 … 1000;
// an empty document leaves it as it is.
QPointF pannedCenter(const QPointF &center, double dx, double dy, const QSizeF &documentSize);
// The panel's top-left corner (y down): the stored frame's, else 400 points
// left of the screen's right edge with its bottom 100 points above the
// screen's bottom.
QPointF panelOrigin(const std::optional<QRectF> &storedFrame, const QRectF &screenFrame, const QSizeF &panelSize);

} // namespace EditPreviewGeometry
