#include "ProcessMemory.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

long CurrentRssKib()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return -1;
    long pages = 0;
    long resident = -1;
    const bool read = std::fscanf(file, "%ld %ld", &pages, &resident) == 2;
    std::fclose(file);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The high-water mark of this program's own memory: the resource usage's
// maximum would carry over the test process's, which started the driver.
long PeakRssKib()
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    long peak = -1;
    char line[256];
    while (peak < 0 && std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) != 1)
            peak = -1;
    std::fclose(file);
    return peak;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
