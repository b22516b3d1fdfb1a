#pragma once
// A 2 x 3 affine matrix: x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5.
// Rotation and flip matrices use exact cosines and sines (0, 1, -1) at whole
// multiples of 90 degrees.
#include <QPointF>
#include <QRectF>
#include <utility>

struct ZBMatrix {
    double m0 = 1, m1 = 0, m2 = 0, m3 = 0, m4 = 1, m5 = 0;
};

// A x B: applying the product applies B first, then A.
ZBMatrix ZBMatrixConcat(const ZBMatrix &a, const ZBMatrix &b);
// No determinant test: a singular matrix gives infinite or undefined entries.
ZBMatrix ZBMatrixInvert(const ZBMatrix &m);
QPointF ZBMatrixApplyToPoint(double x, double y, const ZBMatrix &m);
// Bounding box of the four mapped corners.
QRectF ZBMatrixApplyToRect(const ZBMatrix &m, const QRectF &rect);
ZBMatrix ZBMatrixMakeRotation(double degrees);
// (c, 0, 0, 0, 1, 0) with c the cosine of the flip angle: 180 mirrors left to right.
ZBMatrix ZBMatrixMakeHorizontalFlip(double degrees);
// (1, 0, 0, 0, c, 0): 180 mirrors top to bottom.
ZBMatrix ZBMatrixMakeVerticalFlip(double degrees);
ZBMatrix ZBMatrixMakeRectToRect(const QRectF &source, const QRectF &destination);
// (cosine, sine) of an angle in degrees; exact at whole multiples of 90.
// An angle that is not a finite number counts as 0.
std::pair<double, double> ZBCosSinFromDegrees(double degrees);
