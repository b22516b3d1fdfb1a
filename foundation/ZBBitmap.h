#pragma once
// One frame's pixel buffer with a plain record describing it: 8-bit RGBA,
// premultiplied alpha, 4 x width bytes per row, top row first. The pixels
// live in a shared block (imageio::PixelBuffer); handing a bitmap's block to
// an image or a platform image never copies it.
#include "platform/imageio/PixelBuffer.h"

#include <QColorSpace>
#include <QtGlobal>
#include <cstdint>
#include <memory>

// The plain record of a bitmap. Only plane 0 is used.
struct MBITMAP {
    quint64 dwPixelArrayFormat = 0;
    qint64 lWidth = 0;
    qint64 lHeight = 0;
    qint64 lPitch[3] = {0, 0, 0};
    uint8_t *pPlane[3] = {nullptr, nullptr, nullptr};
};

class ZBBitmap;
using ZBBitmapPtr = std::shared_ptr<ZBBitmap>;

class ZBBitmap {
public:
    // The one pixel-array format: 8-bit RGBA, premultiplied, top row first.
    static constexpr quint64 kPixelArrayFormatRGBA8888 = 0x37001777;
    // Bitmap-info flags of that layout (alpha premultiplied, last).
    static constexpr quint32 kBitmapInfoPremultipliedLast = 1;

    // Over a given block (shared), or, when dataBits is null, over a new
    // zero-filled block of 4 x width x height bytes. A block smaller than the
    // size needs, a negative size or a failed allocation leaves the bitmap
    // without data (dataBits null, plane 0 null).
    ZBBitmap(quint64 pixelArrayFormat, qint64 width, qint64 height,
             const imageio::PixelBuffer &dataBits = imageio::PixelBuffer());
    // A decoded frame handed over without a copy.
    explicit ZBBitmap(const imageio::PixelBuffer &pixels);

    static ZBBitmapPtr initBitmapWithPixelArrayFormat(quint64 format, qint64 width, qint64 height,
                                                      const imageio::PixelBuffer &dataBits)
    {
        return std::make_shared<ZBBitmap>(format, width, height, dataBits);
    }
    static ZBBitmapPtr initEmptyBitmapWithPixelArrayFormat(quint64 format, qint64 width, qint64 height)
    {
        return std::make_shared<ZBBitmap>(format, width, height);
    }

    static quint64 pixelArrayFormatFromCGBitmapInfo(quint32) { return kPixelArrayFormatRGBA8888; }
    static quint32 pixelArrayFormatToCGBitmapInfo(quint64) { return kBitmapInfoPremultipliedLast; }

    MBITMAP *bitmap() { return &m_bitmap; }
    const MBITMAP *bitmap() const { return &m_bitmap; }

    quint32 bitmapInfo() const { return pixelArrayFormatToCGBitmapInfo(m_bitmap.dwPixelArrayFormat); }
    QColorSpace colorSpace() const { return QColorSpace(QColorSpace::SRgb); }
    quint64 bitsPerPixel() const { return 32; }
    quint64 bytesPerRow() const { return quint64((m_bitmap.lWidth * 32 + 31) / 32 * 4); }
    qint64 width() const { return m_bitmap.lWidth; }
    qint64 height() const { return m_bitmap.lHeight; }
    // The block holding the pixels (null when the bitmap has none).
    const imageio::PixelBuffer &dataBits() const { return m_dataBits; }

    // A zero-filled block, or a null buffer when the size is negative, too
    // large (above imageio::kMaxFramePixels) or the allocation fails.
    static imageio::PixelBuffer allocatePixels(qint64 width, qint64 height);

private:
    MBITMAP m_bitmap;
    imageio::PixelBuffer m_dataBits;
};
