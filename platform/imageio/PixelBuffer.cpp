#include "PixelBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sys/mman.h>
#include <system_error>
#include <thread>

namespace imageio {

namespace {

// Blocks from this size on are mapped straight from the system, whose fresh
// pages read as zeros and cost memory only once written.
constexpr size_t kMappedBytes = size_t(1) << 20;
// Blocks from this size on ask for huge pages: fewer page faults per frame.
constexpr size_t kHugePageBytes = size_t(4) << 20;
// Frames from this size on that are about to be written whole have their
// pages brought in on a helper thread, a few megabytes at a time.
constexpr size_t kPrefaultBytes = size_t(16) << 20;
constexpr size_t kPrefaultStep = size_t(2) << 20;
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;   // Linux 5.14 on; older kernels refuse it
#endif

// The helper of one block: once started it runs ahead of the writer, which
// then finds its pages there instead of waiting for each to be zeroed (and,
// for huge pages, for memory to be compacted). Populating never changes a
// byte, so it may race with the writer. The block is unmapped only after the
// helper stopped.
struct Prefault {
    uint8_t *block = nullptr;
    size_t bytes = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    void start()
    {
        if (thread.joinable())
            return;
        try {
            thread = std::thread([this] {
                for (size_t at = 0; at < bytes && !stop.load(std::memory_order_relaxed); at += kPrefaultStep) {
                    if (::madvise(block + at, std::min(kPrefaultStep, bytes - at), kPopulateWrite) != 0)
                        return;
                }
            });
        } catch (const std::system_error &) {
            // No thread: the writer brings the pages in itself.
        }
    }
};

struct MappedDeleter {
    size_t bytes;
    std::shared_ptr<Prefault> prefault;
    void operator()(uint8_t *p) const
    {
        if (prefault && prefault->thread.joinable()) {
            prefault->stop = true;
            prefault->thread.join();
        }
        ::munmap(p, bytes);
    }
};

std::shared_ptr<uint8_t[]> mappedBlock(size_t bytes, bool prefault)
{
    void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePageBytes)
        ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    MappedDeleter deleter{bytes, nullptr};
    if (prefault && bytes >= kPrefaultBytes) {
        deleter.prefault = std::make_shared<Prefault>();
        deleter.prefault->block = static_cast<uint8_t *>(block);
        deleter.prefault->bytes = bytes;
    }
    return std::shared_ptr<uint8_t[]>(static_cast<uint8_t *>(block), std::move(deleter));
}

} // namespace

std::shared_ptr<uint8_t[]> allocateZeroedBlock(size_t bytes)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes >= kMappedBytes)
        return mappedBlock(bytes, false);
    // calloc hands out fresh pages without writing zeros over them.
    uint8_t *block = static_cast<uint8_t *>(std::calloc(bytes, 1));
    if (!block)
        return nullptr;
    return std::shared_ptr<uint8_t[]>(block, [](uint8_t *p) { std::free(p); });
}

PixelBuffer PixelBuffer::allocate(int width, int height)
{
    return allocate(width, height, false);
}

PixelBuffer PixelBuffer::allocateToFill(int width, int height)
{
    return allocate(width, height, true);
}

void PixelBuffer::beginFill() const
{
    if (const MappedDeleter *deleter = std::get_deleter<MappedDeleter>(data)) {
        if (deleter->prefault)
            deleter->prefault->start();
    }
}

PixelBuffer PixelBuffer::allocate(int width, int height, bool toFill)
{
    PixelBuffer buffer;
    if (width <= 0 || height <= 0)
        return buffer;
    const int64_t pixels = int64_t(width) * int64_t(height);
    if (pixels > kMaxFramePixels)
        return buffer;
    const size_t bytes = size_t(pixels) * 4;
    std::shared_ptr<uint8_t[]> block = bytes >= kMappedBytes ? mappedBlock(bytes, toFill) : allocateZeroedBlock(bytes);
    if (!block)
        return buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.data = std::move(block);
    return buffer;
}

} // namespace imageio
