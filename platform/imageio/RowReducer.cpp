// The row reducer of PixelOps.h.
//
// It works in exact integer areas. Along one axis, with g the greatest common
// divisor of the source and target lengths, a source sample spans target/g
// units and a target sample spans source/g units, so every overlap of the two
// is a whole number of units. A target pixel is the sum of the source pixels
// it covers, each weighted by its horizontal times its vertical overlap,
// divided once, at the end, by the target pixel's area. Each source row is
// first reduced to the target width, then added to the one or two target rows
// it overlaps; a source row lying wholly inside a target row is added without
// a multiplication (its weight is the same for all such rows).
//
// Sums fit 32 bits for all but extreme ratios; those take a 64-bit scalar path.
// On x86-64 the 32-bit path uses SSE2 (two source pixels per multiply-add).
#include "PixelOps.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VITRINE_ROWREDUCER_SSE2 1
#endif

namespace imageio {

namespace {

uint64_t gcd(uint64_t a, uint64_t b)
{
    while (b != 0) {
        const uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Signed 32-bit sums (the SSE2 conversion to float is signed).
constexpr double kMaxNarrowSum = 2147483647.0;
// Sums above this are refused: 64 bits and, for the final division, doubles hold them.
constexpr double kMaxWideSum = double(uint64_t(1) << 62);

} // namespace

struct RowReducer::Private {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int targetWidth = 0;
    size_t lanes = 0;                  // 4 x targetWidth
    // Columns: target pixel x sums the source pixels from columnFirst[x] on,
    // weighted by weights[weightStart[x] .. weightStart[x + 1]).
    std::vector<int> columnFirst;
    std::vector<uint32_t> weightStart;
    std::vector<uint32_t> weights;
    // For the SSE2 path, the same weights over windows of one length for all
    // columns (so that the loop never mispredicts): column x covers the
    // 2 x pairsPerColumn source pixels from windowFirst[x] on, weighted two by two
    // by (second << 16) | first, zero outside its span, each pair four times over
    // (one SSE2 register) from pairs[4 x pairsPerColumn x x] on. Empty when a
    // weight does not fit 15 bits or there is no SSE2.
    int pairsPerColumn = 0;
    std::vector<int> windowFirst;
    std::vector<uint32_t> pairs;
    bool wide = false;                 // the sums need 64 bits
    // Rows: a source row spans rowUnit units, a target row rowSpan units.
    uint64_t rowUnit = 0;
    uint64_t rowSpan = 0;
    double normalise = 0;              // 1 / (column span x row span)
    // The current source row reduced to the target width, then for the two
    // target rows being summed (by parity of their index) the plain sum of the
    // source rows wholly inside and the weighted sum of the rows across an edge.
    std::vector<uint32_t> horizontal32, whole32, edge32;
    std::vector<uint64_t> horizontal64, whole64, edge64;
    PixelBuffer target;
    int nextSourceRow = 0;

    template <typename Sum>
    void addRow(const uint8_t *rgba, Sum *horizontal, Sum *whole, Sum *edge);
    template <typename Sum>
    void reduceRow(const uint8_t *rgba, Sum *out) const;
    template <int Fixed>
    void reduceRowInPairs(const uint8_t *rgba, uint32_t *out, const uint32_t *pairs, int count) const;
    template <typename Sum>
    void finishRow(int y, Sum *whole, Sum *edge) const;
};

namespace {

template <typename Sum>
void addPlain(Sum *acc, const Sum *h, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += h[i];
}

// edge += weight x h; nextWhole += h; nextEdge -= weight x h.
template <typename Sum>
void addSplit(Sum *edge, Sum *nextWhole, Sum *nextEdge, const Sum *h, Sum weight, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const Sum product = weight * h[i];
        edge[i] += product;
        nextWhole[i] += h[i];
        nextEdge[i] -= product;
    }
}

#if VITRINE_ROWREDUCER_SSE2

// The low 32 bits of a x b, four lanes.
inline __m128i mulLow32(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// n is a multiple of 4 (whole pixels).
template <>
void addPlain<uint32_t>(uint32_t *acc, const uint32_t *h, size_t n)
{
    for (size_t i = 0; i < n; i += 4) {
        __m128i *a = reinterpret_cast<__m128i *>(acc + i);
        _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i))));
    }
}

template <>
void addSplit<uint32_t>(uint32_t *edge, uint32_t *nextWhole, uint32_t *nextEdge, const uint32_t *h, uint32_t weight,
                        size_t n)
{
    const __m128i w = _mm_set1_epi32(int(weight));
    for (size_t i = 0; i < n; i += 4) {
        __m128i *e = reinterpret_cast<__m128i *>(edge + i);
        __m128i *nw = reinterpret_cast<__m128i *>(nextWhole + i);
        __m128i *ne = reinterpret_cast<__m128i *>(nextEdge + i);
        const __m128i hv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i product = mulLow32(hv, w);
        _mm_storeu_si128(e, _mm_add_epi32(_mm_loadu_si128(e), product));
        _mm_storeu_si128(nw, _mm_add_epi32(_mm_loadu_si128(nw), hv));
        _mm_storeu_si128(ne, _mm_sub_epi32(_mm_loadu_si128(ne), product));
    }
}

#endif

} // namespace

#if VITRINE_ROWREDUCER_SSE2
// Count is the number of pairs per column; Fixed the same when known at compile
// time, else 0. Four source pixels per load, the last pair alone when odd.
template <int Fixed>
void RowReducer::Private::reduceRowInPairs(const uint8_t *rgba, uint32_t *out, const uint32_t *p, int count) const
{
    if (Fixed > 0)
        count = Fixed;
    const __m128i zero = _mm_setzero_si128();
    const auto pairSum = [](__m128i pixels16, const uint32_t *weights) {
        // r0 g0 b0 a0 r1 g1 b1 a1 -> r0 r1 g0 g1 b0 b1 a0 a1, times (w0, w1) added up.
        const __m128i v = _mm_unpacklo_epi16(pixels16, _mm_srli_si128(pixels16, 8));
        return _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights)));
    };
    for (int x = 0; x < targetWidth; ++x, out += 4) {
        const uint8_t *px = rgba + size_t(windowFirst[size_t(x)]) * 4;
        __m128i sum = zero;
        int k = 0;
        for (; k + 2 <= count; k += 2, p += 8, px += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px));
            sum = _mm_add_epi32(sum, pairSum(_mm_unpacklo_epi8(v, zero), p));
            sum = _mm_add_epi32(sum, pairSum(_mm_unpackhi_epi8(v, zero), p + 4));
        }
        if (k < count) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(px));
            sum = _mm_add_epi32(sum, pairSum(_mm_unpacklo_epi8(v, zero), p));
            p += 4;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), sum);
    }
}
#endif

template <typename Sum>
void RowReducer::Private::reduceRow(const uint8_t *rgba, Sum *out) const
{
#if VITRINE_ROWREDUCER_SSE2
    if constexpr (std::is_same_v<Sum, uint32_t>) {
        if (!pairs.empty()) {
            switch (pairsPerColumn) {
            case 1: reduceRowInPairs<1>(rgba, out, pairs.data(), 1); return;
            case 2: reduceRowInPairs<2>(rgba, out, pairs.data(), 2); return;
            case 3: reduceRowInPairs<3>(rgba, out, pairs.data(), 3); return;
            case 4: reduceRowInPairs<4>(rgba, out, pairs.data(), 4); return;
            default: reduceRowInPairs<0>(rgba, out, pairs.data(), pairsPerColumn); return;
            }
        }
    }
#endif
    const uint32_t *w = weights.data();
    for (int x = 0; x < targetWidth; ++x, out += 4) {
        const uint8_t *px = rgba + size_t(columnFirst[size_t(x)]) * 4;
        const uint32_t *end = w + weightStart[size_t(x) + 1];
        Sum r = 0, g = 0, b = 0, a = 0;
        for (const uint32_t *k = w + weightStart[size_t(x)]; k != end; ++k, px += 4) {
            const Sum weight = *k;
            r += weight * px[0];
            g += weight * px[1];
            b += weight * px[2];
            a += weight * px[3];
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }
}

template <typename Sum>
void RowReducer::Private::finishRow(int y, Sum *whole, Sum *edge) const
{
    uint8_t *dst = target.row(y);
    const Sum unit = Sum(rowUnit);
#if VITRINE_ROWREDUCER_SSE2
    if constexpr (std::is_same_v<Sum, uint32_t>) {
        // whole x rowUnit + edge, all below 2^31 (edge may be negative): in
        // floats the quotient is within a few millionths of the exact one.
        const __m128 edgeScale = _mm_set1_ps(float(normalise));
        const __m128 wholeScale = _mm_set1_ps(float(normalise * double(unit)));
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128i zero = _mm_setzero_si128();
        const auto pixel = [&](size_t i) {   // four channels, rounded, as int32
            __m128i *wp = reinterpret_cast<__m128i *>(whole + i);
            __m128i *ep = reinterpret_cast<__m128i *>(edge + i);
            const __m128 w = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(wp)), wholeScale);
            const __m128 e = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(ep)), edgeScale);
            _mm_storeu_si128(wp, zero);
            _mm_storeu_si128(ep, zero);
            return _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(w, e), half));
        };
        // Two pixels as 16-bit r g b a r g b a, each colour within its alpha.
        const auto clampPair = [&](__m128i pair16) {
            pair16 = _mm_max_epi16(pair16, zero);
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                      _MM_SHUFFLE(3, 3, 3, 3));
            return _mm_min_epi16(pair16, alpha);
        };
        size_t i = 0;
        for (; i + 16 <= lanes; i += 16, dst += 16) {
            const __m128i p01 = clampPair(_mm_packs_epi32(pixel(i), pixel(i + 4)));
            const __m128i p23 = clampPair(_mm_packs_epi32(pixel(i + 8), pixel(i + 12)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(p01, p23));
        }
        for (; i < lanes; i += 4, dst += 4) {
            const __m128i p = clampPair(_mm_packs_epi32(pixel(i), zero));
            const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(p, p));
            std::memcpy(dst, &packed, 4);
        }
        return;
    }
#endif
    const double scale = normalise;
    for (size_t i = 0; i < lanes; i += 4, dst += 4) {
        unsigned value[4];
        for (int ch = 0; ch < 4; ++ch) {
            const Sum total = unit * whole[i + size_t(ch)] + edge[i + size_t(ch)];
            value[ch] = unsigned(double(total) * scale + 0.5);
            whole[i + size_t(ch)] = 0;
            edge[i + size_t(ch)] = 0;
        }
        const unsigned alpha = std::min(value[3], 255u);
        dst[3] = uint8_t(alpha);
        // Premultiplied: a colour never exceeds its alpha.
        for (int ch = 0; ch < 3; ++ch)
            dst[ch] = uint8_t(std::min(value[ch], alpha));
    }
}

template <typename Sum>
void RowReducer::Private::addRow(const uint8_t *rgba, Sum *horizontal, Sum *whole, Sum *edge)
{
    const uint64_t s = uint64_t(nextSourceRow++);
    reduceRow(rgba, horizontal);
    const auto open = [&](Sum *sums, int y) { return sums + size_t(y & 1) * lanes; };
    // When shrinking, a source row adds to at most two consecutive target rows.
    const uint64_t begin = s * rowUnit;
    const uint64_t end = begin + rowUnit;
    const int y = int(begin / rowSpan);
    const uint64_t rowEnd = (uint64_t(y) + 1) * rowSpan;
    if (end <= rowEnd) {
        addPlain(open(whole, y), horizontal, lanes);
        if (end == rowEnd)
            finishRow(y, open(whole, y), open(edge, y));
    } else {
        // Weight w to row y and rowUnit - w to row y + 1: the latter as a whole
        // row less w x h (wrapping arithmetic; the finished sums are in range).
        addSplit(open(edge, y), open(whole, y + 1), open(edge, y + 1), horizontal, Sum(rowEnd - begin), lanes);
        finishRow(y, open(whole, y), open(edge, y));
    }
}

RowReducer::RowReducer(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) : d(new Private)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 ||
        targetWidth > sourceWidth || targetHeight > sourceHeight)
        return;
    const uint64_t gx = gcd(uint64_t(sourceWidth), uint64_t(targetWidth));
    const uint64_t columnUnit = uint64_t(targetWidth) / gx;   // one source column
    const uint64_t columnSpan = uint64_t(sourceWidth) / gx;   // one target column
    const uint64_t gy = gcd(uint64_t(sourceHeight), uint64_t(targetHeight));
    d->rowUnit = uint64_t(targetHeight) / gy;
    d->rowSpan = uint64_t(sourceHeight) / gy;
    // A finished sum is at most 255 x columnSpan x rowSpan.
    const double area = double(columnSpan) * double(d->rowSpan);
    if (255.0 * area > kMaxWideSum)
        return;
    d->target = PixelBuffer::allocate(targetWidth, targetHeight);
    if (d->target.isNull())
        return;
    d->sourceWidth = sourceWidth;
    d->sourceHeight = sourceHeight;
    d->targetWidth = targetWidth;
    d->lanes = size_t(targetWidth) * 4;
    d->normalise = 1.0 / area;
    d->wide = 255.0 * area > kMaxNarrowSum;

    d->columnFirst.resize(size_t(targetWidth));
    d->weightStart.resize(size_t(targetWidth) + 1);
    d->weights.reserve(size_t(sourceWidth) + size_t(targetWidth));
    for (int x = 0; x < targetWidth; ++x) {
        const uint64_t begin = uint64_t(x) * columnSpan;
        const uint64_t end = begin + columnSpan;
        const uint64_t first = begin / columnUnit;
        d->columnFirst[size_t(x)] = int(first);
        d->weightStart[size_t(x)] = uint32_t(d->weights.size());
        for (uint64_t s = first; s * columnUnit < end; ++s)
            d->weights.push_back(uint32_t(std::min(end, (s + 1) * columnUnit) - std::max(begin, s * columnUnit)));
    }
    d->weightStart[size_t(targetWidth)] = uint32_t(d->weights.size());

#if VITRINE_ROWREDUCER_SSE2
    uint32_t longest = 0;
    for (int x = 0; x < targetWidth; ++x)
        longest = std::max(longest, d->weightStart[size_t(x) + 1] - d->weightStart[size_t(x)]);
    const int window = int(longest + (longest & 1));
    if (!d->wide && columnUnit <= 0x7FFF && window <= sourceWidth) {
        d->pairsPerColumn = window / 2;
        d->windowFirst.resize(size_t(targetWidth));
        d->pairs.assign(size_t(targetWidth) * size_t(d->pairsPerColumn) * 4, 0);
        for (int x = 0; x < targetWidth; ++x) {
            // Windows near the right edge start early, so no load passes the row's end.
            const int first = std::min(d->columnFirst[size_t(x)], sourceWidth - window);
            d->windowFirst[size_t(x)] = first;
            uint32_t *pair = &d->pairs[size_t(x) * size_t(d->pairsPerColumn) * 4];
            const int skip = d->columnFirst[size_t(x)] - first;
            const uint32_t b = d->weightStart[size_t(x)];
            const uint32_t e = d->weightStart[size_t(x) + 1];
            for (uint32_t k = b; k < e; ++k) {
                const int slot = skip + int(k - b);
                for (int lane = 0; lane < 4; ++lane)
                    pair[(slot / 2) * 4 + lane] |= d->weights[k] << (16 * (slot & 1));
            }
        }
    }
#endif
    if (d->wide) {
        d->horizontal64.assign(d->lanes, 0);
        d->whole64.assign(d->lanes * 2, 0);
        d->edge64.assign(d->lanes * 2, 0);
    } else {
        d->horizontal32.assign(d->lanes, 0);
        d->whole32.assign(d->lanes * 2, 0);
        d->edge32.assign(d->lanes * 2, 0);
    }
}

RowReducer::~RowReducer()
{
    delete d;
}

bool RowReducer::isNull() const
{
    return d->target.isNull();
}

void RowReducer::addRow(const uint8_t *rgba)
{
    if (isNull() || d->nextSourceRow >= d->sourceHeight)
        return;
    if (d->wide)
        d->addRow(rgba, d->horizontal64.data(), d->whole64.data(), d->edge64.data());
    else
        d->addRow(rgba, d->horizontal32.data(), d->whole32.data(), d->edge32.data());
}

PixelBuffer RowReducer::result() const
{
    if (isNull() || d->nextSourceRow < d->sourceHeight)
        return PixelBuffer();
    return d->target;
}

} // namespace imageio
