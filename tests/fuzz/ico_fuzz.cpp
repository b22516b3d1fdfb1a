// libFuzzer target of the ICO source.
#include "fuzz/ico_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::ico(data, size);
}
