/*
 * Stamps named moments with the monotonic clock, so that differences between lines hold even when
 * the system time is set.
 */
#include "platform/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace StartupTrace {

bool enabled()
{
    // Read once; later changes to the environment have no effect.
    static const bool on = std::getenv("VITRINE_REPORT_FRAMES") != nullptr;
    return on;
}

void mark(const char *name)
{
    if (!enabled())
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "vitrine-%s %lld\n", name, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

} // namespace StartupTrace
