/*
 * Turns a shared nine-slice record into the image and cut lists that the base grid view stores and
 * paints.
 */
#include "kit/ZBNineSliceImageView.h"

ZBNineSliceImageNoLayerView::ZBNineSliceImageNoLayerView(QWidget *parent) : ZBMultiSliceImageView(parent)
{
}

void ZBNineSliceImageNoLayerView::setBackgroundImageRep(const ZBNineSliceImageRepPtr &rep)
{
    if (rep == m_rep)
        return;
    // Kept even without an image, so bkNineSliceImageRep() returns it and setting it again is
    // skipped.
    m_rep = rep;
    if (!rep || rep->nineSliceImage().isNull()) {
        setBackgroundImage(QImage(), {}, {});
        return;
    }
    const QSizeF size = rep->imageSize();
    const QPointF lt = rep->nineSliceSizeLeftTop();
    const QPointF rb = rep->nineSliceSizeRightBottom();
    // Rows are passed from the top here: height 100 with caps 20 above and 10 below gives 20 and
    // 90.
    setBackgroundImage(rep->nineSliceImage(), {lt.y(), size.height() - rb.y()}, {lt.x(), size.width() - rb.x()});
}

ZBNineSliceImageView::ZBNineSliceImageView(QWidget *parent) : ZBNineSliceImageNoLayerView(parent)
{
}

ZBNineSliceImageView::ZBNineSliceImageView(const QRect &frame, const ZBNineSliceImageRepPtr &backgroundImageRep,
                                           QWidget *parent)
    : ZBNineSliceImageNoLayerView(parent)
{
    setGeometry(frame);
    setBackgroundImageRep(backgroundImageRep);
}
