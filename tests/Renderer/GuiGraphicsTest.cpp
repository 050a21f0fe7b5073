// The recording drawing context: what is recorded, and that replay draws each
// command under its own state and then restores the state before the replay.
#include "Support/InstalledRenderer.h"
#include "Support/RecordingFont.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"

#include "Renderer/GuiGraphics.h"

#include <gtest/gtest.h>

using namespace Vela;
using TestSupport::RecordingRenderer;

namespace {

class GuiGraphicsTest : public ::testing::Test {
protected:
    // Each test starts from an empty command list and an empty renderer log. GetGuiGraphics hands
    // out one shared instance, which keeps its commands, as the last test shows, so leftovers
    // would otherwise reach the next test's replay.
    void SetUp() override
    {
        renderer->Init(nullptr, 1024, 768);
        const std::uint32_t pixels[4] = {};
        // A 2 x 2 image of zeroed pixels for the image commands to draw.
        image.CreateFromPixels(pixels, 2, 2);
        image.OnLoaded("images/dot.png", "");
        gui = GetGuiGraphics(&frame);
        gui->ClearCommands();
        renderer->Clear();
    }

    TestSupport::InstalledRenderer<RecordingRenderer> renderer;
    TestSupport::TestImage image;
    Graphics frame;
    GuiGraphics* gui = nullptr;
};

} // namespace

TEST_F(GuiGraphicsTest, RecordingSendsNothingUntilReplay)
{
    // Five of these ten calls only change state. Only the five draw calls add commands, and the
    // renderer sees nothing while they are recorded.
    gui->SetTranslation(10, 20);
    gui->SetColor(Color(1, 2, 3, 255));
    gui->SetClipRect(0, 0, 50, 50);
    gui->SetDrawMode(1);
    gui->SetLinearFilter(false);
    gui->DrawImage(&image, 1, 1);
    gui->DrawImageTransformed(&image, Matrix3(), 0, 0);
    gui->FillRect(0, 0, 4, 4);
    gui->DrawRect(0, 0, 4, 4);
    gui->DrawLine(0, 0, 4, 4);
    EXPECT_FALSE(gui->IsImmediate());
    EXPECT_TRUE(renderer->log.empty());
    EXPECT_TRUE(renderer->prims.empty());
    EXPECT_TRUE(renderer->lines.empty());

    const std::vector<GuiCommand>& commands = gui->GetCommands();
    ASSERT_EQ(commands.size(), 5u);
    const int kinds[] = {GuiCommand::kImage, GuiCommand::kImageMatrix, GuiCommand::kFillRectMatrix, GuiCommand::kRect,
                         GuiCommand::kLine};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(commands[i].kind, kinds[i]);
    // Positions are stored with the translation applied, the state whole.
    EXPECT_EQ(commands[0].x, 11.0f);
    // Each command carries a copy of the state at the time it was recorded: the clip width 50, and
    // draw mode 1, which shows here as a kBlendOne destination.
    EXPECT_EQ(commands[0].state.clipRect.width, 50.0f);
    EXPECT_EQ(commands[0].state.blendDestination, kBlendOne);
    // The line's second point is stored translated as well: 4 + 10 gives 14.
    EXPECT_EQ(commands[4].w, 14.0f);

    // Replay empties the list and stays in recording mode. The image, the matrix image and the
    // filled rect reach the renderer as three primitives; the outlined rect and the line together
    // give two line entries.
    gui->Replay();
    EXPECT_FALSE(gui->IsImmediate());
    EXPECT_TRUE(gui->GetCommands().empty());
    ASSERT_EQ(renderer->prims.size(), 3u);
    EXPECT_EQ(renderer->prims[0].x, 11.0f);
    // Color(1, 2, 3, 255) packs to ARGB 0xFF010203.
    EXPECT_EQ(renderer->prims[0].argb, 0xFF010203u);
    EXPECT_EQ(renderer->draws[0].blendDestination, kBlendOne);
    EXPECT_EQ(renderer->lines.size(), 2u);
}

TEST_F(GuiGraphicsTest, EachCommandReplaysInItsOwnClipThenThePriorStateReturns)
{
    // Fetching again after setting the frame's clip gives the shared instance the frame's state,
    // so the state before recording is the full screen.
    frame.SetClipRect(0, 0, 1024, 768);
    gui = GetGuiGraphics(&frame);
    gui->SetClipRect(0, 0, 100, 100);
    // The fill spans 50..150, but its clip ends at 100, and the checks below require the quad's
    // own vertices to stay within that clip.
    gui->FillRect(50, 50, 100, 100);
    gui->SetClipRect(200, 200, 10, 10);
    gui->SetColor(Color(0, 0, 255, 255));
    gui->FillRect(150, 150, 100, 100);
    gui->SetClipRect(300, 300, 5, 5); // the state current before replay

    gui->Replay();
    ASSERT_EQ(renderer->draws.size(), 2u);
    EXPECT_EQ(renderer->draws[0].clip.width, 100.0f);
    // The first fill was recorded before any SetColor, so it draws in opaque black.
    for (const QuadVertex& v : renderer->draws[0].vertices) {
        EXPECT_LE(v.x, 100.0f);
        EXPECT_EQ(v.argb, 0xFF000000u);
    }
    EXPECT_EQ(renderer->draws[1].clip.x, 200.0f);
    // The fill over 150..250 against the clip 200..210 leaves vertices only inside 200..210, in
    // the blue set just before it was recorded.
    for (const QuadVertex& v : renderer->draws[1].vertices) {
        EXPECT_GE(v.x, 200.0f);
        EXPECT_LE(v.x, 210.0f);
        EXPECT_EQ(v.argb, 0xFF0000FFu);
    }
    // After replay, both the renderer and the recorder carry the clip that was current before
    // replay, not the last command's clip.
    EXPECT_EQ(renderer->GetClipRect().x, 300.0f);
    EXPECT_EQ(renderer->GetClipRect().width, 5.0f);
    EXPECT_EQ(gui->GetClipRect().x, 300.0f);
}

TEST_F(GuiGraphicsTest, PositionedBatchesReplayAsCentredMatrixQuads)
{
    gui->SetTranslation(5, 5);
    // Entry 0 is 4 x 6 with half its source width; entry 1 is 2 x 2 at x 100. Fields that are not
    // set keep the struct's defaults.
    ImageBatchEntry entries[2];
    entries[0].x = 10;
    entries[0].y = 20;
    entries[0].w = 4;
    entries[0].h = 6;
    entries[0].srcW = 0.5f;
    entries[0].argb = 0x11223344;
    entries[1].x = 100;
    entries[1].w = 2;
    entries[1].h = 2;
    gui->DrawImageBatch(&image, entries, 2);
    ImageBatchEntry none;
    // A zero-count batch is still recorded as a command, giving two in all, but it draws nothing.
    gui->DrawImageBatch(&image, &none, 0);
    ASSERT_EQ(gui->GetCommands().size(), 2u);

    gui->Replay();
    ASSERT_EQ(renderer->prims.size(), 1u) << "the empty batch is skipped";
    EXPECT_EQ(renderer->prims[0].prim, RecordingRenderer::Prim::QuadBatchMatrix);
    ASSERT_EQ(renderer->draws.size(), 1u);
    const auto& v = renderer->draws[0].vertices;
    // Six vertices per entry, two entries: twelve.
    ASSERT_EQ(v.size(), 12u);
    // Centre (10 + 2 + 5, 20 + 3 + 5): corners 15..19 by 25..31.
    EXPECT_EQ(v[0].x, 15.0f);
    EXPECT_EQ(v[0].y, 25.0f);
    EXPECT_EQ(v[4].x, 19.0f);
    EXPECT_EQ(v[4].y, 31.0f);
    EXPECT_EQ(v[1].u, 0.5f);
    EXPECT_EQ(v[0].argb, 0x11223344u);
    // Entry 1's centre x is 100 + 1 + 5 = 106, so its first corner lies at 105.
    EXPECT_EQ(v[6].x, 105.0f);
}

TEST_F(GuiGraphicsTest, StringsReplayWithTheirStateAndEmptyOnesAreSkipped)
{
    TestSupport::RecordingFont font;
    gui->SetFont(&font);
    gui->SetTranslation(7, 0);
    gui->SetColor(Color(9, 8, 7, 255));
    const Matrix3 moved = Matrix3::MakeTranslation(1, 1);
    // The first string carries a transform; the second string is empty.
    gui->DrawString(L"hello", 30, 40, -1, &moved);
    gui->DrawString(L"", 30, 40, -1, nullptr);
    // Translation and font are reset after recording, so the checks show that replay uses each
    // command's stored state, not the current one.
    gui->SetTranslation(0, 0);
    gui->SetFont(nullptr);
    EXPECT_TRUE(font.calls.empty());
    ASSERT_EQ(gui->GetCommands().size(), 2u);
    EXPECT_EQ(gui->GetCommands()[0].x, 30.0f) << "the caller's position; replay adds the translation";
    ASSERT_TRUE(gui->GetCommands()[0].transform);

    gui->Replay();
    ASSERT_EQ(font.calls.size(), 1u);
    EXPECT_EQ(font.calls[0].text, L"hello");
    EXPECT_EQ(font.calls[0].x, 30.0f);
    // The translation 7 reaches the font separately from the position 30.
    EXPECT_EQ(font.calls[0].translateX, 7.0f);
    EXPECT_EQ(font.calls[0].color, Color(9, 8, 7, 255));
    EXPECT_EQ(font.calls[0].transform.GetTranslation(), VelaVector2(1, 1));
    EXPECT_EQ(gui->GetFont(), nullptr) << "the state before replay returns";
}

TEST_F(GuiGraphicsTest, TheSharedInstanceTakesEachSourcesStateAndKeepsItsCommands)
{
    // One command is recorded through the instance taken for frame.
    gui->FillRect(0, 0, 1, 1);
    Graphics other;
    other.SetTranslation(42, 43);
    // Fetching with another Graphics returns the same pointer, copies that source's translation
    // 42, 43 and keeps the recorded fill.
    GuiGraphics* again = GetGuiGraphics(&other);
    EXPECT_EQ(again, gui);
    EXPECT_EQ(again->GetTranslateX(), 42.0f);
    EXPECT_EQ(again->GetCommands().size(), 1u);
    // Once the commands are cleared, replay has nothing to send.
    again->ClearCommands();
    again->Replay();
    EXPECT_TRUE(renderer->prims.empty());
}
