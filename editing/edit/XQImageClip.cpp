/*
 * Shows one document widget on black and keeps m_center, a point on a 0 to 1000 scale, in the
 * middle. Each change of centre, document or clip size ends in updateDocument, which moves the
 * document but never resizes it.
 */
#include "editing/edit/XQImageClip.h"

#include "editing/edit/EditPreviewGeometry.h"
#include "platform/Clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

XQImageClip::XQImageClip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageClip"));
    // Qt doesn't clear an opaque widget, so paintEvent must fill the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void XQImageClip::setDocument(QWidget *document)
{
    if (m_document == document)
        return;
    // The clip owns its document; the old one is deleted later, from the event loop.
    if (m_document)
        m_document->deleteLater();
    m_document = document;
    if (m_document) {
        m_document->setParent(this);
        m_document->show();
    }
    updateDocument();
}

void XQImageClip::centerImage()
{
    m_center = QPointF(500, 500);
    updateDocument();
}

QPointF XQImageClip::normalizedCenter() const
{
    if (!m_document)
        return {};
    return QPointF(m_center.x() / 1000.0 * m_document->width(), m_center.y() / 1000.0 * m_document->height());
}

void XQImageClip::updateDocument()
{
    if (!m_document)
        return;
    // A 400 x 300 document centred in a 1000 x 600 clip goes to (300, 150).
    const QRectF frame = EditPreviewGeometry::documentFrame(QSizeF(size()), QSizeF(m_document->size()), m_center);
    m_document->move(qRound(frame.x()), qRound(frame.y()));
}

void XQImageClip::panXY(int dx, int dy)
{
    if (!m_document)
        return;
    m_center = EditPreviewGeometry::pannedCenter(m_center, dx, dy, QSizeF(m_document->size()));
    updateDocument();
}

void XQImageClip::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void XQImageClip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateDocument();
}

void XQImageClip::mousePressEvent(QMouseEvent *event) { event->accept(); }
void XQImageClip::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void XQImageClip::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void XQImageClip::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

void XQImageClip::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const double now = Clock::current().now();
    // Dropped events don't restart the wait, so steady scrolling still passes a step after each
    // 0.3 s. One notch of 120 is passed on as 15 degrees.
    if (now - m_lastScroll <= 0.3)
        return;
    if (m_delegate)
        m_delegate->imageClipScrollWheel(this, double(float(event->angleDelta().y() / 8.0)));
    m_lastScroll = now;
}
