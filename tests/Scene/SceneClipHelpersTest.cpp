// Clip helpers: texts with their shadow copies, tints and fades, image
// animation control and the random idle cycle.
#include "Base/Math/Random.h"
#include "Renderer/Graphics.h"
#include "Renderer/NullRenderer.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Support/InstalledRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

// Installs a NullRenderer and scene services for each test; SetUp registers the looping sheet
// ANIM, the still image STILL and the string key HELLO that the helpers resolve.
class SceneClipHelpersTest : public ::testing::Test {
protected:
    Clip::ClipPtr AddText(const Clip::ClipPtr& parent, const std::string& name)
    {
        // A text clip starts empty and uses the services' font, so each text seen later was set by
        // a helper.
        return parent->AddChildWithContent(std::make_shared<TRenderableString2>("", &mServices->font), name);
    }

    Clip::ClipPtr AddImage(const Clip::ClipPtr& parent, const std::string& name, const std::string& image = "ANIM")
    {
        auto content = std::make_shared<TImageExRenderable>(image);
        // Playback starts at time 0 before the clip is added, so the first Frame already advances
        // the animation.
        content->PlayFrom(0);
        return parent->AddChildWithContent(content, name);
    }

    // One Frame is an Update by dt followed by a draw at the origin, the step the animation and
    // cycle tests count time in.
    void Frame(const Clip::ClipPtr& clip, float dt)
    {
        clip->Update(dt);
        Graphics graphics;
        clip->DrawAtOrigin(graphics);
    }

    void SetUp() override
    {
        mServices->AddSheet("ANIM", 40, 10, 4, 1, ImageAnimation::kLoop, 10);
        mServices->AddImage("STILL", 10, 10);
        mServices->strings["HELLO"] = L"Hello";
    }

    TestSupport::InstalledRenderer<NullRenderer> mRenderer;
    TestSupport::InstalledSceneServices mServices;
};

std::wstring TextOf(const Clip::ClipPtr& clip) { return GetTextRenderable(clip)->GetText(); }

// Siblings named after the target followed by "Shadow" (with or without a suffix) get the same
// text; "Other" does not.
TEST_F(SceneClipHelpersTest, ShadowSiblingsShowTheSameText)
{
    auto parent = Clip::Create("parent");
    auto title = AddText(parent, "Title");
    auto shadow = AddText(parent, "TitleShadow");
    auto corner = AddText(parent, "TitleShadowRightBottom");
    auto other = AddText(parent, "Other");
    SetChildTextWithShadows(parent, "Title", "HELLO");
    for (const auto& clip : {title, shadow, corner})
        EXPECT_EQ(TextOf(clip), L"Hello");
    EXPECT_EQ(TextOf(other), L"");

    // The UTF-8 bytes are decoded to the wide code points expected below, and the shadows receive
    // them too.
    SetClipTextWithShadowsUtf8(title, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
    EXPECT_EQ(TextOf(corner), L"Za\u017C\u00F3\u0142\u0107");
    SetClipTextWithShadowsW(title, L"Wide");
    EXPECT_EQ(TextOf(shadow), L"Wide");

    // A clip without a text leaves its shadows alone; a found child without one still sets them.
    auto plain = parent->AddChildWithContent(nullptr, "Plain");
    auto plainShadow = AddText(parent, "PlainShadow");
    // The clip's own content is not text, so SetClipTextWithShadows changes nothing; looked up by
    // name through the parent, the same clip's shadow is set.
    SetClipTextWithShadows(plain, "HELLO");
    EXPECT_EQ(TextOf(plainShadow), L"");
    SetChildTextWithShadows(parent, "Plain", "HELLO");
    EXPECT_EQ(TextOf(plainShadow), L"Hello");
}

// SetClipTextKey resolves a key only when it differs from the current one: after the table
// changes, the same key keeps the old text, while an empty key clears it. A null clip and a clip
// without content are accepted.
TEST_F(SceneClipHelpersTest, TextKeysChangeOnlyWhenDifferent)
{
    auto parent = Clip::Create("parent");
    auto text = AddText(parent, "t");
    SetClipTextKey(text, "HELLO");
    EXPECT_EQ(TextOf(text), L"Hello");
    mServices->strings["HELLO"] = L"Changed";
    SetClipTextKey(text, "HELLO");
    EXPECT_EQ(TextOf(text), L"Hello");
    SetClipTextKey(text, "");
    EXPECT_EQ(TextOf(text), L"");
    SetClipTextW(nullptr, L"x");
    SetClipTextKey(Clip::Create("none"), "HELLO");
}

TEST_F(SceneClipHelpersTest, MeasureMultilineText)
{
    // The wide literal holds a backslash followed by 'n', and that pair is read as a line break;
    // the test expects 40 × 40 with the services' font.
    const VelaVector2 size = MeasureMultilineText(&mServices->font, L" ab \\nabcd");
    EXPECT_EQ(size.x, 40.0f);
    EXPECT_EQ(size.y, 40.0f);
    // Without a font the size is 0, and empty text has height 0.
    EXPECT_EQ(MeasureMultilineText(nullptr, L"x").x, 0.0f);
    EXPECT_EQ(MeasureMultilineText(&mServices->font, L"").y, 0.0f);
}

TEST_F(SceneClipHelpersTest, AlphaEntersColourAndTint)
{
    auto parent = Clip::Create("parent");
    auto image = AddImage(parent, "i", "STILL");
    auto text = AddText(image, "t");
    // Alpha set on the parent reaches both the image and the text below it; the test expects 0.5
    // to give 63.
    SetClipAlphaRecursive(parent, 0.5f);
    EXPECT_EQ(GetImageRenderable(image)->GetFinalColor().alpha, 63);
    EXPECT_EQ(GetTextRenderable(text)->GetFinalColor().alpha, 63);
    // An alpha above 1 gives 255.
    SetClipAlpha(image, 7.0f);
    EXPECT_EQ(GetImageRenderable(image)->GetFinalColor().alpha, 255);

    // The tint becomes each renderable's final colour, here opaque red for image and text alike.
    SetClipTintRecursive(parent, Color(255, 0, 0, 255));
    EXPECT_EQ(GetImageRenderable(image)->GetFinalColor(), Color(255, 0, 0, 255));
    EXPECT_EQ(GetTextRenderable(text)->GetFinalColor(), Color(255, 0, 0, 255));
}

TEST_F(SceneClipHelpersTest, VisibilityOfImageClips)
{
    auto parent = Clip::Create("parent");
    auto image = AddImage(parent, "i", "STILL");
    auto text = AddText(parent, "t");
    // Both the clip and its image's drawing are turned off.
    SetClipAndImageVisible(image, false);
    EXPECT_FALSE(image->IsVisible());
    EXPECT_FALSE(GetImageRenderable(image)->IsDrawEnabled());
    // A clip whose content is not an image keeps its visibility.
    SetClipAndImageVisible(text, false);
    EXPECT_TRUE(text->IsVisible());
}

TEST_F(SceneClipHelpersTest, ImageSearchAndColouring)
{
    auto top = Clip::Create("top");
    auto group = top->AddChildWithContent(nullptr, "group");
    auto a = AddImage(group, "a", "STILL");
    auto b = AddImage(group, "b");
    auto deep = AddImage(a, "deep");
    // With false the first image in tree order, a, is found; with true the test expects b for a
    // clip without children and a's child deep for a.
    EXPECT_EQ(FindImageClip(top, false), a);
    EXPECT_EQ(FindImageClip(b, true), b);
    EXPECT_EQ(FindImageClip(a, true), deep);
    int count = 0;
    // Only the three image clips are visited; top and group have no content.
    ForEachImageClip(top, [&count](const Clip::ClipPtr&) { ++count; });
    EXPECT_EQ(count, 3);

    // Mixed children at the top: the all-image level below colours its children's images only.
    SetClipImagesColor(top, Color(0, 0, 255, 255));
    EXPECT_EQ(GetImageRenderable(a)->GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(GetImageRenderable(deep)->GetColor(), Color(0, 0, 255, 255));
    SetClipImagesColor(group, Color(0, 255, 0, 255));
    EXPECT_EQ(GetImageRenderable(a)->GetColor(), Color(0, 255, 0, 255));

    // The children are detached, leaving them without a parent.
    RemoveAllChildClips(group);
    EXPECT_EQ(group->GetChildCount(), 0u);
    EXPECT_FALSE(a->GetParent());
}

TEST_F(SceneClipHelpersTest, PlayAnimationRunsTheFunctionOnceAtTheEnd)
{
    auto parent = Clip::Create("parent");
    auto still = AddImage(parent, "still", "STILL");
    int stillRuns = 0;
    // A still image has nothing to play, so the function runs at once, exactly one time.
    PlayClipImageAnimation(still, [&stillRuns] { ++stillRuns; });
    EXPECT_EQ(stillRuns, 1);

    auto anim = AddImage(parent, "anim");
    int runs = 0;
    PlayClipImageAnimation(anim, [&runs] { ++runs; });
    // After 0.3 the animation has not ended; after 0.7 in all the function has run once and the
    // image holds no finished callback any more.
    Frame(parent, 0.3f);
    EXPECT_EQ(runs, 0);
    Frame(parent, 0.2f);
    Frame(parent, 0.2f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(GetImageRenderable(anim)->HasFinishedCallback());

    PauseClipImagesRecursive(parent);
    EXPECT_TRUE(GetImageRenderable(anim)->IsPaused());
    // Restart both unpauses and rewinds to time 0.
    RestartClipImageAnimation(anim);
    EXPECT_FALSE(GetImageRenderable(anim)->IsPaused());
    EXPECT_EQ(GetImageRenderable(anim)->GetTime(), 0.0f);
}

TEST_F(SceneClipHelpersTest, IdleCycleReturnsToTheMainAnimation)
{
    // A fixed seed makes the random choices of the cycle the same each run.
    SeedRand15(7);
    auto cycle = Clip::Create("cycle");
    for (const char* name : {"idle", "scratch", "yawn"})
        AddImage(cycle, name);
    // After starting, only the first child, the main animation, is visible.
    StartChildImageCycle(cycle);
    EXPECT_TRUE(cycle->GetChildAt(0)->IsVisible());
    EXPECT_FALSE(cycle->GetChildAt(1)->IsVisible());
    int variations = 0;
    for (int frame = 0; frame < 400; ++frame) {
        Frame(cycle, 0.1f);
        int shown = 0;
        for (const auto& child : cycle->GetChildren())
            shown += child->IsVisible();
        // Exactly one child is shown each frame, and over 400 frames a variation is shown at least
        // once but fewer than 200 times.
        EXPECT_EQ(shown, 1);
        variations += !cycle->GetChildAt(0)->IsVisible();
    }
    EXPECT_GT(variations, 0);
    EXPECT_LT(variations, 200);

    // Reset shows the main child again and removes every finished callback the cycle installed.
    ResetChildImageCycle(cycle);
    EXPECT_TRUE(cycle->GetChildAt(0)->IsVisible());
    for (const auto& child : cycle->GetChildren())
        EXPECT_FALSE(GetImageRenderable(child)->HasFinishedCallback());
}

TEST_F(SceneClipHelpersTest, IdleCycleSurvivesLosingItsChildren)
{
    // Over many seeds the shown child's pending step is sometimes the variation,
    // which then meets a cycle of one child.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRand15(seed);
        auto cycle = Clip::Create("cycle");
        AddImage(cycle, "idle");
        AddImage(cycle, "other");
        StartChildImageCycle(cycle);
        const auto idle = GetImageRenderable(cycle->GetChildAt(0));
        // The other child is removed after the cycle has already chosen its pending step.
        cycle->RemoveChildByName("other");
        for (int frame = 0; frame < 10; ++frame)
            Frame(cycle, 0.1f);
        EXPECT_TRUE(cycle->GetChildAt(0)->IsVisible()) << seed;
        EXPECT_FALSE(idle->HasFinishedCallback()) << seed;
    }

    auto single = Clip::Create("single");
    AddImage(single, "only");
    // With a single child there is nothing to vary, so no callback is installed.
    StartChildImageCycle(single);
    EXPECT_FALSE(GetImageRenderable(single->GetChildAt(0))->HasFinishedCallback());

    // A scene released while a cycle runs: the callbacks find nothing.
    auto gone = Clip::Create("gone");
    auto child = AddImage(gone, "a");
    AddImage(gone, "b");
    StartChildImageCycle(gone);
    // Only the child stays referenced here; the Frame must end without error even though its
    // cycle's parent is gone.
    gone.reset();
    Frame(child, 1.0f);
}

} // namespace
