#pragma once
// Moments of the start-up, written to the standard error as
// "vitrine-<name> <monotonic nanoseconds>" when VITRINE_REPORT_FRAMES is set
// (read by bench/startup_bench); nothing otherwise.
namespace StartupTrace {
bool enabled();
void mark(const char *name);
} // namespace StartupTrace
