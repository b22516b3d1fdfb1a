#pragma once
// One registration with the event-monitor hub: an event mask (bit number =
// event type) and a handler that answers true to swallow the event.
#include "platform/Event.h"

#include <functional>
#include <memory>

class ZBEventMonitor {
public:
    using Block = std::function<bool(const Event &)>;

    ZBEventMonitor(quint64 eventMask, Block block);
    static std::shared_ptr<ZBEventMonitor> eventMonitorWithEventMask(quint64 eventMask, Block block);

    quint64 eventMask() const { return m_eventMask; }
    const Block &eventMonitorBlock() const { return m_eventMonitorBlock; }
    bool removed() const { return m_removed; }
    void setRemoved(bool removed) { m_removed = removed; }

private:
    quint64 m_eventMask;
    Block m_eventMonitorBlock;
    bool m_removed = false;
};
