// The texel buffer of one tile: placement at (1, 1), borders from the
// neighbours, padding for filtering, formats and refused inputs.
#include "viewer/render/TileBuffer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A 32-bit image whose pixel (x, y) is (x & 0xff, y & 0xff, x >> 8 | 0x80, 0xff).
struct TestImage {
    std::vector<uint8_t> pixels;
    TileSourceImage source;
    TestImage(int w, int h, int bpp = 32, uint32_t bitmapInfo = 1)
    {
        const int B = bpp / 8;
        pixels.assign(size_t(w) * h * B, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t *p = pixels.data() + (size_t(y) * w + x) * B;
                const uint8_t v[4] = {uint8_t(x), uint8_t(y), uint8_t((x >> 8) | 0x80), 0xff};
                for (int i = 0; i < B; ++i)
                    p[i] = v[i];
            }
        source = {pixels.data(), int64_t(pixels.size()), w, h, bpp, int64_t(w) * B, bitmapInfo};
    }
    const uint8_t *at(int x, int y) const { return pixels.data() + (size_t(y) * source.width + x) * 4; }
};

bool texelIs(const TileBuffer &t, int x, int y, const uint8_t *expected)
{
    return std::equal(expected, expected + t.bytesPerPixel, t.texel(x, y));
}
bool texelIsZero(const TileBuffer &t, int x, int y)
{
    const uint8_t zero[4] = {0, 0, 0, 0};
    return texelIs(t, x, y, zero);
}

} // namespace

TEST(TileBuffer, PaddingRepeatsTheBorderByBlockExtent)
{
    // Blocks with a neighbour to the right and below, so the border is real
    // pixels: padding columns (rows) repeat it, and nothing lies beyond.
    struct Case {
        int extent;
        int padding;
    } cases[] = {{510, 0}, {509, 1}, {508, 2}, {100, 2}, {1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extent);
        EXPECT_EQ(TileBuffer::paddingForExtent(c.extent), c.padding);
        const int e = c.extent;
        TestImage image(e + 5, e + 5);
        const auto tile = TileBuffer::build(image.source, 0, 0, e, e, {});
        ASSERT_TRUE(tile);
        const int probe = e / 2;
        EXPECT_TRUE(texelIs(*tile, e + 1, probe + 1, image.at(e, probe)));   // right border
        EXPECT_TRUE(texelIs(*tile, probe + 1, e + 1, image.at(probe, e)));   // bottom border
        for (int i = 1; i <= c.padding; ++i) {
            EXPECT_TRUE(texelIs(*tile, e + 1 + i, probe + 1, image.at(e, probe))) << "column +" << i;
            EXPECT_TRUE(texelIs(*tile, probe + 1, e + 1 + i, image.at(probe, e))) << "row +" << i;
            EXPECT_TRUE(texelIs(*tile, e + 1 + i, e + 1 + i, image.at(e, e))) << "corner +" << i;
        }
        if (e + 2 + c.padding < 512) {
            EXPECT_TRUE(texelIsZero(*tile, e + 2 + c.padding, probe + 1));
            EXPECT_TRUE(texelIsZero(*tile, probe + 1, e + 2 + c.padding));
        }
    }
}

TEST(TileBuffer, EdgeTileHasZeroBorderInnerTileItsNeighbours)
{
    TestImage image(1100, 700);
    // Top-left tile: zero left column and top row, neighbours right and below.
    const auto first = TileBuffer::build(image.source, 0, 0, 510, 510, {});
    ASSERT_TRUE(first);
    EXPECT_TRUE(texelIs(*first, 1, 1, image.at(0, 0)));
    EXPECT_TRUE(texelIs(*first, 510, 510, image.at(509, 509)));
    for (int i = 0; i < 512; i += 37) {
        EXPECT_TRUE(texelIsZero(*first, 0, i));
        EXPECT_TRUE(texelIsZero(*first, i, 0));
    }
    EXPECT_TRUE(texelIs(*first, 511, 7, image.at(510, 6)));
    EXPECT_TRUE(texelIs(*first, 7, 511, image.at(6, 510)));
    EXPECT_TRUE(texelIs(*first, 511, 511, image.at(510, 510)));

    // Middle column, bottom row: neighbours left, right and above; zero below.
    const auto inner = TileBuffer::build(image.source, 510, 510, 510, 510, {});
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->blockRect, QRect(510, 510, 510, 190));
    EXPECT_TRUE(texelIs(*inner, 0, 5, image.at(509, 514)));
    EXPECT_TRUE(texelIs(*inner, 511, 5, image.at(1020, 514)));
    EXPECT_TRUE(texelIs(*inner, 5, 0, image.at(514, 509)));
    EXPECT_TRUE(texelIs(*inner, 0, 0, image.at(509, 509)));
    EXPECT_TRUE(texelIsZero(*inner, 5, 191));

    // Last column (width 80): zero right border, no pixel past the image.
    const auto last = TileBuffer::build(image.source, 1020, 0, 510, 510, {});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->blockRect, QRect(1020, 0, 80, 510));
    EXPECT_TRUE(texelIs(*last, 0, 3, image.at(1019, 2)));
    EXPECT_TRUE(texelIs(*last, 80, 3, image.at(1099, 2)));
    EXPECT_TRUE(texelIsZero(*last, 81, 3));
}

TEST(TileBuffer, OnePixelImageLandsOnTexelOneOne)
{
    const uint8_t pixel[4] = {10, 20, 30, 255};
    TileSourceImage source{pixel, 4, 1, 1, 32, 4, 1};
    const auto tile = TileBuffer::build(source, 0, 0, 1, 1, {});
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->blockRect, QRect(0, 0, 1, 1));
    int nonZero = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (!texelIsZero(*tile, x, y))
                ++nonZero;
    EXPECT_EQ(nonZero, 1);
    EXPECT_TRUE(texelIs(*tile, 1, 1, pixel));
}

TEST(TileBuffer, FormatsByBitsPerPixel)
{
    struct Case {
        int bpp;
        uint32_t bitmapInfo;
        TileTexelFormat internal, pixel;
    } cases[] = {
        {8, 0, TileTexelFormat::Luminance, TileTexelFormat::Luminance},
        {16, 0, TileTexelFormat::LuminanceAlpha, TileTexelFormat::LuminanceAlpha},
        {24, 0, TileTexelFormat::RGB, TileTexelFormat::RGB},
        {32, 1, TileTexelFormat::RGBA, TileTexelFormat::RGBA},
        {32, 2 | 0x2000, TileTexelFormat::RGBA, TileTexelFormat::BGRA},
    };
    ZBRendererInfo bgra;
    bgra.extension[1] = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        TestImage image(3, 2, c.bpp, c.bitmapInfo);
        const auto tile = TileBuffer::build(image.source, 0, 0, 3, 2, bgra);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->bytesPerPixel, c.bpp / 8);
        EXPECT_EQ(tile->internalFormat, c.internal);
        EXPECT_EQ(tile->pixelFormat, c.pixel);
        EXPECT_EQ(tile->texels.size(), size_t(512) * 512 * (c.bpp / 8));
        EXPECT_TRUE(texelIs(*tile, 3, 2, image.pixels.data() + (1 * 3 + 2) * (c.bpp / 8)));
    }
}

TEST(TileBuffer, AlphaFirstWithoutBgraExtensionArrivesAsRgbaWithRedAndBlueExchanged)
{
    // Little-endian alpha-first pixels (B, G, R, A in memory) over three rows.
    std::vector<uint8_t> px;
    for (int i = 0; i < 6; ++i)
        px.insert(px.end(), {uint8_t(10 + i), 20, uint8_t(30 + i), 255});
    TileSourceImage source{px.data(), int64_t(px.size()), 2, 3, 32, 8, 2 | 0x2000};
    const auto tile = TileBuffer::build(source, 0, 0, 2, 3, {});
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->pixelFormat, TileTexelFormat::RGBA);
    for (int i = 0; i < 6; ++i) {
        const uint8_t expected[4] = {uint8_t(30 + i), 20, uint8_t(10 + i), 255};
        EXPECT_TRUE(texelIs(*tile, 1 + i % 2, 1 + i / 2, expected)) << i;   // the last row too
    }
    // Big-endian alpha-first (A, R, G, B): bytes reversed, then red and blue exchanged.
    const uint8_t argb[4] = {255, 1, 2, 3};
    TileSourceImage big{argb, 4, 1, 1, 32, 4, 2 | 0x4000};
    const auto t2 = TileBuffer::build(big, 0, 0, 1, 1, {});
    ASSERT_TRUE(t2);
    const uint8_t rgba[4] = {1, 2, 3, 255};
    EXPECT_TRUE(texelIs(*t2, 1, 1, rgba));
}

TEST(TileBuffer, RefusesWhatCannotBeCutSafely)
{
    TestImage image(10, 10);
    TileSourceImage twelveBits = image.source;
    twelveBits.bitsPerPixel = 12;
    EXPECT_FALSE(TileBuffer::build(twelveBits, 0, 0, 10, 10, {}));
    EXPECT_FALSE(TileBuffer::build(image.source, 10, 0, 10, 10, {}));   // block outside the image
    EXPECT_FALSE(TileBuffer::build(image.source, -1, 0, 10, 10, {}));
    TileSourceImage shortData = image.source;
    shortData.byteCount -= 1;                                          // last row incomplete
    EXPECT_FALSE(TileBuffer::build(shortData, 0, 0, 10, 10, {}));
    TileSourceImage narrowRows = image.source;
    narrowRows.bytesPerRow = 36;                                       // rows narrower than the width
    EXPECT_FALSE(TileBuffer::build(narrowRows, 0, 0, 10, 10, {}));
    // A request past the image is cut at its edge.
    const auto tile = TileBuffer::build(image.source, 4, 4, 510, 510, {});
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->blockRect, QRect(4, 4, 6, 6));
}
