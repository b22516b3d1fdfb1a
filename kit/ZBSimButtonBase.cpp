/*
 * Runs a button as a plain widget: pointer, key, focus and enable events change a few flags, and
 * each change ends in updateButtonUI, which subclasses extend to pick a look from the visual
 * state. A left press opens a click, trackTo feeds every held move to the tracking hooks, and the
 * release sends the action if tracking is still on inside the bounds. Space takes a shorter way
 * straight to sendAction. Handlers run in the middle of these methods and may delete the button,
 * so members are touched afterwards only behind a QPointer check.
 */
#include "kit/ZBSimButtonBase.h"

#include "kit/MouseTracking.h"
#include "kit/ZBSimButtonAccessible.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ZBSimButtonBase::ZBSimButtonBase(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Virtual dispatch in a constructor stops at this class, so a subclass with its own cursor has
    // to set it in its own constructor.
    resetCursorRects();
    ZBSimButtonAccessible::install();
}

void ZBSimButtonBase::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateButtonUI();
}

int ZBSimButtonBase::visualStateWithCheckOnState(bool checkOn) const
{
    int visual = ButtonVisualState::Normal;
    if (!isEnabled())
        visual = ButtonVisualState::Disabled;
    else if (m_isMouseDown)
        visual = ButtonVisualState::Push;
    else if (m_isMouseIn)
        visual = ButtonVisualState::Roll;
    if (checkOn && m_careState && state() == 1)
        visual |= ButtonVisualState::OnFlag;
    return visual;
}

void ZBSimButtonBase::updateButtonUI()
{
    update();
}

void ZBSimButtonBase::normalizeRollState()
{
    // With the pressed flag cleared, the release of a click still held returns early and sends
    // nothing; stopTracking is not called for it.
    m_isMouseIn = false;
    m_isMouseDown = false;
    updateButtonUI();
}

void ZBSimButtonBase::setTarget(QObject *target)
{
    m_target = target;
    // The QPointer turns null when the target is destroyed; this flag tells that case from a
    // button that never had a target.
    m_hasTarget = target != nullptr;
}

void ZBSimButtonBase::mouseEntered()
{
    if (!isEnabled())
        return;
    m_isMouseIn = true;
    updateButtonUI();
    if (m_buttonDelegate)
        m_buttonDelegate->simButtonBaseMouseEntered(this);
}

void ZBSimButtonBase::mouseExited()
{
    if (!isEnabled())
        return;
    m_isMouseIn = false;
    updateButtonUI();
    if (m_buttonDelegate)
        m_buttonDelegate->simButtonBaseMouseExited(this);
}

bool ZBSimButtonBase::sendAction(const Action &action, QObject *target)
{
    if (!action)
        return false;
    if (m_hasTarget && !target && !m_target)
        return false;   // the receiver has gone away
    QPointer<ZBSimButtonBase> self(this);
    action(this);
    if (self)
        emit actionSent();
    return true;
}

bool ZBSimButtonBase::startTrackingAt(const QPointF &, QWidget *)
{
    return true;
}

bool ZBSimButtonBase::continueTracking(const QPointF &, const QPointF &, QWidget *)
{
    return true;
}

void ZBSimButtonBase::stopTracking(const QPointF &, const QPointF &, QWidget *, bool)
{
}

void ZBSimButtonBase::resetCursorRects()
{
    setCursor(Qt::ArrowCursor);
}

void ZBSimButtonBase::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (mouseTrackingActive(this, m_trackingActiveInActiveApp))
        mouseEntered();
}

void ZBSimButtonBase::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    mouseExited();
}

void ZBSimButtonBase::trackTo(const QPointF &point)
{
    const bool inside = QRectF(rect()).contains(point);
    // Coming back inside starts a new tracking round. In a button 20 wide, a press at x 5 starts,
    // a move to 25 stops with mouseIsUp false, and a move to 15 starts again.
    if (inside && !m_tracking) {
        m_tracking = startTrackingAt(point, this);
        m_lastTrackPoint = point;
    }
    if (!m_tracking)
        return;
    if (!inside) {
        stopTracking(m_lastTrackPoint, point, this, false);
        m_tracking = false;
        return;
    }
    // Also runs right after a start, with both points equal. A false return ends the round, but
    // the next move inside starts another.
    if (!continueTracking(m_lastTrackPoint, point, this))
        m_tracking = false;
    m_lastTrackPoint = point;
}

void ZBSimButtonBase::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton || m_isMouseDown)
        return;
    m_isMouseDown = true;
    m_tracking = false;
    updateButtonUI();
    trackTo(event->position());
}

void ZBSimButtonBase::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_isMouseDown && (event->buttons() & Qt::LeftButton))
        trackTo(event->position());
}

void ZBSimButtonBase::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_isMouseDown || event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    const bool inside = QRectF(rect()).contains(point);
    bool click = false;
    if (m_tracking) {
        if (inside) {
            stopTracking(m_lastTrackPoint, point, this, true);
            click = true;
        } else {
            stopTracking(m_lastTrackPoint, point, this, false);
        }
    }
    m_tracking = false;
    QPointer<ZBSimButtonBase> self(this);
    // The pressed flag is still set here, so a handler that redraws the button sees it as Push.
    if (click)
        sendAction(m_action, m_target);
    if (!self)
        return;   // the action's handler closed the button's window
    m_isMouseDown = false;
    // Only ever clears the flag: a release outside ends the roll look, while a release inside does
    // not turn it on.
    if (m_isMouseIn)
        m_isMouseIn = inside;
    updateButtonUI();
}

void ZBSimButtonBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled() && m_isMouseDown) {
            m_isMouseDown = false;   // a click being tracked ends without an action
            m_tracking = false;
        }
        updateButtonUI();
    }
}

void ZBSimButtonBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && isEnabled()
        && focusPolicy() != Qt::NoFocus) {
        event->accept();
        sendAction(m_action, m_target);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZBSimButtonBase::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    updateButtonUI();
}

void ZBSimButtonBase::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    updateButtonUI();
}
