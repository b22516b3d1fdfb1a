#include "PixelBuffer.h"

#include <new>

namespace imageio {

PixelBuffer PixelBuffer::allocate(int width, int height)
{
    PixelBuffer buffer;
    if (width <= 0 || height <= 0)
        return buffer;
    const int64_t pixels = int64_t(width) * int64_t(height);
    if (pixels > kMaxFramePixels)
        return buffer;
    const size_t bytes = size_t(pixels) * 4;
    uint8_t *block = new (std::nothrow) uint8_t[bytes]();
    if (!block)
        return buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.data = std::shared_ptr<uint8_t[]>(block);
    return buffer;
}

} // namespace imageio
