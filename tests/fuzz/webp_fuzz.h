#pragma once
// Fuzz entry of the WebP source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int webp(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openWebp);
}

} // namespace fuzzentry
