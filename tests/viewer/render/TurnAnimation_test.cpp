// The turn's easing and exact end, the rotate gesture, the frame interval
// and the synthesised scroll phases.
#include "viewer/render/ScrollPhaseSynthesizer.h"
#include "viewer/render/TurnAnimation.h"

#include <gtest/gtest.h>

// Checks four small time-driven helpers of the viewer by passing in each time as a number, so no
// clock runs. A turn is a pure function of its start time and the time asked for, whereas the
// gesture detector and the phase synthesizer remember earlier calls and must be fed events in time
// order. Where an exact end matters, plain equality is used instead of a tolerance.
TEST(TurnAnimation, EasesOutAndEndsExactlyAtTheTargets)
{
    // 0.3 + (0.9 - 0.3) x 1 is not 0.9 in doubles: the end must not use it.
    const TurnAnimation::Values from{0.3, QPointF(0.3, 10), ZBImageRotateAngle(0, 0, 0)};
    const TurnAnimation::Values to{0.9, QPointF(0.9, -20), ZBImageRotateAngle(90, 0, 0)};
    const TurnAnimation turn(from, to, 100);
    const TurnAnimation::Step start = turn.stepAt(100);
    EXPECT_FALSE(start.done);
    EXPECT_EQ(start.values.scale, 0.3);
    EXPECT_EQ(start.values.angle.angleRotate(), 0);
    // Half of the 0.3 s turn has passed, and the easing is a sine quarter wave: sin(pi/4) is about
    // 0.707, so the angle is about 63.6 degrees and the scale about 0.724.
    const TurnAnimation::Step half = turn.stepAt(100.15);
    EXPECT_FALSE(half.done);
    EXPECT_NEAR(half.values.angle.angleRotate(), 90 * std::sin(M_PI / 4), 1e-9);
    EXPECT_NEAR(half.values.scale, 0.3 + 0.6 * std::sin(M_PI / 4), 1e-12);
    for (double now : {100.31, 100.5, 200.0}) {
        const TurnAnimation::Step end = turn.stepAt(now);
        EXPECT_TRUE(end.done);
        EXPECT_EQ(end.values.scale, 0.9);
        EXPECT_EQ(end.values.offset.x(), 0.9);
        EXPECT_EQ(end.values.offset.y(), -20);
        EXPECT_TRUE(end.values.angle == to.angle);
    }
}

// Degrees of one sign add up until they pass 5, which reports a turn and restarts the count. In
// the reversal case -2 replaces the 4, -3 brings it to exactly -5, which is not enough, and -1
// reaches -6.
TEST(RotateGesture, MoreThanFiveDegreesOneWayWithinHalfASecond)
{
    using R = RotateGestureDetector;
    struct Event {
        double degrees, time;
        R::Result expected;
    };
    struct Case {
        const char *name;
        std::vector<Event> events;
    } cases[] = {
        {"three +2 within 0.3 s turn left at the third", {{2, 10.0, R::None}, {2, 10.1, R::None}, {2, 10.2, R::TurnLeft}}},
        {"clockwise turns right", {{-3, 10.0, R::None}, {-3, 10.1, R::TurnRight}}},
        {"a reversal restarts the count", {{4, 10.0, R::None}, {-2, 10.1, R::None}, {-3, 10.2, R::None}, {-1, 10.3, R::TurnRight}}},
        {"a pause of 0.6 s forgets", {{4, 10.0, R::None}, {2, 10.6, R::None}}},
        {"detection lasts 0.5 s from its start", {{2, 10.0, R::None}, {2, 10.3, R::None}, {2, 10.55, R::None}}},
        {"one gesture turns several times", {{6, 10.0, R::TurnLeft}, {3, 10.1, R::None}, {3, 10.2, R::TurnLeft}}},
        {"zero is ignored", {{0, 10.0, R::None}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The detector carries its sum and start time between calls, so every case needs a fresh
        // one.
        R detector;
        for (const Event &e : c.events)
            EXPECT_EQ(detector.addRotation(e.degrees, e.time), e.expected) << e.time;
    }
}

TEST(FrameInterval, ShortDelaysPlayAtATenth)
{
    // 0.02 s is the shortest delay kept as it is; 0.01 s lies below it and becomes 0.1 s.
    EXPECT_EQ(frameIntervalForDelay(0.0), 0.1);
    EXPECT_EQ(frameIntervalForDelay(0.01), 0.1);
    EXPECT_EQ(frameIntervalForDelay(0.02), 0.02);
    EXPECT_EQ(frameIntervalForDelay(0.5), 0.5);
}

TEST(ScrollPhases, QuietTimeBeginsAndEndsGestures)
{
    ScrollPhaseSynthesizer phases;
    EXPECT_EQ(phases.phaseForEventAt(1.00), Event::PhaseBegan);
    EXPECT_EQ(phases.phaseForEventAt(1.02), Event::PhaseChanged);
    // The last event was 0.04 s ago, which is not yet quiet. At 1.11 the gap since the event at
    // 1.06 is 0.05 s, and the end is reported.
    EXPECT_FALSE(phases.takeEndedAt(1.06));
    EXPECT_EQ(phases.phaseForEventAt(1.06), Event::PhaseChanged);
    EXPECT_TRUE(phases.takeEndedAt(1.11));
    EXPECT_FALSE(phases.takeEndedAt(1.2));   // once
    EXPECT_EQ(phases.phaseForEventAt(1.3), Event::PhaseBegan);
    // An event after the quiet time begins anew even when no end was taken.
    EXPECT_EQ(phases.phaseForEventAt(1.4), Event::PhaseBegan);
}
