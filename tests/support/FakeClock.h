#pragma once
// A clock for tests: time stands still until advance() moves it, and timers
// fire in time order while it moves (each seeing now() at its own due time).
// Constructing one installs it as Clock::current(); destroying it restores
// the previous clock.
//
//   FakeClock clock;
//   timer.start(0.5, [&] { ... });
//   clock.advance(0.49);   // nothing yet
//   clock.advance(0.01);   // fires
#include "platform/Clock.h"

#include <algorithm>
#include <map>

class FakeClock final : public Clock {
public:
    FakeClock() : m_previous(&Clock::current()) { Clock::setCurrent(this); }
    ~FakeClock() override { Clock::setCurrent(m_previous == this ? nullptr : m_previous); }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    double now() const override { return m_now; }

    TimerId startTimer(double seconds, bool repeating, std::function<void()> fire, bool = true) override
    {
        const TimerId id = m_next++;
        double interval = seconds > 0 ? seconds : 0;
        if (repeating)
            interval = std::max(interval, 0.001);
        m_timers[id] = Timer{m_now + interval, interval, repeating, std::move(fire)};
        return id;
    }

    void stopTimer(TimerId id) override { m_timers.erase(id); }

    // Moves time forward by `seconds`, firing every timer that falls due on the way.
    void advance(double seconds)
    {
        const double target = m_now + std::max(0.0, seconds);
        for (;;) {
            auto due = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                // Earliest first; among equal times, the one started first (lower id).
                if (it->second.due <= target + 1e-12 && (due == m_timers.end() || it->second.due < due->second.due))
                    due = it;
            }
            if (due == m_timers.end())
                break;
            m_now = std::max(m_now, due->second.due);
            std::function<void()> fire = due->second.fire;
            if (due->second.repeating)
                due->second.due += due->second.interval;
            else
                m_timers.erase(due);
            fire();
        }
        m_now = std::max(m_now, target);
    }

    // Fires what is due now (timers started with 0 s).
    void runPending() { advance(0); }

    int pendingTimerCount() const { return int(m_timers.size()); }
    bool hasTimer(TimerId id) const { return m_timers.count(id) != 0; }

private:
    struct Timer {
        double due;
        double interval;
        bool repeating;
        std::function<void()> fire;
    };
    Clock *m_previous;
    double m_now = 1000.0;
    TimerId m_next = 1;
    std::map<TimerId, Timer> m_timers;
};
