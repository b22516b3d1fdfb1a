/*
 * Interpolates linearly between the base-2 logs of the scale limits, so the two functions undo
 * each other within a usable range.
 */
#include "viewer/toolbar/NavZoomSliderMapping.h"

#include <algorithm>
#include <cmath>

namespace {
// The logarithmic span of [m, M]; false when there is none to map over.
bool usableRange(double m, double M, double a, double b)
{
    return std::isfinite(m) && std::isfinite(M) && M > m && m > 0 && b > a;
}
}

namespace NavZoomSliderMapping {

std::optional<double> sliderValueForScale(double scale, double minScale, double maxScale, double a, double b)
{
    // The negated test also catches a NaN minimum.
    if (!(minScale > 0))
        return std::nullopt;
    if (!usableRange(minScale, maxScale, a, b) || !std::isfinite(scale))
        return a;
    const double c = std::clamp(scale, minScale, maxScale);
    const double lm = std::log2(minScale);
    // For scales 0.25 to 4 on a slider of 0 to 100, scale 1 gives 100 * (0 + 2) / (2 + 2) = 50.
    return a + (b - a) * (std::log2(c) - lm) / (std::log2(maxScale) - lm);
}

std::optional<double> scaleForSliderValue(double value, double minScale, double maxScale, double a, double b)
{
    if (!(minScale > 0))
        return std::nullopt;
    // Zero means the minimum scale even when a is not 0.
    if (value == 0 || !usableRange(minScale, maxScale, a, b) || !std::isfinite(value))
        return minScale;
    const double lm = std::log2(minScale);
    return std::exp2(lm + (std::log2(maxScale) - lm) * (value - a) / (b - a));
}

}
