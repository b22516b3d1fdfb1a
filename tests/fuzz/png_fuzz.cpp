// libFuzzer target of the Png source.
#include "fuzz/png_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::png(data, size);
}
