#pragma once
// An image with the sizes of its four fixed caps: every stretchable background
// of the kit. Immutable; shared by any number of views and buttons.
// Every named image of the kit is loaded through loadImageWithoutExtension().
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class ZBNineSliceImageRep;
using ZBNineSliceImageRepPtr = std::shared_ptr<const ZBNineSliceImageRep>;

class ZBNineSliceImageRep {
public:
    // sliceSizeLeftTop: (left cap width, top cap height); sliceSizeRightBottom:
    // (right cap width, bottom cap height), in points. Stored as given.
    ZBNineSliceImageRep(const QImage &nineSliceImage, const QPointF &sliceSizeLeftTop,
                        const QPointF &sliceSizeRightBottom);

    static ZBNineSliceImageRepPtr make(const QImage &nineSliceImage, const QPointF &sliceSizeLeftTop,
                                       const QPointF &sliceSizeRightBottom);
    // The named image (see loadImageWithoutExtension); a missing image gives
    // a record without image, which draws nothing.
    static ZBNineSliceImageRepPtr makeWithNineSliceImageNameWithoutExtension(
        const QString &name, const QPointF &sliceSizeLeftTop, const QPointF &sliceSizeRightBottom);

    // The bundle image named by the lower-cased name, at the resolution best for
    // devicePixelRatio (0: the largest ratio of the screens). Null for an empty
    // name or a missing image.
    static QImage loadImageWithoutExtension(const QString &name, qreal devicePixelRatio = 0);

    // An image's size in points (pixels divided by its device pixel ratio).
    static QSizeF pointSize(const QImage &image);

    // The stretchable centre in unit coordinates of the image, measured from its
    // bottom-left: (left / w, bottom / h, (w - left - right) / w, (h - top - bottom) / h);
    // (0, 0, 1, 1) without image.
    QRectF contentsCenterForLayer() const;

    const QImage &nineSliceImage() const { return m_image; }
    QPointF nineSliceSizeLeftTop() const { return m_leftTop; }
    QPointF nineSliceSizeRightBottom() const { return m_rightBottom; }
    QSizeF imageSize() const { return pointSize(m_image); }

private:
    QImage m_image;
    QPointF m_leftTop;
    QPointF m_rightBottom;
};
