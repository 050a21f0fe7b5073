// A colour of four integer channels, nominally 0..255. Colours cross the
// renderer interface packed as 0xAARRGGBB (ToARGB).
#pragma once

#include <cstdint>

namespace Vela {

struct Color {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    Color() = default;
    explicit Color(std::uint32_t argb)
        : red(static_cast<int>((argb >> 16) & 0xFF)), green(static_cast<int>((argb >> 8) & 0xFF)),
          blue(static_cast<int>(argb & 0xFF)), alpha(static_cast<int>(argb >> 24))
    {
    }
    Color(int r, int g, int b, int a = 255) : red(r), green(g), blue(b), alpha(a) {}

    int GetRed() const { return red; }
    int GetGreen() const { return green; }
    int GetBlue() const { return blue; }
    int GetAlpha() const { return alpha; }

    // Each channel taken modulo 256.
    std::uint32_t ToARGB() const
    {
        return (static_cast<std::uint32_t>(alpha) << 24) | ((static_cast<std::uint32_t>(red) & 0xFF) << 16) |
               ((static_cast<std::uint32_t>(green) & 0xFF) << 8) | (static_cast<std::uint32_t>(blue) & 0xFF);
    }

    // Channel-wise product; white is the identity (255 x 255 gives 255).
    static Color Modulate(const Color& a, const Color& b);

    bool operator!=(const Color& o) const
    {
        return red != o.red || green != o.green || blue != o.blue || alpha != o.alpha;
    }
    bool operator==(const Color& o) const { return !(*this != o); }
};

} // namespace Vela
