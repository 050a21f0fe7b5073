// The driver process's own figures: memory in KiB (-1 when unreadable) and
// the CPU time of the calling thread.
#pragma once

// Resident memory now, from /proc/self/statm.
long CurrentRssKib();
// The most resident memory the program has had, from /proc/self/status.
long PeakRssKib();
// CPU seconds the calling thread has used.
double ThreadCpuSeconds();
