#pragma once
// The arithmetic of the rectangle tracker, without a widget: handle cells and
// hit testing, the built-in drag geometry, normalising to the minimum side,
// relocation, the threshold of a new rectangle, and the darkened strips and
// thirds lines of the drawing. Coordinates are the tracker's own: y grows
// upwards (the widget flips them once when it draws and reads the pointer).
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

// The part of the tracked rectangle under a point; 1 to 8 run clockwise from
// the bottom-left corner.
enum TrackPosition : qint64 {
    TrackPositionNone = 0,
    TrackPositionBottomLeft = 1,
    TrackPositionLeft = 2,
    TrackPositionTopLeft = 3,
    TrackPositionTop = 4,
    TrackPositionTopRight = 5,
    TrackPositionRight = 6,
    TrackPositionBottomRight = 7,
    TrackPositionBottom = 8,
    TrackPositionInside = 9,
};

namespace AreaTrackGeometry {

// The empty rectangle: origin and size all 0 (a zero-width rectangle elsewhere is not empty).
bool isEmptyRect(const QRectF &r);
// The intersection, or the empty rectangle when the two do not overlap or
// either has no area.
QRectF intersect(const QRectF &a, const QRectF &b);
// Rounded outwards to whole points; a rectangle without area gives the empty one.
QRectF integral(const QRectF &r);
// Point-in-rectangle with the far edges excluded.
bool containsPoint(const QRectF &r, const QPointF &p);

// What the frame image reaches outside the rectangle and its cap sizes.
struct FrameMetrics {
    QPointF drawOffsetLeftTop;       // x: to the left, y: above
    QPointF drawOffsetRightBottom;   // x: to the right, y: below
    QPointF capLeftTop;              // left cap width, top cap height
    QPointF capRightBottom;          // right cap width, bottom cap height
};

// The rectangle grown by the draw offsets.
QRectF grownByOffsets(const QRectF &rect, const FrameMetrics &m);
// The handle cell of a position, clipped to bounds. Without resizing only the
// inside is a cell, and it is the rectangle itself.
QRectF cellForPosition(qint64 position, const QRectF &trackRect, bool resizeEnabled, const FrameMetrics &m,
                       const QRectF &bounds);
// The first of positions 1 to 9 whose cell holds the point, else 0.
qint64 positionAtPoint(const QPointF &p, const QRectF &trackRect, bool resizeEnabled, const FrameMetrics &m,
                       const QRectF &bounds);

// The built-in drag geometry: start rectangle, grabbed position, pointer
// travel and trackable area. The side opposite the handle stays; dragging past
// it turns the rectangle over. Other positions give the empty rectangle.
QRectF dragRect(const QRectF &start, qint64 position, const QSizeF &delta, const QRectF &area);
// Sides raised to minSide (the top edge stays), then the origin kept inside
// the area (the far edge wins when both bind).
QRectF normalise(const QRectF &rect, qint64 minSide, const QRectF &area);
// The rectangle of the given size with its top-left corner at the point, kept inside the area.
QRectF locate(const QPointF &point, const QSizeF &size, const QRectF &area);
// The box a pending new rectangle spans, clipped to the area.
QRectF newRectBox(const QPointF &start, const QPointF &current, const QRectF &area);
// A box starts a new rectangle when it is more than 1 by more than 3 points, or 3 by 1.
bool passesNewRectThreshold(const QRectF &box);
// What the rectangle is clipped to when stored: the bounds, or the area rounded
// outwards when darkening is limited to a non-empty area.
QRectF storeLimit(const QRectF &bounds, bool darkOnTrackableRect, const QRectF &area);

// The strips darkened around the rectangle C inside A (left, right, top,
// bottom, skipping empty ones); all of A when C is empty.
QList<QRectF> darkStrips(const QRectF &A, const QRectF &C);
// The two horizontal and two vertical thirds lines of C (already rounded) for
// line thicknesses; none unless C is wider and taller than 51 points.
struct ThirdsLines {
    QList<QRectF> horizontal;
    QList<QRectF> vertical;
};
ThirdsLines thirdsLines(const QRectF &C, double horizontalThickness, double verticalThickness);

}  // namespace AreaTrackGeometry
