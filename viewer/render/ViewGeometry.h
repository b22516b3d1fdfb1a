#pragma once
// The static geometry of the image view, without any widget or OpenGL:
// the fit-in area, the view-port size scale, the fit-in scale, the matrices
// between raw image pixels (y down) and view points (y up), and the rules
// that keep an image centred or gap-free and on whole device pixels.
//
// The scale is device pixels per raw image pixel; dpr is the device pixel
// ratio of the screen (it may be fractional; above 1 counts as a high
// density screen).
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBMatrix.h"
#include "foundation/ZBOrientationTransform.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class ViewGeometry {
public:
    static bool isHighDensity(double dpr) { return dpr > 1.0; }

    // The bounds less the margins (never negative). On a screen of ratio 1
    // width and height are floored to even numbers, so that the area's
    // centre lies on a whole pixel.
    static QRectF fitinBounds(const QRectF &bounds, double leftMargin, double topMargin, double rightMargin,
                              double bottomMargin, double dpr);

    // ((W - 2p) / W, (H - 2p) / H) for a margin p, else (1, 1).
    static QSizeF viewPortSizeScale(const QSizeF &boundsSize, double viewPortMargin);

    // The scale at which the raw rectangle, turned by the EXIF angle plus the
    // view's turn, fits the fit-in area; 0 for an empty area or rectangle.
    // Capped at 1.0 unless uncapped. (A mirror does not change the size.)
    static double fitinScale(const QRectF &rawRect, double orientationAngle, const ZBImageRotateAngle &angle,
                             const QRectF &fitinArea, double dpr, bool uncapped);

    // Raw image pixels to view points: centre the raw rectangle, turn and
    // mirror by the EXIF orientation, rows upwards, scale, the view's turn, the view-port
    // size scale, the pan, the flips, and the centre of the fit-in area.
    static ZBMatrix imageToView(const QRectF &rawRect, const ZBOrientationTransform &orientation, double scale,
                                const ZBImageRotateAngle &angle, const QPointF &offset, const QRectF &fitinArea,
                                const QSizeF &viewPortSizeScale, double dpr);
    static ZBMatrix viewToImage(const QRectF &rawRect, const ZBOrientationTransform &orientation, double scale,
                                const ZBImageRotateAngle &angle, const QPointF &offset, const QRectF &fitinArea,
                                const QSizeF &viewPortSizeScale, double dpr)
    {
        return ZBMatrixInvert(
            imageToView(rawRect, orientation, scale, angle, offset, fitinArea, viewPortSizeScale, dpr));
    }

    // Per axis: a rectangle no larger than the area is centred in it; a
    // larger one is moved so that it leaves no gap at either edge.
    static QRectF adjustImageViewRectInFitinBounds(const QRectF &rect, const QRectF &fitinArea);

    // A view-space displacement turned into an offset displacement: the
    // flips mirror the pan (an axis squeezed flat by a flip in progress
    // keeps its displacement).
    static QPointF unflipDelta(const QPointF &delta, const ZBImageRotateAngle &angle);

    // The offset that moves the image from its current on-screen rectangle
    // `from` to `to` (then kept centred or gap-free). At a scale of exactly
    // 1.0 the result is corrected so that the image's on-screen origin lies
    // on a whole device pixel, whatever the parity of its size.
    static QPointF offsetFromImageViewRect(const QRectF &from, const QRectF &to, const QPointF &currentOffset,
                                           double scale, const ZBImageRotateAngle &angle, const QRectF &fitinArea,
                                           double dpr);

    // A coordinate in points moved down to the nearest whole device pixel
    // (a hair of rounding error above a pixel counts as that pixel).
    static double snapToDevicePixel(double v, double dpr);

    // Raw pixels to the displayed orientation (y up), without scale, pan or
    // placement: the EXIF turn and mirror, rows upwards, the view's turn and flips.
    static ZBMatrix rawToVisualMatrix(const QRectF &rawRect, const ZBOrientationTransform &orientation,
                                      const ZBImageRotateAngle &angle);
    // A raw rectangle in displayed orientation, the displayed image's
    // bottom-left corner at (0, 0); and back.
    static QRectF rawRectToVisualRect(const QRectF &rect, const QRectF &rawRect,
                                      const ZBOrientationTransform &orientation, const ZBImageRotateAngle &angle);
    static QRectF visualRectToRawRect(const QRectF &rect, const QRectF &rawRect,
                                      const ZBOrientationTransform &orientation, const ZBImageRotateAngle &angle);
    // The total turn in whole degrees, 0 to 359 (flips not included).
    static int totalTurnDegrees(double angleRotate, double orientationAngle);

    // The smallest rectangle of whole pixels containing rect.
    static QRectF integralRect(const QRectF &rect);
};
