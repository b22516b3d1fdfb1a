/*
 * Pure arithmetic for placing a zoomed document and its panel. Positions are worked out with y up
 * and then flipped to y down, and a view center is held in thousandths of the document, so it
 * survives a change of zoom.
 */
#include "editing/edit/EditPreviewGeometry.h"

#include "kit/FlippedGeometry.h"

#include <algorithm>
#include <cmath>

namespace EditPreviewGeometry {

double fitZoom(const QSizeF &imageSize, const QSizeF &boundsSize)
{
    const double w = imageSize.width(), h = imageSize.height();
    const double bw = boundsSize.width(), bh = boundsSize.height();
    if (bw >= w && bh >= h)
        return 1.0;
    // Prevents division by zero; the negated test also catches NaN.
    if (!(w > 0) || !(h > 0))
        return 1.0;
    // Never enlarges: 4000x3000 in 1000x600 gives min(1, 0.25, 0.2) = 0.2.
    const float zoom = std::min({1.0f, float(bw) / float(w), float(bh) / float(h)});
    return double(zoom);
}

QRectF documentFrame(const QSizeF &clipSize, const QSizeF &documentSize, const QPointF &center)
{
    // Center 500 on a 1000-wide document is 500; in an 800-wide clip the left edge lands at 400 -
    // 500 = -100.
    const double nx = center.x() / 1000.0 * documentSize.width();
    const double ny = center.y() / 1000.0 * documentSize.height();
    const QRectF yUp(clipSize.width() / 2 - nx, clipSize.height() / 2 - ny, documentSize.width(),
                     documentSize.height());
    return FlippedGeometry::flipRect(yUp, clipSize.height());
}

QPointF pannedCenter(const QPointF &center, double dx, double dy, const QSizeF &documentSize)
{
    QPointF c = center;
    // An empty document leaves that axis unchanged.
    if (documentSize.width() > 0)
        c.setX(std::clamp(c.x() + dx / documentSize.width() * 1000.0, 0.0, 1000.0));
    if (documentSize.height() > 0)
        c.setY(std::clamp(c.y() + dy / documentSize.height() * 1000.0, 0.0, 1000.0));
    return c;
}

QPointF panelOrigin(const std::optional<QRectF> &storedFrame, const QRectF &screenFrame, const QSizeF &panelSize)
{
    if (storedFrame)
        return storedFrame->topLeft();
    // y up: origin (screen max x - 400, screen min y + 100) is the panel's bottom-left corner.
    const QRectF yUp(screenFrame.right() - 400, 100, panelSize.width(), panelSize.height());
    const QRectF yDown = FlippedGeometry::flipRect(yUp, screenFrame.height());
    // Only y needs the screen's offset, since x already came from screenFrame.right().
    return QPointF(yDown.x(), screenFrame.top() + yDown.y());
}

} // namespace EditPreviewGeometry
