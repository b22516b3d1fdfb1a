/*
 * Corrects each axis once, testing the far edge first: in a frame from 0 to 1000, a window 300
 * wide stored at 900 goes to 700, and one stored at -50 goes to 0.
 */
#include "viewer/navigate/NavWindowPlacement.h"

namespace NavWindowPlacement {

QPointF clampedOrigin(const QRectF &v, const QSizeF &size, const QPointF &p)
{
    double x = p.x();
    if (x + size.width() > v.right())
        x = v.right() - size.width();
    else if (x < v.left())
        x = v.left();
    double y = p.y();
    if (y + size.height() > v.bottom())
        y = v.bottom() - size.height();
    else if (y < v.top())
        y = v.top();
    return {x, y};
}

} // namespace NavWindowPlacement
