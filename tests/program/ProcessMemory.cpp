#include "ProcessMemory.h"

#include <sys/resource.h>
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

long PeakRssKib()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
