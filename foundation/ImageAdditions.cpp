/*
 * Shrinks images in proportion and draws them fitted or cropped into a rectangle. The fitting path
 * runs from imageToFitSize through drawInRect to fitRects, which does the arithmetic with y
 * pointing up; drawInRect turns the result into QImage's top-down rows.
 */
#include "foundation/ImageAdditions.h"

#include <cmath>

namespace {

float roundHalfAway(float v) { return std::round(v); }

QImage scaled(const QImage &image, const QSizeF &target, const QColor *background)
{
    if (image.isNull())
        return QImage();
    const double w = image.width(), h = image.height();
    // Enlarging is refused: an image that already fits comes back unscaled, and the background is
    // not applied to it.
    if (target.width() >= w && target.height() >= h) {
        QImage same = image;
        // Done on the copy, so the caller's image keeps its ratio.
        same.setDevicePixelRatio(1.0);
        return same;
    }
    // The smaller ratio makes both sides fit: 400 x 300 into 200 x 200 gives min(0.5, 0.667) =
    // 0.5, so 200 x 150.
    const float factor = std::min(float(target.width()) / float(w), float(target.height()) / float(h));
    const float nw = factor * float(w), nh = factor * float(h);
    // Written as !(x > 0) so that NaN is rejected along with zero and negative targets.
    if (!(nw > 0) || !(nh > 0) || !std::isfinite(nw) || !std::isfinite(nh))
        return QImage();
    // A very thin image keeps at least one pixel: 1000 x 2 into 100 x 100 scales to 100 x 0.2,
    // which would round to no rows.
    const QSize size(std::max(1, int(std::lround(nw))), std::max(1, int(std::lround(nh))));
    QImage out(size, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return QImage();
    out.fill(background ? *background : QColor(Qt::transparent));
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(0, 0, nw, nh), image, QRectF(0, 0, w, h));
    return out;
}

} // namespace

qsizetype ImageAdditions::largestRepresentation(const QList<QSize> &sizes)
{
    qsizetype best = -1;
    qint64 bestCount = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Multiplied in 64 bits, because 50000 x 50000 already exceeds a 32-bit int.
        const qint64 count = qint64(sizes[i].width()) * qint64(sizes[i].height());
        if (count > 0 && count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

QSizeF ImageAdditions::sizeLargestRepresentation(const QImage &image)
{
    if (largestRepresentation({image.size()}) == 0)
        return QSizeF(image.size());
    return image.deviceIndependentSize();
}

QImage ImageAdditions::imageByScalingProportionallyToSize(const QImage &image, const QSizeF &target)
{
    return scaled(image, target, nullptr);
}

QImage ImageAdditions::imageByScalingProportionallyToSize(const QImage &image, const QSizeF &target,
                                                          const QColor &background)
{
    return scaled(image, target, &background);
}

ImageAdditions::FitRects ImageAdditions::fitRects(const QSizeF &sourcePixelSize, const QRectF &destination,
                                                  ImageFitMethod method)
{
    const float sw = float(sourcePixelSize.width()), sh = float(sourcePixelSize.height());
    const float dw = float(destination.width()), dh = float(destination.height());
    const float a = sw / sh, d = dw / dh;
    FitRects r;
    // A zero side has already made a ratio infinite or NaN above; this test drops such input and
    // returns empty rectangles, which drawInRect takes as nothing to draw.
    if (!(sw > 0) || !(sh > 0) || !(dw > 0) || !(dh > 0) || !std::isfinite(a) || !std::isfinite(d))
        return r;   // nothing to draw

    float scaledW, scaledH;
    // Fitting takes the side that limits the image, filling the side that leaves no gap. For 400 x
    // 200 into 100 x 100 (a = 2, d = 1), method 3 gives 100 x 50 and the others 200 x 100.
    const bool heightLed = (method == 3) ? (d >= a) : (d < a);
    if (heightLed) {
        scaledW = roundHalfAway(a * dh);
        scaledH = dh;
    } else {
        scaledW = dw;
        scaledH = roundHalfAway(dw / a);
    }

    if (method == 3) {
        r.destination = QRectF(destination.x() + (dw - scaledW) / 2, destination.y() + (dh - scaledH) / 2,
                               scaledW, scaledH);
        r.source = QRectF(0, 0, sw, sh);
        return r;
    }

    // Offsets are found at the scaled size and divided by s to get image pixels. In the 400 x 200
    // example s is 0.5 and method 0 has ox = 50, so the source starts at x = 100 and is 200 wide.
    const float s = scaledH / sh;
    const bool widthOverflows = scaledW > dw;
    const bool heightOverflows = scaledH > dh;
    float ox = 0, oy = 0;
    switch (method) {
    case 0:
        ox = roundHalfAway((scaledW - dw) / 2);
        oy = roundHalfAway((scaledH - dh) / 2);
        break;
    case 1:
        // With y pointing up, the top of the image is at the large y, so keeping the top needs the
        // full offset, while method 2 keeps the bottom with offset 0.
        if (heightOverflows)
            oy = roundHalfAway(scaledH - dh);
        break;
    case 2:
        if (widthOverflows)
            ox = roundHalfAway(scaledW - dw);
        break;
    default:
        break;
    }
    r.source = QRectF(ox / s, oy / s, dw / s, dh / s);
    r.destination = destination;
    return r;
}

void ImageAdditions::drawInRect(QPainter &painter, const QImage &image, const QRectF &destination,
                                QPainter::CompositionMode operation, double fraction, ImageFitMethod method)
{
    if (image.isNull())
        return;
    // For a 200 x 400 image drawn into a square by method 1, the source has y = 200 and height
    // 200; the flip below gives 400 - 200 - 200 = 0, the top rows.
    const FitRects r = fitRects(QSizeF(image.size()), destination, method);
    if (r.source.isEmpty() || r.destination.isEmpty())
        return;
    // The source rectangle counts from the bottom; the image's rows from the top.
    const QRectF source(r.source.x(), image.height() - r.source.y() - r.source.height(), r.source.width(),
                        r.source.height());
    // The caller's composition mode and opacity come back with restore.
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(fraction);
    painter.drawImage(r.destination, image, source);
    painter.restore();
}

QImage ImageAdditions::imageToFitSize(const QImage &image, const QSize &size, ImageFitMethod method)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    QImage out(size, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return QImage();
    // A new QImage has undefined pixels, and method 3 may leave bands beside the image that
    // nothing paints.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawInRect(painter, image, QRectF(QPointF(0, 0), QSizeF(size)), QPainter::CompositionMode_SourceOver, 1.0, method);
    return out;
}
