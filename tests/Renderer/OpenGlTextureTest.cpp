// Textures and images of the OpenGL renderer seen through drawn pixels:
// PVR files, atlas pieces (also stored rotated), reloading an uploaded image,
// frame statistics, forced linear filtering, orientation and pixel snapping.
#include "Renderer/Graphics.h"
#include "Renderer/OpenGl/GlCombiner.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Renderer/SimpleFont.h"
#include "Support/GlTestWindow.h"
#include "Support/ImageEncoders.h"
#include "Support/MountedScratchFolder.h"
#include "Support/ResourceFiles.h"
#include "Support/TextureFileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Vela;
using TestSupport::GlTestWindow;

namespace {

// Colours as 0xRRGGBB, the form that mGl.Rgb values are compared against.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

class GlTextures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests write files into the scratch folder and load them by relative name, so it must be
        // mounted before anything loads.
        ASSERT_TRUE(mFolder.IsMounted());
        ASSERT_TRUE(mGl.Started());
    }

    GlWinRenderer& R() { return mGl.Renderer(); }
    std::shared_ptr<GlImage> NewImage() { return std::dynamic_pointer_cast<GlImage>(R().CreateImage()); }

    // A 4 x 2 PNG: top row red, green, green, green; bottom row blue, white, white, white.
    void WriteCornerPng(const std::string& name)
    {
        TestSupport::PngSpec spec;
        spec.width = 4;
        spec.height = 2;
        // Listed top row first, left to right.
        const std::uint32_t rgb[8] = {kRed, kGreen, kGreen, kGreen, kBlue, kWhite, kWhite, kWhite};
        for (std::uint32_t c : rgb) {
            // Each colour becomes R, G, B bytes followed by an opaque alpha of 0xFF.
            spec.rows.push_back(static_cast<std::uint8_t>(c >> 16));
            spec.rows.push_back(static_cast<std::uint8_t>(c >> 8));
            spec.rows.push_back(static_cast<std::uint8_t>(c));
            spec.rows.push_back(0xFF);
        }
        mFolder.Write(name, TestSupport::EncodePng(spec));
    }

    // The corner PNG drawn at (x, y) shows its four pixel kinds.
    void ExpectCornerPicture(int x, int y)
    {
        EXPECT_EQ(mGl.Rgb(x, y), kRed);
        EXPECT_EQ(mGl.Rgb(x + 3, y), kGreen);
        EXPECT_EQ(mGl.Rgb(x, y + 1), kBlue);
        EXPECT_EQ(mGl.Rgb(x + 3, y + 1), kWhite);
        // The black pixels just right of and below the 4 x 2 picture show it was drawn at its own
        // size.
        EXPECT_EQ(mGl.Rgb(x + 4, y), 0u);
        EXPECT_EQ(mGl.Rgb(x, y + 2), 0u);
    }

    // A PVR file with the format byte and pixels given.
    void WritePvr(const std::string& name, std::uint32_t format, int bitsPerPixel, int w, int h,
                  const std::vector<std::uint8_t>& pixels)
    {
        // A 52-byte header followed by the pixel bytes. Fields are little-endian: header size at
        // 0, height at 4, width at 8, format at 16, data size at 20, bits per pixel at 24, a tag
        // at 44 and the surface count at 48. All other fields stay zero.
        std::vector<std::uint8_t> file(52, 0);
        TestSupport::PutLE32(file, 0, 52);
        TestSupport::PutLE32(file, 4, static_cast<std::uint32_t>(h));
        TestSupport::PutLE32(file, 8, static_cast<std::uint32_t>(w));
        TestSupport::PutLE32(file, 16, format);
        TestSupport::PutLE32(file, 20, static_cast<std::uint32_t>(pixels.size()));
        TestSupport::PutLE32(file, 24, static_cast<std::uint32_t>(bitsPerPixel));
        TestSupport::PutLE32(file, 44, 0x21525650);
        TestSupport::PutLE32(file, 48, 1);
        file.insert(file.end(), pixels.begin(), pixels.end());
        mFolder.Write(name, file);
    }

    TestSupport::MountedScratchFolder mFolder;
    GlTestWindow mGl{80, 80};
};

TEST_F(GlTextures, AdoptedPixelsBecomeTheTexturesOwnWithoutACopy)
{
    const auto texture = std::dynamic_pointer_cast<GlTexture>(R().CreateTexture());
    ASSERT_NE(texture, nullptr);
    // A zero-filled 4 x 2 pixel array.
    PixelArray pixels(new std::uint32_t[4 * 2]());
    const std::uint32_t* const decoded = pixels.get();
    ASSERT_TRUE(texture->AdoptPixels(pixels, 4, 2));
    // AdoptPixels takes ownership and leaves the caller's PixelArray null. The texture then points
    // at the same memory, 4 * 2 * 4 = 32 bytes.
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(texture->GetPixels(), reinterpret_cast<const std::uint8_t*>(decoded));
    EXPECT_EQ(texture->GetByteSize(), 4 * 2 * 4);
}

TEST_F(GlTextures, PvrFileReplacesPendingPixelsAndDrawsInItsFormat)
{
    // 2 x 1 RGBA8888 (red, green) and 2 x 1 RGBA4444 (blue, white).
    WritePvr("eight.pvr", 0x12, 32, 2, 1, {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF});
    // Two bytes per pixel at 16 bits: per the cases below, the first pair draws blue and the
    // second white.
    WritePvr("four.pvr", 0x10, 16, 2, 1, {0xFF, 0x00, 0xFF, 0xFF});
    struct Case {
        const char* name;
        int type;
        std::uint32_t left, right;
    };
    const Case cases[] = {{"eight", TextureRgba8888, kRed, kGreen}, {"four", TextureRgba4444, kBlue, kWhite}};
    int y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = NewImage();
        // The 8 x 8 blank texture's pending pixels are replaced by the file, so the texture then
        // reports 2 x 1.
        auto texture = std::dynamic_pointer_cast<GlTexture>(image->CreateBlankTexture(8, 8));
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->Load(c.name, 0, 0, 0));
        EXPECT_EQ(texture->GetWidth(), 2);
        EXPECT_EQ(texture->GetHeight(), 1);
        EXPECT_EQ(texture->GetType(), c.type);
        // Loading alone does not upload. The first draw does, so IsRealized is true after the
        // frame.
        EXPECT_FALSE(texture->IsRealized());
        // The load went through the texture, so the image's pixel size and UVs are set to 2 x 1 by
        // hand.
        image->SetPixelSize(2, 1);
        image->UpdateUVs();
        ASSERT_TRUE(R().BeginFrame());
        DrawParams params;
        params.flags = DrawParams::kWidth | DrawParams::kHeight;
        // Drawn 16 x 4, so each texel is 8 pixels wide: x = 2 falls in the left texel and x = 12
        // in the right.
        params.width = 16;
        params.height = 4;
        R().DrawImageEx(image.get(), 0, static_cast<float>(y), &params);
        EXPECT_EQ(mGl.Rgb(2, y + 1), c.left);
        EXPECT_EQ(mGl.Rgb(12, y + 1), c.right);
        R().EndFrame();
        EXPECT_TRUE(texture->IsRealized());
        // Each case draws 8 rows lower than the one before.
        y += 8;
    }
    auto texture = std::dynamic_pointer_cast<GlTexture>(R().CreateTexture());
    EXPECT_FALSE(texture->Load("absent", 0, 0, 0));
    // A failed load leaves the generation at 0.
    EXPECT_EQ(texture->GetGeneration(), 0);
}

TEST_F(GlTextures, AtlasPiecesAreDrawnUprightAlsoWhenStoredTurned)
{
    WriteCornerPng("piece.png");
    auto atlas = std::dynamic_pointer_cast<GlTexture>(R().CreateTexture());
    // A 16 x 16 atlas, not yet uploaded, that both pieces are loaded into.
    ASSERT_TRUE(atlas->MakeBlank(16, 16));
    auto plain = NewImage();
    auto turned = NewImage();
    // The plain piece is placed at (0, 4) and the turned one at (8, 4), stored rotated. Both are 4
    // x 2.
    for (const auto& [image, x, rotated] : {std::make_tuple(plain, 0, false), std::make_tuple(turned, 8, true)}) {
        ASSERT_TRUE(image->SetTexture(atlas));
        image->SetAtlasPlacement(x, 4, rotated, 4, 2);
        ASSERT_TRUE(image->LoadFromFile("piece.png", nullptr));
        EXPECT_TRUE(image->IsInAtlas());
        EXPECT_EQ(image->GetTexture(), atlas);
    }
    ASSERT_TRUE(R().BeginFrame());
    R().DrawImage(plain.get(), 10, 10, 0xFFFFFFFF);
    R().DrawImage(turned.get(), 20, 10, 0xFFFFFFFF);
    ExpectCornerPicture(10, 10);
    ExpectCornerPicture(20, 10);
    // Both pieces live in one texture: counted once, and shared.
    EXPECT_EQ(R().GetFrameTextureBytes(), 16 * 16 * 4);
    EXPECT_EQ(R().GetFrameSharedTextureCount(), 1);
    R().EndFrame();

    std::vector<std::uint32_t> upright(8);
    // The turned piece reads back upright as 4 x 2: index 0 is its top-left (red) and index 4
    // starts the second row (blue).
    ASSERT_TRUE(turned->ReadPixels(upright.data(), upright.size() * 4));
    EXPECT_EQ(upright[0] & 0xFFFFFFu, kRed);
    EXPECT_EQ(upright[4] & 0xFFFFFFu, kBlue);

    // The atlas is uploaded now: a piece loaded again becomes an image of its own.
    ASSERT_TRUE(atlas->IsRealized());
    // With the atlas already uploaded, loading again moves the piece into a texture of its own.
    // The atlas keeps its GL name.
    ASSERT_TRUE(turned->LoadFromFile("piece.png", nullptr));
    EXPECT_FALSE(turned->IsInAtlas());
    EXPECT_NE(turned->GetTexture(), atlas);
    EXPECT_NE(atlas->GetName(), 0u);
}

TEST_F(GlTextures, ReloadingAnUploadedImageLeavesTheOldTextureToItsHolders)
{
    WriteCornerPng("a.png");
    auto image = NewImage();
    ASSERT_TRUE(image->LoadFromFile("a.png", nullptr));
    ASSERT_TRUE(R().BeginFrame());
    // An empty frame is enough to upload the image's texture.
    R().EndFrame();
    const std::shared_ptr<ImageTexture> old = image->GetTexture();
    ASSERT_TRUE(old->IsRealized());
    // The reload gives the image a new texture. The old one stays uploaded for whoever still holds
    // it.
    ASSERT_TRUE(image->LoadFromFile("a.png", nullptr));
    EXPECT_NE(image->GetTexture(), old);
    EXPECT_TRUE(old->IsRealized());
    ASSERT_TRUE(R().BeginFrame());
    R().DrawImage(image.get(), 5, 5, 0xFFFFFFFF);
    ExpectCornerPicture(5, 5);
    R().EndFrame();
}

// A w x h texture, left half black and right half white, drawn 64 pixels wide.
std::vector<std::uint32_t> DrawHalves(GlWinRenderer& r, GlImage& image, int y)
{
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight;
    params.width = 64;
    params.height = 2;
    r.DrawImageEx(&image, 0, static_cast<float>(y), &params);
    std::vector<std::uint32_t> row(64);
    // Reads back the first of the two drawn rows.
    r.ReadFramePixels(0, y, 64, 1, row.data());
    return row;
}

bool HasGradient(const std::vector<std::uint32_t>& row)
{
    // A blue channel that is neither 0 nor 0xFF means black and white texels were mixed, i.e.
    // linear filtering.
    for (std::uint32_t p : row)
        if ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF)
            return true;
    return false;
}

std::shared_ptr<GlImage> Halves(GlWinRenderer& r, int w, int h)
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = x < w / 2 ? 0xFF000000u : 0xFFFFFFFFu;
    auto image = std::dynamic_pointer_cast<GlImage>(r.CreateImage());
    image->CreateFromPixels(pixels.data(), w, h);
    return image;
}

TEST_F(GlTextures, ForcedLinearFilteringSkipsTinyTexturesAndThenStays)
{
    auto narrow = Halves(R(), 4, 64);
    auto square = Halves(R(), 8, 8);
    auto other = Halves(R(), 2, 1);
    ASSERT_TRUE(R().BeginFrame());
    R().SetForceLinearFilter(true);
    // The 4 x 64 texture is too narrow, so forced linear filtering is not applied to it and the
    // draw stays sharp.
    EXPECT_FALSE(HasGradient(DrawHalves(R(), *narrow, 0))) << "4 pixels wide: the requested point filter stays";
    EXPECT_TRUE(HasGradient(DrawHalves(R(), *square, 4)));
    R().SetForceLinearFilter(false);
    // With forcing off, this draw still filters linearly. Only explicit point filters below turn
    // it back to sharp.
    EXPECT_TRUE(HasGradient(DrawHalves(R(), *other, 8))) << "the stage keeps linear filtering";
    R().SetMinFilter(kFilterPoint);
    R().SetMagFilter(kFilterPoint);
    EXPECT_FALSE(HasGradient(DrawHalves(R(), *other, 12)));
    R().EndFrame();
}

TEST_F(GlTextures, OrientationTurnsTheWindowPictureAndNegativeTurnsAreIgnored)
{
    ASSERT_TRUE(R().BeginFrame());
    // A negative orientation is ignored, so the rectangle stays at the top left.
    R().SetOrientation(-1);
    R().FillRect(0, 0, 10, 10, 0xFFFF0000);
    EXPECT_EQ(mGl.Rgb(0, 0), kRed);
    R().EndFrame();
    // Set between frames. With it, the rectangle at the top left shows up in the opposite corner,
    // covering 70..79 on both axes.
    R().SetOrientation(2);
    ASSERT_TRUE(R().BeginFrame());
    R().FillRect(0, 0, 10, 10, 0xFFFF0000);
    EXPECT_EQ(mGl.Rgb(0, 0), 0u);
    EXPECT_EQ(mGl.Rgb(79, 79), kRed);
    EXPECT_EQ(mGl.Rgb(70, 70), kRed);
    EXPECT_EQ(mGl.Rgb(69, 69), 0u);
    R().EndFrame();
    R().SetOrientation(0);
}

TEST_F(GlTextures, SnappedQuadsStartOnWholeDevicePixelsAndTakeTheCelWidth)
{
    struct Case {
        float scale;
        int imageSide;
        float x, y, size;
        int left, top, side;
    };
    // Scale 1.25: x 10.3 * 1.25 = 12.875 starts on pixel 13, y 20.7 * 1.25 = 25.875 starts on 26,
    // and the 50-pixel side is kept. Scale 2: (5, 5) becomes (10, 10).
    const Case cases[] = {
        {1.25f, 40, 10.3f, 20.7f, 40.0f, 13, 26, 50}, // 50 is far from the cel width 40
        {2.0f, 41, 5.0f, 5.0f, 20.4f, 10, 10, 41},    // 40.8 is within 0.9 of 41
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        std::vector<std::uint32_t> white(static_cast<size_t>(c.imageSide) * c.imageSide, 0xFFFFFFFF);
        auto image = NewImage();
        ASSERT_TRUE(image->CreateFromPixels(white.data(), c.imageSide, c.imageSide));
        ASSERT_TRUE(R().BeginFrame());
        // Display scale and snapping are set inside the frame and reset right after the draw, so
        // only this quad is affected.
        R().SetDisplayScale(c.scale, c.scale);
        R().SetPixelSnapping(true);
        DrawParams params;
        params.flags = DrawParams::kWidth | DrawParams::kHeight;
        params.width = c.size;
        params.height = c.size;
        R().DrawImageEx(image.get(), c.x, c.y, &params);
        R().SetPixelSnapping(false);
        R().SetDisplayScale(1.0f, 1.0f);
        // The first pixel is white, the pixels left of and above it are black, and the side ends
        // exactly after c.side pixels.
        EXPECT_EQ(mGl.Rgb(c.left, c.top), kWhite);
        EXPECT_EQ(mGl.Rgb(c.left - 1, c.top), 0u);
        EXPECT_EQ(mGl.Rgb(c.left, c.top - 1), 0u);
        EXPECT_EQ(mGl.Rgb(c.left + c.side - 1, c.top + c.side - 1), kWhite);
        EXPECT_EQ(mGl.Rgb(c.left + c.side, c.top), 0u);
        EXPECT_EQ(mGl.Rgb(c.left, c.top + c.side), 0u);
        R().EndFrame();
    }
}

TEST_F(GlTextures, CombinerLeavesAlphaBlendingOnAndLaterDrawsUseOneStage)
{
    const std::uint32_t texel = 0xFFFFFFFF;
    auto first = NewImage();
    auto second = NewImage();
    first->CreateFromPixels(&texel, 1, 1);
    second->CreateFromPixels(&texel, 1, 1);
    auto combiner = std::dynamic_pointer_cast<GlCombiner>(R().CreateCombiner());
    combiner->SetParts(first.get(), second.get());
    combiner->SetPixelSize(4, 4);
    ASSERT_TRUE(R().BeginFrame());
    R().SetBlendFunc(kBlendSrcAlpha, kBlendOne);
    // The blend function is set to source alpha / one and blending is disabled before the combiner
    // draw.
    R().EnableBlending(false);
    R().DrawCombiner(combiner.get(), 0, 0, 0xFFFFFFFF);
    int source = 0;
    int destination = 0;
    // After the combiner draw the blend function reads back as source alpha / inverse source
    // alpha.
    R().GetBlendFunc(&source, &destination);
    EXPECT_EQ(source, kBlendSrcAlpha);
    EXPECT_EQ(destination, kBlendInvSrcAlpha);
    R().SetTextureStage(1);
    EXPECT_NE(R().GetActiveStage(), 0);
    R().SetTextureStage(0);
    R().DisableStagesFrom(GlRenderer::kMaxStages);
    R().FillRect(10, 0, 4, 4, 0x80FF0000);
    // Half-transparent red over black gives 0x800000, which needs alpha blending to be on. The
    // second stage's texture does not show in the result.
    EXPECT_EQ(mGl.Rgb(11, 1), 0x800000u);
    R().EndFrame();
}

TEST_F(GlTextures, AnImageDrawIsNotModulatedByATextureLeftOnALaterStage)
{
    const std::uint32_t grey = 0xFF808080;
    // Not square: drawn as triangles, through the stages (a point sprite has a program of its own).
    const std::uint32_t green[2] = {0xFF00FF00, 0xFF00FF00};
    auto left = NewImage();
    auto image = NewImage();
    left->CreateFromPixels(&grey, 1, 1);
    image->CreateFromPixels(green, 2, 1);
    ASSERT_TRUE(R().BeginFrame());
    // A grey texture is left bound on stage 1 while stage 0 becomes active again.
    ASSERT_TRUE(R().SetTextureStage(1));
    R().SetTexture(left.get());
    R().SetTextureStage(0);
    // The image draw lets go of stage 1's texture before its quad is drawn.
    R().DrawImage(image.get(), 10, 0, 0xFFFFFFFF);
    // Pure green shows that stage 1's grey did not darken the image.
    EXPECT_EQ(mGl.Rgb(10, 0), kGreen);
    R().EndFrame();
}

TEST_F(GlTextures, BitmapFontTextIsDrawnFromItsGlyphs)
{
    // The sample font: 'A' is the 9 x 14 rectangle at (0, 0) of its image,
    // 'B' the 11 x 14 one at (10, 0); everything else is transparent.
    mFolder.Write("fonts/Sample.txt", [] {
        // The font description is copied from the test data into the mounted folder so the font
        // can load it by relative path.
        const std::string text = TestSupport::ReadTestData("fonts/Sample.txt");
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    TestSupport::PngSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.rows.assign(64 * 32 * 4, 0);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 21; ++x) {
            // Column 9 stays transparent, separating 'A' (columns 0-8, white) from 'B' (columns
            // 10-20, red, with green and blue left at zero).
            if (x == 9)
                continue;
            std::uint8_t* p = &spec.rows[(static_cast<size_t>(y) * 64 + x) * 4];
            p[0] = 0xFF;
            p[1] = x < 9 ? 0xFF : 0;
            p[2] = x < 9 ? 0xFF : 0;
            p[3] = 0xFF;
        }
    mFolder.Write("fonts/_sample.png", TestSupport::EncodePng(spec));
    SimpleFont font;
    // The font asks for each image by path. It is loaded through the renderer, and a failed load
    // yields null.
    font.SetImageSource([this](const std::string& path) {
        std::shared_ptr<Image> image = R().CreateImage();
        return image->LoadFromFile(path.c_str(), nullptr) ? image : nullptr;
    });
    ASSERT_TRUE(font.Load(nullptr, "fonts/Sample.txt"));

    ASSERT_TRUE(R().BeginFrame());
    Graphics graphics;
    graphics.SetFont(&font);
    graphics.SetColor(Color(255, 255, 255));
    // Baseline 20: the glyphs' tops are at 20 - ascent 13 + offset 2 = 9.
    graphics.DrawString(L"AB", 10, 20, -1, nullptr);
    // 'A' spans x 10..18 and y 9..22 (14 rows), so (19, 15) and the rows just above and below are
    // black.
    EXPECT_EQ(mGl.Rgb(10, 9), kWhite);
    EXPECT_EQ(mGl.Rgb(18, 22), kWhite);
    EXPECT_EQ(mGl.Rgb(19, 15), 0u);
    EXPECT_EQ(mGl.Rgb(10, 8), 0u);
    EXPECT_EQ(mGl.Rgb(10, 23), 0u);
    // 'B' one advance (10) and its own offset (1) further.
    EXPECT_EQ(mGl.Rgb(21, 9), kRed);
    EXPECT_EQ(mGl.Rgb(31, 22), kRed);
    EXPECT_EQ(mGl.Rgb(32, 15), 0u);
    R().EndFrame();
}

} // namespace
