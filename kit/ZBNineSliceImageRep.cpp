/*
 * Holds an image together with its cap sizes and gives their measures in points, so that drawing
 * code need not deal with pixel ratios. Named images are looked up through
 * loadImageWithoutExtension, and a failed lookup still yields a record. Nothing checks that the
 * caps fit the image.
 */
#include "kit/ZBNineSliceImageRep.h"

#include "platform/Resources.h"

#include <QGuiApplication>

ZBNineSliceImageRep::ZBNineSliceImageRep(const QImage &nineSliceImage, const QPointF &sliceSizeLeftTop,
                                         const QPointF &sliceSizeRightBottom)
    : m_image(nineSliceImage), m_leftTop(sliceSizeLeftTop), m_rightBottom(sliceSizeRightBottom)
{
}

ZBNineSliceImageRepPtr ZBNineSliceImageRep::make(const QImage &nineSliceImage, const QPointF &sliceSizeLeftTop,
                                                 const QPointF &sliceSizeRightBottom)
{
    return std::make_shared<const ZBNineSliceImageRep>(nineSliceImage, sliceSizeLeftTop, sliceSizeRightBottom);
}

ZBNineSliceImageRepPtr ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
    const QString &name, const QPointF &sliceSizeLeftTop, const QPointF &sliceSizeRightBottom)
{
    return make(loadImageWithoutExtension(name), sliceSizeLeftTop, sliceSizeRightBottom);
}

QImage ZBNineSliceImageRep::loadImageWithoutExtension(const QString &name, qreal devicePixelRatio)
{
    if (name.isEmpty())
        return QImage();
    qreal ratio = devicePixelRatio;
    // Zero, negative and NaN ratios all take the application's ratio, or 1 when no application
    // object exists yet.
    if (!(ratio > 0))
        ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return Resources::image(name.toLower(), ratio);
}

QSizeF ZBNineSliceImageRep::pointSize(const QImage &image)
{
    if (image.isNull())
        return QSizeF(0, 0);
    return image.deviceIndependentSize();
}

QRectF ZBNineSliceImageRep::contentsCenterForLayer() const
{
    const QSizeF s = imageSize();
    if (m_image.isNull() || !(s.width() > 0) || !(s.height() > 0))
        return QRectF(0, 0, 1, 1);
    const qreal w = s.width();
    const qreal h = s.height();
    // For a 100 x 50 image with caps left 10, top 5, right 20, bottom 15 this gives (0.1, 0.3,
    // 0.7, 0.6).
    return QRectF(m_leftTop.x() / w, m_rightBottom.y() / h, (w - m_leftTop.x() - m_rightBottom.x()) / w,
                  (h - m_leftTop.y() - m_rightBottom.y()) / h);
}
