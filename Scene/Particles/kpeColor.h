// A colour of the particle engine: four float channels, nominally 0..1.
#pragma once

namespace KPE {

struct kpeColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    kpeColor() = default;
    kpeColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // These work channel by channel, alpha included, and never clamp: (1, 0.5, 0, 1) + (0.5, 0.5,
    // 0, 0) gives (1.5, 1, 0, 1).
    kpeColor operator+(const kpeColor& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    kpeColor operator-(const kpeColor& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    kpeColor operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    kpeColor operator/(float s) const { return {r / s, g / s, b / s, a / s}; }

    // Exact float comparison with no tolerance, so colours reached by different arithmetic can
    // compare unequal.
    bool operator==(const kpeColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const kpeColor& o) const { return !(*this == o); }
};

} // namespace KPE
