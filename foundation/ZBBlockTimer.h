#pragma once
// A one-shot timer that runs a block: pop-up show and hide delays, fade
// auto-hide, gesture-end detection. Starting again replaces a pending run
// without running its block. Main thread only; runs on Clock::current().
#include "platform/Clock.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class ZBBlockTimer {
public:
    using Block = std::function<void()>;

    ZBBlockTimer();
    ~ZBBlockTimer();
    ZBBlockTimer(const ZBBlockTimer &) = delete;
    ZBBlockTimer &operator=(const ZBBlockTimer &) = delete;

    // Stops a pending run, then runs timerBlock once after interval seconds.
    void start(double interval, Block timerBlock, const QVariantMap &userInfo);
    void start(double interval, Block timerBlock);

    // The run (called by the timer).
    void timerHandler();
    // Forgets a pending run without calling its block.
    void stop();

    bool isTimerRunning() const { return m_timer != 0; }
    // The dictionary of the pending run, or of the run whose block is being called.
    QVariantMap userInfo() const { return m_userInfo; }

private:
    Clock *m_clock = nullptr;
    std::weak_ptr<void> m_clockLifetime;
    void stopClockTimer();
    Clock::TimerId m_timer = 0;
    std::shared_ptr<Block> m_handleBlock;
    QVariantMap m_userInfo;
    quint64 m_run = 0;                              // counts starts, to tell a restarted run apart
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
