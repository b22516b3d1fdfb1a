#pragma once
// The last answer of a question about the desktop whose asking may take long
// (a D-Bus service that does not answer): value() gives the last answer at
// once and, when it is older than maxAgeMs and no asking runs, starts a new
// one; the answer replaces the old one when it comes. A probe that answers
// at once (the recording stand-ins of tests) makes value() the fresh answer.
// Main thread only.
#include <QElapsedTimer>
#include <functional>
#include <memory>

class AvailabilityProbe {
public:
    using Probe = std::function<void(std::function<void(int)> answer)>;

    AvailabilityProbe(Probe probe, int maxAgeMs, int initial = 0);

    int value();
    // Starts an asking now unless one runs.
    void refresh();
    // Whether an answer came since the probe was made.
    bool hasAnswer() const { return m_state->answered; }
    // Called on the main thread when an answer differs from the one before.
    void setChanged(std::function<void()> changed) { m_state->changed = std::move(changed); }

private:
    struct State {
        int value = 0;
        bool running = false;
        bool answered = false;
        QElapsedTimer age;
        std::function<void()> changed;
    };
    Probe m_probe;
    int m_maxAgeMs = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
