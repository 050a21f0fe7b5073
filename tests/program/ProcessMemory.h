// The driver process's own memory figures, in KiB; -1 when unreadable.
#pragma once

// Resident memory now, from /proc/self/statm.
long CurrentRssKib();
// The most resident memory the process has had.
long PeakRssKib();
