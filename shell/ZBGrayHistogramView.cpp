/*
 * Holds one histogram record and paints its curves over the sliced background. Setting a record
 * only marks it as changed and asks for a repaint; the next drawRect renders the image.
 */
#include "shell/ZBGrayHistogramView.h"

#include <QPainter>

ZBGrayHistogramView::ZBGrayHistogramView(QWidget *parent) : ZBMultiSliceImageView(parent) {}

void ZBGrayHistogramView::setGrayHistogramDataInfos(const ZBGrayHistogramDataInfos &infos)
{
    if (m_dataInfos.isDataEmpty && infos.isDataEmpty)
        return;
    m_dataInfos = infos;
    m_dataDirty = true;
    update();
}

QRectF ZBGrayHistogramView::histogramRect() const { return QRectF(rect()).adjusted(1, 1, -1, -1); }

QImage ZBGrayHistogramView::createGrayHistogramImage() const
{
    return ZBGrayHistogram::renderImage(m_dataInfos, int(histogramRect().height()));
}

void ZBGrayHistogramView::drawRect(QPainter *painter, const QRectF &dirtyRect)
{
    // A resize alone does not render again: the cached image keeps its height and is stretched to
    // the new rectangle. A null image is tried again at every draw.
    if (m_imageGrayHistogram.isNull() || m_dataDirty) {
        m_imageGrayHistogram = createGrayHistogramImage();
        m_dataDirty = false;
    }
    ZBMultiSliceImageView::drawRect(painter, dirtyRect);
    if (m_imageGrayHistogram.isNull())
        return;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(histogramRect(), m_imageGrayHistogram);
}
