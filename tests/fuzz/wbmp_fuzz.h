#pragma once
// Fuzz entry of the WBMP source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int wbmp(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openWbmp);
}

} // namespace fuzzentry
