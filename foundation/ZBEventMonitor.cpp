/*
 * Pairs one event mask with its handler; neither changes after construction, only the removed flag
 * does.
 */
#include "ZBEventMonitor.h"

ZBEventMonitor::ZBEventMonitor(quint64 eventMask, Block block)
    : m_eventMask(eventMask), m_eventMonitorBlock(std::move(block))
{
}

std::shared_ptr<ZBEventMonitor> ZBEventMonitor::eventMonitorWithEventMask(quint64 eventMask, Block block)
{
    return std::make_shared<ZBEventMonitor>(eventMask, std::move(block));
}
