/*
 * Computes a track and a fill rectangle from the widget's bounds and paints the fill over the
 * track. The setters store the images, value and range; a range change only raises a flag, and the
 * next setDoubleValue turns that into a repaint. Set the range first and the value last, so that
 * one repaint shows both.
 */
#include "kit/ZBProgressBar.h"

#include "kit/ZBMultiSliceImageView.h"

#include <QPainter>
#include <cmath>

ZBProgressBar::ZBProgressBar(QWidget *parent) : QWidget(parent)
{
}

void ZBProgressBar::setProgessImage(const QImage &progessImage, double progressMarginLeft,
                                    double progressMarginRight, const ZBNineSliceImageRepPtr &backgroundImageRep)
{
    // Copies of an image that share their data have the same cache key; an equal picture loaded
    // separately has another key and counts as new.
    const bool sameImage =
        progessImage.isNull() == m_progessImage.isNull() && progessImage.cacheKey() == m_progessImage.cacheKey();
    if (sameImage && backgroundImageRep == m_backgroundImageRep)
        return;
    m_progessImage = progessImage;
    m_marginLeft = progressMarginLeft;
    m_marginRight = progressMarginRight;
    m_backgroundImageRep = backgroundImageRep;
    update();
}

void ZBProgressBar::setDoubleValue(double value)
{
    const bool differs = value != m_doubleValue || std::isnan(value) || std::isnan(m_doubleValue);
    // The flag lets an unchanged value through after a range change: at value 50, raising the
    // maximum from 100 to 200 halves the fill, and setDoubleValue(50) must still repaint.
    if (!differs && !m_minMaxModified)
        return;
    m_doubleValue = value;
    m_minMaxModified = false;
    update();
}

void ZBProgressBar::setMinValue(double value)
{
    if (value == m_minValue)
        return;
    m_minValue = value;
    if (m_doubleValue < value)
        m_doubleValue = value;
    m_minMaxModified = true;
}

void ZBProgressBar::setMaxValue(double value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    if (m_doubleValue > value)
        m_doubleValue = value;
    m_minMaxModified = true;
}

QRectF ZBProgressBar::trackRectInBounds(const QRectF &b) const
{
    if (!m_backgroundImageRep || m_backgroundImageRep->nineSliceImage().isNull())
        return QRectF();
    const qreal h = m_backgroundImageRep->imageSize().height();
    // Centres the track: in bounds 20 high, an image 8 high starts at 10 - 4 = 6.
    return QRectF(b.x(), b.y() + b.height() / 2 - h / 2, b.width(), h);
}

QRectF ZBProgressBar::fillRectInBounds(const QRectF &b) const
{
    const double r = m_maxValue - m_minValue;
    // Written as a negation so that a NaN range is refused too, as well as the equal minimum and
    // maximum of a new bar.
    if (!(r > 0))
        return QRectF();
    const double d = m_doubleValue - m_minValue;
    if (!(d > 0) || m_progessImage.isNull())
        return QRectF();
    const qreal fh = ZBNineSliceImageRep::pointSize(m_progessImage).height();
    // The done share of the width between the margins: with range 0 to 200, value 50, width 110
    // and margins of 5, the fill is 50 * 100 / 200 = 25 wide.
    return QRectF(b.x() + m_marginLeft, b.y() + b.height() / 2 - fh / 2,
                  d * (b.width() - (m_marginLeft + m_marginRight)) / r, fh);
}

void ZBProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF b(rect());
    const QRectF track = trackRectInBounds(b);
    // A track rectangle that is not null also proves that the image record exists, so it can be
    // dereferenced below.
    if (!track.isNull()) {
        const ZBNineSliceImageRep &rep = *m_backgroundImageRep;
        const qreal w = rep.imageSize().width();
        const float left = float(rep.nineSliceSizeLeftTop().x());
        // The right divider is counted from the left edge: an image 20 wide with a right slice of
        // 6 gives 14.
        const float right = float(w - rep.nineSliceSizeRightBottom().x());
        ZBMultiSliceImageView::drawMultiSliceImageImage(&painter, rep.nineSliceImage(), track, {},
                                                        {double(left), double(right)});
    }
    const QRectF fill = fillRectInBounds(b);
    if (fill.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(fill, m_progessImage, QRectF(m_progessImage.rect()));
}
