// A 2-D vector of the particle engine: positions and velocities in the
// coordinate space of a particle file.
#pragma once

#include "Base/Math/MathUtils.h"

namespace KPE {

struct kpeVector {
    float x = 0.0f;
    float y = 0.0f;

    kpeVector() = default;
    kpeVector(float ax, float ay) : x(ax), y(ay) {}

    kpeVector operator+(const kpeVector& o) const { return {x + o.x, y + o.y}; }
    kpeVector operator-(const kpeVector& o) const { return {x - o.x, y - o.y}; }
    kpeVector operator*(float s) const { return {x * s, y * s}; }
    kpeVector& operator+=(const kpeVector& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }

    // Scales to about unit length with the fast inverse square root. The zero
    // vector stays zero (its huge inverse length multiplies zeros).
    void Normalize()
    {
        const float inverse = Vela::FastInvSqrt(x * x + y * y);
        x *= inverse;
        y *= inverse;
    }

    bool operator==(const kpeVector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const kpeVector& o) const { return !(*this == o); }
};

} // namespace KPE
