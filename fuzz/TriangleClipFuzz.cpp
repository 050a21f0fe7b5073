// Software clipping of arbitrary triangle lists: never crashes, always writes
// whole triangles, never more than four halving passes can make, and keeps
// every vertex inside the clip rectangle.
#include "Renderer/TriangleClipper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Two bytes to a coordinate in [-4096, 4096) with eighth-pixel steps.
float Coordinate(const std::uint8_t* p)
{
    const auto raw = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    return static_cast<float>(raw) / 8.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    const Vela::Rect clip(Coordinate(data), Coordinate(data + 2), Coordinate(data + 4), Coordinate(data + 6));
    data += 8;
    size -= 8;
    const int triangles = static_cast<int>(size / 12);
    std::vector<Vela::QuadVertex> input(static_cast<std::size_t>(triangles) * 3);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i].x = Coordinate(data + i * 4);
        input[i].y = Coordinate(data + i * 4 + 2);
        input[i].u = input[i].x;
        input[i].argb = static_cast<std::uint32_t>(i * 0x01010101u);
    }
    static Vela::TriangleClipper clipper;
    std::vector<Vela::QuadVertex> out;
    const int cuts = clipper.Clip(clip, input.data(), triangles, out);
    if (cuts < 0 || cuts > 5 || out.size() % 3 != 0 || out.size() > input.size() * 16)
        std::abort();
    const float tolerance = 0.05f;
    for (const Vela::QuadVertex& v : out) {
        const bool inside = v.x >= clip.x - tolerance && v.x <= clip.x + clip.width + tolerance &&
                            v.y >= clip.y - tolerance && v.y <= clip.y + clip.height + tolerance;
        if (!inside)
            std::abort();
    }
    return 0;
}
