/*
 * Stores a block in the wrapper, then gives the main thread's timer or queue a closure that owns
 * the wrapper, so that performHandler still finds the block when the call comes due.
 */
#include "ZBPerformSelectorWrapper.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"

std::shared_ptr<ZBPerformSelectorWrapper> ZBPerformSelectorWrapper::retainedSelf()
{
    if (auto self = weak_from_this().lock())
        return self;
    return std::make_shared<ZBPerformSelectorWrapper>(*this);
}

void ZBPerformSelectorWrapper::performWithBlock(Block block, double delay)
{
    // Stored before retainedSelf runs, because a copy made there takes along only the block set so
    // far.
    m_delayPerformBlock = std::move(block);
    auto self = retainedSelf();
    auto schedule = [self, delay] {
        // The timer's closure keeps the wrapper alive until it fires.
        Clock::current().startTimer(delay, false, [self] { self->performHandler(); }, true);
    };
    if (isMainThread())
        schedule();
    else
        performOnMainThread(schedule);   // timers belong to the main thread's loop
}

void ZBPerformSelectorWrapper::performOnMainThreadWithBlock(Block block, bool waitUntilDone)
{
    // The same order as above, for the same reason.
    m_delayPerformBlock = std::move(block);
    auto self = retainedSelf();
    performOnMainThread([self] { self->performHandler(); }, waitUntilDone);
}

void ZBPerformSelectorWrapper::performHandler()
{
    if (m_delayPerformBlock)
        m_delayPerformBlock();
}
