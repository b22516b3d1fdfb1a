#pragma once
// The pixel operations of the image edit panel: adjustments (exposure,
// contrast, saturation, temperature, tint, highlights, shadows, sharpness)
// and effects (looks), as plain functions over 8-bit RGBA buffers with
// straight (not premultiplied) alpha, rows top first. Alpha is never changed.
// Every result is computed from the buffer handed in, never from an earlier
// result, so edits do not compound. Any thread; no shared state.
#include <QImage>
#include <cstdint>

namespace imageedit {

// All values 0 are neutral (the image comes out unchanged).
struct Adjustments {
    double exposure = 0;      // stops, -2 … 2: each channel times 2^exposure
    double contrast = 0;      // -1 … 1: spread about mid grey times (1 + contrast)
    double saturation = 0;    // -1 … 1: -1 grey, 1 twice the colour
    double temperature = 0;   // -1 … 1: positive warmer (more red, less blue)
    double tint = 0;          // -1 … 1: positive toward magenta (less green)
    double highlights = 0;    // -1 … 1: lifts (or pulls down) the bright tones
    double shadows = 0;       // -1 … 1: lifts (or pulls down) the dark tones
    double sharpness = 0;     // 0 … 1: unsharp mask over a 3 x 3 neighbourhood

    bool isNeutral() const;
    bool operator==(const Adjustments &) const = default;
};

enum class Effect {
    None,
    BlackAndWhite,
    Sepia,
    BlueTone,
    GreenTone,
    Invert,
    Vignette,
};
inline constexpr int EffectCount = 7;

// The value of one channel (0 … 1) after exposure, contrast, highlights and
// shadows, with gain the channel's white-balance factor; clamped to 0 … 1.
double toneValue(double value, const Adjustments &adjustments, double gain);
// The white-balance gains of red, green and blue.
void channelGains(const Adjustments &adjustments, double gains[3]);
// Rec. 709 luma of an 8-bit pixel (weights 54, 183, 19 of 256), rounded.
inline int luma(int r, int g, int b) { return (54 * r + 183 * g + 19 * b + 128) >> 8; }

// dst = src with the adjustments; src and dst may be the same buffer except
// when sharpness is not 0. Rows of width * 4 bytes at the given strides.
void applyAdjustments(const uint8_t *src, int srcStride, uint8_t *dst, int dstStride, int width, int height,
                      const Adjustments &adjustments);
// The effect on the buffer in place.
void applyEffect(uint8_t *buffer, int stride, int width, int height, Effect effect);

// The image in the panel's working format (RGBA8888, straight alpha).
QImage toWorkingFormat(const QImage &image);
// The edit of a working-format image (adjustments, then the effect); the
// very same image when both are neutral. A null image for a null base.
QImage renderEdit(const QImage &base, const Adjustments &adjustments, Effect effect);

} // namespace imageedit
