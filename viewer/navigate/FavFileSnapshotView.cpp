/*
 * Each setter stores its part of the picture's state and asks for a repaint, and paintEvent draws
 * from whatever is stored then. The setters can be called in any order, as nothing is drawn until
 * there is both an image and a non-empty rectangle.
 */
#include "viewer/navigate/FavFileSnapshotView.h"

#include "kit/ZBImageView.h"

#include <QPainter>

FavFileSnapshotView::FavFileSnapshotView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FavFileSnapshotView::setImage(const QImage &image, qint64 angle)
{
    m_image = image;
    m_angle = angle;
    update();
}

void FavFileSnapshotView::zoomImageToRect(const QRectF &rect)
{
    m_imageRect = rect;
    update();
}

void FavFileSnapshotView::setAlpha(double alpha)
{
    m_alpha = alpha;
    update();
}

void FavFileSnapshotView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || m_imageRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ZBImageView::drawImage(&painter, m_image, m_angle, ImageScalingStretch, m_imageRect);
}
