#pragma once
// Fuzz entry of the ICO source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int ico(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openIco);
}

} // namespace fuzzentry
