/*
 * Supplies a millisecond clock measured from a steady start point and a sleep call. When virtual
 * time is switched on, both use a counter that only tests and sleeps move. The timer period calls
 * only keep a nesting count.
 */
#include "Platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point gStart = SteadyClock::now();
std::atomic<bool> gVirtual{false};
std::atomic<std::uint32_t> gVirtualNow{0};
std::atomic<int> gPeriodDepth{0};

} // namespace

std::uint32_t GetTimeMs()
{
    if (gVirtual.load())
        return gVirtualNow.load();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - gStart);
    // Narrowing keeps the low 32 bits, so the value wraps to 0 after 2^32 ms; unsigned differences
    // still come out right across the wrap.
    return static_cast<std::uint32_t>(elapsed.count());
}

void SleepMs(std::uint32_t milliseconds)
{
    if (gVirtual.load()) {
        // Sleeping under virtual time costs no wall time and the clock simply jumps, so ten 16 ms
        // sleeps read 160 ms later.
        gVirtualNow.fetch_add(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void BeginTimerPeriod(std::uint32_t)
{
    ++gPeriodDepth;
}

void EndTimerPeriod(std::uint32_t)
{
    if (gPeriodDepth.load() > 0)
        --gPeriodDepth;
}

int GetTimerPeriodDepth()
{
    return gPeriodDepth.load();
}

void UseVirtualClock(bool enabled, std::uint32_t startMs)
{
    // The start is stored before the flag, so a reader that sees the flag set reads this start
    // rather than an older value.
    gVirtualNow.store(startMs);
    gVirtual.store(enabled);
}

bool IsVirtualClock()
{
    return gVirtual.load();
}

void AdvanceVirtualClock(std::uint32_t milliseconds)
{
    gVirtualNow.fetch_add(milliseconds);
}

} // namespace Platform
