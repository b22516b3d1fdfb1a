/*
 * Allocates zeroed pixel blocks of four bytes per pixel and describes them, or a caller's block,
 * as a single-plane bitmap.
 */
#include "foundation/ZBBitmap.h"

#include <new>

imageio::PixelBuffer ZBBitmap::allocatePixels(qint64 width, qint64 height)
{
    imageio::PixelBuffer buffer;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return buffer;
    // Dividing avoids an overflowing product. Were the limit 100, width 30 would allow a height of
    // 3 (90 pixels) and refuse 4.
    if (width != 0 && height > imageio::kMaxFramePixels / width)
        return buffer;
    buffer.width = int(width);
    buffer.height = int(height);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    buffer.data = imageio::allocateZeroedBlock(bytes);
    if (!buffer.data)
        return imageio::PixelBuffer();
    return buffer;
}

ZBBitmap::ZBBitmap(quint64 pixelArrayFormat, qint64 width, qint64 height, const imageio::PixelBuffer &dataBits)
{
    m_bitmap.dwPixelArrayFormat = pixelArrayFormat;
    m_bitmap.lWidth = width;
    m_bitmap.lHeight = height;
    // Rows are packed without padding: 640 pixels take 2560 bytes.
    m_bitmap.lPitch[0] = width * 4;
    if (!dataBits.data) {
        // A failed allocation, like a given block that is too small, leaves no data and a null
        // plane pointer.
        m_dataBits = allocatePixels(width, height);
    } else if (width >= 0 && height >= 0 && dataBits.width >= 0 && dataBits.height >= 0
               && dataBits.byteCount() >= size_t(width) * size_t(height) * 4) {
        // Shared, and described with this bitmap's size.
        m_dataBits = dataBits;
        m_dataBits.width = int(width);
        m_dataBits.height = int(height);
    }
    m_bitmap.pPlane[0] = m_dataBits.data.get();
}

ZBBitmap::ZBBitmap(const imageio::PixelBuffer &pixels)
    : ZBBitmap(kPixelArrayFormatRGBA8888, pixels.width, pixels.height, pixels)
{
}
