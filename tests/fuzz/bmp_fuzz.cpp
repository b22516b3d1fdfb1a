// libFuzzer target of the BMP source.
#include "fuzz/bmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::bmp(data, size);
}
