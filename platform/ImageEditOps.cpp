#include "platform/ImageEditOps.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace imageedit {

namespace {

constexpr double WhiteBalanceRange = 0.2;
constexpr double ToneCurveStrength = 2.0;

inline uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Runs fn(firstRow, endRow) over bands of rows on a few threads when the
// work is large enough to pay for them.
template <class Fn>
void forRowBands(int height, qint64 pixels, Fn &&fn)
{
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    if (pixels < 250000)
        threads = 1;
    threads = std::min<unsigned>(threads, unsigned(std::max(1, height)));
    if (threads <= 1) {
        fn(0, height);
        return;
    }
    const int per = (height + int(threads) - 1) / int(threads);
    std::vector<std::thread> workers;
    int next = per;
    for (unsigned i = 1; i < threads && next < height; ++i, next += per) {
        const int first = next, end = std::min(height, next + per);
        try {
            workers.emplace_back([&fn, first, end] { fn(first, end); });
        } catch (const std::system_error &) {
            fn(first, end);   // no thread to be had: do the band here
        }
    }
    fn(0, std::min(height, per));
    for (std::thread &t : workers)
        t.join();
}

struct Curves {
    uint8_t channel[3][256];
};

Curves makeCurves(const Adjustments &a)
{
    double gains[3];
    channelGains(a, gains);
    Curves c;
    for (int ch = 0; ch < 3; ++ch) {
        for (int i = 0; i < 256; ++i)
            c.channel[ch][i] = uint8_t(std::lround(toneValue(i / 255.0, a, gains[ch]) * 255.0));
    }
    return c;
}

void sharpenRows(const uint8_t *src, int stride, uint8_t *dst, int dstStride, int width, int height, int amount,
                 int firstRow, int endRow)
{
    // amount is the strength in 1/256: out = c + amount * (c - mean of 3 x 3) / 256.
    std::vector<int> column(size_t(width) * 4);
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t *up = src + qsizetype(std::max(0, y - 1)) * stride;
        const uint8_t *row = src + qsizetype(y) * stride;
        const uint8_t *down = src + qsizetype(std::min(height - 1, y + 1)) * stride;
        for (int i = 0; i < width * 4; ++i)
            column[size_t(i)] = up[i] + row[i] + down[i];
        uint8_t *out = dst + qsizetype(y) * dstStride;
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - 1) * 4, mid = x * 4, right = std::min(width - 1, x + 1) * 4;
            for (int ch = 0; ch < 3; ++ch) {
                const int sum = column[size_t(left + ch)] + column[size_t(mid + ch)] + column[size_t(right + ch)];
                const int c = row[mid + ch];
                const int detail = 9 * c - sum;   // 9 x (c - mean)
                out[mid + ch] = clampByte(c + (detail * amount + (detail >= 0 ? 1152 : -1152)) / 2304);
            }
            out[mid + 3] = row[mid + 3];
        }
    }
}

} // namespace

bool Adjustments::isNeutral() const { return *this == Adjustments{}; }

void channelGains(const Adjustments &a, double gains[3])
{
    gains[0] = 1.0 + WhiteBalanceRange * a.temperature;
    gains[1] = 1.0 - WhiteBalanceRange * a.tint;
    gains[2] = 1.0 - WhiteBalanceRange * a.temperature;
}

double toneValue(double value, const Adjustments &a, double gain)
{
    double v = value * gain * std::exp2(a.exposure);
    v = (v - 0.5) * (1.0 + a.contrast) + 0.5;
    v = std::clamp(v, 0.0, 1.0);
    v += a.shadows * ToneCurveStrength * v * (1.0 - v) * (1.0 - v);
    v += a.highlights * ToneCurveStrength * v * v * (1.0 - v);
    return std::clamp(v, 0.0, 1.0);
}

void applyAdjustments(const uint8_t *src, int srcStride, uint8_t *dst, int dstStride, int width, int height,
                      const Adjustments &a)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    const Curves curves = makeCurves(a);
    const int saturation = int(std::lround((1.0 + std::clamp(a.saturation, -1.0, 1.0)) * 256.0));
    const int sharpen = int(std::lround(std::clamp(a.sharpness, 0.0, 1.0) * 2.0 * 256.0));
    // With sharpening the colour pass goes to a buffer of its own first.
    std::vector<uint8_t> toned;
    uint8_t *toneOut = dst;
    int toneStride = dstStride;
    if (sharpen) {
        toned.resize(size_t(width) * 4 * size_t(height));
        toneOut = toned.data();
        toneStride = width * 4;
    }
    const qint64 pixels = qint64(width) * height;
    forRowBands(height, pixels, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t *in = src + qsizetype(y) * srcStride;
            uint8_t *out = toneOut + qsizetype(y) * toneStride;
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                int r = curves.channel[0][in[0]], g = curves.channel[1][in[1]], b = curves.channel[2][in[2]];
                if (saturation != 256) {
                    const int l = luma(r, g, b);
                    r = clampByte(l + (((r - l) * saturation) >> 8));
                    g = clampByte(l + (((g - l) * saturation) >> 8));
                    b = clampByte(l + (((b - l) * saturation) >> 8));
                }
                out[0] = uint8_t(r);
                out[1] = uint8_t(g);
                out[2] = uint8_t(b);
                out[3] = in[3];
            }
        }
    });
    if (sharpen) {
        forRowBands(height, pixels, [&](int first, int end) {
            sharpenRows(toned.data(), width * 4, dst, dstStride, width, height, sharpen, first, end);
        });
    }
}

void applyEffect(uint8_t *buffer, int stride, int width, int height, Effect effect)
{
    if (!buffer || width <= 0 || height <= 0 || effect == Effect::None)
        return;
    // Vignette: a factor (1/256) per pixel from the distance to the centre.
    std::vector<float> dx2;
    if (effect == Effect::Vignette) {
        dx2.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const float nx = (float(x) + 0.5f) / float(width) * 2.f - 1.f;
            dx2[size_t(x)] = nx * nx;
        }
    }
    forRowBands(height, qint64(width) * height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t *p = buffer + qsizetype(y) * stride;
            const float ny = (float(y) + 0.5f) / float(height) * 2.f - 1.f;
            for (int x = 0; x < width; ++x, p += 4) {
                const int r = p[0], g = p[1], b = p[2];
                switch (effect) {
                case Effect::BlackAndWhite: {
                    const uint8_t l = uint8_t(luma(r, g, b));
                    p[0] = p[1] = p[2] = l;
                    break;
                }
                case Effect::Sepia:
                    p[0] = clampByte((101 * r + 197 * g + 48 * b + 128) >> 8);
                    p[1] = clampByte((89 * r + 176 * g + 43 * b + 128) >> 8);
                    p[2] = clampByte((70 * r + 137 * g + 34 * b + 128) >> 8);
                    break;
                case Effect::BlueTone:
                case Effect::GreenTone: {
                    static constexpr int blue[3] = {170, 205, 255};
                    static constexpr int green[3] = {185, 255, 190};
                    const int *tone = effect == Effect::BlueTone ? blue : green;
                    const int l = luma(r, g, b);
                    p[0] = uint8_t((l * tone[0] + 127) / 255);
                    p[1] = uint8_t((l * tone[1] + 127) / 255);
                    p[2] = uint8_t((l * tone[2] + 127) / 255);
                    break;
                }
                case Effect::Invert:
                    p[0] = uint8_t(255 - r);
                    p[1] = uint8_t(255 - g);
                    p[2] = uint8_t(255 - b);
                    break;
                case Effect::Vignette: {
                    const float d = std::sqrt((dx2[size_t(x)] + ny * ny) * 0.5f);
                    const float t = std::clamp((d - 0.45f) / 0.55f, 0.f, 1.f);
                    const int f = int(std::lround((1.f - 0.7f * t * t) * 256.f));
                    if (f < 256) {
                        p[0] = uint8_t((r * f + 128) >> 8);
                        p[1] = uint8_t((g * f + 128) >> 8);
                        p[2] = uint8_t((b * f + 128) >> 8);
                    }
                    break;
                }
                case Effect::None:
                    break;
                }
            }
        }
    });
}

QImage toWorkingFormat(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_RGBA8888)
        return image;
    return image.convertToFormat(QImage::Format_RGBA8888);
}

QImage renderEdit(const QImage &base, const Adjustments &adjustments, Effect effect)
{
    if (base.isNull())
        return {};
    if (adjustments.isNeutral() && effect == Effect::None)
        return base;
    const QImage source = toWorkingFormat(base);
    QImage out(source.size(), QImage::Format_RGBA8888);
    if (out.isNull())
        return {};
    applyAdjustments(source.constBits(), int(source.bytesPerLine()), out.bits(), int(out.bytesPerLine()),
                     source.width(), source.height(), adjustments);
    applyEffect(out.bits(), int(out.bytesPerLine()), out.width(), out.height(), effect);
    out.setColorSpace(source.colorSpace());
    return out;
}

} // namespace imageedit
