#include "PixelBuffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace imageio {

namespace {

// Blocks from this size on are mapped straight from the system, whose fresh
// pages read as zeros and cost memory only once written.
constexpr size_t kMappedBytes = size_t(1) << 20;
// Blocks from this size on ask for huge pages: fewer page faults per frame.
constexpr size_t kHugePageBytes = size_t(4) << 20;

} // namespace

std::shared_ptr<uint8_t[]> allocateZeroedBlock(size_t bytes)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes >= kMappedBytes) {
        void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
#ifdef MADV_HUGEPAGE
        if (bytes >= kHugePageBytes)
            ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
        return std::shared_ptr<uint8_t[]>(static_cast<uint8_t *>(block),
                                          [bytes](uint8_t *p) { ::munmap(p, bytes); });
    }
    // calloc hands out fresh pages without writing zeros over them.
    uint8_t *block = static_cast<uint8_t *>(std::calloc(bytes, 1));
    if (!block)
        return nullptr;
    return std::shared_ptr<uint8_t[]>(block, [](uint8_t *p) { std::free(p); });
}

PixelBuffer PixelBuffer::allocate(int width, int height)
{
    PixelBuffer buffer;
    if (width <= 0 || height <= 0)
        return buffer;
    const int64_t pixels = int64_t(width) * int64_t(height);
    if (pixels > kMaxFramePixels)
        return buffer;
    std::shared_ptr<uint8_t[]> block = allocateZeroedBlock(size_t(pixels) * 4);
    if (!block)
        return buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.data = std::move(block);
    return buffer;
}

} // namespace imageio
