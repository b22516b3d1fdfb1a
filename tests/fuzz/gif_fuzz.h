#pragma once
// Fuzz entry of the Gif source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int gif(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openGif);
}

} // namespace fuzzentry
