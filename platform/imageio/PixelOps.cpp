/*
 * Turns decoded RGBA frames into premultiplied ones, works out reduced sizes and resamples frames
 * to them. Resampling averages neighbouring pixels, so its input has to be premultiplied first;
 * otherwise the hidden colours of transparent pixels would bleed into visible ones. A target no
 * larger than the source on both axes is fed row by row through RowReducer, while one that grows
 * along an axis uses weight tables built once per axis. Null buffers and invalid sizes give a null
 * or empty result.
 */
#include "PixelOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imageio {

void premultiplyRow(uint8_t *rgba, int pixels)
{
    for (int i = 0; i < pixels; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c) {
            // Divides by 255 with rounding but without a division. Colour 200 at alpha 128 gives v
            // = 25728, then (25728 + 100) >> 8 = 100, where the exact quotient is 100.4.
            const unsigned v = rgba[c] * a + 128;
            rgba[c] = uint8_t((v + (v >> 8)) >> 8);
        }
    }
}

void premultiply(PixelBuffer &buffer)
{
    if (buffer.isNull())
        return;
    for (int y = 0; y < buffer.height; ++y)
        premultiplyRow(buffer.row(y), buffer.width);
}

QSize fitSize(int width, int height, int maxPixelSize)
{
    if (width <= 0 || height <= 0)
        return QSize();
    if (maxPixelSize <= 0 || (width <= maxPixelSize && height <= maxPixelSize))
        return QSize(width, height);
    // The longer side becomes exactly maxPixelSize: 4000 x 3000 within 1000 gives 1000 x 750. For
    // 5000 x 2 within 100 the height rounds to 0 and is raised to 1.
    if (width >= height) {
        const int h = int(std::lround(double(height) * maxPixelSize / width));
        return QSize(maxPixelSize, std::max(1, h));
    }
    const int w = int(std::lround(double(width) * maxPixelSize / height));
    return QSize(std::max(1, w), maxPixelSize);
}

namespace {

// For each output index: the first source index and the weights of the
// source samples it covers (summing to 1).
struct Contribution {
    int first = 0;
    std::vector<float> weights;
};

// Reducing 5 samples to 2 gives a scale of 2.5: output 0 covers samples 0, 1 and half of 2, so its
// weights are 0.4, 0.4 and 0.2.
std::vector<Contribution> contributions(int sourceSize, int targetSize)
{
    std::vector<Contribution> result(static_cast<size_t>(targetSize));
    const double scale = double(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; ++i) {
        Contribution &c = result[size_t(i)];
        if (scale <= 1.0) {
            // Enlarging: linear interpolation between the two nearest samples.
            double centre = (i + 0.5) * scale - 0.5;
            // Pixel centres near the borders fall outside the samples. Going from 2 to 4, the
            // centres are -0.25, 0.25, 0.75 and 1.25; the outer two are clamped and copy the edge
            // sample.
            centre = std::clamp(centre, 0.0, double(sourceSize - 1));
            const int left = int(std::floor(centre));
            const double frac = centre - left;
            c.first = left;
            if (left + 1 < sourceSize && frac > 0) {
                c.weights = {float(1 - frac), float(frac)};
            } else {
                c.weights = {1.0f};
            }
            continue;
        }
        const double begin = i * scale;
        const double end = std::min(double(sourceSize), (i + 1) * scale);
        const int first = int(std::floor(begin));
        // When end falls on a whole number, ceil(end) - 1 leaves out the next sample, which would
        // be covered by nothing.
        const int last = std::min(sourceSize - 1, int(std::ceil(end)) - 1);
        c.first = first;
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double w = std::min(end, double(s + 1)) - std::max(begin, double(s));
            c.weights.push_back(float(std::max(0.0, w)));
            total += std::max(0.0, w);
        }
        if (total > 0)
            for (float &w : c.weights)
                w = float(w / total);
    }
    return result;
}

} // namespace

PixelBuffer resample(const PixelBuffer &source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return PixelBuffer();
    // The result shares the source's pixel block here, so writing into one changes the other.
    if (width == source.width && height == source.height)
        return source;
    if (width <= source.width && height <= source.height) {
        RowReducer reducer(source.width, source.height, width, height);
        if (reducer.isNull())
            return PixelBuffer();
        for (int y = 0; y < source.height; ++y)
            reducer.addRow(source.row(y));
        return reducer.result();
    }
    // Enlarging along at least one axis.
    PixelBuffer target = PixelBuffer::allocate(width, height);
    if (target.isNull())
        return target;
    const std::vector<Contribution> columns = contributions(source.width, width);
    const std::vector<Contribution> rows = contributions(source.height, height);
    // One output row blended vertically, still at source width. It stays in float so that rounding
    // happens just once, after the horizontal pass.
    std::vector<float> line(static_cast<size_t>(source.width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const Contribution &r = rows[size_t(y)];
        for (size_t k = 0; k < r.weights.size(); ++k) {
            const uint8_t *src = source.row(r.first + int(k));
            const float w = r.weights[k];
            for (size_t i = 0; i < line.size(); ++i)
                line[i] += w * src[i];
        }
        uint8_t *dst = target.row(y);
        for (int x = 0; x < width; ++x) {
            const Contribution &c = columns[size_t(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.weights.size(); ++k) {
                const float *px = &line[size_t(c.first + int(k)) * 4];
                const float w = c.weights[k];
                acc[0] += w * px[0];
                acc[1] += w * px[1];
                acc[2] += w * px[2];
                acc[3] += w * px[3];
            }
            const uint8_t a = uint8_t(std::clamp(std::lround(acc[3]), 0L, 255L));
            dst[x * 4 + 3] = a;
            // Premultiplied: a colour never exceeds its alpha.
            for (int ch = 0; ch < 3; ++ch)
                dst[x * 4 + ch] = uint8_t(std::clamp(std::lround(acc[ch]), 0L, long(a)));
        }
    }
    return target;
}

PixelBuffer resampleToFit(const PixelBuffer &source, int maxPixelSize)
{
    if (source.isNull())
        return PixelBuffer();
    const QSize size = fitSize(source.width, source.height, maxPixelSize);
    return resample(source, size.width(), size.height());
}

} // namespace imageio
