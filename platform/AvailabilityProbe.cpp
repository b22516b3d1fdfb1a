/*
 * Hands out the last known answer at once and asks again when it has aged; an answer that arrives
 * after the probe is destroyed finds the weak state gone and is dropped.
 */
#include "platform/AvailabilityProbe.h"

AvailabilityProbe::AvailabilityProbe(Probe probe, int maxAgeMs, int initial)
    : m_probe(std::move(probe)), m_maxAgeMs(maxAgeMs)
{
    m_state->value = initial;
}

int AvailabilityProbe::value()
{
    if (!m_state->age.isValid() || m_state->age.elapsed() >= m_maxAgeMs)
        refresh();
    return m_state->value;
}

void AvailabilityProbe::refresh()
{
    if (m_state->running)
        return;
    // Set before the probe is called, because a probe that answers at once clears it inside the
    // call.
    m_state->running = true;
    std::weak_ptr<State> state = m_state;
    m_probe([state](int answer) {
        if (const std::shared_ptr<State> s = state.lock()) {
            const bool changed = s->value != answer;
            s->value = answer;
            s->answered = true;
            s->running = false;
            s->age.start();
            if (changed && s->changed)
                s->changed();
        }
    });
}
