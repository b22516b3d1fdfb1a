#pragma once
// Fuzz entry of the Png source.
#include "fuzz/fuzz_common.h"
#include "platform/imageio/Codecs.h"

namespace fuzzentry {

inline int png(const uint8_t *data, size_t size)
{
    return exercise(data, size, imageio::openPng);
}

} // namespace fuzzentry
