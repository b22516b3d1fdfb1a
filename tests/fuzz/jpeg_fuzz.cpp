// libFuzzer target of the Jpeg source.
#include "fuzz/jpeg_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::jpeg(data, size);
}
