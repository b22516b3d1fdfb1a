#pragma once
// The arithmetic of the image view's animated turn and flip, and of the
// rotate gesture that triggers turns; no widget here.
#include "foundation/ZBImageRotateAngle.h"

#include <QPointF>

class TurnAnimation {
public:
    static constexpr double kDuration = 0.3;

    struct Values {
        double scale = 1;
        QPointF offset;
        ZBImageRotateAngle angle;
    };
    struct Step {
        Values values;
        bool done = false;
    };

    TurnAnimation() = default;
    TurnAnimation(const Values &from, const Values &to, double startTime) : m_from(from), m_to(to), m_start(startTime) {}

    // The values at `now`, easing out over 0.3 s; once the time is up they
    // are the targets themselves (not the eased sum, which may miss them in
    // the last bit).
    Step stepAt(double now) const;

    const Values &from() const { return m_from; }
    const Values &to() const { return m_to; }

private:
    Values m_from, m_to;
    double m_start = 0;
};

// Accumulates a rotate gesture: more than 5 degrees one way within half a
// second asks for a turn (left for counter-clockwise).
class RotateGestureDetector {
public:
    enum Result { None = 0, TurnLeft = 1, TurnRight = 2 };
    // degrees: counter-clockwise positive; timestamp in seconds.
    Result addRotation(double degrees, double timestamp);
    void reset() { m_beginTime = m_lastTime = m_total = 0; }
    double total() const { return m_total; }

private:
    double m_beginTime = 0;
    double m_lastTime = 0;
    double m_total = 0;
};

// The frame interval of an animated image: delays below 0.02 s play at 0.1 s.
double frameIntervalForDelay(double delayTime);
