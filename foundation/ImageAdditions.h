#pragma once
// Helpers on platform images (QImage): the representation with the most
// pixels, proportional shrinking, and drawing or making an image fitted into
// a size by an ImageFitMethod. The fitting arithmetic is in fitRects so it
// can be checked without drawing.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

// 0 fill and crop equally on both sides; 1 fill and keep the start (left or
// top); 2 fill and keep the end (right or bottom); 3 fit the whole image,
// centred; any other value fills and crops from the origin.
using ImageFitMethod = qint64;

class ImageAdditions {
public:
    // The index of the representation with the largest pixel count (the first
    // of equals); -1 when none has a positive count.
    static qsizetype largestRepresentation(const QList<QSize> &representationPixelSizes);
    // The pixel size of the image (its one representation), else its own size.
    static QSizeF sizeLargestRepresentation(const QImage &image);

    // None for a null image. When the target is at least the pixel size in
    // both dimensions, the image itself at its pixel size (device pixel ratio
    // 1); else a new image shrunk by min(target w / w, target h / h).
    static QImage imageByScalingProportionallyToSize(const QImage &image, const QSizeF &target);
    static QImage imageByScalingProportionallyToSize(const QImage &image, const QSizeF &target,
                                                     const QColor &background);

    struct FitRects {
        QRectF source;        // in the image's pixels, origin bottom left (y up)
        QRectF destination;
    };
    // Source and destination rectangles for drawing an image of a pixel size
    // into a destination by a method (all ratios in single precision).
    static FitRects fitRects(const QSizeF &sourcePixelSize, const QRectF &destination, ImageFitMethod method);

    static void drawInRect(QPainter &painter, const QImage &image, const QRectF &destination,
                           QPainter::CompositionMode operation, double fraction, ImageFitMethod method);
    // A new image of the size with the image drawn by a method.
    static QImage imageToFitSize(const QImage &image, const QSize &size, ImageFitMethod method);
    static QImage imageCroppedToFitSize(const QImage &image, const QSize &size) { return imageToFitSize(image, size, 0); }
    static QImage imageScaledToFitSize(const QImage &image, const QSize &size) { return imageToFitSize(image, size, 3); }
};
