/*
 * Paints one thumbnail cell and keeps the state that decides what is painted. The setters store a
 * value and ask for a repaint only when it differs, because the strip sends image, selection and
 * mark again to the visible cells on each layout. drawRect reads that state later, and the enter
 * and leave events feed roll-over into it.
 */
#include "viewer/photobin/PhotoBinItemView.h"

#include "kit/ZBImageView.h"
#include "kit/ZBMultiSliceImageView.h"

#include <QPainter>

PhotoBinItemView::PhotoBinItemView(const QRect &frame, const ZBNineSliceImageRepPtr &backgroundImageRep,
                                   const QImage &rollImage, const QImage &selectImage, const QImage &loveImage,
                                   QWidget *parent)
    : ZBNineSliceImageView(frame, backgroundImageRep, parent),
      m_rollImage(rollImage),
      m_selectImage(selectImage),
      m_loveImage(loveImage)
{
    setCursor(Qt::ArrowCursor);
}

PhotoBinItemView *PhotoBinItemView::copy(QWidget *parent) const
{
    return new PhotoBinItemView(geometry(), bkNineSliceImageRep(), m_rollImage, m_selectImage, m_loveImage, parent);
}

void PhotoBinItemView::setImage(const QImage &image, qint64 angle)
{
    // cacheKey is equal for copies that share the same pixels, so no pixels are compared. An image
    // turned away below for lack of size is not stored, so sending it again once the cell has a
    // size still works.
    if (image.cacheKey() == m_image.cacheKey() && angle == m_imageAngle)
        return;
    if (size().isEmpty())
        return;
    m_image = image;
    m_imageAngle = angle;
    update();
}

void PhotoBinItemView::setSelect(bool select)
{
    if (select == m_select)
        return;
    m_select = select;
    update();
}

void PhotoBinItemView::setRollover(bool rollover)
{
    if (rollover == m_rollover)
        return;
    m_rollover = rollover;
    update();
}

void PhotoBinItemView::setLoved(bool loved)
{
    if (loved == m_loved)
        return;
    m_loved = loved;
    update();
}

void PhotoBinItemView::drawRect(QPainter *painter, const QRectF &dirtyRect)
{
    ZBNineSliceImageView::drawRect(painter, dirtyRect);
    const QRectF bounds = rect();
    const QRectF field = bounds.adjusted(2, 2, -2, -2);
    painter->fillRect(field, Qt::white);
    if (!m_image.isNull())
        ZBImageView::drawImage(painter, m_image, m_imageAngle, 4, field);
    // Roll-over wins over selection; with neither, the overlay is a null image and is skipped.
    const QImage &overlay = m_rollover ? m_rollImage : (m_select ? m_selectImage : QImage());
    if (!overlay.isNull()) {
        const QSizeF s = ZBNineSliceImageRep::pointSize(overlay);
        ZBMultiSliceImageView::drawMultiSliceImageImage(painter, overlay, bounds, {10, s.height() - 10},
                                                        {10, s.width() - 10});
    }
    if (m_loved && !m_loveImage.isNull()) {
        // The mark sits in the lower right corner, 2 points above the bottom edge.
        const QSizeF s = ZBNineSliceImageRep::pointSize(m_loveImage);
        // The mark is centred 12 points in from the right edge: in a 66 by 56 cell, a 16 by 16
        // mark starts at x = 66 - 12 - 8 = 46 and y = 56 - 2 - 16 = 38.
        painter->drawImage(QRectF(QPointF(bounds.right() - 12 - s.width() / 2, bounds.bottom() - 2 - s.height()), s),
                           m_loveImage);
    }
}

void PhotoBinItemView::enterEvent(QEnterEvent *event)
{
    setRollover(true);
    ZBNineSliceImageView::enterEvent(event);
}

void PhotoBinItemView::leaveEvent(QEvent *event)
{
    setRollover(false);
    ZBNineSliceImageView::leaveEvent(event);
}
