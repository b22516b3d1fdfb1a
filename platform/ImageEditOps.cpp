/*
 * Applies tone, colour and sharpness adjustments and a fixed look to 8-bit RGBA pixels, splitting
 * long passes into bands of rows on several threads. renderEdit drives the whole path: it brings
 * the picture to RGBA8888, has applyAdjustments write into a new image, then lets applyEffect
 * rework that image in place. Tone goes through lookup tables built once per call from toneValue
 * and channelGains, so the pixel loops stay in integer arithmetic apart from the vignette. The
 * bands share their input and write separate rows, which is why no locking is needed.
 */
#include "platform/ImageEditOps.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace imageedit {

namespace {

// At a temperature of 1 the red gain is 1.2 and the blue gain 0.8; at -1 the two swap.
constexpr double WhiteBalanceRange = 0.2;
// At full shadows the lift peaks at v = 1/3, with 2 * 1/3 * 4/9, about 0.3; highlights peak by the
// same amount at v = 2/3.
constexpr double ToneCurveStrength = 2.0;

inline uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Rough cost of each pass per pixel, in nanoseconds on one core.
constexpr double ToneCost = 1.2, SaturationCost = 4.0, SharpenCost = 7.0, EffectCost = 3.0;

// Runs fn(firstRow, endRow) over bands of rows, on several threads only when
// the pass is long enough (a few milliseconds) to pay for starting them: on
// a busy machine a thread may wait a scheduler tick before it runs.
template <class Fn>
void forRowBands(int height, qint64 pixels, double nsPerPixel, Fn &&fn)
{
    const double work = double(pixels) * nsPerPixel;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // One thread per 1.5 ms of estimated work. A 1920 x 1080 picture with tone and saturation
    // costs 2,073,600 * 5.2 ns, about 10.8 ms, so at most 7 threads; with tone alone it is about
    // 2.5 ms and stays on the calling thread.
    threads = std::min<unsigned>(threads, unsigned(std::max(1.0, work / 1.5e6)));
    if (work < 3e6)
        threads = 1;
    threads = std::min<unsigned>(threads, unsigned(std::max(1, height)));
    if (threads <= 1) {
        fn(0, height);
        return;
    }
    // Rounded up so that the bands cover all rows: 10 rows on 4 threads give 3, 3, 3 and 1.
    // Rounding can also use up the rows early (9 rows on 8 threads make five bands), so the loop
    // also stops at height.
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
    // The calling thread takes the first band itself. The joins must come before the return,
    // because the workers hold fn by reference.
    fn(0, std::min(height, per));
    for (std::thread &t : workers)
        t.join();
}

struct Curves {
    uint8_t channel[3][256];
};

// Tabulates the tone curve for the 256 possible inputs of each channel, so exp2 and the
// polynomials run 768 times rather than per pixel. toneValue ends in a clamp to 0 … 1, so the
// rounded result fits a byte.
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

// One row of the unsharp mask: out = c + strength * (c - mean of 3 x 3),
// strength k in 1/65536 of a ninth (k = amount * 65536 / 2304 for amount in
// 1/256). column is scratch of width * 4 ints. Alpha is copied.
void sharpenRow(const uint8_t *up, const uint8_t *row, const uint8_t *down, uint8_t *out, int width, int k,
                int *column)
{
    const int n = width * 4;
    for (int i = 0; i < n; ++i)
        column[i] = up[i] + row[i] + down[i];
    auto one = [&](int i, int left, int right) {
        // Nine times the difference from the mean, which keeps the division out of the loop. With
        // c = 100 and eight neighbours of 91 the sum is 828 and detail 72; at the largest k,
        // 14564, that adds 16, twice the difference of 8. The product stays far inside an int, as
        // detail lies within ±2040.
        const int detail = 9 * row[i] - (column[left] + column[i] + column[right]);
        out[i] = clampByte(row[i] + ((detail * k + 32768) >> 16));
    };
    // The first pixel stands in for its missing left neighbour, and in a row one pixel wide for
    // the right one too.
    for (int i = 0; i < 4 && i < n; ++i)
        one(i, i, i + 4 < n ? i + 4 : i);
    for (int i = 4; i < n - 4; ++i)
        one(i, i - 4, i + 4);
    // The lower bound of 4 keeps a row one pixel wide from being done again with an index before
    // its start.
    for (int i = std::max(4, n - 4); i < n; ++i)
        one(i, i - 4, i);
    // The loops above sharpened the alpha bytes along with the colours; this puts the originals
    // back.
    for (int i = 3; i < n; i += 4)
        out[i] = row[i];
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
    // Exposure and white balance come before contrast, so contrast spreads the already brightened
    // value. For 0.25 at exposure 1 and gain 1, v becomes 0.5, which contrast leaves alone;
    // shadows of 0.5 then add 0.125.
    double v = value * gain * std::exp2(a.exposure);
    v = (v - 0.5) * (1.0 + a.contrast) + 0.5;
    // The two terms below are zero at 0 and 1 and would change sign beyond 1, so v has to be in
    // range first. They can still leave it: shadows of -1 take 0.1 to -0.062, which the last clamp
    // brings to 0.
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
    // In 1/256: 0 is grey, 256 unchanged, 512 twice the distance from luma.
    const int saturation = int(std::lround((1.0 + std::clamp(a.saturation, -1.0, 1.0)) * 256.0));
    const int sharpen = int(std::lround(std::clamp(a.sharpness, 0.0, 1.0) * 2.0 * 256.0));
    const auto toneRow = [&](int y, uint8_t *out) {
        // A pixel is read in full before its output is written, so this also works when in and out
        // are the same row.
        const uint8_t *in = src + qsizetype(y) * srcStride;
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
    };
    const qint64 pixels = qint64(width) * height;
    if (!sharpen) {
        forRowBands(height, pixels, ToneCost + (saturation != 256 ? SaturationCost : 0.0), [&](int first, int end) {
            for (int y = first; y < end; ++y)
                toneRow(y, dst + qsizetype(y) * dstStride);
        });
        return;
    }
    // Sharpening reads the toned rows above and below: each band keeps the
    // last three toned rows in a ring, so no toned copy of the whole picture
    // is ever held.
    const int k = int(std::lround(sharpen * 65536.0 / 2304.0));
    // Also the number of ints sharpenRow needs for its column sums, one per byte of the row.
    const size_t rowBytes = size_t(width) * 4;
    forRowBands(height, pixels, ToneCost + SharpenCost + (saturation != 256 ? SaturationCost : 0.0),
                [&](int first, int end) {
        std::vector<uint8_t> ring(rowBytes * 3);
        std::vector<int> column(rowBytes);
        // Three consecutive rows always fall in different slots, so toning row y + 1 overwrites
        // row y - 2, which is no longer needed.
        const auto slot = [&](int y) { return ring.data() + size_t(y % 3) * rowBytes; };
        // Starts one before the first row needed: a band beginning at row 10 starts at 8, so the
        // loop below tones 9, 10 and 11 before row 10 is sharpened.
        int toned = std::max(0, first - 1) - 1;   // the last row toned into the ring
        for (int y = first; y < end; ++y) {
            // Limited by the picture and not by the band, so the result shows no seam where bands
            // meet. Those border rows are read from src by two bands, which is why dst must be
            // another buffer here.
            const int up = std::max(0, y - 1), down = std::min(height - 1, y + 1);
            while (toned < down) {
                ++toned;
                toneRow(toned, slot(toned));
            }
            sharpenRow(slot(up), slot(y), slot(down), dst + qsizetype(y) * dstStride, width, k, column.data());
        }
    });
}

namespace {

// One effect over rows first … end, the effect fixed at compile time so that
// each loop is a plain pass over the pixels.
template <Effect E>
void effectRows(uint8_t *buffer, int stride, int width, int height, const float *dx2, int first, int end)
{
    static constexpr int blue[3] = {170, 205, 255};
    static constexpr int green[3] = {185, 255, 190};
    for (int y = first; y < end; ++y) {
        uint8_t *p = buffer + qsizetype(y) * stride;
        // Pixel centres mapped to -1 … 1: four rows give -0.75, -0.25, 0.25 and 0.75.
        const float ny = (float(y) + 0.5f) / float(height) * 2.f - 1.f;
        const float ny2 = ny * ny;
        for (int x = 0; x < width; ++x, p += 4) {
            const int r = p[0], g = p[1], b = p[2];
            if constexpr (E == Effect::BlackAndWhite) {
                const uint8_t l = uint8_t(luma(r, g, b));
                p[0] = p[1] = p[2] = l;
            } else if constexpr (E == Effect::Sepia) {
                // The red and green weights add up to more than 256, so bright pixels need the
                // clamp: white comes out as 255, 255, 240.
                p[0] = clampByte((101 * r + 197 * g + 48 * b + 128) >> 8);
                p[1] = clampByte((89 * r + 176 * g + 43 * b + 128) >> 8);
                p[2] = clampByte((70 * r + 137 * g + 34 * b + 128) >> 8);
            } else if constexpr (E == Effect::BlueTone || E == Effect::GreenTone) {
                const int *tone = E == Effect::BlueTone ? blue : green;
                const int l = luma(r, g, b);
                // Scales the tone colour by luma, so black stays black and white becomes the tone
                // colour itself.
                p[0] = uint8_t((l * tone[0] + 127) / 255);
                p[1] = uint8_t((l * tone[1] + 127) / 255);
                p[2] = uint8_t((l * tone[2] + 127) / 255);
            } else if constexpr (E == Effect::Invert) {
                p[0] = uint8_t(255 - r);
                p[1] = uint8_t(255 - g);
                p[2] = uint8_t(255 - b);
            } else if constexpr (E == Effect::Vignette) {
                // 1 - 0.7 t^2, t rising from 0 at 0.45 of the half diagonal to 1 at the corners.
                const float d = std::sqrt((dx2[x] + ny2) * 0.5f);
                const float t = std::clamp((d - 0.45f) * (1.f / 0.55f), 0.f, 1.f);
                const int f = int((1.f - 0.7f * t * t) * 256.f + 0.5f);
                p[0] = uint8_t((r * f + 128) >> 8);
                p[1] = uint8_t((g * f + 128) >> 8);
                p[2] = uint8_t((b * f + 128) >> 8);
            }
        }
    }
}

} // namespace

void applyEffect(uint8_t *buffer, int stride, int width, int height, Effect effect)
{
    if (!buffer || width <= 0 || height <= 0 || effect == Effect::None)
        return;
    std::vector<float> dx2;
    // The horizontal part is the same for all rows, so it is computed once and read by all bands.
    // Other effects pass an empty table that they don't read.
    if (effect == Effect::Vignette) {
        dx2.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const float nx = (float(x) + 0.5f) / float(width) * 2.f - 1.f;
            dx2[size_t(x)] = nx * nx;
        }
    }
    const float *d = dx2.data();
    forRowBands(height, qint64(width) * height, EffectCost, [&](int first, int end) {
        switch (effect) {
        case Effect::BlackAndWhite:
            return effectRows<Effect::BlackAndWhite>(buffer, stride, width, height, d, first, end);
        case Effect::Sepia: return effectRows<Effect::Sepia>(buffer, stride, width, height, d, first, end);
        case Effect::BlueTone: return effectRows<Effect::BlueTone>(buffer, stride, width, height, d, first, end);
        case Effect::GreenTone: return effectRows<Effect::GreenTone>(buffer, stride, width, height, d, first, end);
        case Effect::Invert: return effectRows<Effect::Invert>(buffer, stride, width, height, d, first, end);
        case Effect::Vignette: return effectRows<Effect::Vignette>(buffer, stride, width, height, d, first, end);
        case Effect::None: return;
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
    // Hands back the base in its own format, without conversion or a pixel copy.
    if (adjustments.isNeutral() && effect == Effect::None)
        return base;
    const QImage source = toWorkingFormat(base);
    QImage out(source.size(), QImage::Format_RGBA8888);
    // QImage is null when its memory can't be allocated.
    if (out.isNull())
        return {};
    // source and out are separate buffers, as sharpening requires.
    applyAdjustments(source.constBits(), int(source.bytesPerLine()), out.bits(), int(out.bytesPerLine()),
                     source.width(), source.height(), adjustments);
    applyEffect(out.bits(), int(out.bytesPerLine()), out.width(), out.height(), effect);
    // A newly made QImage carries no colour space, so without this the edit could display with
    // different colours.
    out.setColorSpace(source.colorSpace());
    return out;
}

} // namespace imageedit
