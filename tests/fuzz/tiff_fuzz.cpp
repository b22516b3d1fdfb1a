// libFuzzer target of the TIFF source.
#include "fuzz/tiff_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::tiff(data, size);
}
