#pragma once
// What the viewer makes of scroll events before it navigates with them.
// Touchpad scrolling that arrives without phases (X11 sends bursts of pixel
// deltas) is given them: the first event after a quiet spell begins a
// gesture, the next ones change it, and 0.05 s of quiet ends it with an
// extra "ended" event. A classic wheel steps one file per notch (120 units);
// partial deltas of fine-grained wheels add up. Main thread only.
#include "platform/Event.h"
#include "viewer/render/ScrollPhaseSynthesizer.h"

#include <functional>
#include <memory>

class ZBBlockTimer;

class NavScrollWheelInput {
public:
    NavScrollWheelInput();
    ~NavScrollWheelInput();

    // Touchpad scrolling without phases: precise deltas or a touchpad device,
    // and neither a phase nor a momentum phase.
    static bool needsSynthesizedPhases(const Event &event);
    // Phased events and touchpad bursts are gestures; everything else is a wheel.
    static bool isGesture(const Event &event);

    // The event with its synthesised phase; onEnded later receives the
    // gesture's "ended" event (no deltas) once 0.05 s pass without events.
    Event phasedEvent(const Event &event, std::function<void(const Event &)> onEnded);

    // Whole notches in a wheel delta (1.0 per notch, signed), the rest kept
    // for the next event; a change of direction drops the rest.
    int takeWheelSteps(double deltaY);

private:
    void checkEnded();

    ScrollPhaseSynthesizer m_phases;
    std::unique_ptr<ZBBlockTimer> m_quietTimer;
    std::function<void(const Event &)> m_onEnded;
    Event m_lastEvent;
    double m_wheelRest = 0;
};
