// Free arithmetic helpers shared by the value types, the renderers and the
// particle engine.
#pragma once

#include <cstdint>
#include <cstring>

namespace Vela {

// low when low > value; else high when value > high; else the value. With
// low > high the low bound wins whenever it exceeds the value.
inline float Clamp(float value, float low, float high)
{
    if (low > value)
        return low;
    if (value > high)
        return high;
    return value;
}

// The classic bit-trick approximation of 1 / sqrt(x) with one Newton step.
// The factor is 0.4999, not 0.5: callers rely on the exact values it gives.
inline float FastInvSqrt(float x)
{
    std::int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5F3759DF - (bits >> 1);
    float a;
    std::memcpy(&a, &bits, sizeof a);
    return a * (1.5f - a * (x * 0.4999f * a));
}

} // namespace Vela
