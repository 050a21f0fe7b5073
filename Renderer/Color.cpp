#include "Renderer/Color.h"

namespace Vela {

namespace {

// k is the float nearest to 1/255, slightly above it, so that the truncated
// products of full channels come out whole (255 x 255 -> 255, 128 x 255 -> 128).
int ModulateChannel(int a, int b)
{
    const long double k = 1.0f / 255.0f;
    return static_cast<int>(a * k * b * k * 255.0L);
}

} // namespace

Color Color::Modulate(const Color& a, const Color& b)
{
    return Color(ModulateChannel(a.red, b.red), ModulateChannel(a.green, b.green),
                 ModulateChannel(a.blue, b.blue), ModulateChannel(a.alpha, b.alpha));
}

} // namespace Vela
