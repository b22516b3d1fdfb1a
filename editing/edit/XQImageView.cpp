/*
 * Draws the edited image at a zoom and a rotation, preferring a smaller preview when one is set.
 * The full image alone decides the widget's size; the preview is stretched to it. Painting keeps a
 * scaled copy for reuse.
 */
#include "editing/edit/XQImageView.h"

#include "editing/edit/XQImageClip.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

XQImageView::XQImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editImageView"));
    // Mouse and wheel events pass through to the clip underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void XQImageView::setImage(const QImage &image, int rotationAngle)
{
    m_image = image;
    m_preview = QImage();
    m_angle = rotationAngle;
    m_originalSize = image.isNull() ? QSizeF() : QSizeF(image.size());
    m_scaled = QImage();
    updateSize();
    update();
}

void XQImageView::setPreviewImage(const QImage &preview)
{
    m_preview = preview;
    update();
}

QSizeF XQImageView::originalSize() const
{
    // A quarter turn swaps the sides: 4000 x 3000 is reported as 3000 x 4000.
    if (m_angle == 90 || m_angle == 270)
        return m_originalSize.transposed();
    return m_originalSize;
}

void XQImageView::setZoom(double zoom)
{
    // Written as a negation so that NaN is refused too.
    if (!(zoom >= 0.01 && zoom <= 100))
        return;
    m_zoom = zoom;
    updateSize();
    update();
}

void XQImageView::setAngle(int angle)
{
    m_angle = angle;
    updateSize();
    update();
}

void XQImageView::updateSize()
{
    if (m_image.isNull())
        return;
    const QSizeF size = originalSize() * m_zoom;
    // Very thin images keep at least one pixel: 10 high at zoom 0.04 rounds to 0 and becomes 1.
    // The clip must then place the view again for its new size.
    resize(qMax(1, qRound(size.width())), qMax(1, qRound(size.height())));
    if (auto *clip = qobject_cast<XQImageClip *>(parentWidget()))
        clip->updateDocument();
}

void XQImageView::paintEvent(QPaintEvent *)
{
    const QImage &source = m_preview.isNull() ? m_image : m_preview;
    if (source.isNull())
        return;
    const qreal dpr = devicePixelRatioF();
    const bool turned = m_angle == 90 || m_angle == 270;
    // The unturned image's size in device pixels.
    const QSize drawn = turned ? QSize(qRound(height() * dpr), qRound(width() * dpr))
                               : QSize(qRound(width() * dpr), qRound(height() * dpr));
    // The cache key changes with the pixels, so a new image or preview, or another size, makes a
    // new copy.
    if (m_scaled.isNull() || m_scaledKey != source.cacheKey() || m_scaledSize != drawn) {
        m_scaled = source.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_scaledKey = source.cacheKey();
        m_scaledSize = drawn;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_angle != 0) {
        // Turn about the view's centre so that the turned image fills the view.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        // For a 300 x 400 view at 90 degrees the image is drawn as 400 x 300 around (150, 200);
        // its top-left corner lands at the view's top right.
        const QSizeF unturned = turned ? QSizeF(height(), width()) : QSizeF(width(), height());
        painter.translate(-unturned.width() / 2.0, -unturned.height() / 2.0);
        painter.drawImage(QRectF(QPointF(0, 0), unturned), m_scaled);
    } else {
        painter.drawImage(QRectF(rect()), m_scaled);
    }
}
