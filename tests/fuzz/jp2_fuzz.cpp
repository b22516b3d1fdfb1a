// libFuzzer target of the JPEG 2000 source.
#include "fuzz/jp2_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::jp2(data, size);
}
