// art_generator: paints the pack's procedural pictures (PackAssets.h) as PNG
// files: surfaces, gradients, cursors, the characters' posed cels. Pictures
// drawn as vector art (Shape::Vector) are rendered by the build from data/art.
//
//   art_generator <output folder>
//
// Every shape is drawn from a signed distance (negative inside), so edges are
// smooth without a drawing library: coverage is 0.5 - distance, clamped.
#include "tools/PackAssets.h"
#include "tools/ToolOutput.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// Splits a 0xAARRGGBB value into four channels, each divided by 255. For example, 0x80FF0000 gives
// red 1, green 0, blue 0 and alpha 128/255, about 0.5.
Colour Unpack(std::uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Interpolates every channel, alpha included, linearly: t 0 gives a and t 1 gives b. A t outside
// 0..1 is not clamped.
Colour Mix(const Colour& a, const Colour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Moves the colour toward white by `amount` and keeps its alpha, so an amount of 0.5 turns a
// channel of 0.5 into 0.75.
Colour Lighter(const Colour& c, float amount) { return Mix(c, {1, 1, 1, c.a}, amount); }

// Turns a signed distance at a pixel centre into coverage. A centre 0.5 or more inside is fully
// covered, one 0.5 or more outside is not covered, and one on the edge is half covered; a distance
// of -0.2 gives 0.7.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes hx, hy. The point is
// folded into one quadrant and measured against the box shrunk by the radius, and subtracting the
// radius then rounds the corners. With hx = hy = 10, radius 0 and a point 15 right of centre: qx
// 5, qy -10, outside 5, plus min(5, 0) = 0, giving 5.
float BoxDistance(float px, float py, float cx, float cy, float hx, float hy, float radius)
{
    const float qx = std::fabs(px - cx) - (hx - radius);
    const float qy = std::fabs(py - cy) - (hy - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    // The projection t is clamped to 0..1, so points beyond either end measure to that end. With a
    // (0,0), b (10,0) and p (15,3), t is 1.5 and clamps to 1, giving a distance of hypot(5, 3),
    // about 5.83.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Point {
    float x, y;
};

// The size is the distance to the nearest edge, and the sign comes from even-odd ray casting. Each
// edge that a rightward ray from the point crosses flips `inside`, so concave outlines such as the
// hand cursor come out right.
float PolygonDistance(float px, float py, const std::vector<Point>& points)
{
    float nearest = 1e9f;
    bool inside = false;
    // j trails i, so the first pass pairs the last point with the first and the outline closes.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        nearest = std::min(nearest, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
        // The half-open comparison counts a vertex lying on the ray only once. It is false for
        // horizontal edges, so the division never runs with b.y equal to a.y.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? -nearest : nearest;
}

// Pixels are held row by row, starting all zero (fully transparent). Paint replaces pixels,
// Overlay composites onto them, and Save encodes them.
class Canvas {
public:
    Canvas(int width, int height) : mWidth(width), mHeight(height), mPixels(static_cast<std::size_t>(width * height)) {}

    // Fills every pixel from a painter of its centre.
    template <class Painter>
    void Paint(Painter&& painter)
    {
        // Each pixel is overwritten without regard to what was there, so Paint serves as a
        // background and has to come before any Overlay.
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                mPixels[static_cast<std::size_t>(y * mWidth + x)] = painter(x + 0.5f, y + 0.5f);
    }

    // Lays `colour` over the canvas where `distance` is negative.
    template <class Distance>
    void Overlay(const Colour& colour, Distance&& distance)
    {
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                Colour& pixel = mPixels[static_cast<std::size_t>(y * mWidth + x)];
                // Coverage is scaled by the colour's alpha. Where it is zero, the pixel is left
                // untouched.
                const float cover = Coverage(distance(x + 0.5f, y + 0.5f)) * colour.a;
                if (cover <= 0.0f)
                    continue;
                // This is the over operator. Half cover over an opaque pixel stays at alpha 1;
                // over a transparent pixel it gives 0.5.
                const float alpha = cover + pixel.a * (1.0f - cover);
                const auto blend = [&](float over, float under) {
                    // Each channel is weighted by its share of the resulting alpha, so colours
                    // stay straight, not premultiplied. alpha is positive here because cover is
                    // above zero.
                    return (over * cover + under * pixel.a * (1.0f - cover)) / alpha;
                };
                pixel = {blend(colour.r, pixel.r), blend(colour.g, pixel.g), blend(colour.b, pixel.b), alpha};
            }
        }
    }

    // A ".ico" path gets an icon file holding the picture as its one PNG entry.
    bool Save(const std::filesystem::path& path) const
    {
        // The pixels become RGBA bytes in row order, matching PNG_FORMAT_RGBA. Clamping comes
        // before rounding, so 0.5 becomes 128 and values past 1 become 255.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(mPixels.size() * 4);
        for (const Colour& pixel : mPixels)
            for (const float channel : {pixel.r, pixel.g, pixel.b, pixel.a})
                bytes.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)));
        // libpng's simplified API needs a zeroed png_image with its version set. A row stride of 0
        // means tightly packed rows.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(mWidth);
        image.height = static_cast<png_uint_32>(mHeight);
        image.format = PNG_FORMAT_RGBA;
        if (path.extension() != ".ico")
            return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
        // The first call, with no buffer, only reports the encoded size in `size`. The second call
        // encodes into a buffer of that size.
        png_alloc_size_t size = 0;
        if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr))
            return false;
        std::vector<std::uint8_t> png(size);
        if (!png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(), 0, nullptr))
            return false;
        return WriteIcon(path, png);
    }

    // Icon directory (reserved 0, type 1, one entry), the entry (side, side,
    // no palette, reserved, 1 plane, 32 bits, data size, data offset 22), then the PNG.
    bool WriteIcon(const std::filesystem::path& path, const std::vector<std::uint8_t>& png) const
    {
        std::vector<std::uint8_t> file;
        // Every ICO field is little-endian, so the low byte goes first.
        const auto put16 = [&file](unsigned value) {
            file.push_back(static_cast<std::uint8_t>(value));
            file.push_back(static_cast<std::uint8_t>(value >> 8));
        };
        const auto put32 = [&put16](std::size_t value) {
            put16(static_cast<unsigned>(value & 0xFFFF));
            put16(static_cast<unsigned>(value >> 16));
        };
        // The directory header is reserved 0, type 1 (icon) and an image count of 1.
        put16(0);
        put16(1);
        put16(1);
        // One byte holds each side, and 0 stands for 256 pixels.
        file.push_back(static_cast<std::uint8_t>(mWidth >= 256 ? 0 : mWidth));
        file.push_back(static_cast<std::uint8_t>(mHeight >= 256 ? 0 : mHeight));
        file.push_back(0);
        file.push_back(0);
        put16(1);
        put16(32);
        put32(png.size());
        // The offset is 22: the 6-byte directory header plus the one 16-byte entry. The PNG
        // follows right after.
        put32(22);
        file.insert(file.end(), png.begin(), png.end());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // False if the file could not be opened or the write failed.
        return static_cast<bool>(out);
    }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    int mWidth;
    int mHeight;
    std::vector<Colour> mPixels;
};

// The border is one eighteenth of the shorter side, at least 2 pixels: 180 by 72 gives 4, and 90
// by 36 gives 2.
float BorderWidth(const PackAssets::ImageAsset& asset)
{
    return std::max(2.0f, static_cast<float>(std::min(asset.mWidth, asset.mHeight)) / 18.0f);
}

// A filled shape with an outline: the outline is the outer band of the shape.
template <class Distance>
void OutlinedShape(Canvas& canvas, const PackAssets::ImageAsset& asset, Distance&& distance)
{
    const float border = BorderWidth(asset);
    const Colour fill = Unpack(asset.mFill);
    const float height = static_cast<float>(asset.mHeight);
    // The border colour fills the whole shape. The face passes below shrink it by `border`, so
    // only an outer band of that width keeps this colour.
    canvas.Overlay(Unpack(asset.mBorder), distance);
    // The upper part of the face is a little lighter, as if lit from above.
    for (const auto& [colour, top] : {std::pair<Colour, float>{fill, 1.0f}, {Lighter(fill, 0.12f), 0.45f}}) {
        canvas.Overlay(colour, [&, top = top](float x, float y) {
            const float face = distance(x, y) + border;
            // The full pass (top 1) is the shrunken shape. The lighter pass takes the max with y -
            // height*top, which intersects it with the part above 45% of the height.
            return top < 1.0f ? std::max(face, y - height * top) : face;
        });
    }
}

void DrawMark(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const float w = static_cast<float>(asset.mWidth);
    const float h = static_cast<float>(asset.mHeight);
    // The stroke half-width is w/11, at least 2 pixels.
    const float thickness = std::max(2.0f, w / 11.0f);
    // A check in the accent colour: two strokes meeting at (0.43w, 0.72h). A cross is white, with
    // strokes 0.6 as thick.
    if (asset.mMark == PackAssets::Mark::Check) {
        canvas.Overlay(Unpack(PackAssets::kAccent), [&](float x, float y) {
            const float first = SegmentDistance(x, y, w * 0.24f, h * 0.52f, w * 0.43f, h * 0.72f);
            const float second = SegmentDistance(x, y, w * 0.43f, h * 0.72f, w * 0.78f, h * 0.28f);
            return std::min(first, second) - thickness;
        });
    }
    if (asset.mMark == PackAssets::Mark::Cross) {
        canvas.Overlay(Unpack(0xFFFFFFFF), [&](float x, float y) {
            const float first = SegmentDistance(x, y, w * 0.32f, h * 0.32f, w * 0.68f, h * 0.68f);
            const float second = SegmentDistance(x, y, w * 0.68f, h * 0.32f, w * 0.32f, h * 0.68f);
            return std::min(first, second) - thickness * 0.6f;
        });
    }
}

// A vertical gradient with faint diagonal stripes, like a tiled ward wall.
void DrawGradient(Canvas& canvas, const Colour& top, const Colour& bottom)
{
    const float height = static_cast<float>(canvas.Height());
    canvas.Paint([&](float x, float y) {
        // y/height runs from near 0 at the top row to near 1 at the bottom.
        const Colour base = Mix(top, bottom, y / height);
        // (x + y)/40 numbers diagonal bands 40 pixels wide, and the even bands are lightened.
        const bool stripe = static_cast<int>(std::floor((x + y) / 40.0f)) % 2 == 0;
        return stripe ? Lighter(base, 0.06f) : base;
    });
}

void DrawEmblem(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    // The background fades from the fill colour to white.
    DrawGradient(canvas, Unpack(asset.mFill), Unpack(0xFFFFFFFF));
    const float cx = static_cast<float>(asset.mWidth) / 2.0f;
    // The plus sign sits 40 pixels above the centre. Each arm reaches h/5 from the centre, is a
    // third of that thick and is rounded by a sixth.
    const float cy = static_cast<float>(asset.mHeight) / 2.0f - 40.0f;
    const float arm = static_cast<float>(asset.mHeight) / 5.0f;
    const auto cross = [&](float grow) {
        return [=](float x, float y) {
            return std::min(BoxDistance(x, y, cx, cy, arm + grow, arm / 3.0f + grow, arm / 6.0f + grow),
                            BoxDistance(x, y, cx, cy, arm / 3.0f + grow, arm + grow, arm / 6.0f + grow));
        };
    };
    // The same cross grown by 10 is drawn in white first, so the border-coloured cross keeps a
    // 10-pixel white rim.
    canvas.Overlay(Unpack(0xFFFFFFFF), cross(10.0f));
    canvas.Overlay(Unpack(asset.mBorder), cross(0.0f));
}

void DrawGlow(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const Colour colour = Unpack(asset.mFill);
    const float radius = static_cast<float>(asset.mWidth) / 2.0f;
    canvas.Paint([&](float x, float y) {
        // Alpha falls off as t squared, where t is 1 at the centre and 0 at `radius`; halfway out,
        // alpha is 0.25. The centre and radius come from the width only. Paint keeps the colour
        // the same and varies only alpha.
        const float t = std::clamp(1.0f - std::hypot(x - radius, y - radius) / radius, 0.0f, 1.0f);
        return Colour{colour.r, colour.g, colour.b, t * t};
    });
}

std::vector<Point> CursorOutline(PackAssets::Shape shape)
{
    // These outlines are fixed pixel coordinates and are not scaled by the asset's size.
    if (shape == PackAssets::Shape::Arrow)
        return {{2, 2}, {2, 25}, {8, 20}, {12, 29}, {16, 27}, {12, 19}, {20, 19}};
    // A hand with the index finger up: finger, then the knuckles and palm.
    return {{9, 2},   {12, 2},  {13, 4},  {13, 13}, {16, 12}, {19, 13}, {22, 13}, {25, 15},
            {26, 18}, {26, 24}, {23, 30}, {11, 30}, {5, 22},  {4, 18},  {6, 16},  {8, 18},  {8, 4}};
}

void DrawCursor(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const std::vector<Point> outline = CursorOutline(asset.mShape);
    const auto distance = [&](float x, float y) { return PolygonDistance(x, y, outline); };
    // The border polygon is grown by 1 and the fill is shrunk by 0.8, leaving an outline about 1.8
    // pixels wide.
    canvas.Overlay(Unpack(asset.mBorder), [&](float x, float y) { return distance(x, y) - 1.0f; });
    canvas.Overlay(Unpack(asset.mFill), [&](float x, float y) { return distance(x, y) + 0.8f; });
}

void DrawFigure(Canvas& canvas, const PackAssets::ImageAsset& asset);
void DrawTiles(Canvas& canvas, const PackAssets::ImageAsset& asset);
void DrawBubble(Canvas& canvas, const PackAssets::ImageAsset& asset);
void DrawHeart(Canvas& canvas, const PackAssets::ImageAsset& asset);

// A broad arrow: a shaft and a head, pointing down (taller than wide) or
// right, outlined like the buttons.
void DrawPointer(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    // A square asset counts as pointing down.
    const bool down = asset.mHeight >= asset.mWidth;
    const float across = static_cast<float>(down ? asset.mWidth : asset.mHeight);
    const float along = static_cast<float>(down ? asset.mHeight : asset.mWidth);
    const float head = along * 0.45f;
    // Along the arrow from 0 (tail) to `along` (tip), across from 0 to `across`.
    const std::vector<Point> shape = {{across * 0.3f, 1},           {across * 0.7f, 1},
                                      {across * 0.7f, along - head}, {across - 1, along - head},
                                      {across / 2, along - 1},       {1, along - head},
                                      {across * 0.3f, along - head}};
    std::vector<Point> outline;
    for (const Point& point : shape)
        outline.push_back(down ? point : Point{point.y, point.x});
    const auto distance = [&](float x, float y) { return PolygonDistance(x, y, outline); };
    canvas.Overlay(Unpack(asset.mBorder), distance);
    canvas.Overlay(Unpack(asset.mFill), [&](float x, float y) { return distance(x, y) + BorderWidth(asset); });
}

// Shapes that return early get no mark. Only Box and Circle break out of the switch and go on to
// DrawMark.
void Draw(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const float w = static_cast<float>(asset.mWidth);
    const float h = static_cast<float>(asset.mHeight);
    switch (asset.mShape) {
    case PackAssets::Shape::Gradient:
        DrawGradient(canvas, Unpack(asset.mFill), Unpack(asset.mBorder));
        return;
    case PackAssets::Shape::Emblem:
        DrawEmblem(canvas, asset);
        return;
    case PackAssets::Shape::Glow:
        DrawGlow(canvas, asset);
        return;
    case PackAssets::Shape::Solid:
        canvas.Paint([&](float, float) { return Unpack(asset.mFill); });
        return;
    case PackAssets::Shape::Arrow:
    case PackAssets::Shape::Hand:
        DrawCursor(canvas, asset);
        return;
    case PackAssets::Shape::Figure:
        DrawFigure(canvas, asset);
        return;
    case PackAssets::Shape::Tiles:
        DrawTiles(canvas, asset);
        return;
    case PackAssets::Shape::Bubble:
        DrawBubble(canvas, asset);
        return;
    case PackAssets::Shape::Heart:
        DrawHeart(canvas, asset);
        return;
    case PackAssets::Shape::Pointer:
        DrawPointer(canvas, asset);
        return;
    // Nothing is drawn here, so the canvas would stay transparent; main skips these assets first.
    case PackAssets::Shape::Vector: // rendered from its SVG by the build; main skips it
        return;
    case PackAssets::Shape::Box:
        OutlinedShape(canvas, asset, [&](float x, float y) {
            // The box is inset by 1 pixel on each side so its anti-aliased edge stays inside the
            // canvas.
            return BoxDistance(x, y, w / 2.0f, h / 2.0f, w / 2.0f - 1.0f, h / 2.0f - 1.0f,
                               static_cast<float>(asset.mRadius));
        });
        break;
    case PackAssets::Shape::Circle:
        OutlinedShape(canvas, asset,
                      [&](float x, float y) { return std::hypot(x - w / 2.0f, y - h / 2.0f) - (w / 2.0f - 1.0f); });
        break;
    }
    DrawMark(canvas, asset);
}


// ---- the ward --------------------------------------------------------------

constexpr std::uint32_t kSkin = 0xFFF2C6A0;
constexpr std::uint32_t kHair = 0xFF5B3A29;

float Disc(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// A capsule: the segment widened by halfWidth on every side, ends rounded.
float Limb(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    return SegmentDistance(x, y, ax, ay, bx, by) - halfWidth;
}

// Where one cel's limbs go: the hands and feet relative to the cel, and how
// far the whole body is lifted (jumps, steps).
struct Stance {
    // Hands and feet are in cel coordinates, measured from the cel's left edge. DrawFigureCel adds
    // the cel's offset and the lean.
    float leftHandX, leftHandY, rightHandX, rightHandY;
    float leftFootX, leftFootY, rightFootX, rightFootY;
    float lift = 0.0f;
    float lean = 0.0f; // horizontal shift of head and shoulders
    bool back = false; // seen from behind: no face
};

Stance PoseStance(PackAssets::Pose pose, int frame, float w, float h)
{
    const float cx = w / 2.0f;
    // With a quarter turn per cel, swing over frames 0 to 3 is 0, 1, 0, -1, so four cels make one
    // cycle.
    const float phase = static_cast<float>(frame) * 1.5707963f; // a quarter turn per cel
    const float swing = std::sin(phase);
    // The default stance: hands 15 pixels either side of the middle at 62% of the height, and feet
    // 6 pixels either side, 3 above the bottom.
    Stance s{cx - 15, h * 0.62f, cx + 15, h * 0.62f, cx - 6, h - 3, cx + 6, h - 3};
    switch (pose) {
    case PackAssets::Pose::Stand:
    case PackAssets::Pose::Sit:
        break;
    case PackAssets::Pose::WalkSide:
        s.leftFootX = cx - 9.0f * swing;
        s.rightFootX = cx + 9.0f * swing;
        s.leftHandX = cx + 8.0f * swing;
        s.rightHandX = cx - 8.0f * swing;
        // |cos| is largest when swing is 0, as the legs pass each other. The body rises 2 pixels
        // on frames 0 and 2.
        s.lift = std::fabs(std::cos(phase)) * 2.0f;
        s.lean = 2.0f;
        break;
    case PackAssets::Pose::WalkUp:
    case PackAssets::Pose::WalkDown:
        // Each foot lifts only while swing has its sign. Frame 1 raises the left foot by 6, and
        // frame 3 raises the right.
        s.leftFootY = h - 3 - std::max(0.0f, swing) * 6.0f;
        s.rightFootY = h - 3 - std::max(0.0f, -swing) * 6.0f;
        s.leftHandY += swing * 4.0f;
        s.rightHandY -= swing * 4.0f;
        s.back = pose == PackAssets::Pose::WalkUp;
        break;
    case PackAssets::Pose::Deny: // shakes a raised finger
        s.rightHandX = cx + 14 + 5.0f * swing;
        s.rightHandY = h * 0.22f;
        break;
    case PackAssets::Pose::Clean: // wipes low, side to side
        s.leftHandX = cx - 4 + 10.0f * swing;
        s.leftHandY = h * 0.78f;
        s.rightHandX = cx + 6 + 10.0f * swing;
        s.rightHandY = h * 0.8f;
        s.lean = 4.0f;
        break;
    case PackAssets::Pose::GoOut: // waves
        s.rightHandX = cx + 16 + 4.0f * swing;
        s.rightHandY = h * 0.12f;
        break;
    case PackAssets::Pose::Pick: // arms up, holding on
        s.leftHandX = cx - 14;
        s.leftHandY = h * 0.12f + 2.0f * swing;
        s.rightHandX = cx + 14;
        s.rightHandY = h * 0.12f - 2.0f * swing;
        break;
    case PackAssets::Pose::Joy: // jumps with both arms up
        s.leftHandX = cx - 17;
        s.leftHandY = h * 0.14f;
        s.rightHandX = cx + 17;
        s.rightHandY = h * 0.14f;
        // The jump peaks at 7 pixels on frames 1 and 3 and lands on frames 0 and 2.
        s.lift = std::fabs(swing) * 7.0f;
        break;
    }
    return s;
}

// Walking and working characters look content: eyes and a smile.
void DrawFace(Canvas& canvas, const PackAssets::ImageAsset& asset, float ox, float cx, float cy, float r)
{
    // The eyes are two discs of 0.13r set 0.38r either side of the centre. The mouth is two thin
    // strokes whose shared middle point is lower than their ends, which is a smile since y grows
    // downward.
    const Colour ink = Unpack(asset.mBorder);
    canvas.Overlay(ink, [&](float x, float y) {
        return std::min(Disc(x, y, ox + cx - r * 0.38f, cy - r * 0.1f, r * 0.13f),
                        Disc(x, y, ox + cx + r * 0.38f, cy - r * 0.1f, r * 0.13f));
    });
    const float bend = 0.18f;
    canvas.Overlay(ink, [&](float x, float y) {
        const float my = cy + r * 0.42f;
        return std::min(Limb(x, y, ox + cx - r * 0.35f, my - bend * r, ox + cx, my + bend * r, 1.0f),
                        Limb(x, y, ox + cx, my + bend * r, ox + cx + r * 0.35f, my - bend * r, 1.0f));
    });
}

void DrawFigureCel(Canvas& canvas, const PackAssets::ImageAsset& asset, int frame)
{
    // The sheet holds mFrames cels side by side, each width/mFrames wide. ox shifts every shape
    // into this frame's cel.
    const float cw = static_cast<float>(asset.mWidth) / static_cast<float>(asset.mFrames);
    const float h = static_cast<float>(asset.mHeight);
    const float ox = cw * static_cast<float>(frame);
    const Stance s = PoseStance(asset.mPose, frame, cw, h);
    const Colour ink = Unpack(asset.mBorder);
    const Colour clothes = Unpack(asset.mFill);
    const Colour skin = Unpack(kSkin);
    const bool sitting = asset.mPose == PackAssets::Pose::Sit;
    // Lift moves the whole figure up, because y grows downward.
    const float top = (sitting ? 6.0f : 8.0f) - s.lift;
    const float r = 11.0f;
    const float headX = cw / 2 + s.lean;
    const float headY = top + r;
    const float shoulderY = headY + r + 4;
    // Sitting hips sit 24 pixels above the bottom; standing hips are at 70% of the height.
    const float hipY = sitting ? h - 24 - s.lift : h * 0.7f - s.lift;
    // Legs, then the body, then arms and head over them.
    const auto legs = [&](float grow) {
        return [=](float x, float y) {
            if (sitting) // seen from the side: thighs forward, shins down
                return std::min({Limb(x, y, ox + cw / 2 - 2, hipY, ox + cw / 2 + 14, hipY + 2, 4.0f + grow),
                                 Limb(x, y, ox + cw / 2 + 14, hipY + 2, ox + cw / 2 + 16, h - 4, 3.5f + grow),
                                 Limb(x, y, ox + cw / 2 + 16, h - 4, ox + cw / 2 + 21, h - 4, 2.5f + grow)});
            return std::min(Limb(x, y, ox + cw / 2 - 5, hipY, ox + s.leftFootX, s.leftFootY - s.lift, 3.5f + grow),
                            Limb(x, y, ox + cw / 2 + 5, hipY, ox + s.rightFootX, s.rightFootY - s.lift, 3.5f + grow));
        };
    };
    // Each part is drawn as an ink copy grown by 1.5 and then at its true size, which leaves an
    // outline. Later parts cover earlier ones: legs, body, arms, hands, head, hair, face and cap.
    canvas.Overlay(ink, legs(1.5f));
    canvas.Overlay(Unpack(0xFFEDEDED), legs(0.0f));
    const auto body = [&](float x, float y) {
        const float bottom = hipY + 4;
        return BoxDistance(x, y, ox + cw / 2 + s.lean / 2, (shoulderY + bottom) / 2, 12.0f, (bottom - shoulderY) / 2, 6.0f);
    };
    canvas.Overlay(ink, [&](float x, float y) { return body(x, y) - 1.5f; });
    canvas.Overlay(clothes, body);
    // Intersecting the body with the band above shoulderY + 8 lightens the upper chest only.
    canvas.Overlay(Lighter(clothes, 0.2f), [&](float x, float y) { return std::max(body(x, y), y - (shoulderY + 8)); });
    const auto arms = [&](float grow) {
        return [=](float x, float y) {
            return std::min(Limb(x, y, ox + headX - 10, shoulderY + 4, ox + s.leftHandX + s.lean, s.leftHandY - s.lift, 3.0f + grow),
                            Limb(x, y, ox + headX + 10, shoulderY + 4, ox + s.rightHandX + s.lean, s.rightHandY - s.lift, 3.0f + grow));
        };
    };
    canvas.Overlay(ink, arms(1.5f));
    canvas.Overlay(clothes, arms(0.0f));
    canvas.Overlay(skin, [&](float x, float y) {
        return std::min(Disc(x, y, ox + s.leftHandX + s.lean, s.leftHandY - s.lift, 3.5f),
                        Disc(x, y, ox + s.rightHandX + s.lean, s.rightHandY - s.lift, 3.5f));
    });
    canvas.Overlay(ink, [&](float x, float y) { return Disc(x, y, ox + headX, headY, r + 1.5f); });
    canvas.Overlay(skin, [&](float x, float y) { return Disc(x, y, ox + headX, headY, r); });
    // Hair: a cap over the top of the head, all of it from behind.
    canvas.Overlay(Unpack(kHair), [&](float x, float y) {
        const float head = Disc(x, y, ox + headX, headY, r);
        // From the front, only the part of the head above headY - 0.35r gets hair.
        return s.back ? head : std::max(head, y - (headY - r * 0.35f));
    });
    if (!s.back)
        DrawFace(canvas, asset, ox, headX, headY + 1, r);
    // Draw returns before DrawMark for figures, so on a figure a Cross mark means only this cap.
    if (asset.mMark == PackAssets::Mark::Cross) {
        // The nurse's cap with its small red cross.
        const auto cap = [&](float x, float y) { return BoxDistance(x, y, ox + headX, headY - r + 1, 9.0f, 4.0f, 2.0f); };
        canvas.Overlay(ink, [&](float x, float y) { return cap(x, y) - 1.0f; });
        canvas.Overlay(Unpack(0xFFFFFFFF), cap);
        canvas.Overlay(Unpack(0xFFE63946), [&](float x, float y) {
            return std::min(BoxDistance(x, y, ox + headX, headY - r + 1, 3.0f, 1.0f, 0.0f),
                            BoxDistance(x, y, ox + headX, headY - r + 1, 1.0f, 3.0f, 0.0f));
        });
    }
}

void DrawFigure(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    // All cels go onto the one canvas, left to right.
    for (int frame = 0; frame < asset.mFrames; ++frame)
        DrawFigureCel(canvas, asset, frame);
}

void DrawTiles(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const Colour tile = Unpack(asset.mFill);
    const Colour grout = Unpack(asset.mBorder);
    // Tiles are 64-pixel squares with 2-pixel grout lines along each one's top and left edge.
    // Alternate tiles in a checkerboard are mixed a quarter of the way toward the grout colour.
    canvas.Paint([&](float x, float y) {
        const float size = 64.0f;
        const float gx = std::fmod(x, size);
        const float gy = std::fmod(y, size);
        const bool line = gx < 2.0f || gy < 2.0f;
        const bool alternate = (static_cast<int>(x / size) + static_cast<int>(y / size)) % 2 == 0;
        return line ? grout : alternate ? tile : Mix(tile, grout, 0.25f);
    });
}

void DrawBubble(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const float w = static_cast<float>(asset.mWidth);
    const float h = static_cast<float>(asset.mHeight);
    // The tail triangle reaches into the bottom 10 pixels, which the box leaves free at the lower
    // left.
    const std::vector<Point> tail = {{8, h - 16}, {4, h - 1}, {24, h - 14}};
    const auto shape = [&](float x, float y) {
        return std::min(BoxDistance(x, y, w / 2, (h - 10) / 2, w / 2 - 1, (h - 10) / 2 - 1, static_cast<float>(asset.mRadius)),
                        PolygonDistance(x, y, tail));
    };
    canvas.Overlay(Unpack(asset.mBorder), shape);
    // The fill is the shape shrunk by 2, leaving a 2-pixel border band.
    canvas.Overlay(Unpack(asset.mFill), [&](float x, float y) { return shape(x, y) + 2.0f; });
}

void DrawHeart(Canvas& canvas, const PackAssets::ImageAsset& asset)
{
    const float w = static_cast<float>(asset.mWidth);
    const float h = static_cast<float>(asset.mHeight);
    const float r = w * 0.27f;
    const std::vector<Point> point = {{w * 0.06f, h * 0.42f}, {w * 0.94f, h * 0.42f}, {w * 0.5f, h * 0.97f}};
    const auto shape = [&](float x, float y) {
        const float lobes = std::min(Disc(x, y, w / 2 - r * 0.95f, h * 0.36f, r), Disc(x, y, w / 2 + r * 0.95f, h * 0.36f, r));
        const float heart = std::min(lobes, PolygonDistance(x, y, point));
        // A half heart keeps only the part left of the middle, by intersecting with x below w/2.
        return asset.mHalf ? std::max(heart, x - w / 2) : heart;
    };
    canvas.Overlay(Unpack(asset.mBorder), shape);
    canvas.Overlay(Unpack(asset.mFill), [&](float x, float y) { return shape(x, y) + 1.5f; });
    // The highlight disc on the left lobe is drawn whether or not the heart is halved.
    canvas.Overlay(Lighter(Unpack(asset.mFill), 0.5f), [&](float x, float y) { return Disc(x, y, w / 2 - r, h * 0.32f, r * 0.35f); });
}

} // namespace

#include "tools/ClinicArt.h"
#include "tools/UpgradeArt.h"

// Assets come from three tables in order. Each asset that is not a Vector shape is drawn on a
// canvas of its own size and saved under the output folder. The first failed save stops the run
// with Fail's result, so later assets are not written.
int main(int argc, char** argv)
{
    if (argc != 2)
        return PackTools::Fail("art_generator", "usage: art_generator <output folder>");
    std::vector<PackAssets::ImageAsset> assets(std::begin(PackAssets::kImages), std::end(PackAssets::kImages));
    assets.insert(assets.end(), std::begin(ClinicArt::kClinicImages), std::end(ClinicArt::kClinicImages));
    assets.insert(assets.end(), std::begin(UpgradeArt::kUpgradeImages), std::end(UpgradeArt::kUpgradeImages));
    for (const PackAssets::ImageAsset& asset : assets) {
        if (asset.mShape == PackAssets::Shape::Vector)
            continue;
        Canvas canvas(asset.mWidth, asset.mHeight);
        Draw(canvas, asset);
        const std::filesystem::path target = PackTools::PrepareOutput(argv[1], asset.mPath);
        if (!canvas.Save(target))
            return PackTools::Fail("art_generator", "cannot write " + target.string());
    }
    return 0;
}
