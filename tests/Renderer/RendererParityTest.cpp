// The same scenes drawn through OpenGL, Direct3D 9 and Direct3D 8 (the
// platform's stand-in, on Mesa) give the same pixels: every scene is drawn
// once per renderer in a small window (64 x 48, larger for text) and read back. Colours may differ by
// at most 3 of 255 per channel (filtering and blending round differently);
// lines sit on pixel centres under Direct3D and on pixel edges under OpenGL,
// so a line pixel may also lie one pixel away from its counterpart. The text
// scenes draw with the fonts of the built data pack (font pages of odd sizes,
// whose glyph rows lie at texture coordinates that are no exact binary
// fractions) at the fractions of a pixel the menus give them: a glyph on a
// half pixel has its edges on pixel centres and its samples on texel edges,
// where the least difference in the arithmetic changes the pixels.
#include "Base/Files/Pak.h"
#include "Renderer/Color.h"
#include "Renderer/Combiner.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Renderer/Matrix3.h"
#include "Renderer/SimpleFont.h"
#include "Renderer/OpenGl/GlCombiner.h"
#include "Renderer/DirectX/D3DCombiner.h"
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
// The text scenes need room for a menu line.
constexpr int kTextWidth = 256;
constexpr int kTextHeight = 112;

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

// The built data pack's main archive, mounted while the object lives.
class PackArchive {
public:
    PackArchive()
    {
        mMounted = PakInit(nullptr) && PakMount(CORVELLE_PACK_DIR "/Game.pak", "/", false);
        EXPECT_TRUE(mMounted) << "the pack is built into " CORVELLE_PACK_DIR;
    }
    ~PackArchive() { PakDeinit(); }
    PackArchive(const PackArchive&) = delete;
    PackArchive& operator=(const PackArchive&) = delete;

private:
    bool mMounted = false;
};

// One of the pack's fonts with its page loaded by the renderer under test.
std::shared_ptr<SimpleFont> PackFont(Renderer& r, const char* descriptor, bool filtering = false)
{
    auto font = std::make_shared<SimpleFont>();
    font->SetFiltering(filtering);
    font->SetImageSource([&r](const std::string& path) -> std::shared_ptr<Image> {
        std::shared_ptr<Image> page = r.CreateImage();
        return page->LoadFromFile(path.c_str(), nullptr) ? page : nullptr;
    });
    EXPECT_TRUE(font->Load(nullptr, descriptor)) << descriptor;
    return font;
}

// Main-menu texts: the greeting, a button caption over its shadow (offset
// diagonally by two pixels), small print with filtering on and a magnified
// word, placed at the fractions of a pixel that centred layout texts get
// (whole and half pixels, the shadow's 1.414). In a window, fonts with
// filtering off and a plain translation snap to whole pixels; in full screen
// (and for the others) every glyph is drawn where it falls.
void DrawMenuTexts(Renderer& r)
{
    PackArchive pack;
    const auto regular = PackFont(r, "fonts/regular.txt");
    const auto button = PackFont(r, "fonts/button.txt");
    const auto small = PackFont(r, "fonts/small.txt", true);
    // The whole area, as the application leaves it after each frame (the
    // pixel-aligned text path clips to the renderer's rectangle).
    r.ResetClipRect();
    r.FillRect(0, 0, kTextWidth, kTextHeight, 0xFFD4EEE8);
    Graphics g;
    regular->DrawString(g, 3.5f, 20.5f, Matrix3(), L"Good to see you, Nora!", Color(0xFF264653u));
    button->DrawString(g, 7.914f, 47.914f, Matrix3(), L"Start shift", Color(0x66000000u));
    button->DrawString(g, 6.5f, 46.5f, Matrix3(), L"Start shift", Color(0xFFFFFFFFu));
    small->DrawString(g, 130.3f, 45.7f, Matrix3(), L"Rate us \u00b7 Nurses", Color(0xFF1D6B62u));
    Matrix3 zoom = Matrix3::MakeScale(1.5f, 1.5f);
    zoom.Translate(9.25f, 98.6f);
    regular->DrawString(g, 0.0f, 0.0f, zoom, L"Credits seek", Color(0xFF7A2E2Au));
}

template <class Window>
std::vector<std::uint32_t> DrawWith(Window& window, const Scene& scene, bool fullScreen)
{
    if (!window.Started())
        return {};
    Renderer& r = window.Renderer();
    if (fullScreen)
        r.SetDisplayMode(true, window.Width(), window.Height());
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

struct SceneCase {
    const char* name;
    Scene scene;
    bool lines = false;
    int width = kWidth;
    int height = kHeight;
    bool fullScreen = false;
};

std::vector<std::uint32_t> Draw(Kind kind, const SceneCase& c)
{
    if (kind == Kind::OpenGL) {
        TestSupport::GlTestWindow window(c.width, c.height);
        return DrawWith(window, c.scene, c.fullScreen);
    }
    TestSupport::D3DTestWindow window(kind == Kind::D3D9 ? 9 : 8, c.width, c.height);
    return DrawWith(window, c.scene, c.fullScreen);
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

const std::vector<SceneCase>& Cases()
{
    static const std::vector<SceneCase> cases = {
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
        {"pack font texts", [](Renderer& r) {
             DrawMenuTexts(r);
             return std::vector<std::uint32_t>();
         }, false, kTextWidth, kTextHeight},
        {"pack font texts in full screen", [](Renderer& r) {
             DrawMenuTexts(r);
             return std::vector<std::uint32_t>();
         }, false, kTextWidth, kTextHeight, true},
        {"pack font texts through a back render target", [](Renderer& r) {
             // As the application draws a frame: into a target of the game's
             // size, then the target into the window with linear filtering.
             // The target's texture is taller than the picture (powers of
             // two), as the game's 1024 x 768 lies in 1024 x 1024.
             auto target = r.CreateImage();
             EXPECT_TRUE(target->CreateRenderTarget(kTextWidth, kTextHeight));
             r.EndFrame();
             r.SetRenderTarget(target.get());
             EXPECT_TRUE(r.BeginFrame());
             DrawMenuTexts(r);
             r.EndFrame();
             r.SetRenderTarget(nullptr);
             EXPECT_TRUE(r.BeginFrame());
             Graphics g;
             g.SetLinearFilter(true);
             r.DrawImage(target.get(), 0, 0, 0xFFFFFFFF);
             return std::vector<std::uint32_t>();
         }, false, kTextWidth, kTextHeight, true},
    };
    return cases;
}

class RendererParity : public ::testing::TestWithParam<std::tuple<size_t, Kind>> {};

TEST_P(RendererParity, DrawsThePixelsOfOpenGl)
{
    const SceneCase& c = Cases()[std::get<0>(GetParam())];
    const std::vector<std::uint32_t> expected = Draw(Kind::OpenGL, c);
    const std::vector<std::uint32_t> got = Draw(std::get<1>(GetParam()), c);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(got.size(), expected.size());
    const int width = expected.size() == static_cast<size_t>(c.width * c.height) ? c.width : 20;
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
                         ::testing::Combine(::testing::Range<size_t>(0, Cases().size()),
                                            ::testing::Values(Kind::D3D9, Kind::D3D8)),
                         Name);

} // namespace
