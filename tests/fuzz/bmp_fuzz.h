#pragma once
// Fuzz entry of the BMP source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int bmp(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openBmp);
}

} // namespace fuzzentry
