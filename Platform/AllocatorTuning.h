// The heap settings of a program that loads many pictures in a row.
//
// Each picture loaded allocates its file and its pixels and frees the file
// again. With the allocator's defaults the freed top of the heap is handed
// back to the system (a shrinking brk, which on this kind of machine means a
// TLB flush on every core the process runs on) and faulted in again for the
// next picture, several times a picture and on every loading thread: measured
// in bench/ResourceBench, that churn was most of a picture's load. Keeping a
// few megabytes of freed heap (and taking large buffers from the heap rather
// than from mappings of their own) stops it; the memory is reused by the next
// load, not lost.
#pragma once

// Any C library header defines __GLIBC__ on that library; this one must come
// first, or the test below fails wherever this header is the first included.
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform {

inline void TuneAllocatorForLoading()
{
#if defined(__GLIBC__)
    // Freed heap kept up to this much before it is returned to the system.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    // The heap grows by this much beyond each request.
    mallopt(M_TOP_PAD, 2 << 20);
    // Buffers below this (a full-screen picture) come from the heap.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

} // namespace Platform
