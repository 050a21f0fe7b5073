// Render targets of the OpenGL renderer: drawing a frame into an image,
// scaling it into the window, reading it back and writing it as a screenshot.
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/OpenGl/GlFramebuffer.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Support/GlTestWindow.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace Vela;
using TestSupport::ColorDistance;
using TestSupport::GlTestWindow;

namespace {

// The pixels of a 24-bit BMP as 0xRRGGBB, top row first; empty when it is not one.
std::vector<std::uint32_t> ReadBmp24(const std::string& path, int& width, int& height)
{
    // Reads the whole file; a missing or unreadable file gives an empty vector, which the size
    // check below rejects.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian 32-bit read at a byte offset. Callers only use it after the 54-byte check, so
    // offsets up to 22 + 3 stay inside the data.
    const auto u32 = [&](size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    // 54 bytes hold the BMP file and info headers. Bytes 28-29 give the bits per pixel, so only
    // 24-bit files pass.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (bytes[28] | bytes[29] << 8) != 24)
        return {};
    // Width at offset 18, height at 22 and the pixel data offset at 10 are the standard BMP header
    // fields.
    width = static_cast<int>(u32(18));
    height = static_cast<int>(u32(22));
    const size_t offset = u32(10);
    // Rows are padded to a multiple of 4 bytes. A 40-pixel row takes 120 bytes, already aligned,
    // while a 2-pixel row takes 6 bytes, rounded up to 8.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // All rows must fit after the data offset before any of them is read.
    if (bytes.size() < offset + stride * height)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom row first, so output row y reads stored row height - 1 - y. With
        // height 30, y = 0 reads the last stored row.
        const std::uint8_t* row = bytes.data() + offset + stride * (height - 1 - y);
        // Each pixel is stored as blue, green, red bytes and is reassembled here as 0xRRGGBB.
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<std::uint32_t>(row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3]);
    }
    return pixels;
}

// Each test gets its own 80 x 60 test window and draws through that window's renderer.
class GlRenderTargets : public ::testing::Test {
protected:
    // Every test draws, so a renderer that failed to start stops the test at once.
    void SetUp() override { ASSERT_TRUE(mGl.Started()); }

    GlWinRenderer& R() { return mGl.Renderer(); }

    // Creates an image through the renderer and makes it a w x h render target. The cast relies on
    // this renderer creating GlImage objects.
    std::shared_ptr<GlImage> MakeTarget(int w, int h)
    {
        auto image = std::dynamic_pointer_cast<GlImage>(R().CreateImage());
        EXPECT_TRUE(image->CreateRenderTarget(w, h));
        return image;
    }

    // A frame drawn into the target: blue, a red square at the top left and a green one at the bottom right.
    void DrawPattern(GlImage& target)
    {
        // The target is set before BeginFrame because targets are refused inside a frame (see
        // TargetsChangeOnlyBetweenFrames).
        ASSERT_TRUE(R().SetRenderTarget(&target));
        ASSERT_TRUE(R().BeginFrame());
        // Colours are 0xAARRGGBB: this fills the whole 40 x 30 target with opaque blue before the
        // two squares go over it.
        R().FillRect(0, 0, 40, 30, 0xFF0000FF);
        R().FillRect(0, 0, 10, 10, 0xFFFF0000);
        R().FillRect(30, 20, 10, 10, 0xFF00FF00);
        ASSERT_TRUE(R().EndFrame());
        // Going back to the window means frames drawn afterwards land in the window again.
        ASSERT_TRUE(R().SetRenderTarget(nullptr));
    }

    // The same picture as DrawPattern, in target pixel coordinates with y = 0 at the top, as
    // 0xRRGGBB for comparing read-back pixels.
    static std::uint32_t PatternAt(int x, int y)
    {
        if (x < 10 && y < 10)
            return 0xFF0000;
        if (x >= 30 && y >= 20)
            return 0x00FF00;
        return 0x0000FF;
    }

    // 80 x 60 is exactly twice the 40 x 30 pattern, so the scaling tests fill the window.
    GlTestWindow mGl{80, 60};
};

TEST_F(GlRenderTargets, TargetTextureIsPowerOfTwoShownThroughAFlippedQuad)
{
    struct Case {
        int w, h, maxSide, textureW, textureH;
        float u, v;
    };
    // 40 x 30 with no size limit (maxSide 0) rounds up to 64 x 32, giving u = 0.625 and v =
    // 0.9375. 1024 x 768 fits in 1024 x 1024, giving v = 0.75. 1280 x 720 under a 1024 limit gets
    // 1024 x 1024 with u = 1 and v = 720 / 1024, while its pixel width stays 1280.
    const Case cases[] = {
        {40, 30, 0, 64, 32, 40.0f / 64, 30.0f / 32},
        {1024, 768, 2048, 1024, 1024, 1.0f, 0.75f},
        {1280, 720, 1024, 1024, 1024, 1.0f, 720.0f / 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        GlWinRenderer::DriverMask mask;
        mask.maxTextureSize = c.maxSide;
        // A separate 16 x 16 window per case, so the driver mask's texture size limit applies to
        // that renderer only.
        GlTestWindow gl(16, 16, mask);
        ASSERT_TRUE(gl.Started());
        auto image = std::dynamic_pointer_cast<GlImage>(gl.Renderer().CreateImage());
        ASSERT_TRUE(image->CreateRenderTarget(c.w, c.h));
        EXPECT_EQ(image->GetTexture()->GetWidth(), c.textureW);
        EXPECT_EQ(image->GetTexture()->GetHeight(), c.textureH);
        EXPECT_EQ(image->GetPixelWidth(), c.w);
        // The expected quad starts at v with height -v. It is flipped vertically, so the top of
        // the drawn image reads texture row v.
        EXPECT_EQ(*image->GetUVs(), Quad(0.0f, c.v, c.u, -c.v));
    }
}

TEST_F(GlRenderTargets, FrameDrawnIntoATargetIsScaledIntoTheWindow)
{
    auto target = MakeTarget(40, 30);
    DrawPattern(*target);
    ASSERT_TRUE(R().BeginFrame());
    // Twice the size with point filtering: each target pixel becomes 2 x 2.
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight;
    params.width = 80;
    params.height = 60;
    R().DrawImageEx(target.get(), 0, 0, &params);
    // Checks every third pixel. Window pixel (x, y) must show target pixel (x / 2, y / 2); for
    // example (33, 21) maps to (16, 10), which is blue.
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 80; x += 3)
            ASSERT_EQ(mGl.Rgb(x, y), PatternAt(x / 2, y / 2)) << x << "," << y;
    R().EndFrame();
}

TEST_F(GlRenderTargets, LinearScalingKeepsFlatAreasExactAndEdgesClose)
{
    auto target = MakeTarget(40, 30);
    DrawPattern(*target);
    ASSERT_TRUE(R().BeginFrame());
    // Forced linear filtering is turned on only around this one draw and reset straight after it.
    R().SetForceLinearFilter(true);
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight;
    params.width = 80;
    params.height = 60;
    R().DrawImageEx(target.get(), 0, 0, &params);
    R().SetForceLinearFilter(false);
    // Inside (the outermost window pixels also sample texels beyond the picture).
    EXPECT_EQ(mGl.Rgb(2, 2), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(77, 57), 0x00FF00u);
    // Window (40, 30) maps to target (20, 15), deep inside the blue area, far from any edge.
    EXPECT_EQ(mGl.Rgb(40, 30), 0x0000FFu);
    // Half-way across the red square's edge both colours mix.
    const std::uint32_t edge = mGl.Rgb(20, 4);
    // Window x = 20 is target x = 10, exactly the red square's right edge. Blue and red both above
    // 0x20 show that the two colours were blended.
    EXPECT_GT(edge & 0xFF, 0x20u);
    EXPECT_GT((edge >> 16) & 0xFF, 0x20u);
    R().EndFrame();
}

TEST_F(GlRenderTargets, TargetFrameEndsWithoutPresentingAndRestoresTheWindowViewport)
{
    auto target = MakeTarget(40, 30);
    DrawPattern(*target);
    ASSERT_TRUE(R().BeginFrame());
    R().FillRect(0, 0, 80, 60, 0xFFFFFFFF);
    // The corner (79, 59) lies outside a 40 x 30 viewport, so it turns white only if the window's
    // full 80 x 60 viewport is back.
    EXPECT_EQ(mGl.Rgb(79, 59), 0xFFFFFFu) << "the window's whole viewport is back";
    R().EndFrame();
}

TEST_F(GlRenderTargets, WindowViewportChangedWhileATargetIsSetTakesEffectAfterIt)
{
    auto target = MakeTarget(40, 30);
    ASSERT_TRUE(R().SetRenderTarget(target.get()));
    // Changed while the target is set. The target still gets its full 40 x 30 below, and the
    // window uses 40 x 30 once the target is cleared.
    R().SetViewport(0, 0, 40, 30);
    ASSERT_TRUE(R().SetRenderTarget(nullptr));
    DrawPattern(*target);
    std::vector<std::uint32_t> pixels(40 * 30);
    // The size argument is in bytes: 40 * 30 * 4 = 4800.
    ASSERT_TRUE(target->ReadPixels(pixels.data(), pixels.size() * 4));
    // Index 0 is red and the last index is green, so ReadPixels returns the top row first.
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(pixels[29 * 40 + 39] & 0xFFFFFFu, 0x00FF00u);
    ASSERT_TRUE(R().BeginFrame());
    R().FillRect(0, 0, 40, 30, 0xFFFFFFFF);
    // The 40 x 30 viewport sits at the window's bottom-left corner: (0, 59) turns white while the
    // top-left (0, 0) stays black.
    EXPECT_EQ(mGl.Rgb(0, 59), 0xFFFFFFu) << "the 40 x 30 game fills the window's bottom-left 40 x 30 pixels";
    EXPECT_EQ(mGl.Rgb(0, 0), 0u);
    R().EndFrame();
    // Puts the window's viewport back to its whole 80 x 60.
    R().SetViewport(0, 0, 80, 60);
}

// A target larger than the window (the game's back target in full screen on
// a smaller display, or with the window's viewport scaled down) takes
// whatever is drawn into any part of it: rectangles and pictures beyond the
// window's size and beyond its viewport are there, and ones wholly outside
// the target still leave it untouched.
TEST_F(GlRenderTargets, TargetLargerThanTheWindowTakesDrawsBeyondTheWindowsSize)
{
    auto picture = std::dynamic_pointer_cast<GlImage>(R().CreateImage());
    const std::vector<std::uint32_t> yellow(16 * 16, 0xFFFFFF00u);
    // An opaque yellow 16 x 16 picture (0xAARRGGBB).
    ASSERT_TRUE(picture->CreateFromPixels(yellow.data(), 16, 16));
    for (const int viewportWidth : {80, 40}) {
        SCOPED_TRACE(viewportWidth);
        // First the full 80 x 60 viewport, then 40 x 30 (60 * 40 / 80 = 30).
        R().SetViewport(0, 0, viewportWidth, 60 * viewportWidth / 80);
        auto target = MakeTarget(160, 120);
        ASSERT_TRUE(R().SetRenderTarget(target.get()));
        ASSERT_TRUE(R().BeginFrame());
        // Covers x 100..139 and y 70..99, wholly beyond the 80 x 60 window.
        R().FillRect(100, 70, 40, 30, 0xFFFF0000);
        R().FillRect(10, 100, 20, 10, 0xFF00FF00);
        // Covers x 130..145 and y 90..105, still inside the 160 x 120 target.
        R().DrawImage(picture.get(), 130, 90, 0xFFFFFFFFu);
        // Starts at x = 160, just past the target's right edge, so at(159, 20) must stay black.
        R().DrawImage(picture.get(), 160, 20, 0xFFFFFFFFu);
        // Spans x -30..-1, wholly left of the target, so at(0, 15) stays black.
        R().FillRect(-30, 10, 30, 10, 0xFF0000FF);
        ASSERT_TRUE(R().EndFrame());
        ASSERT_TRUE(R().SetRenderTarget(nullptr));
        std::vector<std::uint32_t> pixels(160 * 120);
        ASSERT_TRUE(target->ReadPixels(pixels.data(), pixels.size() * 4));
        // Masks off alpha, so each check compares colour only.
        const auto at = [&pixels](int x, int y) { return pixels[static_cast<size_t>(y) * 160 + x] & 0xFFFFFFu; };
        EXPECT_EQ(at(100, 70), 0xFF0000u);
        EXPECT_EQ(at(129, 99), 0xFF0000u);
        EXPECT_EQ(at(15, 105), 0x00FF00u);
        EXPECT_EQ(at(130, 90), 0xFFFF00u);
        EXPECT_EQ(at(145, 105), 0xFFFF00u);
        EXPECT_EQ(at(159, 20), 0u);
        EXPECT_EQ(at(0, 15), 0u);
    }
    R().SetViewport(0, 0, 80, 60);
}

TEST_F(GlRenderTargets, TargetsChangeOnlyBetweenFrames)
{
    auto target = MakeTarget(40, 30);
    ASSERT_TRUE(R().BeginFrame());
    // Refused inside a frame. The frame is still ended so the next steps run between frames.
    EXPECT_FALSE(R().SetRenderTarget(target.get()));
    R().EndFrame();
    auto plain = std::dynamic_pointer_cast<GlImage>(R().CreateImage());
    const std::uint32_t pixel = 0xFFFFFFFF;
    plain->CreateFromPixels(&pixel, 1, 1);
    // An image made from pixels is not a render target, so it is refused even between frames.
    EXPECT_FALSE(R().SetRenderTarget(plain.get()));
    EXPECT_TRUE(R().SetRenderTarget(target.get()));
    EXPECT_TRUE(R().SetRenderTarget(nullptr));
}

TEST_F(GlRenderTargets, ScreenshotOfTheTargetIsAnUprightBmp)
{
    auto target = MakeTarget(40, 30);
    DrawPattern(*target);
    int w = 0;
    int h = 0;
    // Reports the target's pixel size, 40 x 30, not the padded 64 x 32 texture.
    ASSERT_TRUE(target->GetSizeIfLoaded(&w, &h));
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    ASSERT_TRUE(target->ReadPixels(pixels.data(), pixels.size() * 4));
    TestSupport::ScratchFolder folder;
    const std::string path = folder.PathOf("Screenshot.bmp");
    // The row stride is w * 4 bytes. The file is then read back top row first and must equal the
    // pattern.
    ASSERT_TRUE(WriteBmp24(pixels.data(), w, h, w * 4, path.c_str(), true));
    int bmpWidth = 0;
    int bmpHeight = 0;
    const std::vector<std::uint32_t> bmp = ReadBmp24(path, bmpWidth, bmpHeight);
    ASSERT_EQ(bmpWidth, 40);
    ASSERT_EQ(bmpHeight, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(bmp[static_cast<size_t>(y) * 40 + x], PatternAt(x, y)) << x << "," << y;
}

TEST_F(GlRenderTargets, TextureDumpIsUprightForUploadedAndPendingTextures)
{
    auto image = std::dynamic_pointer_cast<GlImage>(R().CreateImage());
    // 0xAARRGGBB, row-major with the top row first: red, green on top; blue, white below.
    const std::uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    ASSERT_TRUE(image->CreateFromPixels(pixels, 2, 2));
    TestSupport::ScratchFolder folder;
    GlTexture* texture = image->GetGlTexture();
    // The first pass dumps before any upload, from pixels still held on the CPU side (IsRealized
    // false). The second pass dumps after Upload. Both must give the same upright BMP.
    for (bool uploaded : {false, true}) {
        SCOPED_TRACE(uploaded);
        if (uploaded) {
            ASSERT_TRUE(texture->Upload());
        }
        EXPECT_EQ(texture->IsRealized(), uploaded);
        const std::string path = folder.PathOf(uploaded ? "up.bmp" : "cpu.bmp");
        ASSERT_TRUE(texture->DumpToBmp(path));
        int w = 0;
        int h = 0;
        const std::vector<std::uint32_t> bmp = ReadBmp24(path, w, h);
        ASSERT_EQ(bmp.size(), 4u);
        EXPECT_EQ(bmp, (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    }
    std::uint32_t out[4];
    // Width 2 starting at x = 1 reaches column 2 of a 2-wide texture, so the read is refused.
    EXPECT_FALSE(texture->ReadPixels(1, 0, 2, 1, out)) << "reaches past the right edge";
}

TEST_F(GlRenderTargets, FramebufferRefusesRepeatedBindsWrongSizesAndUnboundReads)
{
    GlFramebuffer framebuffer;
    ASSERT_TRUE(framebuffer.CreateWithDepth(256, 256));
    std::uint8_t pixel[4];
    // Reading before Bind is refused.
    EXPECT_FALSE(framebuffer.ReadPixels(0, 0, 1, 1, pixel));
    ASSERT_TRUE(framebuffer.Bind());
    // A second Bind while already bound is refused.
    EXPECT_FALSE(framebuffer.Bind());
    auto texture = std::dynamic_pointer_cast<GlTexture>(R().CreateTexture());
    ASSERT_TRUE(texture->MakeBlank(512, 512));
    ASSERT_TRUE(texture->Upload());
    // A 512 x 512 texture does not match the 256 x 256 framebuffer, so attaching it is refused.
    EXPECT_FALSE(framebuffer.AttachTexture(texture.get()));
    EXPECT_TRUE(framebuffer.Unbind());
    // Only the first Unbind after a Bind succeeds.
    EXPECT_FALSE(framebuffer.Unbind());
}

} // namespace
