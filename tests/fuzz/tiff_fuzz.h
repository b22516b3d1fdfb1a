#pragma once
// Fuzz entry of the TIFF source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int tiff(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openTiff);
}

} // namespace fuzzentry
