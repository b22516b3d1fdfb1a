/*
 * Holds the arithmetic that places an image in its view: the area it may fill, the scale that fits
 * it, the matrix from raw pixels to view points, and the offset that keeps it in bounds. View
 * coordinates have y pointing up, and scale counts device pixels per image pixel, hence the
 * factors of dpr. The methods keep no state, so callers must pass the same angles, orientation and
 * area to those whose results they combine.
 */
#include "viewer/render/ViewGeometry.h"

#include <algorithm>
#include <cmath>

QRectF ViewGeometry::fitinBounds(const QRectF &bounds, double leftMargin, double topMargin, double rightMargin,
                                 double bottomMargin, double dpr)
{
    double w = std::max(0.0, bounds.width() - leftMargin - rightMargin);
    double h = std::max(0.0, bounds.height() - topMargin - bottomMargin);
    // Even sizes keep the centre of the area half a whole number from its origin: a width of 801
    // becomes 800.
    if (!isHighDensity(dpr)) {
        w = std::floor(w / 2) * 2;
        h = std::floor(h / 2) * 2;
    }
    // The origin is the lower left corner, so the bottom margin moves y and the top margin only
    // shortens the height.
    return QRectF(bounds.x() + leftMargin, bounds.y() + bottomMargin, w, h);
}

QSizeF ViewGeometry::viewPortSizeScale(const QSizeF &boundsSize, double viewPortMargin)
{
    if (boundsSize.width() == 0 || boundsSize.height() == 0 || viewPortMargin == 0)
        return QSizeF(1, 1);
    // The fraction left after a margin on both sides: 1000 wide with a margin of 10 gives 0.98.
    return QSizeF((boundsSize.width() - 2 * viewPortMargin) / boundsSize.width(),
                  (boundsSize.height() - 2 * viewPortMargin) / boundsSize.height());
}

double ViewGeometry::fitinScale(const QRectF &rawRect, double orientationAngle, const ZBImageRotateAngle &angle,
                                const QRectF &fitinArea, double dpr, bool uncapped)
{
    const QRectF turned =
        ZBMatrixApplyToRect(ZBMatrixMakeRotation(orientationAngle + angle.angleRotate()), rawRect);
    if (fitinArea.width() <= 0 || fitinArea.height() <= 0 || !(turned.width() > 0) || !(turned.height() > 0))
        return 0;
    // The area is in points and the image in pixels, so dpr converts the ratio. A 4000 x 3000
    // image in 1000 x 500 points at dpr 2 gives min(0.25, 0.167) * 2, about 0.33.
    const double s =
        std::min(fitinArea.width() / turned.width(), fitinArea.height() / turned.height()) * std::max(dpr, 1.0);
    if (s < 1)
        return s;
    // Without uncapped, a small image stays at one device pixel per image pixel instead of being
    // enlarged.
    return uncapped ? s : 1.0;
}

namespace {
ZBMatrix translation(double x, double y)
{
    return ZBMatrix{1, 0, x, 0, 1, y};
}
ZBMatrix scaling(double x, double y)
{
    return ZBMatrix{x, 0, 0, 0, y, 0};
}
} // namespace

// Centres the raw image on the origin first, so that turns and scaling act about its middle, and
// moves it to the centre of the area last. The offset is applied before the two animated flips, so
// they mirror it too; unflipDelta allows for that.
ZBMatrix ViewGeometry::imageToView(const QRectF &rawRect, const ZBOrientationTransform &orientation, double scale,
                                   const ZBImageRotateAngle &angle, const QPointF &offset, const QRectF &fitinArea,
                                   const QSizeF &viewPortSizeScale, double dpr)
{
    // The lower bound keeps the division by dpr finite.
    const double m = std::max(dpr, 1e-6);
    // Each step applies after the ones before it.
    const ZBMatrix steps[] = {
        translation(-(rawRect.x() + rawRect.width() / 2), -(rawRect.y() + rawRect.height() / 2)),
        orientation.matrix(),
        ZBMatrixMakeVerticalFlip(180),
        scaling(scale / m, scale / m),
        ZBMatrixMakeRotation(-angle.angleRotate()),
        scaling(viewPortSizeScale.width(), viewPortSizeScale.height()),
        translation(offset.x(), offset.y()),
        ZBMatrixMakeHorizontalFlip(-angle.angleHorizontalFlip()),
        ZBMatrixMakeVerticalFlip(-angle.angleVerticalFlip()),
        translation(fitinArea.x() + fitinArea.width() / 2, fitinArea.y() + fitinArea.height() / 2),
    };
    ZBMatrix result;
    for (const ZBMatrix &step : steps)
        result = ZBMatrixConcat(step, result);
    return result;
}

// Each axis is handled alone: an image that fits is centred, and a larger one may not leave a gap
// at either edge. In an area from 0 to 100, an image from 20 to 170 moves to 0 to 150, and one
// from -80 to 70 moves to -50 to 100.
QRectF ViewGeometry::adjustImageViewRectInFitinBounds(const QRectF &rect, const QRectF &fitinArea)
{
    QRectF r = rect;
    const QRectF &F = fitinArea;
    if (F.width() >= r.width())
        r.moveLeft(F.x() + F.width() / 2 - r.width() / 2);
    else if (r.x() > F.x())
        r.moveLeft(F.x());
    else if (r.x() + r.width() < F.x() + F.width())
        r.moveLeft(F.x() + F.width() - r.width());
    if (F.height() >= r.height())
        r.moveTop(F.y() + F.height() / 2 - r.height() / 2);
    else if (r.y() > F.y())
        r.moveTop(F.y());
    else if (r.y() + r.height() < F.y() + F.height())
        r.moveTop(F.y() + F.height() - r.height());
    return r;
}

QPointF ViewGeometry::unflipDelta(const QPointF &delta, const ZBImageRotateAngle &angle)
{
    const double cx = ZBCosSinFromDegrees(-angle.angleHorizontalFlip()).first;
    const double cy = ZBCosSinFromDegrees(-angle.angleVerticalFlip()).first;
    // Halfway through a flip the cosine shrinks movement, so the delta is divided by it: at 60
    // degrees a view delta of 10 needs an offset change of 20. Edge-on the cosine is near zero,
    // and the delta is kept as it is.
    const auto unsquash = [](double d, double c) { return std::abs(c) < 1e-9 ? d : d / c; };
    return QPointF(unsquash(delta.x(), cx), unsquash(delta.y(), cy));
}

double ViewGeometry::snapToDevicePixel(double v, double dpr)
{
    const double m = std::max(dpr, 1.0);
    // The small addend keeps a value a rounding error below a whole pixel from dropping to the
    // previous one. At dpr 2, 10.7 becomes 21.4, then 21, and returns 10.5.
    return std::floor(v * m + 1e-6) / m;
}

QPointF ViewGeometry::offsetFromImageViewRect(const QRectF &from, const QRectF &to, const QPointF &currentOffset,
                                              double scale, const ZBImageRotateAngle &angle,
                                              const QRectF &fitinArea, double dpr)
{
    QRectF a = adjustImageViewRectInFitinBounds(to, fitinArea);
    if (scale == 1.0) {
        // Whole device pixels for the image's origin; snapping the offset
        // alone would leave an odd-sized image on half pixels.
        a.moveTo(snapToDevicePixel(a.x(), dpr), snapToDevicePixel(a.y(), dpr));
    }
    // The offset moves the image's centre, so the centres are compared, not the origins.
    return currentOffset + unflipDelta(a.center() - from.center(), angle);
}

QRectF ViewGeometry::integralRect(const QRectF &rect)
{
    // A hair of rounding error does not widen the rectangle by a pixel.
    constexpr double eps = 1e-7;
    const double x0 = std::floor(rect.left() + eps), y0 = std::floor(rect.top() + eps);
    const double x1 = std::ceil(rect.right() - eps), y1 = std::ceil(rect.bottom() - eps);
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// The turning and flipping steps of imageToView in the same order, without scale, offset or
// placement. The image's centre ends at the origin, so both callers below must shift their result.
ZBMatrix ViewGeometry::rawToVisualMatrix(const QRectF &rawRect, const ZBOrientationTransform &orientation,
                                         const ZBImageRotateAngle &angle)
{
    const ZBMatrix steps[] = {
        translation(-(rawRect.x() + rawRect.width() / 2), -(rawRect.y() + rawRect.height() / 2)),
        orientation.matrix(),
        ZBMatrixMakeVerticalFlip(180),
        ZBMatrixMakeRotation(-angle.angleRotate()),
        ZBMatrixMakeHorizontalFlip(-angle.angleHorizontalFlip()),
        ZBMatrixMakeVerticalFlip(-angle.angleVerticalFlip()),
    };
    ZBMatrix result;
    for (const ZBMatrix &step : steps)
        result = ZBMatrixConcat(step, result);
    return result;
}

QRectF ViewGeometry::rawRectToVisualRect(const QRectF &rect, const QRectF &rawRect,
                                         const ZBOrientationTransform &orientation, const ZBImageRotateAngle &angle)
{
    const ZBMatrix M = rawToVisualMatrix(rawRect, orientation, angle);
    // Shifts the result so that the whole turned image has its top left at (0, 0).
    const QPointF origin = ZBMatrixApplyToRect(M, rawRect).topLeft();
    return ZBMatrixApplyToRect(M, rect).translated(-origin);
}

QRectF ViewGeometry::visualRectToRawRect(const QRectF &rect, const QRectF &rawRect,
                                         const ZBOrientationTransform &orientation, const ZBImageRotateAngle &angle)
{
    const ZBMatrix M = rawToVisualMatrix(rawRect, orientation, angle);
    const ZBMatrix Mi = ZBMatrixInvert(M);
    const QRectF whole = ZBMatrixApplyToRect(M, rawRect);
    // Q is the whole image in visual coordinates. Mapping it back through the same inverse shows
    // how far the missing centring shifts things, and subtracting that leaves a rectangle measured
    // from the raw image's top left, without rawRect's own x and y.
    const QRectF Q(QPointF(0, 0), whole.size());
    const QPointF origin = ZBMatrixApplyToRect(Mi, Q).topLeft();
    return ZBMatrixApplyToRect(Mi, rect).translated(-origin);
}

int ViewGeometry::totalTurnDegrees(double angleRotate, double orientationAngle)
{
    const double sum = angleRotate + orientationAngle;
    const long long whole = std::isfinite(sum) ? static_cast<long long>(std::trunc(sum)) : 0;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: -90 becomes 270, and 450 becomes 90.
    return int(((whole % 360) + 360) % 360);
}
