// libFuzzer target of the WBMP source.
#include "fuzz/wbmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentry::wbmp(data, size);
}
