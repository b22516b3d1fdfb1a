/*
 * Cuts one block out of an image into a fixed-size texel buffer. The request is checked and
 * clamped first, then the block is copied with its neighbouring pixels, 32-bit pixels with leading
 * alpha are reordered, and the far edges are padded. Padding comes last, so it repeats border
 * texels in their final byte order.
 */
#include "viewer/render/TileBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Alpha-info values (low five bits of the bitmap info) whose alpha byte comes first.
bool alphaFirst(uint32_t bitmapInfo)
{
    const uint32_t alpha = bitmapInfo & 0x1f;
    return alpha == 2 || alpha == 4 || alpha == 6;
}

constexpr uint32_t kByteOrderMask = 0x7000;
constexpr uint32_t kByteOrder32Little = 0x2000;

} // namespace

int TileBuffer::paddingForExtent(int extent)
{
    // Block and border take extent + 2 of the 512 texels, so 510 leaves no room for padding and
    // 509 leaves one column. Shorter blocks get two, however much room is left.
    if (extent >= kBlockSize)
        return 0;
    if (extent == kBlockSize - 1)
        return 1;
    return 2;
}

std::optional<TileBuffer> TileBuffer::build(const TileSourceImage &image, int64_t left, int64_t top,
                                            int64_t requestedWidth, int64_t requestedHeight,
                                            const ZBRendererInfo &rendererInfo)
{
    const int64_t bpp = image.bitsPerPixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return std::nullopt;
    const int64_t B = bpp / 8;
    const int64_t W = image.width, H = image.height;
    if (!image.pixels || W <= 0 || H <= 0 || left < 0 || top < 0 || left >= W || top >= H)
        return std::nullopt;
    // The last row needs only its pixels, not a full stride: 10 pixels of 4 bytes, 64 bytes per
    // row and 3 rows need 64 * 2 + 40 = 168 bytes.
    if (image.bytesPerRow < W * B || image.byteCount < image.bytesPerRow * (H - 1) + W * B)
        return std::nullopt;

    // Never past the image, whatever was asked.
    const int w = int(std::min({requestedWidth, int64_t(kBlockSize), W - left}));
    const int h = int(std::min({requestedHeight, int64_t(kBlockSize), H - top}));
    if (w <= 0 || h <= 0)
        return std::nullopt;

    TileBuffer tile;
    tile.bytesPerPixel = int(B);
    tile.blockRect = QRect(int(left), int(top), w, h);
    switch (bpp) {
    case 8:
        tile.internalFormat = tile.pixelFormat = TileTexelFormat::Luminance;
        break;
    case 16:
        tile.internalFormat = tile.pixelFormat = TileTexelFormat::LuminanceAlpha;
        break;
    case 24:
        tile.internalFormat = tile.pixelFormat = TileTexelFormat::RGB;
        break;
    default:
        tile.internalFormat = TileTexelFormat::RGBA;
        tile.pixelFormat = alphaFirst(image.bitmapInfo) ? TileTexelFormat::BGRA : TileTexelFormat::RGBA;
        break;
    }

    const size_t rowBytes = size_t(kTextureSize) * size_t(B);
    // The zero fill supplies the border on sides where the image has no neighbouring pixels.
    tile.texels.assign(rowBytes * kTextureSize, 0);

    // The block plus its border from the neighbouring pixels, where there are any.
    const int64_t c0 = left > 0 ? left - 1 : left;
    const int64_t c1 = left + w < W ? left + w + 1 : left + w;   // exclusive
    const int64_t r0 = top > 0 ? top - 1 : top;
    const int64_t r1 = top + h < H ? top + h + 1 : top + h;      // exclusive
    const size_t copyBytes = size_t(c1 - c0) * size_t(B);
    for (int64_t r = r0; r < r1; ++r) {
        const uint8_t *src = image.pixels + r * image.bytesPerRow + c0 * B;
        // Image pixel (left, top) lands on texel (1, 1). With a neighbour above, r starts at top -
        // 1 and fills row 0; without one it starts at row 1.
        uint8_t *dst = tile.texels.data() + size_t(r - top + 1) * rowBytes + size_t(c0 - left + 1) * size_t(B);
        std::memcpy(dst, src, copyBytes);
    }

    if (tile.pixelFormat == TileTexelFormat::BGRA) {
        // Zero texels stay zero under both byte shuffles, so the whole buffer
        // can be converted.
        const bool reverse = (image.bitmapInfo & kByteOrderMask) != kByteOrder32Little;
        const bool toRGBA = rendererInfo.extension[1] == 0;
        for (size_t i = 0; i + 3 < tile.texels.size(); i += 4) {
            uint8_t *p = tile.texels.data() + i;
            if (reverse) {
                std::swap(p[0], p[3]);
                std::swap(p[1], p[2]);
            }
            if (toRGBA)
                std::swap(p[0], p[2]);
        }
        if (toRGBA)
            tile.pixelFormat = TileTexelFormat::RGBA;
    }

    // Padding past the right and bottom borders, so that filtering at the
    // block's far edges reads the border again instead of stale texels.
    const int padX = paddingForExtent(w);
    const int padY = paddingForExtent(h);
    if (padX || padY) {
        // Columns are padded for the border rows too. With w = 100, columns 102 and 103 repeat
        // border column 101.
        for (int y = 0; y <= h + 1; ++y) {
            uint8_t *row = tile.texels.data() + size_t(y) * rowBytes;
            const uint8_t *edge = row + size_t(w + 1) * size_t(B);
            for (int i = 1; i <= padX; ++i)
                std::memcpy(row + size_t(w + 1 + i) * size_t(B), edge, size_t(B));
        }
        const uint8_t *lastRow = tile.texels.data() + size_t(h + 1) * rowBytes;
        // The span includes the columns just padded, so the corner texels are filled as well; this
        // is why the rows come second.
        const size_t spanBytes = size_t(w + 2 + padX) * size_t(B);
        for (int i = 1; i <= padY; ++i)
            std::memcpy(tile.texels.data() + size_t(h + 1 + i) * rowBytes, lastRow, spanBytes);
    }
    return tile;
}
