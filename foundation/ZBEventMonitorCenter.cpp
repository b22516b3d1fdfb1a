/*
 * Spreads events from one platform monitor over a list of registrations. Adding one widens the
 * platform mask when needed; removing one only sets its flag and schedules a purge, which erases
 * flagged entries and narrows the mask to what the rest still ask for. Each change of mask
 * reinstalls the platform monitor, whose handler passes events to dispatchEvent().
 */
#include "ZBEventMonitorCenter.h"

#include "platform/MainThread.h"

#include <algorithm>

ZBEventMonitorCenter &ZBEventMonitorCenter::eventMonitorCenter()
{
    static ZBEventMonitorCenter *center = new ZBEventMonitorCenter();   // lives for the process
    return *center;
}

ZBEventMonitorCenter::ZBEventMonitorCenter() = default;

ZBEventMonitorCenter::~ZBEventMonitorCenter()
{
    *m_alive = false;
    if (m_rootEventMonitor)
        EventTap::instance().removeMonitor(m_rootEventMonitor);
}

std::shared_ptr<ZBEventMonitor> ZBEventMonitorCenter::addLocalMonitorForEventsMatchingMask(quint64 mask,
                                                                                            ZBEventMonitor::Block handler)
{
    updateEventMonitorForAddMask(mask);
    auto monitor = ZBEventMonitor::eventMonitorWithEventMask(mask, std::move(handler));
    m_eventMonitors.push_back(monitor);
    return monitor;
}

void ZBEventMonitorCenter::removeMonitor(const std::shared_ptr<ZBEventMonitor> &monitor)
{
    if (!monitor)
        return;
    monitor->setRemoved(true);
    // The delayed call may come after this object is gone; the weak pointer has then expired and
    // the purge is skipped.
    std::weak_ptr<bool> alive = m_alive;
    performAfterDelay(0, [this, alive] {
        if (alive.lock())
            delayRemoveEventMonitors();
    });
}

void ZBEventMonitorCenter::delayRemoveEventMonitors()
{
    // The union is rebuilt from the remaining entries because bits can be shared: with masks 6 and
    // 4, removing the 4 leaves 6 and needs no reinstall, while removing the 6 leaves 4 and does.
    quint64 mask = 0;
    for (const auto &m : m_eventMonitors) {
        if (!m->removed())
            mask |= m->eventMask();
    }
    m_eventMonitors.erase(std::remove_if(m_eventMonitors.begin(), m_eventMonitors.end(),
                                         [](const auto &m) { return m->removed(); }),
                          m_eventMonitors.end());
    if (mask != m_allEventMonitroMask)
        resetEventMonitorForNewMask(mask);
}

void ZBEventMonitorCenter::updateEventMonitorForAddMask(quint64 mask)
{
    // Reinstalls only when the new mask brings a bit that the union lacks.
    if ((m_allEventMonitroMask | mask) != m_allEventMonitroMask)
        resetEventMonitorForNewMask(m_allEventMonitroMask | mask);
}

void ZBEventMonitorCenter::resetEventMonitorForNewMask(quint64 mask)
{
    // The old monitor goes first, so that two are not installed together and an event is not
    // dispatched twice. A zero mask installs none and leaves the token 0.
    if (m_rootEventMonitor) {
        EventTap::instance().removeMonitor(m_rootEventMonitor);
        m_rootEventMonitor = 0;
    }
    m_allEventMonitroMask = mask;
    if (mask) {
        std::weak_ptr<bool> alive = m_alive;
        m_rootEventMonitor = EventTap::instance().addLocalMonitor(mask, [this, alive](const Event &e) {
            return alive.lock() && dispatchEvent(e);
        });
    }
}

bool ZBEventMonitorCenter::dispatchEvent(const Event &event)
{
    if (m_ignoreEscKeyCount != 0 && event.type() == Event::KeyDown && event.keyCode() == Event::KeyEscape)
        return false;
    // Walk a snapshot, newest first: a handler may register (not asked for this
    // event), remove (skipped from then on by its flag) or open a nested event
    // loop in which the purge runs and changes the list itself.
    const std::vector<std::shared_ptr<ZBEventMonitor>> snapshot = m_eventMonitors;
    const quint64 bit = event.typeMask();
    // The walk uses only locals and the event, so it does not depend on the list or on this object
    // after a handler returns.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const std::shared_ptr<ZBEventMonitor> &m = *it;
        if (m->removed() || !(m->eventMask() & bit))
            continue;
        const ZBEventMonitor::Block block = m->eventMonitorBlock();   // alive until it returns
        if (block && block(event))
            return true;
    }
    // No handler claimed the event, so it is not swallowed.
    return false;
}
