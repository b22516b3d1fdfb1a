#pragma once
// One decoded frame: 8-bit RGBA, premultiplied alpha, 4 x width bytes per row,
// top row first. The pixel block is shared, never copied, when the buffer
// changes hands.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace imageio {

struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::shared_ptr<uint8_t[]> data;   // width * height * 4 bytes

    size_t bytesPerRow() const { return size_t(width) * 4; }
    size_t byteCount() const { return bytesPerRow() * size_t(height); }
    bool isNull() const { return !data || width <= 0 || height <= 0; }
    uint8_t *row(int y) const { return data.get() + bytesPerRow() * size_t(y); }

    // A buffer that reads as zeros (pages cost memory only once written); a
    // null buffer when the size is invalid or above the limit.
    static PixelBuffer allocate(int width, int height);
    // The same, for a frame the caller is about to write whole, top to bottom:
    // from beginFill() on, a large one has its memory brought in ahead of the
    // writer on a helper thread (so all of it is taken at once, not as rows
    // are written). Call beginFill() once the writer's own allocations are
    // done: they would wait for the helper.
    static PixelBuffer allocateToFill(int width, int height);
    void beginFill() const;

private:
    static PixelBuffer allocate(int width, int height, bool toFill);
};

// A block of bytes that reads as zeros without zeros being written over it:
// large blocks are fresh system pages (huge pages asked for from a few
// megabytes on). Null when the memory is not there.
std::shared_ptr<uint8_t[]> allocateZeroedBlock(size_t bytes);

// Frames above this many pixels are refused.
constexpr int64_t kMaxFramePixels = int64_t(1) << 28;
// All frames of one decode together are refused above this many bytes.
constexpr int64_t kMaxDecodeBytes = int64_t(3) << 30;

} // namespace imageio
