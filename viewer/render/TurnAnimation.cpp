/*
 * Computes turn animation values from the time alone, turns accumulated rotation into turn
 * requests, and corrects very short frame delays.
 */
#include "viewer/render/TurnAnimation.h"

#include <algorithm>
#include <cmath>

TurnAnimation::Step TurnAnimation::stepAt(double now) const
{
    Step step;
    const double t = std::min(std::max(now - m_start, 0.0), kDuration);
    if (t >= kDuration) {
        step.values = m_to;
        step.done = true;
        return step;
    }
    // A quarter sine wave: halfway, at 0.15 s, p is already about 0.71.
    const double p = std::sin(t / kDuration * M_PI / 2);
    step.values.scale = m_from.scale + (m_to.scale - m_from.scale) * p;
    step.values.offset = m_from.offset + (m_to.offset - m_from.offset) * p;
    step.values.angle = m_to.angle.middleAngleFromBeginAngle(m_from.angle, p);
    return step;
}

RotateGestureDetector::Result RotateGestureDetector::addRotation(double degrees, double timestamp)
{
    if (degrees == 0)
        return None;
    // m_lastTime is set only when accumulation begins, so the half second runs from the first
    // event, not the latest one.
    if (timestamp - m_lastTime > 0.5)
        reset();
    // A change of direction discards the total and starts counting afresh.
    if ((m_total != 0 && (degrees > 0) != (m_total > 0)) || m_beginTime == 0) {
        m_total = 0;
        m_beginTime = m_lastTime = timestamp;
    }
    m_total += degrees;
    if (std::abs(m_total) > 5) {
        const Result r = m_total > 0 ? TurnLeft : TurnRight;
        reset();
        return r;
    }
    return None;
}

double frameIntervalForDelay(double delayTime)
{
    return delayTime < 0.02 ? 0.1 : delayTime;
}
