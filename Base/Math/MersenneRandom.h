// MT19937 generator giving 31-bit numbers (the standard output with its top
// bit cleared). The same seed always gives the same sequence.
#pragma once

#include <cstdint>

namespace Vela {

class MersenneRandom {
public:
    static constexpr std::uint32_t kDefaultSeed = 4357;

    MersenneRandom() { Seed(kDefaultSeed); }
    explicit MersenneRandom(std::uint32_t seed) { Seed(seed); }

    // Seed 0 is taken as 4357.
    void Seed(std::uint32_t seed);
    // 0 ... 2147483647.
    int Next();
    // Next() modulo n; n = 0 takes the whole 32-bit range, so Next() itself.
    std::uint32_t NextInt(std::uint32_t n);
    // x * Next() / 2147483647: from 0 to x, both included.
    float NextFloat(float x);

private:
    static constexpr int kStateSize = 624;
    void Regenerate();

    std::uint32_t mState[kStateSize];
    int mIndex = kStateSize;
};

} // namespace Vela
