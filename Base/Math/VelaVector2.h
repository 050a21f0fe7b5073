// 2-D float vector: positions, sizes and directions in game pixels.
#pragma once

#include "Base/Math/MathUtils.h"

#include <cmath>

namespace Vela {

struct VelaVector2 {
    float x = 0.0f;
    float y = 0.0f;

    VelaVector2() = default;
    VelaVector2(float ax, float ay) : x(ax), y(ay) {}

    float Length() const { return std::sqrt(x * x + y * y); }
    float GetLength() const { return Length(); }
    float LengthSquared() const { return x * x + y * y; }

    VelaVector2 operator+(const VelaVector2& o) const { return {x + o.x, y + o.y}; }
    VelaVector2 operator-(const VelaVector2& o) const { return {x - o.x, y - o.y}; }
    VelaVector2 operator*(float s) const { return {x * s, y * s}; }
    VelaVector2 operator/(float s) const { return {x / s, y / s}; }
    VelaVector2 Negated() const { return {-x, -y}; }

    VelaVector2 Add(const VelaVector2& o) const { return *this + o; }
    VelaVector2 Sub(const VelaVector2& o) const { return *this - o; }
    VelaVector2 MulScalar(float s) const { return *this * s; }

    float Dot(const VelaVector2& o) const { return x * o.x + y * o.y; }
    void MulComponents(const VelaVector2& o)
    {
        x *= o.x;
        y *= o.y;
    }

    bool operator!=(const VelaVector2& o) const { return x != o.x || y != o.y; }
    bool operator==(const VelaVector2& o) const { return !(*this != o); }

    // A zero vector has no direction and is left as it is.
    void Normalize()
    {
        const float lengthSquared = x * x + y * y;
        if (lengthSquared == 0.0f)
            return;
        const float inv = 1.0f / std::sqrt(lengthSquared);
        x *= inv;
        y *= inv;
    }
    VelaVector2 Normalized() const
    {
        VelaVector2 copy = *this;
        copy.Normalize();
        return copy;
    }

    // The angle of this vector, atan2(y, x), in (-pi, pi].
    float Angle() const { return std::atan2(y, x); }
    // The angle between the two vectors in [0, pi], from approximate unit vectors.
    float Angle(const VelaVector2& other) const
    {
        const VelaVector2 a = *this * FastInvSqrt(LengthSquared());
        const VelaVector2 b = other * FastInvSqrt(other.LengthSquared());
        return std::acos(a.Dot(b));
    }
};

inline VelaVector2 ScaleVector(float s, const VelaVector2& v) { return v * s; }

} // namespace Vela
