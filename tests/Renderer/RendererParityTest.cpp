// The same scenes drawn through OpenGL, Direct3D 9 and Direct3D 8 (the
// platform's stand-in, on Mesa) give the same pixels: every scene is drawn
// once per renderer in a 64 x 48 window and read back. Colours may differ by
// at most 3 of 255 per channel (filtering and blending round differently);
// lines sit on pixel centres under Direct3D and on pixel edges under OpenGL,
// so a line pixel may also lie one pixel away from its counterpart.
#include "Renderer/Renderer/Combiner.h"
#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/OpenGl/GlCombiner.h"
#include "Renderer/Renderer/DirectX/D3DCombiner.h"
#include "Support/D3DTestWindow.h"
#include "Support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::ColorDistance;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kTolerance = 3;

enum class Kind { OpenGL, D3D9, D3D8 };

// Draws inside a begun frame; a non-empty answer is compared instead of the window.
using Scene = std::function<std::vector<std::uint32_t>(Renderer&)>;

std::vector<std::uint32_t> Pattern(int w, int h)
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t alpha = static_cast<std::uint32_t>(255 - (x * 255) / std::max(w - 1, 1));
            pixels[static_cast<size_t>(y) * w + x] =
                (alpha << 24) | (static_cast<std::uint32_t>(x * 30 % 256) << 16) |
                (static_cast<std::uint32_t>(y * 40 % 256) << 8) | static_cast<std::uint32_t>(((x + y) & 1) * 200);
        }
    return pixels;
}

std::shared_ptr<Image> MakeImage(Renderer& r, int w, int h, const std::vector<std::uint32_t>& pixels)
{
    std::shared_ptr<Image> image = r.CreateImage();
    EXPECT_TRUE(image->CreateFromPixels(pixels.data(), w, h));
    return image;
}

std::shared_ptr<Image> MakeImage(Renderer& r, int w, int h) { return MakeImage(r, w, h, Pattern(w, h)); }

std::shared_ptr<Image> Solid(Renderer& r, std::uint32_t argb)
{
    return MakeImage(r, 8, 8, std::vector<std::uint32_t>(64, argb));
}

template <class Window>
std::vector<std::uint32_t> DrawWith(Window& window, const Scene& scene)
{
    if (!window.Started())
        return {};
    Renderer& r = window.Renderer();
    r.SetRenderTarget(nullptr);
    r.SetClearColor(0xFF203040);
    if (!r.BeginFrame())
        return {};
    std::vector<std::uint32_t> result = scene(r);
    if (result.empty())
        result = window.Frame();
    r.EndFrame();
    return result;
}

std::vector<std::uint32_t> Draw(Kind kind, const Scene& scene)
{
    if (kind == Kind::OpenGL) {
        TestSupport::GlTestWindow window(kWidth, kHeight);
        return DrawWith(window, scene);
    }
    TestSupport::D3DTestWindow window(kind == Kind::D3D9 ? 9 : 8, kWidth, kHeight);
    return DrawWith(window, scene);
}

bool Near(std::uint32_t a, std::uint32_t b) { return ColorDistance(a & 0xFFFFFFu, b & 0xFFFFFFu) <= kTolerance; }

// Pixels of `got` that match neither the same pixel of `expected` nor (for lines) one next to it.
int CountMismatches(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& expected, int width,
                    bool lines, std::string& first)
{
    const int height = static_cast<int>(got.size()) / width;
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = got[static_cast<size_t>(y) * width + x];
            bool matched = Near(pixel, expected[static_cast<size_t>(y) * width + x]);
            for (int dy = -1; lines && !matched && dy <= 1; ++dy)
                for (int dx = -1; !matched && dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    matched = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                              Near(pixel, expected[static_cast<size_t>(ny) * width + nx]);
                }
            if (matched)
                continue;
            if (wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %06X where OpenGL has %06X", x, y, pixel & 0xFFFFFFu,
                              expected[static_cast<size_t>(y) * width + x] & 0xFFFFFFu);
                first = text;
            }
        }
    return wrong;
}

std::shared_ptr<Combiner> MakeCombiner(Renderer& r, Image* first, Image* second, int op)
{
    std::shared_ptr<Combiner> combiner = r.CreateCombiner();
    combiner->SetParts(first, second);
    combiner->SetOperation(op);
    combiner->SetPixelSize(16, 16);
    return combiner;
}

Scene CombinerScene(int op)
{
    return [op](Renderer& r) {
        auto first = Solid(r, 0xFF80C040);
        auto second = MakeImage(r, 16, 16);
        auto combiner = MakeCombiner(r, first.get(), second.get(), op);
        r.DrawCombiner(combiner.get(), 10, 6, 0xFFFFFFFF);
        return std::vector<std::uint32_t>();
    };
}

struct Case {
    const char* name;
    Scene scene;
    bool lines = false;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"rectangles", [](Renderer& r) {
             r.FillRect(3, 4, 20, 10, 0xFFFF0000);
             r.FillRect(30, 2, 1, 40, 0xFF00FF00);
             r.FillRect(10, 20, 30, 15, 0x800000FF);
             r.FillRect(40.5f, 30.25f, 12.5f, 9.75f, 0xFFFFFF00);
             return std::vector<std::uint32_t>();
         }},
        {"clipped rectangles", [](Renderer& r) {
             r.SetClipRect(8, 8, 30, 20);
             r.FillRect(0, 0, 64, 48, 0xFF00FFFF);
             r.ResetClipRect();
             return std::vector<std::uint32_t>();
         }},
        {"lines", [](Renderer& r) {
             r.DrawLine(2, 5, 60, 5, 0xFFFFFFFF);
             r.DrawLine(10, 8, 10, 40, 0xFFFF8000);
             r.DrawRect(20, 15, 30, 20, 0xFF00FF00);
             return std::vector<std::uint32_t>();
         }, true},
        {"textured quad", [](Renderer& r) {
             auto image = MakeImage(r, 16, 12);
             r.DrawImage(image.get(), 5, 7, 0xFFFFFFFF);
             return std::vector<std::uint32_t>();
         }},
        {"tinted and stretched quad", [](Renderer& r) {
             auto image = MakeImage(r, 8, 8);
             DrawParams params;
             params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kColor;
             params.width = 32;
             params.height = 16;
             params.argb = 0xC080FF40;
             r.DrawImageEx(image.get(), 20, 20, &params);
             return std::vector<std::uint32_t>();
         }},
        {"additive blending", [](Renderer& r) {
             auto image = Solid(r, 0xFF404040);
             r.FillRect(0, 0, 40, 30, 0xFF206010);
             r.SetBlendFunc(kBlendOne, kBlendOne);
             r.DrawImage(image.get(), 10, 10, 0xFFFFFFFF);
             r.SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
             return std::vector<std::uint32_t>();
         }},
        {"multiplying blend", [](Renderer& r) {
             auto image = Solid(r, 0xFF8040FF);
             r.FillRect(0, 0, 40, 30, 0xFFFFFF80);
             r.SetBlendFunc(kBlendDestColor, kBlendZero);
             r.DrawImage(image.get(), 12, 12, 0xFFFFFFFF);
             r.SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
             return std::vector<std::uint32_t>();
         }},
        {"alpha test", [](Renderer& r) {
             auto image = MakeImage(r, 32, 8);
             r.EnableAlphaTest(true);
             r.SetAlphaFunc(kCompareGreater);
             r.SetAlphaRef(128);
             r.DrawImage(image.get(), 4, 4, 0xFFFFFFFF);
             r.EnableAlphaTest(false);
             return std::vector<std::uint32_t>();
         }},
        {"combiner modulate", CombinerScene(kStageModulate)},
        {"combiner add", CombinerScene(kStageAdd)},
        {"combiner subtract", CombinerScene(kStageSubtract)},
        {"combiner texture", CombinerScene(kStageTexture)},
        {"combiner incoming", CombinerScene(kStageDiffuse)},
        {"glyph batch", [](Renderer& r) {
             // Text is drawn as a batch of cells cut from a font page.
             auto page = MakeImage(r, 32, 16);
             std::vector<ImageBatchEntry> glyphs;
             for (int i = 0; i < 6; ++i) {
                 ImageBatchEntry entry;
                 entry.x = 2.0f + 9.0f * i;
                 entry.y = 20.0f;
                 entry.w = 8.0f;
                 entry.h = 16.0f;
                 entry.srcX = static_cast<float>(i % 4) * 0.25f;
                 entry.srcW = 0.25f;
                 entry.argb = i % 2 ? 0xFFFFFFFF : 0xFF80FFFF;
                 glyphs.push_back(entry);
             }
             r.DrawImageBatch(page.get(), glyphs.data(), static_cast<int>(glyphs.size()));
             return std::vector<std::uint32_t>();
         }},
        {"render target scaled into the window", [](Renderer& r) {
             auto target = r.CreateImage();
             EXPECT_TRUE(target->CreateRenderTarget(24, 16));
             auto image = MakeImage(r, 8, 8);
             r.EndFrame();
             r.SetRenderTarget(target.get());
             r.SetClearColor(0xFF400000);
             EXPECT_TRUE(r.BeginFrame());
             r.FillRect(2, 2, 10, 6, 0xFF00FF00);
             r.DrawImage(image.get(), 14, 6, 0xFFFFFFFF);
             r.EndFrame();
             r.SetRenderTarget(nullptr);
             r.SetClearColor(0xFF203040);
             EXPECT_TRUE(r.BeginFrame());
             DrawParams params;
             params.flags = DrawParams::kWidth | DrawParams::kHeight;
             params.width = 48;
             params.height = 32;
             r.DrawImageEx(target.get(), 4, 6, &params);
             return std::vector<std::uint32_t>();
         }},
        {"screenshot of a render target", [](Renderer& r) {
             auto target = r.CreateImage();
             EXPECT_TRUE(target->CreateRenderTarget(20, 12));
             r.EndFrame();
             r.SetRenderTarget(target.get());
             r.SetClearColor(0xFF102030);
             EXPECT_TRUE(r.BeginFrame());
             r.FillRect(1, 2, 7, 5, 0xFFFF8000);
             r.FillRect(12, 0, 8, 12, 0x8000FF00);
             r.EndFrame();
             r.SetRenderTarget(nullptr);
             EXPECT_TRUE(r.BeginFrame());
             std::vector<std::uint32_t> pixels(20 * 12);
             EXPECT_TRUE(target->ReadPixels(pixels.data(), pixels.size() * 4));
             return pixels;
         }},
    };
    return cases;
}

class RendererParity : public ::testing::TestWithParam<std::tuple<size_t, Kind>> {};

TEST_P(RendererParity, DrawsThePixelsOfOpenGl)
{
    const Case& c = Cases()[std::get<0>(GetParam())];
    const std::vector<std::uint32_t> expected = Draw(Kind::OpenGL, c.scene);
    const std::vector<std::uint32_t> got = Draw(std::get<1>(GetParam()), c.scene);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(got.size(), expected.size());
    const int width = expected.size() == static_cast<size_t>(kWidth * kHeight) ? kWidth : 20;
    std::string first;
    EXPECT_EQ(CountMismatches(got, expected, width, c.lines, first), 0) << "first at " << first;
}

std::string Name(const ::testing::TestParamInfo<std::tuple<size_t, Kind>>& info)
{
    std::string name = Cases()[std::get<0>(info.param)].name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (std::get<1>(info.param) == Kind::D3D9 ? "_D3D9" : "_D3D8");
}

INSTANTIATE_TEST_SUITE_P(Scenes, RendererParity,
                         ::testing::Combine(::testing::Range<size_t>(0, 16), ::testing::Values(Kind::D3D9, Kind::D3D8)),
                         Name);

} // namespace
