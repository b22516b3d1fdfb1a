#pragma once
// How the process's allocator treats large blocks. The decoders allocate
// whole files and images of many megabytes on many threads; by default the
// allocator raises its threshold for mapping a block of its own to the
// largest block freed so far, so such blocks then come from the threads'
// heaps and stay in the process after they are freed. A fixed threshold keeps
// every large block mapped on its own and gives it back when it is freed.
namespace ProcessMemory {

inline constexpr int kLargeBlockBytes = 2 << 20;

// Call once, first thing in main; does nothing where the allocator has no such setting.
void returnLargeBlocksWhenFreed();

} // namespace ProcessMemory
