#pragma once
// Gives scroll phases to touchpad scrolling that arrives without them: the
// first event after 0.05 s of quiet begins a gesture, the following ones
// change it, and 0.05 s of quiet ends it. Mouse wheels are not passed here:
// they stay discrete. No timers inside: the owner asks whether the gesture
// has ended at a time of its choosing (a timer 0.05 s after the last event).
#include "platform/Event.h"

class ScrollPhaseSynthesizer {
public:
    static constexpr double kQuietTime = 0.05;

    // The phase of a touchpad scroll event arriving at `now`.
    int phaseForEventAt(double now);
    // Whether the gesture in progress has ended by `now`; true once per gesture.
    bool takeEndedAt(double now);
    bool inGesture() const { return m_inGesture; }

private:
    bool m_inGesture = false;
    double m_last = 0;
};
