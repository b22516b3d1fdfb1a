/*
 * Lays out and feeds a text bubble, and implements a background view that absorbs clicks and
 * scrolling. A new text, a new waiting state or a resize of the parent leads to updateFrame(),
 * which measures the label and the indicator, asks calcLayout() for a geometry counted upwards,
 * flips it and moves the widgets. The bubble finds the parent's resizes through an event filter,
 * which moves along when the bubble gets another parent. Attaching a label or an indicator does no
 * layout by itself; the next setText() that changes something, or the next updateFrame(), does.
 */
#include "kit/ZBBkgrdImageTextView.h"

#include "foundation/ZBBlockTimer.h"
#include "kit/FlippedGeometry.h"
#include "kit/ZBSpinningIndicator.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

using FlippedGeometry::flipRect;
using FlippedGeometry::integralRect;
using FlippedGeometry::roundHalfAway;

ZBBkgrdImageTextView::ZBBkgrdImageTextView(QWidget *parent) : ZBNineSliceImageView(parent)
{
    // This class's event() cannot see a parent given during base construction, so the filter is
    // installed here.
    watchParent();
}

ZBBkgrdImageTextView::~ZBBkgrdImageTextView() = default;

// The content width a is text, 10 of padding and, when waiting, the indicator plus a gap of 8; the
// caps and, if centred, 16 more surround it. For a 100 by 16 text, a 16 by 16 indicator, caps of
// 10 and a 400 by 300 parent, centred: a = 100 + 10 + 24 = 134, w = 170, bigH = 33, x = 200 - 85 =
// 115 and d = 18. The indicator then starts at 18 and the text at 24 + 18 + 2 = 44, before
// rounding. Aligned left, w is 154 and x is 0.
ZBBubbleLayout ZBBkgrdImageTextView::calcLayout(const QRectF &s, const QSizeF &textSize, bool waiting,
                                                const QSizeF &indicatorSize, double leftCap, double rightCap,
                                                bool alignLeft)
{
    const double tw = roundHalfAway(textSize.width());
    const double th = roundHalfAway(textSize.height());
    const double sw = waiting ? indicatorSize.width() + 8 : 0;
    const double sh = waiting ? indicatorSize.height() : 0;
    const double a = tw + 10 + sw;
    const double w = alignLeft ? leftCap + rightCap + a : leftCap + rightCap + a + 16;
    const double h = std::max(th, sh);
    const double bigH = h + 8 + 9;
    // A bubble larger than its parent starts at 0 instead of at a negative origin.
    const double x = alignLeft ? 0 : std::max(0.0, s.x() + s.width() / 2 - w / 2);
    const double y = std::max(0.0, s.y() + s.height() / 2 - bigH / 2);
    const double d = (w - a) / 2;
    ZBBubbleLayout layout;
    layout.frame = integralRect(QRectF(x, y, w, bigH));
    layout.indicatorOrigin = QPointF(std::floor(d), std::floor((bigH - h) / 2 + 2));
    layout.textFrame = integralRect(QRectF(sw + d + 2, (bigH - h) / 2 + 2, w - (sw + d), h));
    return layout;
}

void ZBBkgrdImageTextView::setTextField(QLabel *textField)
{
    m_textField = textField;
    if (textField) {
        textField->setParent(this);
        // Plain text keeps markup in a message from being interpreted.
        textField->setTextFormat(Qt::PlainText);
        textField->setWordWrap(false);
        // QWidget::setParent() hides the widget, so it has to be shown again.
        textField->show();
    }
}

void ZBBkgrdImageTextView::setWaitingIndicator(ZBSpinningIndicator *indicator)
{
    m_waitingIndicator = indicator;
    if (indicator) {
        indicator->setParent(this);
        indicator->stopAnimation();
        indicator->hide();  // hidden and still until a text asks for waiting
    }
}

void ZBBkgrdImageTextView::setText(const QString &text)
{
    setText(text, false);
}

void ZBBkgrdImageTextView::setText(const QString &text, bool showWaiting)
{
    const QString shown = text.isNull() ? QString() : text;
    // Nothing is done when both the text and the indicator already match; isHidden() differing
    // from showWaiting means they agree. Without an indicator the flag plays no part.
    if (m_textField && m_textField->text() == shown
        && (!m_waitingIndicator || m_waitingIndicator->isHidden() != showWaiting))
        return;
    if (m_textField)
        m_textField->setText(shown);
    if (ZBSpinningIndicator *indicator = m_waitingIndicator) {
        indicator->setHidden(!showWaiting);
        // A start still pending from an earlier text must be cancelled, or it could set the
        // indicator spinning after a later text has turned waiting off.
        stopDelayRunWaitingAnimationTimer();
        if (showWaiting) {
            if (!m_delayRunWaitingAnimationTimer)
                m_delayRunWaitingAnimationTimer = std::make_unique<ZBBlockTimer>();
            // The indicator may be deleted before the timer fires, so the block holds a guarded
            // pointer.
            QPointer<ZBSpinningIndicator> target(indicator);
            m_delayRunWaitingAnimationTimer->start(0.02, [target] {
                if (target)
                    target->startAnimation();
            });
        } else {
            indicator->stopAnimation();
        }
    }
    updateFrame();
}

void ZBBkgrdImageTextView::stopDelayRunWaitingAnimationTimer()
{
    if (m_delayRunWaitingAnimationTimer)
        m_delayRunWaitingAnimationTimer->stop();
}

void ZBBkgrdImageTextView::updateFrame()
{
    // isHidden() tells only whether the indicator itself was hidden, so the layout is also right
    // while the bubble or its parent is not yet on screen.
    const bool waiting = m_waitingIndicator && !m_waitingIndicator->isHidden();
    QWidget *parent = parentWidget();
    const QRectF superBounds = parent ? QRectF(parent->rect()) : QRectF();
    QSizeF textSize;
    if (m_textField) {
        const QFontMetricsF fm(m_textField->font());
        textSize = QSizeF(fm.horizontalAdvance(m_textField->text()), fm.height());
    }
    const QSizeF indicatorSize = m_waitingIndicator ? QSizeF(m_waitingIndicator->size()) : QSizeF();
    double leftCap = 0, rightCap = 0;
    if (const ZBNineSliceImageRepPtr &rep = bkNineSliceImageRep()) {
        leftCap = rep->nineSliceSizeLeftTop().x();
        rightCap = rep->nineSliceSizeRightBottom().x();
    }
    const ZBBubbleLayout layout =
        calcLayout(superBounds, textSize, waiting, indicatorSize, leftCap, rightCap, m_alignLeft);

    // Measured upwards; the widgets lay out downwards.
    const QRect frame = flipRect(layout.frame, superBounds.height()).toRect();
    const qreal bubbleHeight = layout.frame.height();
    if (waiting) {
        const QRectF indicatorRect(layout.indicatorOrigin, indicatorSize);
        const QPoint origin = flipRect(indicatorRect, bubbleHeight).topLeft().toPoint();
        if (m_waitingIndicator->pos() != origin)
            m_waitingIndicator->move(origin);
    }
    if (m_textField) {
        const QRect textFrame = flipRect(layout.textFrame, bubbleHeight).toRect();
        if (m_textField->geometry() != textFrame)
            m_textField->setGeometry(textFrame);
    }
    if (geometry() != frame)
        setGeometry(frame);
}

// Safe to call repeatedly: an unchanged parent returns early, and the former parent stops sending
// its events here.
void ZBBkgrdImageTextView::watchParent()
{
    QWidget *parent = parentWidget();
    if (parent == m_watchedParent)
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parent;
    if (parent)
        parent->installEventFilter(this);
}

bool ZBBkgrdImageTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return ZBNineSliceImageView::event(event);
}

bool ZBBkgrdImageTextView::eventFilter(QObject *watched, QEvent *event)
{
    // The bubble stays in place when its parent changes size.
    if (watched == m_watchedParent && event->type() == QEvent::Resize && m_textField)
        updateFrame();
    // The resize is only observed; the base class decides whether it goes on to the parent.
    return ZBNineSliceImageView::eventFilter(watched, event);
}

ZBOverlapIntroTipsView::ZBOverlapIntroTipsView(QWidget *parent) : ZBNineSliceImageView(parent)
{
}

void ZBOverlapIntroTipsView::mousePressEvent(QMouseEvent *event)
{
    // An accepted event is not passed to the parent widget, so the views beneath stay untouched.
    // The delegate is a plain pointer and must be reset before it dies.
    event->accept();
    if (m_delegate)
        m_delegate->mouseDownOnOverlapIntroTipsView(this);
}

void ZBOverlapIntroTipsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ZBOverlapIntroTipsView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
