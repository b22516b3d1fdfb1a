/*
 * Computes where a zoom ends and which scale it shows on the way, without keeping any state. The
 * limit feeds the end of an incremental step, that end feeds the delta zoom, and evaluate()
 * follows the curve between the two scales stored in the animation info.
 */
#include "viewer/render/ZoomMath.h"

#include <algorithm>
#include <cmath>

double ZoomMath::calcLimitScaleEndZoom(double scale, bool zoomIn, bool skipOriginalScale, double minScale,
                                       double maxScale)
{
    double limit = zoomIn ? maxScale : minScale;
    if (!skipOriginalScale) {
        if (zoomIn && scale < 1.0)
            limit = 1.0;
        else if (!zoomIn && scale > 1.0)
            limit = 1.0;
    }
    return limit;
}

double ZoomMath::calcScaleEndZoom(double scale, bool zoomIn, double multiple, bool skipOriginalScale, double minScale,
                                  double maxScale)
{
    const double limit = calcLimitScaleEndZoom(scale, zoomIn, skipOriginalScale, minScale, maxScale);
    if (zoomIn)
        return std::max(scale + 0.01, std::min(1.15 * scale * multiple, limit));
    return std::min(std::max(limit, scale / (1.15 * multiple)), std::max(minScale, scale - 0.01));
}

double ZoomMath::stepScaleWithoutAnimation(double scale, bool zoomIn, double fitinScale, double minScale,
                                           double maxScale)
{
    const double s = scale, f = fitinScale;
    // Five steps double or halve the scale. Rounding to two decimals can swallow a small step
    // (0.03 gives 0.034, rounded back to 0.03), which is why a change of at least 0.01 is asked
    // for below.
    const double e = std::round(std::pow(2.0, std::log2(s) + (zoomIn ? 0.2 : -0.2)) * 100) / 100;
    if (zoomIn) {
        const double stop = s < f ? f : (s < 1.0 ? 1.0 : maxScale);
        double n = std::min(std::max(s + 0.01, e), stop);
        if (n >= stop - 0.01)
            n = stop;
        return n;
    }
    const double stop = s > 1.0 ? 1.0 : (s > f ? f : minScale);
    double n = std::max(stop, std::min(e, s - 0.01));
    if (n <= stop + 0.01)
        n = stop;
    return n;
}

double ZoomMath::deltaZoomMultiple(double delta)
{
    return std::min(std::max(std::sqrt(std::abs(delta)) + 1, 1.15), 3.0);
}

double ZoomMath::deltaZoomEndScale(double scale, bool zoomIn, double delta, double minScale, double maxScale)
{
    // Passing false keeps 1.0 as a stop: from 0.8 with a delta of 4 the multiple is 3, and 2.76 is
    // cut to 1.0.
    double end = calcScaleEndZoom(scale, zoomIn, deltaZoomMultiple(delta), false, minScale, maxScale);
    if (zoomIn && scale <= 1 / 1.15)
        end = std::min(end, 1.0);
    else if (!zoomIn && scale >= 1.15)
        end = std::max(end, 1.0);
    return end;
}

double ZoomMath::curveScale(double beginScale, double endScale, double elapsed)
{
    const double t = std::min(std::max(elapsed, 0.0), kCurveDuration);
    if (t >= kCurveDuration)
        return endScale;
    // 0.9744 is 1 - 2.5^-4, the value of the curve at 1.5 s, so it meets the end scale without a
    // jump.
    return beginScale + (endScale - beginScale) * (1 - std::pow(1 + t, -4.0)) / 0.9744;
}

ZoomCurveResult ZoomMath::evaluate(const ZoomAnimationInfo &info, double now, bool inArrowKeyZoomSession)
{
    ZoomCurveResult r;
    const double t = std::min(now - info.beginTime, kCurveDuration);
    r.scale = curveScale(info.beginScale, info.endScale, t);
    if (info.zoomSource != ZoomSourceIncremental) {
        r.done = t >= kCurveDuration;
        return r;
    }
    const bool S = inArrowKeyZoomSession, H = info.arrowKeyFirstZoom;
    const bool E = info.endScale != info.endLimitScale;
    // Sets renew or done, never both. Within a session the first zoom renews from 0.75 s on, and a
    // later one at once unless it already ends at its limit; the remaining cases run the full 1.5
    // s.
    if (S && !H && E)
        r.renew = true;
    else if (H && S)
        r.renew = t >= 0.75;
    else
        r.done = t >= kCurveDuration;
    return r;
}
