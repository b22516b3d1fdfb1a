#pragma once
// Fuzz entry of the Jpeg source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int jpeg(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openJpeg);
}

} // namespace fuzzentry
