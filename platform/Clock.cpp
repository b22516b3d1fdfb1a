/*
 * Runs timers over QTimer and hands out the clock in use. Each timer has a number that leads to
 * its QTimer in one map; stopping takes the entry out before the object is deleted, so a second
 * stop of the same number finds nothing. The current clock is an atomic pointer in which null
 * stands for the system clock.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <unordered_map>

namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { m_elapsed.start(); }

    double now() const override { return double(m_elapsed.nsecsElapsed()) / 1e9; }

    TimerId startTimer(double seconds, bool repeating, std::function<void()> fire, bool precise) override
    {
        const TimerId id = m_next++;
        auto *timer = new QTimer();
        timer->setSingleShot(!repeating);
        timer->setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
        double ms = seconds * 1000.0;
        // Written as a negation so that NaN becomes 0 along with negative values.
        if (!(ms > 0))
            ms = 0;
        // Keeps the rounded value within int, whose largest value is 2147483647.
        if (ms > 2e9)
            ms = 2e9;
        // A repeating timer of interval 0 would spin the event loop: tick at most once a millisecond.
        timer->setInterval(repeating ? std::max(1, int(std::lround(ms))) : int(std::lround(ms)));
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, fire = std::move(fire)] {
            auto keep = fire;   // the callback may stop this very timer
            // Ended before its callback runs, so the callback finds a one-shot timer already out
            // of the map.
            if (!repeating)
                stopTimer(id);
            keep();
        });
        m_timers.emplace(id, timer);
        timer->start();
        return id;
    }

    void stopTimer(TimerId id) override
    {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        QTimer *timer = it->second;
        m_timers.erase(it);
        timer->stop();
        timer->deleteLater();   // may be inside its own timeout
    }

private:
    QElapsedTimer m_elapsed;
    TimerId m_next = 1;
    std::unordered_map<TimerId, QTimer *> m_timers;
};

std::atomic<Clock *> g_current{nullptr};

} // namespace

Clock::~Clock() = default;

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock &Clock::current()
{
    Clock *c = g_current.load(std::memory_order_acquire);
    return c ? *c : system();
}

void Clock::setCurrent(Clock *clock)
{
    g_current.store(clock, std::memory_order_release);
}
