#include "platform/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

void returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    // Setting the threshold also stops the allocator from moving it (and its
    // trim threshold) by itself.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

} // namespace ProcessMemory
