// The process's resident memory, for tests and benchmarks that measure what
// a step takes: ResetPeakKib starts a new peak and answers the memory now,
// PeakKib the peak since; -1 where the system cannot say.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace TestSupport {

inline long ResidentKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Memory freed before goes back to the system first, so that what the step
// takes shows in the peak even where it reuses freed memory.
inline long ResetPeakKib()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear ? ResidentKib("VmRSS:") : -1;
}

inline long PeakKib()
{
    return ResidentKib("VmHWM:");
}

} // namespace TestSupport
