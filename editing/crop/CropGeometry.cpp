/*
 * Computes crop rectangles and the frames of the views around them, as plain functions without
 * state. Crop rectangles have y growing upwards, and visualToDisplay flips them for output that
 * counts from the top. A drag goes through dragKernel, which finds the moved edges and lets
 * alignDeltaSize apply a fixed ratio; nudge feeds single steps into the same path. Several
 * functions assume that the bounding rectangle starts at 0,0.
 */
#include "editing/crop/CropGeometry.h"

#include "kit/AreaTrackGeometry.h"
#include "foundation/ZBImageTools.h"

#include <algorithm>
#include <cmath>

namespace CropGeometry {

namespace {

// When lo is greater than hi the result is lo: clampTo(5, 0, -2) gives 0. A rectangle larger than
// its bounds therefore lands on the lower limit.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }
// Zero counts as positive, so a size of zero still has a direction.
double sgn(double v) { return v < 0 ? -1.0 : 1.0; }
// Handles are numbered around the rectangle: 1 bottom left, 2 left, 3 top left, 4 top, 5 top
// right, 6 right, 7 bottom right, 8 bottom. Corners satisfy one horizontal and one vertical test.
bool movesLeft(qint64 p) { return p >= 1 && p <= 3; }
bool movesRight(qint64 p) { return p >= 5 && p <= 7; }
bool movesBottom(qint64 p) { return p == 1 || p == 7 || p == 8; }
bool movesTop(qint64 p) { return p >= 3 && p <= 5; }
// A usable ratio: both sides positive.
bool usableRatio(const QSizeF &r) { return r.width() > 0 && r.height() > 0; }

}  // namespace

// Turns the ratio to the orientation of size: 2:3 for a 300 x 200 rectangle becomes 3:2. A square
// counts as landscape.
QSizeF aspectRatioBySize(const QSizeF &ratio, const QSizeF &size)
{
    const double a = ratio.width(), b = ratio.height();
    if (size.width() >= size.height())
        return QSizeF(std::max(a, b), std::min(a, b));
    return QSizeF(std::min(a, b), std::max(a, b));
}

QRectF defaultRect(const QSizeF &rawSize)
{
    const double w = std::max(1.0, std::round(rawSize.width() * 0.5));
    const double h = std::max(1.0, std::round(rawSize.height() * 0.5));
    // An offset of half the rectangle's own size centres it: 1000 x 600 gives 500 x 300 at
    // 250,150.
    return QRectF(std::floor(w * 0.5), std::floor(h * 0.5), w, h);
}

// Keeps the longer side and derives the shorter from the ratio: 400 x 300 at 16:9 becomes 400 x
// 225. If the new side does not fit R0, it takes R0's full length and the other side is derived
// from that. The centre is kept as far as the bounds allow. An unusable ratio or an empty R0
// returns rect unchanged.
QRectF fixedRatioRect(const QRectF &rect, const QSizeF &ratio, const QRectF &R0)
{
    const double lo = std::min(ratio.width(), ratio.height());
    const double hi = std::max(ratio.width(), ratio.height());
    if (!(lo > 0) || R0.isEmpty())
        return rect;
    const QPointF c = rect.center();
    double w = rect.width(), h = rect.height();
    if (w >= h) {
        h = std::max(1.0, std::round(lo / hi * w));
        if (h > R0.height()) {
            h = R0.height();
            w = std::max(1.0, std::round(hi / lo * R0.height()));
        }
    } else {
        w = std::max(1.0, std::round(lo / hi * h));
        if (w > R0.width()) {
            w = R0.width();
            h = std::max(1.0, std::round(hi / lo * R0.width()));
        }
    }
    const double x = clampTo(std::floor(c.x() - w / 2), 0, R0.width() - w);
    const double y = clampTo(std::floor(c.y() - h / 2), 0, R0.height() - h);
    return QRectF(x, y, w, h);
}

// Swaps width and height about the same centre: 200 x 100 at 100,100 becomes 100 x 200 at 150,50.
QRectF rotatedRect(const QRectF &rect, const QRectF &R0, bool keep, const QSizeF &ratio)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double W = R0.width(), H = R0.height();
    double nw = h, nh = w;
    const double nx = std::floor(x + w / 2 - h / 2);
    const double ny = std::floor(y + h / 2 - w / 2);
    keep = keep && usableRatio(ratio);
    const QSizeF r = aspectRatioBySize(ratio, QSizeF(h, w));
    // For a rectangle inside R0 at most one side can be too long after the swap, so one correction
    // is enough. Without a ratio the other side keeps its swapped length.
    if (nw > W) {
        nw = W;
        nh = keep ? std::max(1.0, std::round(r.height() / r.width() * W)) : w;
    } else if (nh > H) {
        nh = H;
        nw = keep ? std::max(1.0, std::round(r.width() / r.height() * H)) : h;
    }
    return QRectF(clampTo(nx, 0, W - nw), clampTo(ny, 0, H - nh), nw, nh);
}

QRectF displayRect(const QRectF &v, const QSizeF &screenSize, double backingScale, const QRectF &VW)
{
    // The screen size in points times the backing scale gives pixels: 1440 x 900 at 2 asks for
    // 2880 x 1800.
    const QSizeF wanted = screenSize * backingScale;
    QSizeF size = ZBImageTools::calcScalingSize(wanted, VW.size(), ImageScalingFitInsideNoEnlarge);
    const double w = std::max(1.0, std::round(size.width()));
    const double h = std::max(1.0, std::round(size.height()));
    const QPointF c = v.center();
    const double x = clampTo(std::round(c.x() - w / 2), 0, VW.width() - w);
    const double y = clampTo(std::round(c.y() - h / 2), 0, VW.height() - h);
    return QRectF(x, y, w, h);
}

QRectF visualToDisplay(const QRectF &visual, const QRectF &VW)
{
    // In a picture 1000 high, a rectangle at y 100 with height 300 gets the display y 600.
    return QRectF(visual.x(), VW.height() - visual.y() - visual.height(), visual.width(), visual.height());
}

QString positionText(const QRectF &d)
{
    return QStringLiteral("X:%1 Y:%2 | %3 x %4")
        .arg(qint64(std::trunc(d.x())))
        .arg(qint64(std::trunc(d.y())))
        .arg(qint64(std::trunc(d.width())))
        .arg(qint64(std::trunc(d.height())));
}

QString sizeText(const QRectF &d)
{
    return QStringLiteral("%1 x %2").arg(qint64(std::trunc(d.width()))).arg(qint64(std::trunc(d.height())));
}

// Fits a dragged size to the ratio and the bounds W. s is signed and measured from the side that
// stays put, so a negative width reaches to the left; the signs survive for dragKernel to place
// the result. The ratio is oriented by R, not by the dragged size.
QSizeF alignDeltaSize(const QRectF &R, const QSizeF &s, qint64 p, const QRectF &W, bool keep, const QSizeF &ratio)
{
    const double sx = s.width(), sy = s.height();
    keep = keep && usableRatio(ratio);
    const QSizeF r = keep ? aspectRatioBySize(ratio, R.size()) : QSizeF();
    const double rw = r.width(), rh = r.height();
    switch (p) {
    case 1: case 3: case 5: case 7: {
        if (!keep)
            return s;
        // The side that asks for more wins. At 3:2 a drag of 100 x 100 becomes 150 x 100, and one
        // of 300 x 100 becomes 300 x 200.
        const double sx1 = sgn(sx) * std::max(std::abs(sx), std::abs(sy) * rw / rh);
        // The fixed corner lies opposite the handle: a left handle is anchored at the right edge,
        // a bottom handle at the top edge.
        const double ax0 = (p == 1 || p == 3) ? R.x() + R.width() : R.x();
        const double sx2 = clampTo(ax0 + sx1, W.x(), W.x() + W.width()) - ax0;
        const double sy1 = sgn(sy) * std::abs(sx2) * rh / rw;
        const double ay0 = (p == 1 || p == 7) ? R.y() + R.height() : R.y();
        const double sy2 = clampTo(ay0 + sy1, W.y(), W.y() + W.height()) - ay0;
        // The height ran into the bounds, so the width is derived again from the shortened height
        // to keep the ratio.
        if (std::abs(sy2) < std::abs(sy1))
            return QSizeF(sgn(sx) * std::abs(sy2) * rw / rh, sy2);
        return QSizeF(sx2, sy1);
    }
    case 2: case 6: {
        if (!keep)
            return QSizeF(sx, R.height());
        const double c = R.y() + R.height() / 2;
        const double want = std::abs(sx) * rh / rw / 2;
        // The height grows equally both ways from the centre, so the nearer border limits it. At
        // 3:2 a width of 300 wants half a height of 100; with 60 free, half is 60 and the size
        // becomes 180 x 120.
        const double half = std::min({want, W.y() + W.height() - c, c - W.y()});
        const double width = want <= half ? std::abs(sx) : rw * 2 * half / rh;
        return QSizeF(sgn(sx) * width, 2 * half);
    }
    case 4: case 8: {
        if (!keep)
            return QSizeF(R.width(), sy);
        const double c = R.x() + R.width() / 2;
        const double want = std::abs(sy) * rw / rh / 2;
        // The same with the axes exchanged: the height leads and the width spreads from the
        // centre.
        const double half = std::min({want, W.x() + W.width() - c, c - W.x()});
        const double height = want <= half ? std::abs(sy) : rh * 2 * half / rw;
        return QSizeF(2 * half, sgn(sy) * height);
    }
    default:
        return s;
    }
}

// Returns R after handle p moved by travel, kept within W. An inside drag shifts the rectangle at
// constant size; a handle drag can pass the opposite edge and turn the rectangle over.
QRectF dragKernel(const QRectF &R, qint64 p, const QSizeF &travel, const QRectF &W, bool snap, bool keep,
                  const QSizeF &ratio)
{
    double dx = travel.width(), dy = travel.height();
    const double Wmx = W.x() + W.width(), Wmy = W.y() + W.height();
    const double Rmx = R.x() + R.width(), Rmy = R.y() + R.height();
    if (p == TrackPositionInside) {
        if (snap) {
            dx = std::round(dx);
            dy = std::round(dy);
        }
        double x = R.x() + dx;
        if (x < W.x())
            x = W.x();
        else if (x + R.width() >= Wmx)
            x = Wmx - R.width();
        double y = R.y() + dy;
        if (y < W.y())
            y = W.y();
        else if (y + R.height() >= Wmy)
            y = Wmy - R.height();
        return QRectF(x, y, R.width(), R.height());
    }
    // Sizes are measured from the opposite edge. With R from 100 to 300, the left handle moved by
    // 50 gives 150 - 300 = -150; moved by 250 it gives +50, and the rectangle then spans 300 to
    // 350.
    double sx = 0, sy = 0;
    if (movesLeft(p))
        sx = clampTo(R.x() + dx, W.x(), Wmx) - Rmx;
    else if (movesRight(p))
        sx = clampTo(Rmx + dx, W.x(), Wmx) - R.x();
    if (movesBottom(p))
        sy = clampTo(R.y() + dy, W.y(), Wmy) - Rmy;
    else if (movesTop(p))
        sy = clampTo(Rmy + dy, W.y(), Wmy) - R.y();
    const QSizeF a = alignDeltaSize(R, QSizeF(sx, sy), p, W, keep, ratio);
    const double ax = a.width(), ay = a.height();
    double x = R.x(), y = R.y();
    if (movesRight(p))
        x = std::min(R.x(), R.x() + ax);
    else if (movesLeft(p))
        x = std::min(Rmx, Rmx + ax);
    else if (p == 4 || p == 8)
        x = R.x() + R.width() / 2 - std::abs(ax) / 2;
    if (movesBottom(p))
        y = std::min(Rmy, Rmy + ay);
    else if (movesTop(p))
        y = std::min(R.y(), R.y() + ay);
    else if (p == 2 || p == 6)
        y = R.y() + R.height() / 2 - std::abs(ay) / 2;
    if (!snap)
        return QRectF(x, y, std::abs(ax), std::abs(ay));
    // Whole pixels: x goes down, y goes up and the sizes are rounded.
    x = std::floor(x);
    if (y != std::floor(y))
        y = std::floor(y) + 1;
    const double w = std::abs(std::round(ax));
    const double h = std::abs(std::round(ay));
    // Rounding y up can push the top out. In a height of 100, y 10.2 with 89.8 becomes 11 with 90,
    // so y goes back to 10.
    y = std::min(y, W.height() - h);
    return QRectF(x, y, w, h);
}

QSizeF scaleTravel(const QSizeF &travel, const QRectF &W, const QRectF &VW)
{
    // Carries a travel from W's scale to VW's: 10 in a width of 500 becomes 40 in 2000. An empty W
    // gives 0 and avoids the division.
    const double sx = W.width() > 0 ? travel.width() / W.width() * VW.width() : 0;
    const double sy = W.height() > 0 ? travel.height() / W.height() * VW.height() : 0;
    return QSizeF(sx, sy);
}

// Gives a rectangle that was dragged down to nothing at least one pixel each way. With a ratio the
// height leads and the width follows; ratioShape supplies the orientation, which a collapsed
// rectangle no longer shows.
QRectF collapsedDragEnd(const QRectF &actual, const QSizeF &ratioShape, const QRectF &VW, bool keep,
                        const QSizeF &ratio)
{
    keep = keep && usableRatio(ratio);
    double h = std::min(std::max(1.0, actual.height()), VW.height());
    double w = 0;
    if (keep) {
        const QSizeF r = aspectRatioBySize(ratio, ratioShape);
        w = std::round(h / r.height() * r.width());
        if (w > VW.width()) {
            w = VW.width();
            h = std::max(1.0, std::round(r.height() * VW.width() / r.width()));
        }
        w = std::max(1.0, w);
    } else {
        w = std::min(std::max(1.0, actual.width()), VW.width());
    }
    // The top side stays, but the rectangle never leaves the picture (a
    // collapse at the bottom edge would put it one pixel below).
    const double x = clampTo(std::min(actual.x(), VW.width() - w), 0, std::max(0.0, VW.width() - w));
    const double y = clampTo(std::min(actual.y() + actual.height(), VW.height()) - h, 0,
                             std::max(0.0, VW.height() - h));
    return QRectF(x, y, w, h);
}

// Resizing moves the right edge for a horizontal step and the bottom edge otherwise. A positive
// vertical step lifts the bottom edge and so shrinks the height. Nothing is returned when a side
// of one pixel would shrink further.
std::optional<QRectF> nudge(const QRectF &v, const QSizeF &step, bool move, const QRectF &VW, bool keep,
                            const QSizeF &ratio)
{
    qint64 p = TrackPositionInside;
    if (!move) {
        if (step.width() != 0) {
            p = TrackPositionRight;
            if (step.width() < 0 && v.width() <= 1)
                return std::nullopt;
        } else {
            p = TrackPositionBottom;
            if (step.height() > 0 && v.height() <= 1)
                return std::nullopt;
        }
    }
    return dragKernel(v, p, step, VW, true, keep, ratio);
}

QRectF pinch(const QRectF &v, double m, const QRectF &VW, bool keep, const QSizeF &ratio)
{
    const double f = 1 + m;
    const double step = m > 0 ? 1 : -1;
    double w = std::round(f * v.width());
    // A small pinch must still show: at 0.01 a width of 20 rounds back to 20, so it is made 21.
    if (w == v.width())
        w += step;
    double h = std::round(f * v.height());
    if (h == v.height())
        h += step;
    w = std::min(std::max(1.0, w), VW.width());
    h = std::min(std::max(1.0, h), VW.height());
    if (keep && usableRatio(ratio) && VW.width() > 0 && VW.height() > 0) {
        const QSizeF r = aspectRatioBySize(ratio, v.size());
        // The side that is longer relative to the picture leads, so the derived one fits too. For
        // 16:9 in 4000 x 3000 the width leads, and 1600 gives 900.
        if (r.width() / VW.width() > r.height() / VW.height())
            h = std::max(1.0, std::round(r.height() / r.width() * w));
        else
            w = std::max(1.0, std::round(r.width() / r.height() * h));
    }
    const QPointF c = v.center();
    const double x = clampTo(std::round(c.x() - w / 2), VW.x(), VW.x() + VW.width() - w);
    const double y = clampTo(std::round(c.y() - h / 2), VW.y(), VW.y() + VW.height() - h);
    return QRectF(x, y, w, h);
}

QPointF trackToolbarOrigin(const QRectF &r, const QRectF &G, const QSizeF &t)
{
    const double x = std::max(G.x(), r.x() + r.width() - t.width() - 2);
    double y = r.y() - t.height() - 2;
    // No room below: the toolbar moves inside the rectangle if that is tall enough, else above it.
    // A toolbar 30 high needs more than 32.
    if (y < G.y())
        y = t.height() + 2 < r.height() ? r.y() + 2 : r.y() + r.height() + 2;
    return QPointF(x, y);
}

QPointF sizeLabelOrigin(const QPointF &m, const QRectF &L, const QRectF &V)
{
    // The outer max wins, so a label larger than the view starts at 0.
    const double x = std::max(0.0, std::min(m.x() + 5, V.x() + V.width() - L.width()));
    const double y = std::max(0.0, std::min(m.y() - (L.y() + L.height() / 2), V.y() + V.height() - L.height()));
    return QPointF(x, y);
}

// Finds the smallest size with S's proportions that covers T: S of 400 x 200 and T of 100 x 100
// give 200 x 100. Empty input gives a zero size and avoids dividing by zero.
QSizeF flightEndSize(const QRectF &T, const QRectF &S)
{
    if (T.isEmpty() || S.isEmpty())
        return QSizeF(0, 0);
    if (S.width() / T.width() > S.height() / T.height())
        return QSizeF(T.height() * S.width() / S.height(), T.height());
    return QSizeF(T.width(), T.width() * S.height() / S.width());
}

QRectF flightFrame(const QRectF &S, const QSizeF &E, const QPointF &C1, double elapsed)
{
    const double e = std::clamp(elapsed, 0.0, 0.3);
    // A quarter sine wave starts fast and slows towards the end: halfway, at 0.15, about 71
    // percent of the way is done. The clamp above holds the final frame after 0.3.
    const double k = std::sin(e / 0.3 * M_PI / 2);
    const QSizeF size = S.size() + (E - S.size()) * k;
    const QPointF c0 = S.center();
    const QPointF c = c0 + (C1 - c0) * k;
    return QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
}

}  // namespace CropGeometry
