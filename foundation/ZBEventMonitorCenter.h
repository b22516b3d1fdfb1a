#pragma once
// The one hub through which every part of the application watches input
// before windows and views see it. It keeps a single application-local
// monitor (EventTap) whose mask is the union of the registered masks and asks
// the registrations newest first; the first handler that answers true
// swallows the event. Removal marks a registration at once and purges it on
// the next turn of the event loop. While the ignore-Esc counter is raised,
// Esc key-downs pass untouched (to the panel or sheet that is running).
// Main thread only.
#include "foundation/ZBEventMonitor.h"
#include "platform/EventTap.h"

#include <memory>
#include <vector>

class ZBEventMonitorCenter {
public:
    static ZBEventMonitorCenter &eventMonitorCenter();

    ZBEventMonitorCenter();
    ~ZBEventMonitorCenter();
    ZBEventMonitorCenter(const ZBEventMonitorCenter &) = delete;
    ZBEventMonitorCenter &operator=(const ZBEventMonitorCenter &) = delete;

    // The caller keeps the returned registration to remove it later.
    std::shared_ptr<ZBEventMonitor> addLocalMonitorForEventsMatchingMask(quint64 mask, ZBEventMonitor::Block handler);
    void removeMonitor(const std::shared_ptr<ZBEventMonitor> &monitor);
    void delayRemoveEventMonitors();
    void updateEventMonitorForAddMask(quint64 mask);
    void resetEventMonitorForNewMask(quint64 mask);

    void increaseCountForIgnoreEscKey() { ++m_ignoreEscKeyCount; }
    void decreaseCountForIgnoreEscKey() { --m_ignoreEscKeyCount; }
    int ignoreEscKeyCount() const { return m_ignoreEscKeyCount; }

    // The platform monitor's handler: true when a registration swallowed the event.
    bool dispatchEvent(const Event &event);

    const std::vector<std::shared_ptr<ZBEventMonitor>> &eventMonitors() const { return m_eventMonitors; }
    quint64 allEventMonitroMask() const { return m_allEventMonitroMask; }
    // The platform monitor's token, 0 when none is installed. A new token means it was reinstalled.
    EventTap::MonitorId rootEventMonitor() const { return m_rootEventMonitor; }

private:
    std::vector<std::shared_ptr<ZBEventMonitor>> m_eventMonitors;   // oldest first
    quint64 m_allEventMonitroMask = 0;
    EventTap::MonitorId m_rootEventMonitor = 0;
    int m_ignoreEscKeyCount = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
