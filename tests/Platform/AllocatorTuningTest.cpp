// The loading heap settings reach the C library's allocator even where their
// header is the first one a file includes (it was not, and a benchmark ran
// with the allocator's defaults while the program ran tuned).
#include "Platform/AllocatorTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

TEST(AllocatorTuning, ABufferOfAFullScreenPictureComesFromTheHeap)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the settings are the C library's";
#else
    Platform::TuneAllocatorForLoading();
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    if (mallinfo2().uordblks == 0)
        GTEST_SKIP() << "the allocator in use reports nothing (a sanitizer's)";
    // Above the allocator's default threshold (at most 32 MB on 64 bits it
    // adapts to, 128 KB at first), below the tuned one.
    void* buffer = std::malloc(8 << 20);
    ASSERT_NE(buffer, nullptr);
    const std::size_t mappedDuring = mallinfo2().hblkhd;
    std::free(buffer);
    EXPECT_EQ(mappedDuring, mappedBefore) << "the buffer got a mapping of its own";
#endif
}
