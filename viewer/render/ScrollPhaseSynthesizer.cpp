/*
 * Both methods use the same quiet threshold measured from the latest event, so a gap of 0.05 s
 * ends one gesture and begins another.
 */
#include "viewer/render/ScrollPhaseSynthesizer.h"

int ScrollPhaseSynthesizer::phaseForEventAt(double now)
{
    const bool begins = !m_inGesture || now - m_last >= kQuietTime;
    m_inGesture = true;
    m_last = now;
    return begins ? Event::PhaseBegan : Event::PhaseChanged;
}

bool ScrollPhaseSynthesizer::takeEndedAt(double now)
{
    if (!m_inGesture || now - m_last < kQuietTime)
        return false;
    m_inGesture = false;
    return true;
}
