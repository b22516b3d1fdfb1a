/*
 * Sorts scroll events into gestures and wheel turns. For a gesture without phases, phasedEvent
 * stamps a phase and starts the quiet timer anew; checkEnded, run by that timer, closes the
 * gesture and reports it through the latest callback. takeWheelSteps is independent of this and
 * keeps only its own remainder.
 */
#include "viewer/navigate/NavScrollWheelInput.h"

#include "foundation/ZBBlockTimer.h"
#include "platform/Clock.h"

#include <cmath>

NavScrollWheelInput::NavScrollWheelInput() = default;
NavScrollWheelInput::~NavScrollWheelInput() = default;

bool NavScrollWheelInput::needsSynthesizedPhases(const Event &event)
{
    return event.phase() == Event::PhaseNone && event.momentumPhase() == Event::PhaseNone
        && (event.hasPreciseScrollingDeltas() || event.isTouchpad());
}

bool NavScrollWheelInput::isGesture(const Event &event)
{
    return event.phase() != Event::PhaseNone || event.momentumPhase() != Event::PhaseNone
        || needsSynthesizedPhases(event);
}

Event NavScrollWheelInput::phasedEvent(const Event &event, std::function<void(const Event &)> onEnded)
{
    Event phased = event;
    phased.setPhase(m_phases.phaseForEventAt(Clock::current().now()));
    // The closing event is built from this copy, so it carries the last event's other data.
    m_lastEvent = event;
    m_onEnded = std::move(onEnded);
    if (!m_quietTimer)
        m_quietTimer = std::make_unique<ZBBlockTimer>();
    m_quietTimer->start(ScrollPhaseSynthesizer::kQuietTime, [this] { checkEnded(); });
    return phased;
}

void NavScrollWheelInput::checkEnded()
{
    if (!m_phases.takeEndedAt(Clock::current().now())) {
        // Rounding can fire a hair early: look again once more time passed.
        if (m_phases.inGesture())
            m_quietTimer->start(ScrollPhaseSynthesizer::kQuietTime / 10, [this] { checkEnded(); });
        return;
    }
    Event ended = m_lastEvent;
    ended.setScrollingDeltas(0, 0, m_lastEvent.hasPreciseScrollingDeltas());
    ended.setPhase(Event::PhaseEnded);
    // A copy is called, so the function stays alive even if the handler leads back to phasedEvent,
    // which replaces m_onEnded.
    if (auto onEnded = m_onEnded)
        onEnded(ended);
}

int NavScrollWheelInput::takeWheelSteps(double deltaY)
{
    if (!std::isfinite(deltaY) || deltaY == 0)
        return 0;
    if ((deltaY > 0) != (m_wheelRest > 0) && m_wheelRest != 0)
        m_wheelRest = 0;
    m_wheelRest += deltaY;
    constexpr double kTolerance = 1e-9;
    // The tolerance catches sums that fall just short of a notch: ten deltas of 0.1 add up to
    // 0.9999999999999999, which trunc alone would turn into 0. The tiny negative rest is then
    // cleared below.
    const int steps = int(std::trunc(m_wheelRest + (m_wheelRest > 0 ? kTolerance : -kTolerance)));
    m_wheelRest -= steps;
    if (std::abs(m_wheelRest) < kTolerance)
        m_wheelRest = 0;
    return steps;
}
