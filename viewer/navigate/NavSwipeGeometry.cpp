/*
 * Stateless arithmetic for a swipe. directionForDelta gives the direction, pairFor picks the files
 * for it, and imageViewRect gives the before and after rectangles between which the remaining
 * functions place the image, measure its progress and decide on the commit. Nothing is remembered
 * here, so the caller has to pass the same direction and rectangles throughout one swipe.
 */
#include "viewer/navigate/NavSwipeGeometry.h"

#include <algorithm>
#include <cmath>

namespace NavSwipeGeometry {

int directionForDelta(const QPointF &d)
{
    if (std::abs(d.y()) > std::abs(d.x()))
        return d.y() < 0 ? DirectionDownToNext : DirectionUpToPrevious;
    return d.x() < 0 ? DirectionLeftToNext : DirectionRightToPrevious;
}

bool isHorizontal(int direction) { return direction == 1 || direction == 2; }
bool towardsNext(int direction) { return direction == 2 || direction == 4; }

Pair pairFor(int direction, qsizetype curIndex, qsizetype count)
{
    Pair pair;
    pair.moveIndex = curIndex;
    // The test for the first file comes first, so the only file of a list counts as first, not
    // last.
    if (curIndex == 0)
        pair.curFilePos = 0;
    else if (curIndex == count - 1)
        pair.curFilePos = 2;
    // With 5 files and index 2, a swipe to the next moves file 2 away over file 3, and one to the
    // previous brings file 1 in over file 2. At an end of the list the target stays empty.
    if (towardsNext(direction)) {
        if (curIndex + 1 < count) {
            pair.stayIndex = curIndex + 1;
            pair.target = curIndex + 1;
        }
    } else if (curIndex > 0) {
        pair.moveIndex = curIndex - 1;
        pair.stayIndex = curIndex;
        pair.target = curIndex - 1;
    }
    return pair;
}

QRectF imageViewRect(int direction, const QRectF &base, const QSizeF &containerSize, const QSizeF &glBoundsSize,
                     int curFilePos, bool beforeScroll)
{
    if (direction == DirectionNone)
        return base;
    const bool atEnd = (curFilePos == 2 && towardsNext(direction)) || (curFilePos == 0 && !towardsNext(direction));
    if (atEnd) {
        if (beforeScroll)
            return base;
        // Without a neighbour the image is only pulled by a quarter of the view: 200 to the side
        // in a view 800 wide.
        const double qw = std::round(glBoundsSize.width() / 4), qh = std::round(glBoundsSize.height() / 4);
        switch (direction) {
        case DirectionLeftToNext: return base.translated(-qw, 0);
        case DirectionDownToNext: return base.translated(0, qh);
        case DirectionRightToPrevious: return base.translated(qw, 0);
        default: return base.translated(0, -qh);
        }
    }
    QRectF out = base;
    // The hidden place is just left of the container, with the right edge at 0, or just above it,
    // as y grows upwards.
    if (isHorizontal(direction))
        out.moveLeft(-base.width());
    else
        out.moveTop(containerSize.height());
    // Towards the next file the current image leaves; towards the previous one
    // the previous image comes in.
    if (towardsNext(direction))
        return beforeScroll ? base : out;
    return beforeScroll ? out : base;
}

double axisCoordinate(int direction, const QPointF &origin)
{
    return isHorizontal(direction) ? origin.x() : origin.y();
}

QPointF movedOrigin(int direction, const QPointF &origin, const QPointF &delta, const QRectF &before,
                    const QRectF &after)
{
    const bool h = isHorizontal(direction);
    const double b = h ? before.x() : before.y();
    const double a = h ? after.x() : after.y();
    // The delta's y runs against the y-up origin: a negative one, towards the next file, raises
    // the image.
    double v = h ? origin.x() + delta.x() : origin.y() - delta.y();
    // after may lie on either side of before, and std::clamp needs its lower bound first.
    v = std::clamp(v, std::min(a, b), std::max(a, b));
    return h ? QPointF(v, origin.y()) : QPointF(origin.x(), v);
}

double progress(int direction, const QPointF &origin, const QRectF &before, const QRectF &after)
{
    const bool h = isHorizontal(direction);
    const double span = std::abs(h ? after.x() - before.x() : after.y() - before.y());
    // The negated test also answers 0 for a span that is not a number.
    if (!(span > 0))
        return 0;
    const double travel = std::abs(h ? origin.x() - before.x() : origin.y() - before.y());
    return std::min(1.0, travel / span);
}

double stayOpacity(int direction, double p)
{
    // Towards the next file the staying view fades in as the image leaves; towards the previous
    // one it fades out as the image arrives.
    return towardsNext(direction) ? p : 1 - p;
}

double settledStayOpacity(int direction, bool commit)
{
    if (towardsNext(direction))
        return commit ? 1 : 0;
    return commit ? 0 : 1;
}

bool canScrollFile(int direction, bool hasTarget, const QPointF &origin, const QRectF &before,
                   const QSizeF &glBoundsSize)
{
    if (!hasTarget)
        return false;
    // The comparison is strict: in a view 800 wide a travel of 200 is not enough, 201 is.
    if (isHorizontal(direction))
        return std::abs(origin.x() - before.x()) > std::round(glBoundsSize.width() / 4);
    return std::abs(origin.y() - before.y()) > std::round(glBoundsSize.height() / 4);
}

bool reachedAfter(int direction, const QPointF &origin, const QRectF &after)
{
    // The negated comparisons let an origin exactly at after count as reached.
    switch (direction) {
    case DirectionRightToPrevious: return !(origin.x() < after.x());
    case DirectionLeftToNext: return !(after.x() < origin.x());
    case DirectionUpToPrevious: return !(after.y() < origin.y());
    case DirectionDownToNext: return !(origin.y() < after.y());
    default: return true;
    }
}

double settleFraction(double elapsed)
{
    // The curve starts fast and eases out: after 0.15 s, half the time, it is already at about
    // 0.71.
    const double e = std::clamp(elapsed, 0.0, kSettleDuration);
    return std::sin(M_PI / 2 * e / kSettleDuration);
}

}  // namespace NavSwipeGeometry
