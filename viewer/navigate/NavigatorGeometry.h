#pragma once
// The navigator's arithmetic, without widgets: where the thumbnail lies in
// the panel, the map from the image view's coordinates onto it, the marked
// visible part, and how far a moved rectangle pans the image. All
// coordinates are y-up, in the tracker's and the image view's own spaces,
// so no conversion is needed between them.
#include "foundation/ZBMatrix.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QRectF>
#include <QSizeF>

namespace NavigatorGeometry {

// T: the whole image's view rectangle V fitted (enlarging allowed) and
// centred in the thumbnail view's bounds B; the empty rectangle when either
// has no area.
QRectF thumbRect(const QRectF &B, const QSizeF &V);
// The map taking V exactly onto T; nothing (valid false) when either has a side of zero.
struct Map {
    ZBMatrix matrix;
    bool valid = false;
};
Map mapFromImageViewRectToTrackRect(const QRectF &V, const QRectF &T);
// The tracker's rectangle for the visible part I: I mapped and rounded
// outwards; the zero rectangle for an empty part or an invalid map.
QRectF trackRectForVisiblePart(const QRectF &I, const Map &map);
// The image view's delta that brings the visible part I under the track
// rectangle r; a rectangle pushed against T's right or top edge is taken
// kEdgeNudge points further so that it reaches that edge of the image.
constexpr double kEdgeNudge = 2;
QPointF moveDeltaForTrackRect(const QRectF &r, const QRectF &T, const QRectF &I, const Map &map);
// A point of the tracker in the image view's coordinates (the wheel's zoom centre).
QPointF imageViewPointForTrackPoint(const QPointF &p, const Map &map);

// Where the panel (y-down, in its parent): kCornerMargin from the parent's
// right edge and kCornerMargin above the highest top of the toolbar's parts
// (its hover strip, the strip with the photo bin, the floating buttons), so
// that none of them is covered; never above or left of the parent's origin.
// reservedTop is that highest top (the parent's height when there is none).
constexpr int kCornerMargin = 20;
QPoint panelTopLeft(const QSize &parent, const QSize &panel, int reservedTop);

}  // namespace NavigatorGeometry
