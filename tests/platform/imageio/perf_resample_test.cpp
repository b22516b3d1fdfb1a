// The integer area reducer (behind resample() and RowReducer) against the
// plain definition of an area average, computed in doubles pixel by pixel.
#include "platform/imageio/PixelOps.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace imageio;

namespace {

// A premultiplied pixel made up from its position: noisy, with opaque,
// transparent and half-transparent stretches, so that averages of colour and
// alpha both vary.
void sourcePixel(int x, int y, uint8_t *px)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const int band = (x / 7 + y / 5) % 4;
    const uint8_t alpha = band == 0 ? 255 : band == 1 ? 0 : uint8_t(h >> 24);
    px[3] = alpha;
    for (int ch = 0; ch < 3; ++ch)
        px[ch] = uint8_t(((h >> (ch * 8)) & 0xFF) % (unsigned(alpha) + 1));
}

void sourceRow(int y, int width, std::vector<uint8_t> &row)
{
    row.resize(size_t(width) * 4);
    for (int x = 0; x < width; ++x)
        sourcePixel(x, y, &row[size_t(x) * 4]);
}

// Target pixel (tx, ty): the mean over the source area it covers, each source
// pixel weighted by the part of it inside that area.
void referencePixel(int sw, int sh, int tw, int th, int tx, int ty, double *out)
{
    const double x0 = double(tx) * sw / tw, x1 = double(tx + 1) * sw / tw;
    const double y0 = double(ty) * sh / th, y1 = double(ty + 1) * sh / th;
    double sum[4] = {0, 0, 0, 0};
    for (int y = int(std::floor(y0)); y < std::min(sh, int(std::ceil(y1))); ++y) {
        const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
        for (int x = int(std::floor(x0)); x < std::min(sw, int(std::ceil(x1))); ++x) {
            const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
            uint8_t px[4];
            sourcePixel(x, y, px);
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += w * px[ch];
        }
    }
    const double area = (x1 - x0) * (y1 - y0);
    for (int ch = 0; ch < 4; ++ch)
        out[ch] = sum[ch] / area;
}

// Empty when every channel is within 1 of the reference and no colour exceeds its alpha.
QString compareWithReference(const PixelBuffer &result, int sw, int sh)
{
    for (int ty = 0; ty < result.height; ++ty)
        for (int tx = 0; tx < result.width; ++tx) {
            double expected[4];
            referencePixel(sw, sh, result.width, result.height, tx, ty, expected);
            const uint8_t *px = result.row(ty) + size_t(tx) * 4;
            for (int ch = 0; ch < 4; ++ch)
                if (std::abs(px[ch] - expected[ch]) > 1.0 || (ch < 3 && px[ch] > px[3]))
                    return QStringLiteral("(%1, %2) channel %3: %4, expected %5")
                        .arg(tx).arg(ty).arg(ch).arg(px[ch]).arg(expected[ch]);
        }
    return {};
}

TEST(PerfResample, ReductionsMatchTheAreaAverageWithinOne)
{
    const struct {
        int sw, sh, tw, th;
    } cases[] = {
        {1500, 1000, 1024, 683},   // a quarter-size JPEG decode fitted into 1024 x 768
        {750, 500, 256, 171},      // an eighth-size one into 256
        {37, 23, 5, 3},            // ratios with no common divisor
        {101, 33, 100, 32},        // barely reduced
        {64, 64, 32, 32},          // an exact half
        {9, 40, 9, 40},            // unchanged
        {50, 3, 1, 1},             // everything into one pixel
        {1, 1000, 1, 7},           // one column
        {1000, 1, 3, 1},           // one row
        {7, 1000, 3, 13},
        {40000, 2, 39999, 1},      // source columns too narrow for 16-bit weights
        {2999, 3001, 2998, 3000},  // pixel areas whose sums need 64 bits
    };
    std::vector<uint8_t> row;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4").arg(c.sw).arg(c.sh).arg(c.tw).arg(c.th).toStdString());
        RowReducer reducer(c.sw, c.sh, c.tw, c.th);
        ASSERT_FALSE(reducer.isNull());
        for (int y = 0; y < c.sh; ++y) {
            sourceRow(y, c.sw, row);
            reducer.addRow(row.data());
        }
        const PixelBuffer streamed = reducer.result();
        ASSERT_EQ(streamed.width, c.tw);
        ASSERT_EQ(streamed.height, c.th);
        EXPECT_EQ(compareWithReference(streamed, c.sw, c.sh), QString());

        if (int64_t(c.sw) * c.sh > 2'000'000)
            continue;
        PixelBuffer source = PixelBuffer::allocate(c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y) {
            sourceRow(y, c.sw, row);
            std::copy(row.begin(), row.end(), source.row(y));
        }
        const PixelBuffer whole = resample(source, c.tw, c.th);
        ASSERT_EQ(whole.width, c.tw);
        ASSERT_EQ(whole.height, c.th);
        EXPECT_EQ(compareWithReference(whole, c.sw, c.sh), QString());
    }
}

TEST(PerfResample, ReducerGivesNothingUntilEveryRowArrived)
{
    RowReducer reducer(10, 6, 3, 2);
    std::vector<uint8_t> row;
    for (int y = 0; y < 6; ++y) {
        EXPECT_TRUE(reducer.result().isNull());
        sourceRow(y, 10, row);
        reducer.addRow(row.data());
    }
    const PixelBuffer result = reducer.result();
    ASSERT_FALSE(result.isNull());
    // Rows beyond the source height are ignored.
    reducer.addRow(std::vector<uint8_t>(40, 255).data());
    EXPECT_EQ(compareWithReference(reducer.result(), 10, 6), QString());
}

} // namespace
