/*
 * Pure functions over rectangles, with no state kept between calls. Hit testing runs from
 * positionAtPoint through cellForPosition, which lays a three by three grid over the rectangle
 * grown by the frame's offsets. The position found there is what dragRect takes to decide which
 * edges move. Since y grows upwards, y() is the bottom edge and y() plus height the top, so
 * QRectF's own top() and bottom() mean the reverse of what is seen on screen.
 */
#include "kit/AreaTrackGeometry.h"

#include <algorithm>
#include <cmath>

namespace AreaTrackGeometry {

bool isEmptyRect(const QRectF &r)
{
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

QRectF intersect(const QRectF &a, const QRectF &b)
{
    // Written as negated comparisons so that a NaN side also counts as having no area.
    if (!(a.width() > 0) || !(a.height() > 0) || !(b.width() > 0) || !(b.height() > 0))
        return QRectF();
    const double x0 = std::max(a.left(), b.left()), x1 = std::min(a.right(), b.right());
    const double y0 = std::max(a.top(), b.top()), y1 = std::min(a.bottom(), b.bottom());
    if (!(x1 > x0) || !(y1 > y0))
        return QRectF();
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

QRectF integral(const QRectF &r)
{
    if (!(r.width() > 0) || !(r.height() > 0))
        return QRectF();
    // Each edge is rounded on its own, not the size: x from 1.5 to 3.2 becomes 1 to 4, width 3,
    // where rounding only the width of 1.7 would give 2 and lose part of the right side.
    const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
    return QRectF(x0, y0, std::ceil(r.right()) - x0, std::ceil(r.bottom()) - y0);
}

bool containsPoint(const QRectF &r, const QPointF &p)
{
    return r.width() > 0 && r.height() > 0 && p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top()
        && p.y() < r.bottom();
}

QRectF grownByOffsets(const QRectF &rect, const FrameMetrics &m)
{
    const double left = m.drawOffsetLeftTop.x(), top = m.drawOffsetLeftTop.y();
    const double right = m.drawOffsetRightBottom.x(), bottom = m.drawOffsetRightBottom.y();
    // The offset below lowers the origin because y() is the bottom edge; the size then grows by
    // both offsets.
    return QRectF(rect.x() - left, rect.y() - bottom, rect.width() + left + right, rect.height() + top + bottom);
}

QRectF cellForPosition(qint64 position, const QRectF &trackRect, bool resizeEnabled, const FrameMetrics &m,
                       const QRectF &bounds)
{
    QRectF cell;
    if (!resizeEnabled) {
        if (position == TrackPositionInside)
            cell = trackRect;
    } else {
        const QRectF G = grownByOffsets(trackRect, m);
        const double L = m.capLeftTop.x(), T = m.capLeftTop.y();
        const double R = m.capRightBottom.x(), B = m.capRightBottom.y();
        // Offsets of 4 and caps of 8 on all sides turn (10, 10, 100, 50) into G = (6, 6, 108, 58),
        // so midW is 92, midH is 42 and cell 5 starts at (106, 56). When the caps are wider than G
        // the middle goes negative, and intersect then turns those cells into the empty rectangle.
        const double midW = G.width() - L - R, midH = G.height() - T - B;
        const double maxX = G.x() + G.width(), maxY = G.y() + G.height();
        switch (position) {
        case 1: cell = QRectF(G.x(), G.y(), L, B); break;
        case 2: cell = QRectF(G.x(), G.y() + B, L, midH); break;
        case 3: cell = QRectF(G.x(), maxY - T, L, T); break;
        case 4: cell = QRectF(G.x() + L, maxY - T, midW, T); break;
        case 5: cell = QRectF(maxX - R, maxY - T, R, T); break;
        case 6: cell = QRectF(maxX - R, G.y() + B, R, midH); break;
        case 7: cell = QRectF(maxX - R, G.y(), R, B); break;
        case 8: cell = QRectF(G.x() + L, G.y(), midW, B); break;
        case 9: cell = QRectF(G.x() + L, G.y() + B, midW, midH); break;
        default: break;
        }
    }
    return intersect(cell, bounds);
}

qint64 positionAtPoint(const QPointF &p, const QRectF &trackRect, bool resizeEnabled, const FrameMetrics &m,
                       const QRectF &bounds)
{
    // Order matters when a small rectangle makes the cells overlap: the lowest number wins, so the
    // inside, tested last, cannot hide a handle.
    for (qint64 pos = 1; pos <= 9; ++pos) {
        if (containsPoint(cellForPosition(pos, trackRect, resizeEnabled, m, bounds), p))
            return pos;
    }
    return TrackPositionNone;
}

namespace {
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }
}

QRectF dragRect(const QRectF &R, qint64 p, const QSizeF &d, const QRectF &W)
{
    const double wMaxX = W.x() + W.width(), wMaxY = W.y() + W.height();
    const double rMaxX = R.x() + R.width(), rMaxY = R.y() + R.height();
    // Moving keeps the size and stops the rectangle at the area's edges, unlike the handles below,
    // which move one edge or two.
    if (p == TrackPositionInside) {
        double x = R.x() + d.width();
        if (x < W.x())
            x = W.x();
        else if (x + R.width() >= wMaxX)
            x = wMaxX - R.width();
        double y = R.y() + d.height();
        if (y < W.y())
            y = W.y();
        else if (y + R.height() >= wMaxY)
            y = wMaxY - R.height();
        return QRectF(x, y, R.width(), R.height());
    }
    if (p < 1 || p > 8)
        return QRectF();
    double x = R.x(), w = R.width();
    if (p >= 1 && p <= 3) {
        // e is the dragged edge, held inside the area, and a is the fixed one. Taking the smaller
        // as origin and the distance as width lets the edge cross over: x 10, width 20, handle 2
        // and travel 35 in an area from 0 to 100 give e = 45, a = 30, so x 30, width 15.
        const double e = clampTo(R.x() + d.width(), W.x(), wMaxX), a = rMaxX;
        x = std::min(a, e);
        w = std::abs(e - a);
    } else if (p >= 5 && p <= 7) {
        const double e = clampTo(rMaxX + d.width(), W.x(), wMaxX), a = R.x();
        x = std::min(a, e);
        w = std::abs(e - a);
    }
    double y = R.y(), h = R.height();
    // Both axes are handled separately, so a corner passes through one branch of each, while
    // positions 2 and 6 keep y and height and positions 4 and 8 keep x and width.
    if (p == 1 || p == 7 || p == 8) {
        const double e = clampTo(R.y() + d.height(), W.y(), wMaxY), a = rMaxY;
        y = std::min(a, e);
        h = std::abs(e - a);
    } else if (p >= 3 && p <= 5) {
        const double e = clampTo(rMaxY + d.height(), W.y(), wMaxY), a = R.y();
        y = std::min(a, e);
        h = std::abs(e - a);
    }
    return QRectF(x, y, w, h);
}

QRectF normalise(const QRectF &rect, qint64 minSide, const QRectF &area)
{
    const double m = double(minSide);
    const double w = std::max(m, rect.width()), h = std::max(m, rect.height());
    double x = rect.x();
    // Raising the height pushes the bottom down: y 10, height 4 and a minimum of 10 give y 4, and
    // the top stays at 14.
    double y = rect.y() + rect.height() - h;   // the top edge stays
    x = std::max(x, area.x());
    y = std::max(y, area.y());
    // Applied after the lower limits, so a rectangle larger than the area sticks out past its left
    // or bottom edge.
    x = std::min(x, area.x() + area.width() - w);
    y = std::min(y, area.y() + area.height() - h);
    return QRectF(x, y, w, h);
}

QRectF locate(const QPointF &point, const QSizeF &size, const QRectF &W)
{
    const double px = point.x(), py = point.y(), w = size.width(), h = size.height();
    const double wMaxX = W.x() + W.width(), wMaxY = W.y() + W.height();
    // The point is the top-left corner, so the origin lies a full height below it.
    double x = px, y = py - h;
    if (px + w > wMaxX)
        x = wMaxX - w;
    else if (px < W.x())
        x = W.x();
    if (py > wMaxY)
        y = wMaxY - h;
    else if (py - h < W.y())
        y = W.y();
    return QRectF(x, y, w, h);
}

QRectF newRectBox(const QPointF &start, const QPointF &current, const QRectF &area)
{
    const QRectF box(std::min(start.x(), current.x()), std::min(start.y(), current.y()),
                     std::abs(current.x() - start.x()), std::abs(current.y() - start.y()));
    return intersect(box, area);
}

bool passesNewRectThreshold(const QRectF &box)
{
    return (box.width() > 1 && box.height() > 3) || (box.width() > 3 && box.height() > 1);
}

QRectF storeLimit(const QRectF &bounds, bool darkOnTrackableRect, const QRectF &area)
{
    if (darkOnTrackableRect && !isEmptyRect(area))
        return integral(area);
    return bounds;
}

QList<QRectF> darkStrips(const QRectF &A, const QRectF &C)
{
    if (isEmptyRect(C))
        return {A};
    const double aMaxX = A.x() + A.width(), aMaxY = A.y() + A.height();
    const double cMaxX = C.x() + C.width(), cMaxY = C.y() + C.height();
    // Left and right take the full height of A, top and bottom only the width of C, so the strips
    // do not overlap when C lies inside A. Where C reaches past A a strip gets a negative side and
    // is left out below.
    const QRectF strips[] = {
        QRectF(A.x(), A.y(), C.x() - A.x(), A.height()),
        QRectF(cMaxX, A.y(), aMaxX - cMaxX, A.height()),
        QRectF(C.x(), cMaxY, C.width(), aMaxY - cMaxY),
        QRectF(C.x(), A.y(), C.width(), C.y() - A.y()),
    };
    QList<QRectF> out;
    for (const QRectF &s : strips) {
        if (!isEmptyRect(s) && s.width() > 0 && s.height() > 0)
            out.append(s);
    }
    return out;
}

ThirdsLines thirdsLines(const QRectF &C, double tH, double tV)
{
    ThirdsLines lines;
    if (!(C.width() > 51) || !(C.height() > 51))
        return lines;
    // Each line is centred on its third before rounding: in x, a C from 0 to 90 with thickness 1
    // gives 29.5 and 59.5, rounded to 30 and 60.
    for (double y : {std::round(C.y() + C.height() / 3 - tH / 2), std::round(C.y() + C.height() - C.height() / 3 - tH / 2)})
        lines.horizontal.append(QRectF(C.x(), y, C.width(), tH));
    for (double x : {std::round(C.x() + C.width() / 3 - tV / 2), std::round(C.x() + C.width() - C.width() / 3 - tV / 2)})
        lines.vertical.append(QRectF(x, C.y(), tV, C.height()));
    return lines;
}

}  // namespace AreaTrackGeometry
