// Zoom limits, steps, the wheel multiple and the zoom curve.
#include "viewer/render/ZoomMath.h"

#include <gtest/gtest.h>
#include <cmath>

// Checks the arithmetic of zooming without a view: single steps, the limits a zoom heads for, the
// wheel multiple and the animation curve with its decision to finish or renew. Actual size, 1.0,
// is a stop in both directions, and a zoom that would jump across it lands on it instead. The
// scales and times are all arguments, so no state is left between calls except where a loop feeds
// a result back in.
TEST(ZoomMath, StepsWithoutAnimationStopAtFitinActualSizeAndMaximum)
{
    const double expectedIn[] = {0.57, 0.65, 0.75, 0.86, 1.0, 1.15, 1.32, 1.52, 1.75, 2.01, 2.31, 2.65, 3.04, 3.49, 4.0};
    double s = 0.5;
    for (double expected : expectedIn) {
        // Each step starts from the previous result, so one wrong value shifts those after it. The
        // last step from 3.49 would pass 4.0 at 15 percent and is held there.
        s = ZoomMath::stepScaleWithoutAnimation(s, true, 0.5, 0.5, 4.0);
        EXPECT_DOUBLE_EQ(s, expected);
    }
    EXPECT_DOUBLE_EQ(ZoomMath::stepScaleWithoutAnimation(4.0, true, 0.5, 0.5, 4.0), 4.0);
    // Zooming out stops at 1.0 and at the fit-in scale, then at the minimum.
    struct Case {
        // Here f is the fit-in scale. 1.1 / 1.15 is about 0.96, beyond the stop, so the result is
        // 1.0; 0.52 would fall to about 0.45 and stops at 0.5.
        double s, f, min, expected;
    } out[] = {{1.1, 0.5, 0.5, 1.0}, {1.0, 0.5, 0.5, 0.87}, {0.52, 0.5, 0.5, 0.5}, {0.3, 0.3, 0.3, 0.3}};
    for (const Case &c : out)
        EXPECT_DOUBLE_EQ(ZoomMath::stepScaleWithoutAnimation(c.s, false, c.f, c.min, 4.0), c.expected) << c.s;
}

TEST(ZoomMath, LimitsAndIncrementalEnds)
{
    // When 1.0 lies ahead it is the limit, unless skip is set. Starting on 1.0 it no longer holds
    // the zoom back, and the limit is the maximum or the minimum.
    struct Case {
        double s;
        bool in, skip;
        double limit;
    } limits[] = {
        {0.5, true, false, 1.0}, {0.5, true, true, 4.0}, {1.0, true, false, 4.0},
        {2.0, false, false, 1.0}, {2.0, false, true, 0.3}, {1.0, false, false, 0.3},
    };
    for (const Case &c : limits)
        EXPECT_DOUBLE_EQ(ZoomMath::calcLimitScaleEndZoom(c.s, c.in, c.skip, 0.3, 4.0), c.limit) << c.s << c.in;
    EXPECT_DOUBLE_EQ(ZoomMath::calcScaleEndZoom(0.5, true, 1.0, false, 0.3, 4.0), 0.575);
    EXPECT_DOUBLE_EQ(ZoomMath::calcScaleEndZoom(0.95, true, 1.0, false, 0.3, 4.0), 1.0);   // stop at 1.0
    EXPECT_DOUBLE_EQ(ZoomMath::calcScaleEndZoom(3.99, true, 1.0, false, 0.3, 4.0), 4.0);
    // At the maximum the end is not held to 4.0 but lies 0.01 beyond it.
    EXPECT_DOUBLE_EQ(ZoomMath::calcScaleEndZoom(4.0, true, 1.0, false, 0.3, 4.0), 4.01);   // always moves a little
    EXPECT_DOUBLE_EQ(ZoomMath::calcScaleEndZoom(1.15, false, 1.0, false, 0.3, 4.0), 1.0);
}

TEST(ZoomMath, WheelMultipleAndItsStopsAtActualSize)
{
    // The sign is ignored and the multiple stays between 1.15 and 3.0.
    EXPECT_DOUBLE_EQ(ZoomMath::deltaZoomMultiple(0.01), 1.15);
    EXPECT_DOUBLE_EQ(ZoomMath::deltaZoomMultiple(1), 2.0);
    EXPECT_DOUBLE_EQ(ZoomMath::deltaZoomMultiple(-1), 2.0);
    EXPECT_DOUBLE_EQ(ZoomMath::deltaZoomMultiple(4), 3.0);
    EXPECT_DOUBLE_EQ(ZoomMath::deltaZoomMultiple(100), 3.0);
    for (double d : {0.01, 1.0, 4.0, 50.0}) {
        // Even the largest multiple, which would take 1.2 down to 0.4, must not cross actual size.
        EXPECT_GE(ZoomMath::deltaZoomEndScale(1.2, false, -d, 0.2, 4.0), 1.0) << d;
        EXPECT_LE(ZoomMath::deltaZoomEndScale(0.8, true, d, 0.2, 4.0), 1.0) << d;
    }
    EXPECT_DOUBLE_EQ(ZoomMath::deltaZoomEndScale(1.0, true, 1, 0.2, 4.0), 2.3);
}

TEST(ZoomMath, CurveEasesOutAndEndsExactly)
{
    struct Case {
        double t, fraction, tolerance;
    } cases[] = {{0, 0, 0}, {0.25, 0.606, 0.001}, {0.5, 0.824, 0.001}, {1.0, 0.962, 0.001}, {1.5, 1, 0}, {7, 1, 0}};
    for (const Case &c : cases) {
        const double s = ZoomMath::curveScale(0.3, 1.7, c.t);
        // Dividing by the span 1.7 - 0.3 = 1.4 turns the scale into the share of the way covered.
        // At 0.5 s that is 0.824, a scale of about 1.45; from 1.5 s on it is exactly 1.
        EXPECT_NEAR((s - 0.3) / 1.4, c.fraction, c.tolerance) << c.t;
    }
    EXPECT_EQ(ZoomMath::curveScale(0.3, 0.7, 1.5), 0.7);
}

TEST(ZoomMath, DoneAndRenewByZoomSource)
{
    ZoomAnimationInfo mode;
    mode.zoomSource = ZoomSourceActualSize;
    mode.beginTime = 10;
    mode.beginScale = 0.5;
    mode.endScale = 1.0;
    EXPECT_FALSE(ZoomMath::evaluate(mode, 11.49, false).done);
    // The session flag is true here, but a zoom to a fixed mode ends at 1.5 s and is not renewed.
    const ZoomCurveResult end = ZoomMath::evaluate(mode, 11.5, true);
    EXPECT_TRUE(end.done);
    EXPECT_FALSE(end.renew);
    EXPECT_EQ(end.scale, 1.0);

    ZoomAnimationInfo key;
    key.zoomSource = ZoomSourceIncremental;
    key.beginTime = 10;
    key.beginScale = 1;
    key.endScale = 1.15;
    key.endLimitScale = 4;
    struct Case {
        // Renewal needs an incremental zoom with the key still held. The first step waits until
        // 0.75 s, later ones renew at once. With endScale equal to endLimitScale, 4.0, there is
        // nowhere further to go, so the curve runs to its end.
        const char *name;
        bool first, session;
        double endScale, now;
        bool done, renew;
    } cases[] = {
        {"held after the first step: renew at once", false, true, 1.15, 10.01, false, true},
        {"first step while held: renew from 0.75 s", true, true, 1.15, 10.74, false, false},
        {"first step at 0.75 s", true, true, 1.15, 10.75, false, true},
        {"released: runs out", false, false, 1.15, 11.0, false, false},
        {"released: done at 1.5 s", false, false, 1.15, 11.5, true, false},
        {"heading for the limit: runs out", false, true, 4.0, 11.5, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZoomAnimationInfo info = key;
        info.arrowKeyFirstZoom = c.first;
        info.endScale = c.endScale;
        const ZoomCurveResult r = ZoomMath::evaluate(info, c.now, c.session);
        EXPECT_EQ(r.done, c.done);
        EXPECT_EQ(r.renew, c.renew);
    }
}
