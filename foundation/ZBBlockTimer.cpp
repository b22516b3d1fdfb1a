#include "ZBBlockTimer.h"

ZBBlockTimer::ZBBlockTimer() = default;

ZBBlockTimer::~ZBBlockTimer()
{
    *m_alive = false;
    stop();
}

void ZBBlockTimer::start(double interval, Block timerBlock, const QVariantMap &userInfo)
{
    stop();
    ++m_run;
    m_handleBlock = std::make_shared<Block>(std::move(timerBlock));
    m_userInfo = userInfo;
    m_clock = &Clock::current();
    m_clockLifetime = m_clock->lifetime();
    m_timer = m_clock->startTimer(interval, false, [this] { timerHandler(); }, true);
}

void ZBBlockTimer::start(double interval, Block timerBlock)
{
    start(interval, std::move(timerBlock), QVariantMap());
}

void ZBBlockTimer::timerHandler()
{
    if (!m_timer)
        return;
    stopClockTimer();
    m_timer = 0;
    // The block stays alive while it runs even if it restarts or destroys this timer.
    const std::shared_ptr<Block> block = m_handleBlock;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 run = m_run;
    if (block && *block)
        (*block)();
    if (!*alive)
        return;
    // Clear only what belonged to this run: a block that started the timer
    // again keeps its new run intact.
    if (m_run == run) {
        m_handleBlock.reset();
        m_userInfo.clear();
    }
}

void ZBBlockTimer::stop()
{
    if (!m_timer)
        return;
    stopClockTimer();
    m_timer = 0;
    m_handleBlock.reset();
    m_userInfo.clear();
}

void ZBBlockTimer::stopClockTimer()
{
    if (m_timer && m_clockLifetime.lock())
        m_clock->stopTimer(m_timer);
}
