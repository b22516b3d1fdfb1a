#include "ZBBlockRepeatTimer.h"

ZBBlockRepeatTimer::ZBBlockRepeatTimer() = default;

ZBBlockRepeatTimer::~ZBBlockRepeatTimer()
{
    *m_alive = false;
    stopClockTimer();
}

void ZBBlockRepeatTimer::start(double interval, BeginBlock beginBlock, RepeatBlock repeatBlock, EndBlock endBlock,
                               const QVariantMap &userInfo)
{
    const std::shared_ptr<bool> alive = m_alive;
    stop();
    if (!*alive)
        return;
    // The old end block may have started a run of its own; this start is the
    // newer request, so that run is dropped (its clock timer stopped) without
    // calling its end block again, which could restart it once more.
    if (m_timer) {
        stopClockTimer();
        m_timer = 0;
        m_repeatBlock.reset();
        m_endBlock.reset();
        m_userInfo.clear();
    }
    const quint64 run = ++m_run;
    if (beginBlock)
        beginBlock();
    // A begin block that destroyed or restarted this timer has the last word.
    if (!*alive || m_run != run)
        return;
    m_repeatBlock = std::make_shared<RepeatBlock>(std::move(repeatBlock));
    m_endBlock = std::make_shared<EndBlock>(std::move(endBlock));
    m_userInfo = userInfo;
    m_clock = &Clock::current();
    m_clockLifetime = m_clock->lifetime();
    m_timer = m_clock->startTimer(interval, true, [this] { timerHandler(); }, true);
}

void ZBBlockRepeatTimer::start(double interval, BeginBlock beginBlock, RepeatBlock repeatBlock, EndBlock endBlock)
{
    start(interval, std::move(beginBlock), std::move(repeatBlock), std::move(endBlock), QVariantMap());
}

void ZBBlockRepeatTimer::timerHandler()
{
    if (!m_timer)
        return;
    const std::shared_ptr<RepeatBlock> block = m_repeatBlock;
    if (!block || !*block)
        return;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 run = m_run;
    bool stopFlag = false;
    (*block)(&stopFlag);
    // The flag belongs to this run: a block that restarted the timer keeps the new run going.
    if (*alive && stopFlag && m_run == run)
        endTimer(false);
}

void ZBBlockRepeatTimer::endTimer(bool cancelled)
{
    if (!m_timer)
        return;
    stopClockTimer();
    m_timer = 0;
    const std::shared_ptr<EndBlock> block = m_endBlock;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 run = m_run;
    if (block && *block)
        (*block)(cancelled);
    if (!*alive || m_run != run)
        return;
    m_repeatBlock.reset();
    m_endBlock.reset();
    m_userInfo.clear();
}

void ZBBlockRepeatTimer::stopClockTimer()
{
    if (m_timer && m_clockLifetime.lock())
        m_clock->stopTimer(m_timer);
}
