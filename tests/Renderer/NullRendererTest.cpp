// The null renderer: fixed answers to every query, images that load without
// loading, and whole frames drawn through the drawing context without a device.
#include "Support/InstalledRenderer.h"
#include "Support/RecordingFont.h"

#include "Renderer/Combiner.h"
#include "Renderer/GuiGraphics.h"
#include "Renderer/Image.h"
#include "Renderer/NullRenderer.h"

#include <gtest/gtest.h>

using namespace Vela;

TEST(NullRendererTest, AnswersItsQueriesWithFixedValues)
{
    NullRenderer r;
    EXPECT_TRUE(r.Init(nullptr, 1024, 768));
    EXPECT_TRUE(r.BeginFrame());
    // A second BeginFrame without EndFrame still succeeds.
    EXPECT_TRUE(r.BeginFrame()) << "no frame bookkeeping";
    EXPECT_TRUE(r.EndFrame());
    EXPECT_TRUE(r.SetRenderTarget(nullptr));
    EXPECT_TRUE(r.SetTextureStage(7));
    EXPECT_TRUE(r.SupportsNonPow2Textures());
    EXPECT_FALSE(r.SupportsRenderTargets());
    EXPECT_FALSE(r.IsFullscreen());
    EXPECT_FALSE(r.GetVSync());
    // Asking for vertical sync reports failure and leaves it off.
    EXPECT_FALSE(r.SetVSync(true));
    EXPECT_FALSE(r.GetVSync());
    EXPECT_FALSE(r.GetPixelSnapping());
    EXPECT_EQ(r.GetDisplayOffset(), VelaVector2(1, 1));
    EXPECT_EQ(r.GetDisplayScale(), VelaVector2(1, 1));
    EXPECT_EQ(r.GetClearColor(), 0xFFFFFFFFu);
    EXPECT_EQ(r.GetBlendColor(), 0xFFFFFFFFu);
    EXPECT_EQ(r.GetApiKind(), -1);
    EXPECT_EQ(r.GetAlphaRef(), 255);
    EXPECT_EQ(r.GetFillMode(), 2);
    EXPECT_EQ(r.GetMaxTextureSize(), 2048);
    EXPECT_EQ(r.GetFrameTextureBytes(), 0);
    EXPECT_EQ(r.GetFrameSharedTextureCount(), 0);
    // Each matrix is compared element by element with a default-constructed Matrix4x4.
    const Matrix4x4 identity;
    for (const Matrix4x4* m : {r.GetViewMatrix(), r.GetProjectionMatrix(), r.GetWorldMatrix()})
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m->m[i], identity.m[i]);
    const Rect clip = r.GetClipRect();
    EXPECT_EQ(clip.x + clip.y + clip.width + clip.height, 0.0f);

    // Sentinel values; an unchanged sum shows the getter wrote nothing.
    int x = 11, y = 12, w = 13, h = 14;
    r.SetViewport(0, 0, 800, 600);
    r.GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(x + y + w + h, 11 + 12 + 13 + 14) << "output arguments left as they were";
    int source = 8, destination = 9;
    r.GetBlendFunc(&source, &destination);
    EXPECT_EQ(source, 8);
    EXPECT_EQ(destination, 9);
    EXPECT_TRUE(r.Shutdown());
}

TEST(NullRendererTest, ImagesWithoutAFileStayOnePixelAndHaveNoTexture)
{
    NullRenderer r;
    const std::shared_ptr<Image> image = r.CreateImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixelWidth(), 1);
    // Loading, render targets and pixel uploads all report success without changing the one-pixel
    // size.
    EXPECT_TRUE(image->LoadFromFile("images/anything.png", ""));
    EXPECT_TRUE(image->CreateRenderTarget(256, 256));
    const std::uint32_t pixels[4] = {};
    EXPECT_TRUE(image->CreateFromPixels(pixels, 2, 2));
    EXPECT_EQ(image->GetWidth(), 1.0f);
    EXPECT_EQ(image->GetHeight(), 1.0f);
    EXPECT_TRUE(image->Apply(0));
    EXPECT_EQ(image->GetTexture(), nullptr);
    image->Reset();
    EXPECT_EQ(image->GetWidth(), 1.0f);

    const std::shared_ptr<Combiner> combiner = r.CreateCombiner();
    ASSERT_TRUE(combiner);
    EXPECT_TRUE(combiner->Apply(0));
    EXPECT_EQ(r.CreateTexture(), nullptr);

    // The flagged variant is both draw-disabled and reported as having a valid texture.
    const std::shared_ptr<Image> flagged = r.CreateImageFlagged();
    EXPECT_TRUE(flagged->IsDrawDisabled());
    EXPECT_TRUE(flagged->IsTextureValid());
}

TEST(NullRendererTest, RunsWholeFramesThroughTheDrawingContext)
{
    TestSupport::InstalledRenderer<NullRenderer> renderer;
    ASSERT_TRUE(renderer->Init(nullptr, 1024, 768));
    const std::shared_ptr<Image> image = renderer->CreateImage();
    image->LoadFromFile("images/ward.png", "");
    TestSupport::RecordingFont font;
    Graphics g;
    // 120 frames, each translated one pixel further, repeat the same drawing calls.
    for (int frame = 0; frame < 120; ++frame) {
        renderer->ResetFrameStats();
        ASSERT_TRUE(renderer->BeginFrame());
        renderer->ClearColorBuffer();
        // Balanced by PopState before EndFrame, so state does not pile up across frames.
        g.PushState();
        g.Translate(static_cast<float>(frame), 0);
        g.ClipRect(0, 0, 500, 500);
        g.SetColor(Color(255, 255, 255, 255));
        g.DrawImage(image.get(), 10, 10);
        g.FillRect(0, 0, 10, 10);
        g.SetFont(&font);
        g.DrawString(L"Ward 3", 100, 100, -1, nullptr);
        GuiGraphics* gui = GetGuiGraphics(&g);
        // Clearing first leaves only this frame's command to replay.
        gui->ClearCommands();
        gui->DrawImage(image.get(), 0, 0);
        gui->Replay();
        g.PopState();
        ASSERT_TRUE(renderer->EndFrame());
    }
    // One recorded font call per frame shows that each DrawString reached the font exactly once.
    EXPECT_EQ(font.calls.size(), 120u);
}
