// libFuzzer target of the Gif source.
#include "fuzz/gif_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::gif(data, size);
}
