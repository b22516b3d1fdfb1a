#pragma once
// Fuzz entry of the JPEG 2000 source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int jp2(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openJp2);
}

} // namespace fuzzentry
