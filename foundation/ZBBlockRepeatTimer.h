#pragma once
// A repeating timer with begin, tick and end blocks: every animation of the
// system (zoom, turns, frame switching, photo-bin scrolling). The repeat block
// gets a stop flag; the end block learns whether the timer was ended from
// outside (stop or a new start: true) or by the repeat block (false).
// Main thread only; runs on Clock::current() with precise timers.
#include "platform/Clock.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class ZBBlockRepeatTimer {
public:
    using BeginBlock = std::function<void()>;
    using RepeatBlock = std::function<void(bool *stop)>;
    using EndBlock = std::function<void(bool cancelled)>;

    ZBBlockRepeatTimer();
    // Destroying a running timer ends it without calling its end block (its owner is going away).
    ~ZBBlockRepeatTimer();
    ZBBlockRepeatTimer(const ZBBlockRepeatTimer &) = delete;
    ZBBlockRepeatTimer &operator=(const ZBBlockRepeatTimer &) = delete;

    // Ends a running timer (its end block gets true), calls beginBlock at once,
    // then calls repeatBlock every interval seconds, the first one interval after now.
    void start(double interval, BeginBlock beginBlock, RepeatBlock repeatBlock, EndBlock endBlock,
               const QVariantMap &userInfo);
    void start(double interval, BeginBlock beginBlock, RepeatBlock repeatBlock, EndBlock endBlock);

    // One tick (called by the timer).
    void timerHandler();
    // Ends a running timer: the end block gets `cancelled`. Nothing when idle.
    void endTimer(bool cancelled);
    void stop() { endTimer(true); }

    bool isTimerRunning() const { return m_timer != 0; }
    QVariantMap userInfo() const { return m_userInfo; }

private:
    Clock *m_clock = nullptr;
    std::weak_ptr<void> m_clockLifetime;
    void stopClockTimer();
    Clock::TimerId m_timer = 0;
    std::shared_ptr<RepeatBlock> m_repeatBlock;
    std::shared_ptr<EndBlock> m_endBlock;
    QVariantMap m_userInfo;
    quint64 m_run = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
