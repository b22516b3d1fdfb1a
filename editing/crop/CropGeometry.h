#pragma once
// The arithmetic of crop mode, without widgets: the default rectangle, the
// aspect-ratio presets, select all and rotate (raw pixels, y down), the drag
// kernel with its aspect-ratio step, the end of a collapsed drag, the nudges
// and the pinch (visual pixels or tracker points, y up), and the placement of
// the toolbar, the size label and the flight to the favorites box.
//
// round is half away from zero; sgn(0) is +1.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace CropGeometry {

// A ratio (a, b) turned to the shape of a size: landscape (ties included)
// gives (max, min), portrait (min, max).
QSizeF aspectRatioBySize(const QSizeF &ratio, const QSizeF &size);

// ---- Raw pixels ----

// Half the picture about its centre, every side at least 1.
QRectF defaultRect(const QSizeF &rawSize);
// A fixed ratio applied to the rectangle's own shape: the longer side keeps
// its length unless the shorter one would leave the picture; centred, floored
// and kept inside R0.
QRectF fixedRatioRect(const QRectF &rect, const QSizeF &ratio, const QRectF &R0);
// The rectangle turned a quarter about its centre and kept inside R0; keep
// with ratio: the shape follows the ratio when a side had to shrink.
QRectF rotatedRect(const QRectF &rect, const QRectF &R0, bool keep, const QSizeF &ratio);

// ---- Visual pixels ----

// The display preset: the screen size times the backing scale fitted into VW
// (never larger), centred on v and kept inside VW.
QRectF displayRect(const QRectF &v, const QSizeF &screenSize, double backingScale, const QRectF &VW);
// A visual rectangle measured from the top-left (for the texts).
QRectF visualToDisplay(const QRectF &visual, const QRectF &VW);
// "X:%ld Y:%ld | %ld x %ld", each value truncated.
QString positionText(const QRectF &display);
// "%ld x %ld", truncated.
QString sizeText(const QRectF &display);

// The aspect-ratio step of a drag: signed size (sx, sy) from the side that
// stays, adjusted to the ratio when keep.
QSizeF alignDeltaSize(const QRectF &R, const QSizeF &s, qint64 position, const QRectF &W, bool keep,
                      const QSizeF &ratio);
// The drag kernel: start rectangle, grabbed position (1 to 9), travel, whole
// rectangle and snap to whole pixels (then W is VW with origin (0, 0)).
// ratio is the current preset's ratio (used only when keep).
QRectF dragKernel(const QRectF &R, qint64 position, const QSizeF &travel, const QRectF &W, bool snap, bool keep,
                  const QSizeF &ratio);
// The travel in tracker points scaled to visual pixels; 0 along a side of W
// that is 0.
QSizeF scaleTravel(const QSizeF &travel, const QRectF &W, const QRectF &VW);
// A drag that ends with a side below 1 pixel: the side becomes 1 (or follows
// the ratio), the top side stays, and the rectangle stays inside VW.
// ratioShape: the size the ratio is turned to (the tracker's start rectangle).
QRectF collapsedDragEnd(const QRectF &actual, const QSizeF &ratioShape, const QRectF &VW, bool keep,
                        const QSizeF &ratio);
// The arrow keys and the wheel: move by step, or resize the right edge
// (dx != 0) or the bottom edge. None when a 1-pixel side would shrink.
std::optional<QRectF> nudge(const QRectF &v, const QSizeF &step, bool move, const QRectF &VW, bool keep,
                            const QSizeF &ratio);
// The pinch: each side changes by at least one pixel, about the centre,
// inside VW; the ratio follows when keep.
QRectF pinch(const QRectF &v, double magnification, const QRectF &VW, bool keep, const QSizeF &ratio);

// ---- Placement (y up) ----

// The track toolbar's origin for rectangle r inside the image view bounds G.
QPointF trackToolbarOrigin(const QRectF &r, const QRectF &G, const QSizeF &toolbarSize);
// The size label's origin: 5 points right of the pointer m, vertically
// centred on it, inside the view bounds V (L: the label's bounds).
QPointF sizeLabelOrigin(const QPointF &m, const QRectF &L, const QRectF &V);
// The flight's end size: S's shape covering the box T; (0, 0) when either is empty.
QSizeF flightEndSize(const QRectF &T, const QRectF &S);
// The flight's frame after e seconds of 0.3 (sine ease-out).
QRectF flightFrame(const QRectF &S, const QSizeF &E, const QPointF &C1, double elapsed);

}  // namespace CropGeometry
