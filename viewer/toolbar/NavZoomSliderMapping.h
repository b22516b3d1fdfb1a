#pragma once
// The toolbar's zoom slider is logarithmic: its range [a, b] covers the
// viewer's scales [m, M] so that every doubling of the scale moves the knob
// by the same distance.
#include <optional>

namespace NavZoomSliderMapping {
// The slider value for a scale (clamped to [m, M] first); none while the
// minimum scale is not known (0). When m equals M (or the range is unusable)
// the knob sits at the slider's start.
std::optional<double> sliderValueForScale(double scale, double minScale, double maxScale, double a = 0,
                                          double b = 100);
// The scale for a slider value; none while the minimum scale is not known.
// The value 0 (and any value when m equals M) gives m.
std::optional<double> scaleForSliderValue(double value, double minScale, double maxScale, double a = 0,
                                          double b = 100);
}
