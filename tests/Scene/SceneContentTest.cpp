// What clip contents draw: filled and framed rectangles, images with
// animation cells, reversed play, the finished callback and panning, texts
// from the string table with their layout, and typed values.
#include "Renderer/Graphics.h"
#include "Scene/Clip.h"
#include "Scene/ClipVar.h"
#include "Scene/FrameRenderable.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/WidgetControler.h"
#include "Support/InstalledRenderer.h"
#include "Support/RecordingRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace Vela;
using TestSupport::RecordingRenderer;

namespace {

// Each test gets a recording renderer and scene services. Draw renders a clip at the origin with a
// fresh Graphics, and Count tallies the recorded primitives of one kind.
class SceneContentTest : public ::testing::Test {
protected:
    void Draw(const Clip::ClipPtr& clip)
    {
        Graphics graphics;
        clip->DrawAtOrigin(graphics);
    }

    std::size_t Count(RecordingRenderer::Prim kind) const
    {
        std::size_t n = 0;
        // The comparison adds 1 for each match and 0 otherwise.
        for (const auto& prim : mRenderer->prims)
            n += prim.prim == kind;
        return n;
    }

    TestSupport::InstalledRenderer<RecordingRenderer> mRenderer;
    TestSupport::InstalledSceneServices mServices;
};

// A rectangle is recorded as one FillRectMatrix of its own size, translated to the clip position.
// A new rectangle's fill defaults to black with alpha 170.
TEST_F(SceneContentTest, FilledRectangleIsCentredAndTinted)
{
    auto clip = Clip::Create("rect");
    auto rect = std::make_shared<TRectRenderable>(30.0f, 20.0f);
    EXPECT_EQ(rect->GetFillColor(), Color(0, 0, 0, 170));
    rect->SetFillColor(Color(200, 100, 50, 255));
    clip->SetContent(rect);
    clip->SetPosition(40.0f, 60.0f);
    // In ARGB, 0x80 is alpha 128 and the colour channels are white, so the modulation scales only
    // the fill's alpha.
    clip->SetColorARGB(0x80FFFFFF);
    Draw(clip);
    ASSERT_EQ(mRenderer->prims.size(), 1u);
    const auto& prim = mRenderer->prims[0];
    EXPECT_EQ(prim.prim, RecordingRenderer::Prim::FillRectMatrix);
    EXPECT_EQ(prim.w, 30.0f);
    EXPECT_EQ(prim.h, 20.0f);
    EXPECT_EQ(prim.matrix.GetTranslation().x, 40.0f);
    EXPECT_EQ(prim.matrix.GetTranslation().y, 60.0f);
    EXPECT_EQ(prim.argb, Color::Modulate(Color(200, 100, 50, 255), Color(255, 255, 255, 128)).ToARGB());

    mRenderer->Clear();
    rect->SetDrawEnabled(false);
    Draw(clip);
    EXPECT_TRUE(mRenderer->prims.empty());
}

// "NONE" is never added as an image. Each frame draws one fill rectangle, and each image that
// exists adds four quads: 8 with both images, 4 with one and 0 with neither.
TEST_F(SceneContentTest, FrameDrawsFillEdgesAndCorners)
{
    mServices->AddImage("BORDER", 16, 4);
    mServices->AddImage("CORNER", 8, 8);
    struct Case {
        const char* border;
        const char* corner;
        std::size_t images;
    } cases[] = {{"BORDER", "CORNER", 8}, {"BORDER", "NONE", 4}, {"NONE", "CORNER", 4}, {"NONE", "NONE", 0}};
    for (const auto& c : cases) {
        mRenderer->Clear();
        auto clip = Clip::Create("frame");
        clip->SetContent(std::make_shared<TFrameRenderable>(100.0f, 50.0f, c.border, c.corner));
        Draw(clip);
        EXPECT_EQ(Count(RecordingRenderer::Prim::FillRectMatrix), 1u) << c.border << c.corner;
        EXPECT_EQ(Count(RecordingRenderer::Prim::QuadMatrix), c.images) << c.border << c.corner;
    }
    // The corners sit on the rectangle's corners.
    mRenderer->Clear();
    auto clip = Clip::Create("frame");
    clip->SetContent(std::make_shared<TFrameRenderable>(100.0f, 50.0f, "NONE", "CORNER"));
    Draw(clip);
    std::vector<VelaVector2> corners;
    for (const auto& prim : mRenderer->prims)
        if (prim.prim == RecordingRenderer::Prim::QuadMatrix)
            corners.push_back(prim.matrix.GetTranslation());
    ASSERT_EQ(corners.size(), 4u);
    // A 100 x 50 frame centred on the origin has half extents 50 and 25. Its corners are recorded
    // in this order.
    const VelaVector2 expected[] = {{50, -25}, {50, 25}, {-50, 25}, {-50, -25}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3f) << i;
    }
}

// A plain 32 x 32 image keeps the frame given to PlayFrom but is not animated. A missing image has
// no image, width 0 and no hit.
TEST_F(SceneContentTest, SingleCelImageIsNotAnimated)
{
    mServices->AddImage("STILL", 32, 32);
    TImageExRenderable image("STILL");
    image.PlayFrom(5);
    EXPECT_FALSE(image.IsAnimated());
    EXPECT_EQ(image.GetCurrentFrame(), 5);
    EXPECT_EQ(image.GetWidth(), 32);
    TImageExRenderable missing("MISSING");
    EXPECT_FALSE(missing.GetImage());
    EXPECT_EQ(missing.GetWidth(), 0);
    EXPECT_FALSE(missing.HitTest(0.0f, 0.0f));
}

TEST_F(SceneContentTest, AnimationCellsFollowTheTimeForwardsAndBackwards)
{
    // A 64 x 32 sheet cut into 4 columns and 2 rows gives eight 16 x 16 cels. In this trace each
    // 0.1 second update moves one cel.
    mServices->AddSheet("SHEET", 64, 32, 4, 2, ImageAnimation::kLoop, 10);
    for (bool reverse : {false, true}) {
        auto clip = Clip::Create("anim");
        auto image = std::make_shared<TImageExRenderable>("SHEET");
        image->SetReverse(reverse);
        image->PlayFrom(0);
        clip->SetContent(image);
        std::vector<int> frames;
        // The frame is read after each Draw and before each Update. Forwards runs 0 to 7 and loops
        // back to 0. Reversed play from frame 0 starts at the last cel, 7.
        for (int step = 0; step < 9; ++step) {
            Draw(clip);
            frames.push_back(image->GetCurrentFrame());
            clip->Update(0.1f);
        }
        const std::vector<int> forwards{0, 1, 2, 3, 4, 5, 6, 7, 0};
        const std::vector<int> backwards{7, 6, 5, 4, 3, 2, 1, 0, 7};
        EXPECT_EQ(frames, reverse ? backwards : forwards);
    }
    // The drawn cel: frame 5 is column 1 of row 1 of the 16 x 16 cels.
    mRenderer->Clear();
    auto clip = Clip::Create("anim");
    auto image = std::make_shared<TImageExRenderable>("SHEET");
    image->PlayFrom(5);
    image->Pause();
    clip->SetContent(image);
    Draw(clip);
    ASSERT_EQ(mRenderer->prims.size(), 1u);
    EXPECT_EQ(mRenderer->prims[0].w, 16.0f);
    // Frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so its top-left is at (16, 16).
    EXPECT_NEAR(mRenderer->prims[0].uvs.c[0].x, 16.0f, 1e-4f);
    EXPECT_NEAR(mRenderer->prims[0].uvs.c[0].y, 16.0f, 1e-4f);
}

// Frames beyond the sheet wrap through its cels both ways: below zero the
// count goes back from the last cel instead of stopping at the first.
TEST_F(SceneContentTest, FramesOutsideTheSheetWrapThroughItsCels)
{
    mServices->AddSheet("SHEET", 64, 32, 4, 2, ImageAnimation::kLoop, 10);
    const struct {
        int frame;
        float u, v; // top-left of the drawn 16 x 16 cel
    } cases[] = {{-1, 48.0f, 16.0f}, {-6, 32.0f, 0.0f}, {-8, 0.0f, 0.0f}, {-9, 48.0f, 16.0f}, {13, 16.0f, 16.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        mRenderer->Clear();
        auto clip = Clip::Create("anim");
        auto image = std::make_shared<TImageExRenderable>("SHEET");
        image->PlayFrom(c.frame);
        image->Pause();
        clip->SetContent(image);
        Draw(clip);
        ASSERT_EQ(mRenderer->prims.size(), 1u);
        EXPECT_NEAR(mRenderer->prims[0].uvs.c[0].x, c.u, 1e-4f);
        EXPECT_NEAR(mRenderer->prims[0].uvs.c[0].y, c.v, 1e-4f);
    }
}

// A 40 x 10 sheet of four 10 x 10 cels plays once. The callback fires on Draw, once per Draw, as
// soon as the time has passed the last cel. Pause stops the firing, and Rewind restarts the time
// so the end is not yet reached.
TEST_F(SceneContentTest, FinishedCallbackFiresAfterTheEndUntilPaused)
{
    mServices->AddSheet("ONCE", 40, 10, 4, 1, ImageAnimation::kOnce, 10);
    auto clip = Clip::Create("once");
    auto image = std::make_shared<TImageExRenderable>("ONCE");
    image->PlayFrom(0);
    clip->SetContent(image);
    int finished = 0;
    image->SetFinishedCallback([&finished] { ++finished; });
    clip->Update(0.3f);
    Draw(clip);
    EXPECT_EQ(finished, 0);
    clip->Update(0.1f);
    Draw(clip);
    Draw(clip);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(image->GetCurrentFrame(), 3);
    image->Pause();
    Draw(clip);
    EXPECT_EQ(finished, 2);
    image->Resume();
    image->Rewind();
    Draw(clip);
    EXPECT_EQ(finished, 2);
    // A hidden clip's image keeps its time but does not fire.
    clip->Update(1.0f);
    clip->Show(false);
    Draw(clip);
    EXPECT_EQ(finished, 2);
}

TEST_F(SceneContentTest, CallbackMayReleaseTheClipThatDrawsIt)
{
    mServices->AddSheet("ONCE", 40, 10, 4, 1, ImageAnimation::kOnce, 10);
    auto root = Clip::Create("root");
    auto image = std::make_shared<TImageExRenderable>("ONCE");
    image->PlayFrom(0);
    std::weak_ptr<Clip> child = root->AddChildWithContent(image, "child");
    image->SetFinishedCallback([&root, child] { root->RemoveChild(child.lock()); });
    // After the reset the child clip holds the image's last reference, so the callback's removal
    // destroys the running renderable's owner during Draw.
    image.reset();
    root->Update(1.0f);
    Draw(root);
    EXPECT_TRUE(child.expired());
}

// The 30 x 30 texture is not a power of two. The pan offsets still advance and wrap by the width:
// 50 % 30 = 20 and -50 wraps to -20, keeping its sign. The drawn coordinates do not change.
TEST_F(SceneContentTest, PanningWrapsAndNeedsAPowerOfTwoTexture)
{
    mServices->AddImage("ODD", 30, 30);
    auto clip = Clip::Create("pan");
    auto image = std::make_shared<TImageExRenderable>("ODD");
    clip->SetContent(image);
    Draw(clip);
    const Quad still = mRenderer->prims.at(0).uvs;
    image->SetPanSpeed(50.0f, -50.0f);
    clip->Update(1.0f);
    EXPECT_NEAR(image->GetPanU(), 20.0f, 1e-4f);
    EXPECT_NEAR(image->GetPanV(), -20.0f, 1e-4f);
    mRenderer->Clear();
    Draw(clip);
    EXPECT_EQ(mRenderer->prims.at(0).uvs, still);
}

TEST_F(SceneContentTest, ImageColourIsTintTimesClipColour)
{
    mServices->AddImage("IMG", 8, 8);
    auto clip = Clip::Create("img");
    auto image = std::make_shared<TImageExRenderable>("IMG");
    clip->SetContent(image);
    image->SetTint(Color(255, 0, 0, 255));
    clip->SetColorARGB(0x80FFFFFF);
    // A red tint times the clip colour white at alpha 128 gives red at alpha 128, recorded as ARGB
    // 0x80FF0000.
    EXPECT_EQ(image->GetFinalColor(), Color(255, 0, 0, 128));
    Draw(clip);
    EXPECT_EQ(mRenderer->prims.at(0).argb, 0x80FF0000u);
}

class SceneTextTest : public SceneContentTest {
protected:
    // Clears the recorded font calls, draws the text in a fresh clip and returns one recorded call
    // per drawn line.
    std::vector<TestSupport::RecordingFont::Call> DrawText(const std::shared_ptr<TRenderableString2>& text)
    {
        mServices->font.calls.clear();
        auto clip = Clip::Create("text");
        clip->SetContent(text);
        Draw(clip);
        return mServices->font.calls;
    }
};

TEST_F(SceneTextTest, KeysComeFromTheStringTableWithEscapes)
{
    // The table holds a backslash followed by n, which is read as a line feed. The double space is
    // read as one space.
    mServices->strings["TWO_LINES"] = L"first\\nsecond  line";
    auto text = std::make_shared<TRenderableString2>("TWO_LINES", &mServices->font);
    EXPECT_EQ(text->GetText(), L"first\nsecond line");
    ASSERT_EQ(text->GetLines().size(), 2u);
    // An unknown key shows the key itself. An empty key keeps the previous text, and SetText
    // clears the key.
    text->SetTextKey("UNKNOWN_KEY");
    EXPECT_EQ(text->GetText(), L"UNKNOWN_KEY");
    text->SetTextKey("");
    EXPECT_EQ(text->GetText(), L"UNKNOWN_KEY");
    text->SetText(L"direct");
    EXPECT_TRUE(text->GetTextKey().empty());
}

TEST_F(SceneTextTest, LinesBreakAtLineFeedsAndAtTheWrapWidth)
{
    auto text = std::make_shared<TRenderableString2>("", &mServices->font);
    text->SetText(L"aaaa bbbb cccc");
    EXPECT_EQ(text->GetLines().size(), 1u);
    text->SetWrapWidth(60.0f);
    const auto& lines = text->GetLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, L"aaaa");
    EXPECT_EQ(lines[0].width, 40.0f);
    EXPECT_EQ(text->GetTotalHeight(), 72.0f);
    // A wrap narrower than one character still ends.
    text->SetText(L"WWW");
    text->SetWrapWidth(1.0f);
    // With a wrap narrower than any character, each character takes its own line, so the breaking
    // still ends.
    EXPECT_EQ(text->GetLines().size(), 3u);
}

TEST_F(SceneTextTest, AlignmentPlacesTheBlockInItsBox)
{
    struct Case {
        int h, v;
        float boxW, boxH;
        // The two lines are 40 and 20 wide, and the block is 48 high. The first baseline is 15
        // below the block top. With a 100 x 60 box centred on the origin, right alignment gives 50
        // - 40 = 10 and 50 - 20 = 30, and bottom alignment puts the block top at 30 - 48.
        float x0, y0, x1;
    } cases[] = {
        // Left/top with no box: first baseline at the ascent below the origin.
        {TRenderableString2::kLeft, TRenderableString2::kTop, 0, 0, 0, 15, 0},
        {TRenderableString2::kCenter, TRenderableString2::kVCenter, 0, 0, -20, -24 + 15, -10},
        {TRenderableString2::kRight, TRenderableString2::kBottom, 100, 60, 10, 30 - 48 + 15, 30},
        {TRenderableString2::kLeft, TRenderableString2::kTop, 100, 60, -50, -30 + 15, -50},
    };
    for (const auto& c : cases) {
        auto text = std::make_shared<TRenderableString2>("", &mServices->font);
        text->SetText(L"abcd\nef");
        text->SetHAlign(c.h);
        text->SetVAlign(c.v);
        text->SetBoxSize(c.boxW, c.boxH);
        const auto drawn = DrawText(text);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].x, c.x0) << c.h << c.v;
        EXPECT_EQ(drawn[0].y, c.y0) << c.h << c.v;
        EXPECT_EQ(drawn[1].x, c.x1) << c.h << c.v;
        EXPECT_EQ(drawn[1].y, c.y0 + 24.0f) << c.h << c.v;
    }
}

TEST_F(SceneTextTest, ColourIsTintTimesClipColourAndEmptyTextDrawsNothing)
{
    auto text = std::make_shared<TRenderableString2>("", &mServices->font);
    text->SetText(L"x");
    text->SetTint(0, 255, 255, 255);
    text->SetColor(Color(255, 255, 255, 128));
    const auto drawn = DrawText(text);
    ASSERT_EQ(drawn.size(), 1u);
    // The drawn colour keeps the tint's channels (red 0, green and blue full) with the clip's
    // alpha 128.
    EXPECT_EQ(drawn[0].color.ToARGB(), 0x8000FFFFu);
    text->SetText(L"");
    EXPECT_TRUE(DrawText(text).empty());
    // A text with no font draws nothing.
    EXPECT_TRUE(DrawText(std::make_shared<TRenderableString2>("KEY", nullptr)).empty());
}

// GetInt truncates toward zero and clamps the overflowing 3e20 to the largest int. Text is not
// parsed: "12" reads as 0. Clone keeps the TClipVar type.
TEST(SceneClipVarTest, ValuesAndTheirReadings)
{
    const TClipVar fromBool(true);
    EXPECT_EQ(fromBool.GetText(), "true");
    EXPECT_EQ(fromBool.GetFloat(), 1.0f);
    const TClipVar fromInt(-7);
    EXPECT_EQ(fromInt.GetText(), "-7");
    EXPECT_EQ(fromInt.GetFloat(), -7.0f);
    const TClipVar positive(2.75f);
    EXPECT_EQ(positive.GetText(), "2.750000");
    EXPECT_EQ(positive.GetInt(), 2);
    EXPECT_EQ(TClipVar(-2.75f).GetInt(), -2);
    EXPECT_EQ(TClipVar(3e20f).GetInt(), 2147483647);
    const TClipVar fromText(std::string("12"));
    EXPECT_EQ(fromText.GetInt(), 0);
    const auto copy = std::dynamic_pointer_cast<TClipVar>(positive.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetText(), "2.750000");
}

// Duplicate copies the children but leaves out a widget-controller content.
TEST(SceneWidgetHostTest, CopyOfAHostedWidgetHasNoContent)
{
    auto clip = Clip::Create("host");
    clip->SetContent(std::make_shared<TWidgetControler>(std::weak_ptr<ISceneWidget>()));
    clip->AddChild(Clip::Create("child"));
    const auto copy = clip->Duplicate();
    EXPECT_FALSE(copy->GetContent());
    EXPECT_EQ(copy->GetChildCount(), 1u);
}

// A hosted widget is placed in whole pixels at its clip's centre. A clip may
// stand where no int can say (a button at y="0xFF0E2A33", about 4.3e9): the
// widget is then held far off the screen on that side, never placed by an
// out-of-range conversion.
TEST(SceneWidgetHostTest, AWidgetFollowsItsClipEvenFarBeyondTheIntRange)
{
    // Records the last Move of a 40 x 20 widget.
    struct PlacedWidget : ISceneWidget {
        int GetWidth() const override { return 40; }
        int GetHeight() const override { return 20; }
        void Move(int movedX, int movedY) override
        {
            x = movedX;
            y = movedY;
        }
        void SetTransform(const Matrix3&) override {}
        void Draw(Graphics&) override {}
        int x = 0;
        int y = 0;
    };
    const struct {
        float x, y;
        int placedX, placedY;
    } cases[] = {
        {100.0f, 50.0f, 80, 40},
        {-3.0e9f, 4.27912e9f, -1000000000, 1000000000},
        {1.0e30f, -1.0e30f, 1000000000, -1000000000},
    };
    for (const auto& c : cases) {
        const auto widget = std::make_shared<PlacedWidget>();
        TWidgetControler host{std::weak_ptr<ISceneWidget>(widget)};
        Matrix3 world;
        world.SetTranslation(c.x, c.y);
        host.SetTransform(world);
        EXPECT_EQ(widget->x, c.placedX) << c.x;
        EXPECT_EQ(widget->y, c.placedY) << c.y;
    }
}

} // namespace
