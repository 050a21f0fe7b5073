/*
 * Seeds, refills and tempers the MT19937 state. Next reads the 624 words in order and regenerates
 * all of them at once when they run out; NextInt and NextFloat only scale what Next returns.
 */
#include "Base/Math/MersenneRandom.h"

namespace Vela {

void MersenneRandom::Seed(std::uint32_t seed)
{
    mState[0] = seed == 0 ? kDefaultSeed : seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    // Setting the index past the end makes the first Next after seeding regenerate the state
    // before reading it.
    mIndex = kStateSize;
}

void MersenneRandom::Regenerate()
{
    constexpr int kShift = 397;
    for (int k = 0; k < kStateSize; ++k) {
        // The indices k + 1 and k + 397 wrap modulo 624, so the last entries of a pass mix with
        // entries already replaced earlier in the same pass.
        const std::uint32_t y = (mState[k] & 0x80000000u) | (mState[(k + 1) % kStateSize] & 0x7FFFFFFFu);
        mState[k] = mState[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    mIndex = 0;
}

int MersenneRandom::Next()
{
    if (mIndex >= kStateSize)
        Regenerate();
    std::uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    // Clearing the top bit keeps the int non-negative, from 0 to 2147483647.
    return static_cast<int>(y & 0x7FFFFFFFu);
}

std::uint32_t MersenneRandom::NextInt(std::uint32_t n)
{
    const std::uint32_t value = static_cast<std::uint32_t>(Next());
    return n == 0 ? value : value % n;
}

float MersenneRandom::NextFloat(float x)
{
    // Working in long double avoids float rounding of the ratio; when Next returns 2147483647 the
    // result is exactly x.
    return static_cast<float>(static_cast<long double>(x) * (static_cast<long double>(Next()) / 2147483647.0L));
}

} // namespace Vela
