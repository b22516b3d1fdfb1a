/*
 * Draws an image turned about the centre of a rectangle and scaled to it. The setters store state
 * and request a repaint, and paintEvent passes that state to the static drawImage, which other
 * views can call with their own painter. drawImage takes its size from targetRect, so both agree
 * on the area covered.
 */
#include "kit/ZBImageView.h"

#include "kit/FlippedGeometry.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QPainter>

ZBImageView::ZBImageView(QWidget *parent) : QWidget(parent)
{
}

void ZBImageView::setImage(const QImage &image, qint64 angle)
{
    // Copies sharing pixel data have the same cacheKey; an equal image with its own data counts as
    // different.
    const bool sameImage = image.isNull() == m_image.isNull() && image.cacheKey() == m_image.cacheKey();
    if (sameImage && angle == m_imageAngle)
        return;
    m_image = image;
    m_imageAngle = angle;
    update();
}

void ZBImageView::setImageScaling(ImageScaling scaling)
{
    if (scaling == m_imageScaling)
        return;
    m_imageScaling = scaling;
    update();
}

QRectF ZBImageView::targetRect(const QSizeF &imageSize, qint64 imageAngle, ImageScaling imageScaling,
                               const QRectF &inRect)
{
    // Turned first, then scaled, so the scaling mode works on the area the turned image covers.
    const QSizeF turned = ZBImageTools::calcRotatedSize(imageSize, imageAngle);
    const QSizeF scaled = ZBImageTools::calcScalingSize(turned, inRect.size(), imageScaling);
    const QPointF c = inRect.center();
    return FlippedGeometry::integralRect(
        QRectF(c.x() - scaled.width() / 2, c.y() - scaled.height() / 2, scaled.width(), scaled.height()));
}

void ZBImageView::drawImage(QPainter *painter, const QImage &image, qint64 imageAngle, ImageScaling imageScaling,
                            const QRectF &inRect)
{
    if (!painter || image.isNull() || inRect == QRectF())
        return;
    const QSizeF size = ZBNineSliceImageRep::pointSize(image);
    const QSizeF turned = ZBImageTools::calcRotatedSize(size, imageAngle);
    // Guards the divisions below; the negated form also rejects NaN.
    if (!(turned.width() > 0) || !(turned.height() > 0))
        return;
    const QRectF target = targetRect(size, imageAngle, imageScaling, inRect);
    if (target.isEmpty())
        return;
    const QPointF c = inRect.center();
    painter->save();
    painter->setClipRect(target.intersected(inRect), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Points pass through these steps in reverse: centred on the origin, rotated, scaled along the
    // screen axes, then moved to c. A turned width of 100 and a target width of 52 give a
    // horizontal factor of 0.52.
    painter->translate(c);
    painter->scale(target.width() / turned.width(), target.height() / turned.height());
    // Qt's y axis points down, so a positive angle here turns clockwise on screen.
    painter->rotate(double(imageAngle));
    painter->translate(-size.width() / 2, -size.height() / 2);
    // The destination is in points and the source in pixels, so a high-density image is still
    // drawn whole.
    painter->drawImage(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    painter->restore();
}

void ZBImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawImage(&painter, m_image, m_imageAngle, m_imageScaling, QRectF(rect()));
}
