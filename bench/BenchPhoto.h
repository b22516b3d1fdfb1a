#pragma once
// A synthetic picture for the benchmarks: smooth gradients and fine detail,
// like a photograph; seed varies it from one file to the next.
#include "platform/imageio/PixelBuffer.h"

#include <cmath>
#include <cstdint>

namespace bench {

inline imageio::PixelBuffer photo(int w, int h, int seed)
{
    imageio::PixelBuffer p = imageio::PixelBuffer::allocate(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t *row = p.row(y);
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            row[4 * x + 0] = uint8_t(127 + 120 * std::sin(6.28 * (fx * 3 + seed * 0.1)) * fy);
            row[4 * x + 1] = uint8_t(127 + 100 * std::cos(6.28 * (fy * 2 + fx)) + ((x ^ y) & 15));
            row[4 * x + 2] = uint8_t(255 * fx * (1 - fy));
            row[4 * x + 3] = 255;
        }
    }
    return p;
}

} // namespace bench
