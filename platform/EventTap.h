#pragma once
// Application-local event monitors: one application event filter that takes
// input events where they reach a QWindow (each native event once, before any
// widget sees it) and offers them, as Events, to the monitors whose mask
// contains the event's type bit. A monitor that answers true swallows the event.
//
// Key-downs are offered when Qt asks whether a key is a shortcut
// (ShortcutOverride), before menu shortcuts are matched: a monitor that
// swallows the key-down thereby also keeps a menu shortcut from firing. The
// key press that follows is answered the same way without asking again.
// Main thread only.
#include "platform/Event.h"
#include "platform/KeyVerdict.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class EventTap : public QObject {
public:
    using Handler = std::function<bool(const Event &)>;   // true: swallow
    using MonitorId = quint64;

    static EventTap &instance();

    MonitorId addLocalMonitor(quint64 mask, Handler handler);
    void removeMonitor(MonitorId id);
    int monitorCount() const { return int(m_monitors.size()); }
    quint64 combinedMask() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EventTap() = default;
    bool dispatch(const Event &event);
    void updateInstallation();

    struct Monitor {
        MonitorId id;
        quint64 mask;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
    };
    std::vector<Monitor> m_monitors;
    MonitorId m_next = 1;
    bool m_installed = false;

    // The answer given at the ShortcutOverride of the key press under way.
    KeyVerdict m_keyVerdict;
    bool m_lastPressSwallowed = false;
};
