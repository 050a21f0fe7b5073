// 3-D float vector.
#pragma once

#include <cmath>

namespace Vela {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void Set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    void Copy(const Vec3& o) { *this = o; }

    // Right-handed: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
    Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Subtracts component by component; this minus o points from o to this.
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }

    // A zero vector is left as it is.
    void Normalize()
    {
        // Only an exact zero is skipped; a tiny nonzero vector is still divided by its length.
        const float lengthSquared = x * x + y * y + z * z;
        if (lengthSquared == 0.0f)
            return;
        const float inv = 1.0f / std::sqrt(lengthSquared);
        x *= inv;
        y *= inv;
        z *= inv;
    }
};

} // namespace Vela
