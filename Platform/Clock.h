// The millisecond clock, sleeping and the timer period. A test switches to the
// virtual clock, which only moves when the test advances it or when code sleeps:
// then frame loops and timers run unpaced and repeatably.
#pragma once

#include <cstdint>

namespace Platform {

// Milliseconds since the first use of the clock; 32 bits, wraps after 49.7 days,
// so callers compare by unsigned difference.
std::uint32_t GetTimeMs();

// Sleeps the calling thread; on the virtual clock it advances the clock instead.
void SleepMs(std::uint32_t milliseconds);

// Timer resolution requests; the POSIX sleep is already fine-grained, so these
// only count (a period must be ended as often as it was begun).
void BeginTimerPeriod(std::uint32_t milliseconds);
void EndTimerPeriod(std::uint32_t milliseconds);
int GetTimerPeriodDepth();

// Test hooks.
void UseVirtualClock(bool enabled, std::uint32_t startMs = 0);
bool IsVirtualClock();
void AdvanceVirtualClock(std::uint32_t milliseconds);

} // namespace Platform
