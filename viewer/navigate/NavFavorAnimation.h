#pragma once
// The arithmetic of the favorite toggle's animation, in the image view's
// widget coordinates (y down). Adding: the visible part of the image swells
// to 1/0.9 of its size where it is, then flies into the favorites box while
// it shrinks and fades to 0.1. Removal: the favorite's thumbnail rises out
// of the box into the 200 x 200 square above it, growing and fading.
#include <QImage>
#include <QRectF>
#include <QSizeF>

struct NavFavorFrame {
    QRectF imageRect;
    double alpha = 1;
};

namespace NavFavorAnimation {

constexpr double kDuration = 0.3;

// Whether the visible part must be scaled down to its fit into 400 x 400:
// only when it is more than 1.25 times as wide as that fit.
bool needsReduce(const QSizeF &imageSize, QSizeF *fitted);

// The end size when adding: it covers the box B with the aspect of V (zero
// when either is the zero rectangle).
QSizeF addingEndSize(const QRectF &box, const QRectF &visible);
// The frame at e seconds (0 to 0.3) of adding.
NavFavorFrame addingFrame(double e, const QRectF &visible, const QRectF &box, const QSizeF &endSize);

// Start size (covers the box) and end size (covers 200 x 200) of the
// removal for a thumbnail of display size d; both zero for a zero size.
void removalSizes(const QSizeF &thumbSize, const QRectF &box, QSizeF *startSize, QSizeF *endSize);
// Where the thumbnail ends: 200 points above the box's centre.
QPointF removalEndCenter(const QRectF &box);
NavFavorFrame removalFrame(double e, const QRectF &box, const QSizeF &startSize, const QSizeF &endSize);

} // namespace NavFavorAnimation
