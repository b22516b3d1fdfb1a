// libFuzzer target of the WebP source.
#include "fuzz/webp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::webp(data, size);
}
