/*
 * Connects a pop-up widget to the helper that shows and hides it. The helper calls back before and
 * after each change: the first call starts or stops the key and click monitor, the second starts
 * watching the window for deactivation and reports to the delegate or the subclass. Escape,
 * outside clicks, a leaving pointer, deactivation and the hidden cursor all end in the same hide
 * call, and only the leaving pointer asks for a delay.
 */
#include "kit/ZBPopupView.h"

#include "foundation/ZBEventMonitorCenter.h"
#include "platform/Event.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QWindow>
#include <QPointer>

ZBPopupView::ZBPopupView(QWidget *parent) : QWidget(parent), m_viewPopupHelper(std::make_unique<ZBViewPopupHelper>(this))
{
    m_viewPopupHelper->setDelegate(this);
    registNotifications(true);
}

ZBPopupView::~ZBPopupView()
{
    registNotifications(false);
    watchWindow(false);
    // A pop-up destroyed while shown still has its monitor, since no hide has removed it.
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
    // The helper is a member and is destroyed after this body; without a delegate it cannot call
    // back into a half-destroyed pop-up.
    m_viewPopupHelper->setDelegate(nullptr);
}

void ZBPopupView::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Removing first keeps a repeated call with true from registering the observer twice, which
    // would hide the pop-up twice per notification.
    center.removeObserver(this);
    if (regist)
        center.addObserver(this, QStringLiteral("didAutoHideCursor"), nullptr,
                           [this](const Notification &) { didAutoHideCursor(); });
}

void ZBPopupView::showAtLocationInWindow(const QPointF &locationInWindow, bool delay)
{
    m_viewPopupHelper->showAtLocationInWindow(locationInWindow, delay);
}

void ZBPopupView::hide(bool delay)
{
    m_viewPopupHelper->hide(delay);
}

void ZBPopupView::didAutoHideCursor()
{
    hide(false);
}

void ZBPopupView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Cancels the delayed hide that leaveEvent started.
    m_viewPopupHelper->stopDelayHide();
}

void ZBPopupView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_stayWhenMouseLeave && isShown())
        hide(true);
}

void ZBPopupView::viewPopupHelperWillViewShowed(ZBViewPopupHelper *, bool shown)
{
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    // The test on m_eventMonitor keeps one monitor even if two shows arrive without a hide between
    // them.
    if (shown && !m_eventMonitor) {
        QPointer<ZBPopupView> self(this);
        m_eventMonitor = hub.addLocalMonitorForEventsMatchingMask(
            Event::KeyDownMask | Event::LeftMouseDownMask,
            [self](const Event &e) { return self && self->handleMonitoredEvent(e); });
    } else if (!shown && m_eventMonitor) {
        hub.removeMonitor(m_eventMonitor);
        m_eventMonitor.reset();
    }
    // Dropped on show as well as on hide; viewPopupHelperDidViewShowed looks the window up afresh
    // once the pop-up is in place.
    watchWindow(false);
    willViewShowed(shown);
}

void ZBPopupView::viewPopupHelperDidViewShowed(ZBViewPopupHelper *, bool shown)
{
    if (shown)
        watchWindow(true);
    // Either the delegate or the subclass hook is told, not both: while a delegate is set,
    // didViewShowed is not called.
    if (m_popupViewDelegate)
        m_popupViewDelegate->popupView(this, shown);
    else
        didViewShowed(shown);
}

void ZBPopupView::willViewShowed(bool)
{
}

void ZBPopupView::didViewShowed(bool)
{
}

bool ZBPopupView::popupKeyDown(const Event &)
{
    return false;
}

bool ZBPopupView::handleMonitoredEvent(const Event &e)
{
    if (!isShown())
        return false;
    if (e.type() == Event::KeyDown) {
        if (e.keyCode() == Event::KeyEscape) {
            hide(false);
            return true;
        }
        return popupKeyDown(e);
    }
    if (e.type() == Event::LeftMouseDown) {
        // The click's point through the screen into this pop-up (an event
        // without a window is taken as one of the pop-up's own window).
        QPointF global;
        if (e.window())
            global = e.window()->mapToGlobal(e.windowPos());
        else
            global = window()->mapToGlobal(e.windowPos());
        // For a pop-up of 120 by 72 with its corner at (300, 200) on the screen, a click at (350,
        // 230) maps to (50, 30) and is inside; one at (290, 230) maps to (-10, 30) and closes it.
        if (rect().contains(mapFromGlobal(global).toPoint()))
            return false;   // a click inside reaches the rows
        // Read before hiding, because the hide calls out to the delegate or a subclass, which
        // could change the flag.
        const bool swallow = m_stayWhenMouseLeave;
        hide(false);
        // A pop-up that stays after the pointer left takes the click that
        // closes it; otherwise the click goes on to what is under the pointer.
        return swallow;
    }
    return false;
}

void ZBPopupView::watchWindow(bool watch)
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
    // A pop-up that is its own top-level window gets no filter and so does not hide on
    // deactivation through this path.
    if (watch && window() != this) {
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool ZBPopupView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowDeactivate && isShown())
        hide(false);
    return QWidget::eventFilter(watched, event);
}
