#include "EventTap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

EventTap &EventTap::instance()
{
    static EventTap *tap = new EventTap();   // lives for the process, like the application filter it is
    return *tap;
}

EventTap::MonitorId EventTap::addLocalMonitor(quint64 mask, Handler handler)
{
    const MonitorId id = m_next++;
    m_monitors.push_back(Monitor{id, mask, std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(true)});
    updateInstallation();
    return id;
}

void EventTap::removeMonitor(MonitorId id)
{
    auto it = std::find_if(m_monitors.begin(), m_monitors.end(), [&](const Monitor &m) { return m.id == id; });
    if (it == m_monitors.end())
        return;
    *it->alive = false;
    m_monitors.erase(it);
    updateInstallation();
}

quint64 EventTap::combinedMask() const
{
    quint64 mask = 0;
    for (const Monitor &m : m_monitors)
        mask |= m.mask;
    return mask;
}

void EventTap::updateInstallation()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool want = !m_monitors.empty();
    if (want && !m_installed)
        app->installEventFilter(this);
    else if (!want && m_installed)
        app->removeEventFilter(this);
    m_installed = want;
}

bool EventTap::dispatch(const Event &event)
{
    // Over a snapshot: a handler may add or remove monitors, or run a nested event loop.
    std::vector<Monitor> snapshot = m_monitors;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!*it->alive || !(it->mask & event.typeMask()))
            continue;
        if (*it->handler && (*it->handler)(event))
            return true;
    }
    return false;
}

namespace {
QWindow *windowOf(QObject *o)
{
    if (o->isWindowType())
        return static_cast<QWindow *>(o);
    if (o->isWidgetType()) {
        QWidget *w = static_cast<QWidget *>(o)->window();
        return w ? w->windowHandle() : nullptr;
    }
    return nullptr;
}
}

bool EventTap::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::ShortcutOverride) {
        // Qt asks the window first and then forwards the question to the focus
        // widget; a test may also ask a widget alone. Each key press is offered
        // to the monitors once: at the window, or at the widget when no window
        // asked about this key press.
        auto *k = static_cast<QKeyEvent *>(event);
        const KeyVerdict asked = KeyVerdict::of(k);
        bool swallowed;
        if (!watched->isWindowType() && m_keyVerdict.samePress(asked)) {
            swallowed = m_keyVerdict.swallowed;
        } else {
            const Event e = Event::fromQtEvent(event, windowOf(watched));
            swallowed = e.isValid() && (combinedMask() & e.typeMask()) && dispatch(e);
            m_keyVerdict = asked;
            m_keyVerdict.swallowed = swallowed;
        }
        if (swallowed) {
            // Accepted: the focus object takes the key, so no shortcut is matched;
            // the key press that follows is swallowed at the window.
            event->accept();
            return true;
        }
        return false;
    }

    if (!watched->isWindowType())
        return false;   // the same event on its way to a widget was seen at its window
    auto *window = static_cast<QWindow *>(watched);

    switch (t) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        const KeyVerdict pressed = KeyVerdict::of(k);
        const KeyVerdict v = m_keyVerdict;
        m_keyVerdict.valid = false;
        if (v.samePress(pressed))
            return v.swallowed;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Qt's extra double-click event belongs to the press before it.
        return m_lastPressSwallowed;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
        break;
    default:
        return false;
    }

    const Event e = Event::fromQtEvent(event, window);
    bool swallowed = false;
    if (e.isValid() && (combinedMask() & e.typeMask()))
        swallowed = dispatch(e);
    if (t == QEvent::MouseButtonPress)
        m_lastPressSwallowed = swallowed;
    return swallowed;
}
