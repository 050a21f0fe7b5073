/*
 * Holds the state of the three generators. GlobalRandom builds its MersenneRandom on the first
 * call, with the default seed, and the range functions draw from it after ordering their bounds.
 * The fast generator shares one unguarded state, and Rand15 keeps one state per thread.
 */
#include "Base/Math/Random.h"

namespace Vela {

namespace {

// Both the fast generator and Rand15 step the same linear congruential generator.
std::uint32_t LcgStep(std::uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2^32, so the step is defined for every state.
    state = state * 214013u + 2531011u;
    return state;
}

// This stays 0 until SeedFastRandom runs, and the fast generator steps from that value.
std::uint32_t gFastState = 0;
thread_local std::uint32_t tRand15State = 1;

} // namespace

MersenneRandom& GlobalRandom()
{
    static MersenneRandom generator;
    return generator;
}

void SeedRandom(std::uint32_t seed) { GlobalRandom().Seed(seed); }

int Random() { return GlobalRandom().Next(); }

int RandomIntRange(int a, int b)
{
    if (a == b)
        return a;
    const int low = a < b ? a : b;
    const int high = a < b ? b : a;
    // In unsigned arithmetic, so that the widest ranges do not overflow.
    const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
    // Example: a = 5, b = 2 gives low 2 and span 4, so the result is 2 + 0..3, which is 2..5. For
    // INT_MIN..INT_MAX the span wraps to 0, and NextInt(0) returns Next() unscaled.
    return static_cast<int>(static_cast<std::uint32_t>(low) + GlobalRandom().NextInt(span));
}

float RandomFloatRange(float a, float b)
{
    if (a == b)
        return a;
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    return low + GlobalRandom().NextFloat(high - low);
}

void SeedFastRandom(std::uint32_t seed) { gFastState = seed == 0 ? static_cast<std::uint32_t>(Random()) : seed; }

float FastRandomRange(float a, float b)
{
    // The top 16 bits give 0..65535, and dividing by 65535 makes both 0 and 1 reachable.
    const float t = static_cast<float>(LcgStep(gFastState) >> 16) / 65535.0f;
    return a + (b - a) * t;
}

void SeedRand15(std::uint32_t seed) { tRand15State = seed; }

// Bits 16 to 30 of the new state give 0..32767.
int Rand15() { return static_cast<int>((LcgStep(tRand15State) >> 16) & 0x7FFFu); }

} // namespace Vela
