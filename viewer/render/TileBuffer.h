#pragma once
// Builds the texel buffer of one image tile: a block of at most 510 x 510
// pixels placed at texel (1, 1) of a 512 x 512 buffer, framed by a one-pixel
// border copied from the neighbouring image pixels (zero at the image's own
// edges), and padded past the border so that linear filtering never reads
// undefined texels. No OpenGL here: the result says which formats to upload.
#include "viewer/render/ZBRendererInfo.h"

#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

enum class TileTexelFormat { Luminance, LuminanceAlpha, RGB, RGBA, BGRA };

// The pixels a tile is cut from: rows top first, bytesPerRow apart.
struct TileSourceImage {
    const uint8_t *pixels = nullptr;
    int64_t byteCount = 0;   // bytes readable at pixels
    int64_t width = 0;
    int64_t height = 0;
    int64_t bitsPerPixel = 0;
    int64_t bytesPerRow = 0;
    uint32_t bitmapInfo = 0;
};

struct TileBuffer {
    static constexpr int kTextureSize = 512;
    static constexpr int kBlockSize = 510;

    std::vector<uint8_t> texels;   // kTextureSize rows of kTextureSize * bytesPerPixel bytes
    int bytesPerPixel = 0;
    TileTexelFormat internalFormat = TileTexelFormat::RGBA;
    TileTexelFormat pixelFormat = TileTexelFormat::RGBA;
    QRect blockRect;               // left, top, width, height in image pixels

    const uint8_t *texel(int x, int y) const
    {
        return texels.data() + (size_t(y) * kTextureSize + size_t(x)) * size_t(bytesPerPixel);
    }

    // Padding columns (rows) copied past the right (bottom) border for a block
    // of that width (height): 2 up to 508, 1 at 509, 0 at 510.
    static int paddingForExtent(int extent);

    // The buffer for the block at (left, top) of the requested size (capped
    // at 510). None when the bits per pixel are not 8, 16, 24 or 32, when the
    // block lies outside the image, or when the source is too small for its
    // declared layout.
    static std::optional<TileBuffer> build(const TileSourceImage &image, int64_t left, int64_t top,
                                           int64_t requestedWidth, int64_t requestedHeight,
                                           const ZBRendererInfo &rendererInfo);
};
