#include "foundation/ZBMatrix.h"

#include <algorithm>
#include <cmath>

ZBMatrix ZBMatrixConcat(const ZBMatrix &a, const ZBMatrix &b)
{
    return {a.m0 * b.m0 + a.m1 * b.m3,
            a.m0 * b.m1 + a.m1 * b.m4,
            a.m0 * b.m2 + a.m1 * b.m5 + a.m2,
            a.m3 * b.m0 + a.m4 * b.m3,
            a.m3 * b.m1 + a.m4 * b.m4,
            a.m3 * b.m2 + a.m4 * b.m5 + a.m5};
}

ZBMatrix ZBMatrixInvert(const ZBMatrix &m)
{
    const double d = m.m0 * m.m4 - m.m1 * m.m3;
    return {m.m4 / d, -m.m1 / d, (m.m1 * m.m5 - m.m4 * m.m2) / d,
            -m.m3 / d, m.m0 / d, (m.m3 * m.m2 - m.m0 * m.m5) / d};
}

QPointF ZBMatrixApplyToPoint(double x, double y, const ZBMatrix &m)
{
    return QPointF(m.m0 * x + m.m1 * y + m.m2, m.m3 * x + m.m4 * y + m.m5);
}

QRectF ZBMatrixApplyToRect(const ZBMatrix &m, const QRectF &rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QPointF p[4] = {ZBMatrixApplyToPoint(x, y, m), ZBMatrixApplyToPoint(x + w, y, m),
                          ZBMatrixApplyToPoint(x, y + h, m), ZBMatrixApplyToPoint(x + w, y + h, m)};
    double minX = p[0].x(), maxX = p[0].x(), minY = p[0].y(), maxY = p[0].y();
    for (const QPointF &q : p) {
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

std::pair<double, double> ZBCosSinFromDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return {1.0, 0.0};
    double angle = degrees;
    if (std::trunc(degrees) == degrees) {
        // Whole degrees: reduce into 0..359 in floating point (exact for whole
        // numbers, and no integer conversion that could overflow).
        const double n = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
        if (n == 0)
            return {1.0, 0.0};
        if (n == 90)
            return {0.0, 1.0};
        if (n == 180)
            return {-1.0, 0.0};
        if (n == 270)
            return {0.0, -1.0};
        angle = n;
    }
    const double radians = angle * M_PI / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

ZBMatrix ZBMatrixMakeRotation(double degrees)
{
    const auto [c, s] = ZBCosSinFromDegrees(degrees);
    return {c, -s, 0, s, c, 0};
}

ZBMatrix ZBMatrixMakeHorizontalFlip(double degrees)
{
    return {ZBCosSinFromDegrees(degrees).first, 0, 0, 0, 1, 0};
}

ZBMatrix ZBMatrixMakeVerticalFlip(double degrees)
{
    return {1, 0, 0, 0, ZBCosSinFromDegrees(degrees).first, 0};
}

ZBMatrix ZBMatrixMakeRectToRect(const QRectF &source, const QRectF &destination)
{
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    return {sx, 0, destination.x() - sx * source.x(), 0, sy, destination.y() - sy * source.y()};
}
