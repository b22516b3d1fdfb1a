#include "viewer/navigate/NavigatorGeometry.h"

#include "foundation/ZBImageTools.h"
#include "kit/FlippedGeometry.h"

#include <algorithm>

namespace NavigatorGeometry {

namespace {
bool hasArea(const QSizeF &s) { return s.width() > 0 && s.height() > 0; }
}

QRectF thumbRect(const QRectF &B, const QSizeF &V)
{
    if (!hasArea(B.size()) || !hasArea(V))
        return QRectF();
    const QSizeF t = ZBImageTools::calcScalingSize(V, B.size(), 3);
    return QRectF(B.x() + B.width() / 2 - t.width() / 2, B.y() + B.height() / 2 - t.height() / 2, t.width(),
                  t.height());
}

Map mapFromImageViewRectToTrackRect(const QRectF &V, const QRectF &T)
{
    Map map;
    if (!hasArea(V.size()) || !hasArea(T.size()))
        return map;
    const ZBMatrix toOrigin{1, 0, -V.x(), 0, 1, -V.y()};
    const ZBMatrix scale{T.width() / V.width(), 0, 0, 0, T.height() / V.height(), 0};
    const ZBMatrix toT{1, 0, T.x(), 0, 1, T.y()};
    map.matrix = ZBMatrixConcat(toT, ZBMatrixConcat(scale, toOrigin));
    map.valid = true;
    return map;
}

QRectF trackRectForVisiblePart(const QRectF &I, const Map &map)
{
    if (!map.valid || !hasArea(I.size()))
        return QRectF();
    return FlippedGeometry::integralRect(ZBMatrixApplyToRect(map.matrix, I));
}

QPointF moveDeltaForTrackRect(const QRectF &rect, const QRectF &T, const QRectF &I, const Map &map)
{
    if (!map.valid)
        return QPointF();
    // The rectangle was rounded outwards on both edges, so it can lie up to two
    // points below the part it marks; pushed against the right or top edge it
    // is taken two points further, and the view's pan limits stop the image
    // exactly at that edge.
    QRectF r = rect;
    if (r.x() + r.width() >= T.x() + T.width())
        r.moveLeft(r.x() + kEdgeNudge);
    if (r.y() + r.height() >= T.y() + T.height())
        r.moveTop(r.y() + kEdgeNudge);
    const QRectF N = ZBMatrixApplyToRect(ZBMatrixInvert(map.matrix), r);
    return QPointF(I.x() - N.x(), I.y() - N.y());
}

QPointF imageViewPointForTrackPoint(const QPointF &p, const Map &map)
{
    if (!map.valid)
        return p;
    return ZBMatrixApplyToPoint(p.x(), p.y(), ZBMatrixInvert(map.matrix));
}

QPoint panelTopLeft(const QSize &parent, const QSize &panel, int reservedTop)
{
    const int bottom = std::min(parent.height(), reservedTop);
    return QPoint(std::max(0, parent.width() - panel.width() - kCornerMargin),
                  std::max(0, bottom - panel.height() - kCornerMargin));
}

}  // namespace NavigatorGeometry
