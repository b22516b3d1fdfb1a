#pragma once
// Geometry shared by the kit's views. Widgets lay out in Qt's y-down
// coordinates; measurements taken from the bottom edge (the image's own space,
// bubble and frame layouts measured upwards) pass through flipRect once.
#include <QPointF>
#include <QRectF>
#include <cmath>

namespace FlippedGeometry {

// A rectangle measured from the bottom of a container of the given height,
// expressed from the top (and back: the operation is its own inverse).
inline QRectF flipRect(const QRectF &rect, qreal containerHeight)
{
    return QRectF(rect.x(), containerHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

// Rounds halves away from zero (2.5 -> 3, -2.5 -> -3).
inline qreal roundHalfAway(qreal v)
{
    return std::round(v);
}

// The smallest rectangle with whole-number edges that contains rect; an empty
// rectangle (zero or negative width or height) gives the zero rectangle.
inline QRectF integralRect(const QRectF &rect)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return QRectF();
    const qreal left = std::floor(rect.left());
    const qreal top = std::floor(rect.top());
    const qreal right = std::ceil(rect.right());
    const qreal bottom = std::ceil(rect.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

}  // namespace FlippedGeometry
