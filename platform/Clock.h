#pragma once
// The time source of every timer and animation: a monotonic "now" in seconds
// and one-shot or repeating timers on the main thread's event loop.
// The system clock runs over QTimer; tests install a fake clock
// (tests/support/FakeClock.h) and move time by hand.
#include <QtGlobal>
#include <functional>
#include <memory>

class Clock {
public:
    using TimerId = quint64;   // 0 is never a timer

    virtual ~Clock();

    // Seconds on a monotonic clock (an arbitrary origin).
    virtual double now() const = 0;

    // Calls fire after `seconds` (0: on the next turn of the event loop), and
    // again every `seconds` when repeating. precise asks for an exact timer
    // (animation ticks); otherwise the system may coalesce. Main thread only.
    virtual TimerId startTimer(double seconds, bool repeating, std::function<void()> fire, bool precise = true) = 0;
    // Stops a timer; a timer that already ended or was never started is ignored.
    // Safe to call from inside the timer's own callback.
    virtual void stopTimer(TimerId id) = 0;

    // The clock in use: the system clock unless a test installed another one.
    static Clock &current();
    // Installs a clock (null: back to the system clock). Timers keep the clock
    // they were started on.
    static void setCurrent(Clock *clock);
    static Clock &system();

    // Expires when this clock is destroyed: a timer that outlives the clock it
    // was started on (a fake clock of a test) must not call it any more.
    std::weak_ptr<void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
