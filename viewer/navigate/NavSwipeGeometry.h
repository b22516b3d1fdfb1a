#pragma once
// The arithmetic of a swipe between files, without views: the direction
// chosen by the first movement, the pair of files and the target, where the
// moving image travels between, how far it went, the commit threshold and
// the settling curve. Coordinates are y-up, like the image view's.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <optional>

namespace NavSwipeGeometry {

enum Direction : int {
    DirectionNone = 0,
    DirectionRightToPrevious = 1,   // horizontal, positive delta
    DirectionLeftToNext = 2,        // horizontal, negative delta
    DirectionUpToPrevious = 3,      // vertical, positive delta
    DirectionDownToNext = 4,        // vertical, negative delta
};

constexpr double kSettleDuration = 0.3;
constexpr double kGestureEndDelay = 0.05;

// The direction of the first non-zero delta; a tie is horizontal.
int directionForDelta(const QPointF &d);
bool isHorizontal(int direction);
bool towardsNext(int direction);

// The files a swipe shows: the moving view always shows the lower-numbered
// file of the pair, the staying view the other (none at an end of the list).
struct Pair {
    qsizetype moveIndex = -1;
    std::optional<qsizetype> stayIndex;
    std::optional<qsizetype> target;   // none: the image springs back
    int curFilePos = 1;                // 0 first, 2 last (and not first), 1 otherwise
};
Pair pairFor(int direction, qsizetype curIndex, qsizetype count);

// Where the moving view starts (before) or ends (after): base is the image's
// rectangle (or the container's bounds without an image), glBounds the main
// view's size for the quarter-view pull at an end of the list.
QRectF imageViewRect(int direction, const QRectF &base, const QSizeF &containerSize, const QSizeF &glBoundsSize,
                     int curFilePos, bool beforeScroll);

// The coordinate on the swipe's axis.
double axisCoordinate(int direction, const QPointF &origin);
// The moving view's origin after a delta, kept between before and after.
QPointF movedOrigin(int direction, const QPointF &origin, const QPointF &delta, const QRectF &before,
                    const QRectF &after);
// How far along (0 to 1) the origin is from before to after; 0 when they coincide.
double progress(int direction, const QPointF &origin, const QRectF &before, const QRectF &after);
// The staying view's opacity at a progress.
double stayOpacity(int direction, double progress);
// The staying view's opacity at the end of the settling animation.
double settledStayOpacity(int direction, bool commit);
// Whether the travel from before is past a quarter of the main view (rounded).
bool canScrollFile(int direction, bool hasTarget, const QPointF &origin, const QRectF &before,
                   const QSizeF &glBoundsSize);
// Whether the moving view has reached the after rectangle on the axis.
bool reachedAfter(int direction, const QPointF &origin, const QRectF &after);
// The settling curve at e seconds: sin(pi/2 * e / 0.3), 1 from 0.3 s on.
double settleFraction(double elapsed);

}  // namespace NavSwipeGeometry
