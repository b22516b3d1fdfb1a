/*
 * Works out the position, size and opacity of the flying picture at a given moment of the favorite
 * toggle's animation. Nothing is stored here: the caller first derives the end sizes from the box
 * and the picture, then passes them back with the elapsed seconds for each frame. Time is clamped
 * to the duration, so a late call gives the final frame.
 */
#include "viewer/navigate/NavFavorAnimation.h"

#include "foundation/ZBImageTools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NavFavorAnimation {

namespace {
bool isZero(const QRectF &r) { return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0; }
QRectF centered(const QPointF &c, const QSizeF &s)
{
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}
} // namespace

bool needsReduce(const QSizeF &imageSize, QSizeF *fitted)
{
    const QSizeF fit = ZBImageTools::calcScalingSize(imageSize, QSizeF(400, 400), ImageScalingFitInsideNoEnlarge);
    if (fitted)
        *fitted = fit;
    return fit.width() != 0 && imageSize.width() > 1.25 * fit.width();
}

QSizeF addingEndSize(const QRectF &b, const QRectF &v)
{
    if (isZero(b) || isZero(v) || b.width() <= 0 || b.height() <= 0 || v.width() <= 0 || v.height() <= 0)
        return QSizeF(0, 0);
    // The side that would fall short is matched to the box and the other overhangs: a 400 x 200
    // part over a 40 x 40 box ends at 80 x 40.
    if (v.width() / b.width() > v.height() / b.height())
        return QSizeF(b.height() * v.width() / v.height(), b.height());
    return QSizeF(b.width(), b.width() * v.height() / v.width());
}

NavFavorFrame addingFrame(double e, const QRectF &v, const QRectF &b, const QSizeF &s1)
{
    const double t = std::clamp(e / kDuration, 0.0, 1.0);
    const double k = 0.9;
    // Starting at asin(0.9) makes s 1.9. It peaks at 2 at a quarter turn, which gives the size v /
    // 0.9, and falls to 0 at the end, which gives s1.
    const double angle = std::asin(k) + (3 * std::numbers::pi / 2 - std::asin(k)) * t;
    const double s = std::sin(angle) + 1;
    const QSizeF size(s1.width() + s * 0.5 * (v.width() / k - s1.width()),
                      s1.height() + s * 0.5 * (v.height() / k - s1.height()));
    const QPointF cv = v.center();
    const QPointF cb = b.center();
    // At the peak s * 0.5 is 1, so the second branch begins exactly at cv and the centre does not
    // jump.
    const QPointF center = angle <= std::numbers::pi / 2 ? cv : cb + s * 0.5 * (cv - cb);
    return {centered(center, size), 1 - 0.9 * t};
}

void removalSizes(const QSizeF &d, const QRectF &b, QSizeF *s0, QSizeF *s1)
{
    QSizeF start(0, 0), end(0, 0);
    if (d.width() > 0 && d.height() > 0 && b.width() > 0 && b.height() > 0) {
        if (d.width() / b.width() > d.height() / b.height()) {
            start = QSizeF(b.height() * d.width() / d.height(), b.height());
            end = QSizeF(200 * d.width() / d.height(), 200);
        } else {
            start = QSizeF(b.width(), b.width() * d.height() / d.width());
            end = QSizeF(200, 200 * d.height() / d.width());
        }
    }
    if (s0)
        *s0 = start;
    if (s1)
        *s1 = end;
}

QPointF removalEndCenter(const QRectF &b) { return b.center() - QPointF(0, 200); }

NavFavorFrame removalFrame(double e, const QRectF &b, const QSizeF &s0, const QSizeF &s1)
{
    // The sine eases out: at half time c is already about 0.71, so the thumbnail has risen 141 of
    // its 200 points and alpha is about 0.36.
    const double c = std::sin(std::clamp(e / kDuration, 0.0, 1.0) * std::numbers::pi / 2);
    const QSizeF size = s0 + (s1 - s0) * c;
    const QPointF center = b.center() + (removalEndCenter(b) - b.center()) * c;
    return {centered(center, size), 1 - 0.9 * c};
}

} // namespace NavFavorAnimation
