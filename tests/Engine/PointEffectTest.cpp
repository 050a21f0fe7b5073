// Point effects: templates copied from a scene library, their text lines,
// keeping the effect on screen, rising and growing, and removal.
#include "Engine/TPointEffect.h"
#include "Renderer/NullRenderer.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Support/FakeGame.h"
#include "Support/InstalledRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

using Vela::Clip;
using Vela::Color;

namespace {

// Supplies reason text as "REASON_" plus the number, so a reason is looked up through the same
// string table as a text key; reason 7 resolves to the "Combo" entry set in SetUp, while reason 9
// has no entry and its key shows as it is.
class TestPointEffect : public TPointEffect {
public:
    std::string GetReasonText(int reason) override { return "REASON_" + std::to_string(reason); }
};

// Line00 sits 30 above the effect's origin and has a shadow; Line01 is 24
// below it; the template has no Line02.
const char* const kScene = "<scene><library>"
                           "<clip name='PointEffect'>"
                           "<clip name='Line00' transy='-30'><text name='Text' sText=''/>"
                           "<text name='TextShadow' sText=''/></clip>"
                           "<clip name='Line01' transy='-6'><text name='Text' sText=''/></clip>"
                           "</clip>"
                           "<clip name='Flat'><clip name='Line00'><text name='Text' sText=''/></clip></clip>"
                           "<clip name='Orphan'/>"
                           "</library><root><clip name='PointEffects'/><clip name='Flats'/></root></scene>";

// Each test gets a fresh scene loaded from kScene, with a null renderer and scene services
// installed for the fixture's lifetime.
class PointEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Strings are added before the scene loads, and effects look them up by key when a line is
        // added.
        mServices->strings["REASON_7"] = L"Combo";
        mServices->strings["WIDE"] = std::wstring(20, L'w'); // 200 wide in the test font
        mServices->strings["TEN"] = std::wstring(10, L't');
        const std::string text = kScene;
        // The text is copied into a byte vector, and on failure the scene's last error is printed.
        ASSERT_TRUE(mScene->LoadFromMemory({text.begin(), text.end()}, "effects.xml")) << mScene->GetLastError();
    }

    // EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
    // returns a value; a failed creation still returns the effect, and later checks on its clip
    // show the failure.
    std::shared_ptr<TestPointEffect> Make(float x, float y, int mode = 0, const std::string& name = "PointEffect")
    {
        auto effect = std::make_shared<TestPointEffect>();
        // The effect is passed its own shared pointer and no game, so it is placed straight into
        // mScene's container.
        EXPECT_TRUE(effect->CreateInScene(effect, nullptr, mScene, x, y, name, mode));
        return effect;
    }

    std::wstring LineText(const TPointEffect& effect, const std::string& path)
    {
        const auto text = Vela::GetTextRenderable(effect.GetClip()->FindChild(path));
        return text ? text->GetText() : L"<none>";
    }

    Clip::ClipPtr Container() { return mScene->GetClip("_root.PointEffects"); }

    // Declared before mScene, so these outlive the scene: members are destroyed in reverse order.
    TestSupport::InstalledRenderer<Vela::NullRenderer> mRenderer;
    TestSupport::InstalledSceneServices mServices;
    std::shared_ptr<Vela::Scene> mScene = Vela::Scene::Create();
};

TEST_F(PointEffectTest, LinesShowPointsKeysAndCountedReasons)
{
    struct Case {
        const char* name;
        std::function<void(TPointEffect&)> add;
        std::wstring line0;
        std::wstring line1;
    };
    const Color red(255, 0, 0, 255);
    const std::vector<Case> cases = {
        {"Positive", [&](TPointEffect& e) { e.AddPointsLine(150, red); }, L"+150", L""},
        {"One", [&](TPointEffect& e) { e.AddPointsLine(1, red); }, L"+1", L""},
        {"Zero", [&](TPointEffect& e) { e.AddPointsLine(0, red); }, L"0", L""},
        {"Negative", [&](TPointEffect& e) { e.AddPointsLine(-5, red); }, L"-5", L""},
        {"TextKey", [&](TPointEffect& e) { e.AddTextLine("REASON_7", red); }, L"Combo", L""},
        {"Reason", [&](TPointEffect& e) { e.AddReasonLine(7, red); }, L"Combo", L""},
        {"PointsAndReason", [&](TPointEffect& e) { e.AddPointsAndReason(20, 7, red); }, L"+20", L"Combo"},
        {"Counted", [&](TPointEffect& e) { e.AddPointsAndCountedReason(60, 3, 7, red); }, L"+60", L"Combo x 3"},
        {"CountedUnknownKey", [&](TPointEffect& e) { e.AddPointsAndCountedReason(5, 2, 9, red); }, L"+5",
         L"REASON_9 x 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto effect = Make(500, 400);
        c.add(*effect);
        EXPECT_EQ(LineText(*effect, "Line00.Text"), c.line0);
        // The shadow copy gets the same text as its line, while only the tint of the main text is
        // checked.
        EXPECT_EQ(LineText(*effect, "Line00.TextShadow"), c.line0);
        EXPECT_EQ(LineText(*effect, "Line01.Text"), c.line1);
        EXPECT_EQ(Vela::GetTextRenderable(effect->GetClip()->FindChild("Line00.Text"))->GetTint(), red);
    }
}

TEST_F(PointEffectTest, LinesMissingFromTheTemplateStillCount)
{
    const auto effect = Make(500, 400);
    effect->AddPointsAndReason(10, 7, Color(255, 255, 255, 255));
    effect->AddTextLine("TEN", Color(0, 255, 0, 255));
    // Points plus reason make two lines and the text line a third, although the template has only
    // Line00 and Line01; the count still includes lines that have no clip.
    EXPECT_EQ(effect->GetLineCount(), 3);
    effect->AddPointsLine(4, Color(0, 0, 255, 255));
    EXPECT_EQ(effect->GetLineCount(), 4);
    // The extra lines do not overwrite Line01, which keeps the reason from the second line.
    EXPECT_EQ(LineText(*effect, "Line01.Text"), L"Combo");
}

TEST_F(PointEffectTest, LayoutKeepsTheEffectOnScreen)
{
    // Each case adds exactly one line, so only the width of key and the template's line offset
    // move the block.
    struct Case {
        const char* name;
        const char* templateName;
        float x, y;
        const char* key; // one text line of this key
        float expectedX, expectedY;
    };
    // The test font is 10 per character, its lines 24 apart. Flat has its line
    // at its origin; PointEffect's first line sits 30 above it (offset -30).
    // The block keeps the lines' dark copies (2 to the lower right) on the
    // screen, and room above it for the 51.8 pixels it rises in its life.
    const Case cases[] = {
        {"LeftEdge", "Flat", 10, 300, "WIDE", 100, 300},
        {"RightEdge", "Flat", 1020, 300, "TEN", 1024 - 50 - 2 - 1, 300},
        {"Inside", "Flat", 512, 300, "WIDE", 512, 300},
        {"JustInsideRightLimit", "Flat", 971, 300, "TEN", 971, 300},
        {"Top", "Flat", 500, 5, "TEN", 500, 12 + 51.8f},
        {"Bottom", "Flat", 500, 767, "TEN", 500, 768 - 12 - 2 - 1},
        {"TopWithOffset", "PointEffect", 500, 20, "TEN", 500, 30 + 12 + 51.8f},
        {"BottomWithOffset", "PointEffect", 500, 790, "TEN", 500, 30 + 768 - 12 - 2 - 1},
        {"InsideWithOffset", "PointEffect", 500, 400, "TEN", 500, 400},
    };
    // Worked example for RightEdge: TEN is 100 wide, so half of it (50), the shadow's 2 and 1 more
    // keep x at or below 1024 - 53 = 971; JustInsideRightLimit starts at 971 and stays put.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto effect = Make(c.x, c.y, 0, c.templateName);
        effect->AddTextLine(c.key, Color(255, 255, 255, 255));
        // The world position is checked right after the line is added, with no Update, so the
        // clamping happens when the line is laid out.
        const auto position = effect->GetClip()->GetWorldPosition();
        EXPECT_FLOAT_EQ(position.x, c.expectedX);
        EXPECT_FLOAT_EQ(position.y, c.expectedY);
    }
}

// A game may narrow the area an effect keeps inside (the ward keeps its
// effects below its HUD bar): the effect stays inside it, whether the area is
// set before its lines or after.
TEST_F(PointEffectTest, LayoutKeepsTheEffectInsideANarrowedArea)
{
    struct Case {
        const char* name;
        float x, y;
        const char* key;
        // Selects whether SetArea comes before or after the line; both orders must give the same
        // position, so setting the area must also lay out lines that already exist.
        bool areaFirst;
        float expectedX, expectedY;
    };
    // The area: from 120 to 900 across, from 60 to 700 down.
    const Case cases[] = {
        {"UnderTheBar", 500, 30, "TEN", true, 500, 60 + 12 + 51.8f},
        {"UnderTheBarAfterItsLines", 500, 30, "TEN", false, 500, 60 + 12 + 51.8f},
        {"RightOfTheColumn", 130, 300, "WIDE", true, 120 + 100, 300},
        {"LeftOfTheEdge", 890, 300, "TEN", true, 900 - 50 - 2 - 1, 300},
        {"AboveTheBottom", 500, 699, "TEN", true, 500, 700 - 12 - 2 - 1},
        {"Inside", 500, 300, "WIDE", true, 500, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto effect = Make(c.x, c.y, 0, "Flat");
        // Worked example for LeftOfTheEdge: 900 - 50 - 2 - 1 = 847, the same margins as the
        // screen's right edge but measured from the area's right side.
        if (c.areaFirst)
            effect->SetArea(120, 60, 900, 700);
        effect->AddTextLine(c.key, Color(255, 255, 255, 255));
        if (!c.areaFirst)
            effect->SetArea(120, 60, 900, 700);
        const auto position = effect->GetClip()->GetWorldPosition();
        EXPECT_FLOAT_EQ(position.x, c.expectedX);
        EXPECT_FLOAT_EQ(position.y, c.expectedY);
    }
}

TEST_F(PointEffectTest, LayoutCountsTheSpanOfAllLines)
{
    // Two lines 24 apart: the block reaches half a line (12) and the copy's 2
    // below the second line, so near the bottom it rises by the span too.
    const auto effect = Make(500, 770);
    effect->AddPointsAndReason(10, 7, Color(255, 255, 255, 255));
    // 30 + 768 - 24 - 12 - 2 - 1 = 759: the template's 30 offset is added back, and the second
    // line's 24 is taken off on top of the one-line bottom margin.
    EXPECT_FLOAT_EQ(effect->GetClip()->GetWorldPosition().y, 30.0f + 768.0f - 24.0f - 12.0f - 2.0f - 1.0f);
}

// Mode 0 rises at 35 per second (17.5 per half-second step) for a life of 1.48 s, which is the
// 51.8 rise allowed for in the layout cases.
TEST_F(PointEffectTest, RisingEffectLivesItsTimeThenLeavesTheScene)
{
    const auto effect = Make(500, 400);
    ASSERT_EQ(Container()->GetChildCount(), 1u);
    for (int i = 1; i <= 3; ++i) {
        effect->Update(0.5f);
        EXPECT_TRUE(effect->IsActive()) << i;
        EXPECT_FLOAT_EQ(effect->GetClip()->GetWorldPosition().y, 400.0f - 17.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(effect->GetClip()->GetWorldPosition().x, 500.0f);
    }
    // After 1.5 s the time left is -0.02 and the effect is still active, so it is removed only on
    // the update after its time runs out.
    EXPECT_NEAR(effect->GetTimeLeft(), -0.02f, 1e-5f);
    effect->Update(0.5f);
    EXPECT_FALSE(effect->IsActive());
    // Removal drops the clip and takes it out of the container; further updates on an inactive
    // effect do nothing.
    EXPECT_FALSE(effect->GetClip());
    EXPECT_EQ(Container()->GetChildCount(), 0u);
    effect->Update(0.5f);
    EXPECT_FALSE(effect->IsActive());
}

TEST_F(PointEffectTest, GrowingEffectScalesAndFades)
{
    const auto effect = Make(500, 400, 1);
    effect->AddPointsLine(5, Color(255, 255, 255, 255));
    // In mode 1 time runs 1.8 times as fast: one 0.2 update uses up 0.36 of the 1.48 life.
    effect->Update(0.2f);
    const float elapsed = 0.36f;
    EXPECT_NEAR(effect->GetTimeLeft(), 1.48f - elapsed, 1e-5f);
    // The scale grows linearly with elapsed time and reaches 6 at the end of the life; the alpha
    // drops linearly to 0 over the same time, and the effect does not rise.
    EXPECT_NEAR(effect->GetClip()->GetScale().x, 1.0f + elapsed * 5.0f / 1.48f, 1e-4f);
    EXPECT_NEAR(effect->GetClip()->GetScale().y, 1.0f + elapsed * 5.0f / 1.48f, 1e-4f);
    const auto text = Vela::GetTextRenderable(effect->GetClip()->FindChild("Line00.Text"));
    EXPECT_NEAR(text->GetTint().alpha, 255.0f * (1.0f - elapsed / 1.48f), 1.0f);
    EXPECT_FLOAT_EQ(effect->GetClip()->GetWorldPosition().y, 400.0f);
    int updates = 1;
    // The 100 cap keeps a broken effect from looping forever.
    while (effect->IsActive() && updates < 100) {
        effect->Update(0.2f);
        ++updates;
    }
    // 1.48 / (1.8 x 0.2) = 4.1 updates, then one more removes the clip.
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(Container()->GetChildCount(), 0u);
}

TEST_F(PointEffectTest, EffectsOfOneTemplateCoexistAndDestructionRemovesTheClip)
{
    auto first = Make(100, 100);
    auto second = Make(100, 100);
    ASSERT_EQ(Container()->GetChildCount(), 2u);
    // Each copy gets its own clip name, so two copies of one template can sit in one container;
    // the template itself stays in the library.
    EXPECT_NE(first->GetClip()->GetName(), second->GetClip()->GetName());
    EXPECT_TRUE(mScene->GetClip("_library.PointEffect"));
    first.reset();
    ASSERT_EQ(Container()->GetChildCount(), 1u);
    // Dropping the last reference to the first effect takes its clip out of the container, and the
    // second clip is left alone.
    EXPECT_EQ(Container()->GetChildAt(0), second->GetClip());
}

TEST_F(PointEffectTest, MissingTemplateOrContainerFailsAndAddsNothing)
{
    struct Case {
        const char* templateName;
        std::shared_ptr<Vela::Scene> scene;
    };
    // Cases: an unknown template name, a template with no line clips, no scene at all, and an
    // empty scene with neither library nor container.
    const Case cases[] = {{"Missing", mScene}, {"Orphan", mScene}, {"PointEffect", nullptr},
                          {"PointEffect", Vela::Scene::Create()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        auto effect = std::make_shared<TestPointEffect>();
        EXPECT_FALSE(effect->CreateInScene(effect, nullptr, c.scene, 1, 1, c.templateName, 0));
        EXPECT_FALSE(effect->IsActive());
        EXPECT_FALSE(effect->GetClip());
        // A failed effect must still accept lines and updates without adding anything to the
        // scene.
        effect->AddPointsAndCountedReason(1, 2, 7, Color(255, 255, 255, 255));
        effect->Update(0.1f);
    }
    EXPECT_EQ(Container()->GetChildCount(), 0u);
}

TEST_F(PointEffectTest, AGameWithoutAScreenShowsNoEffect)
{
    const auto game = std::make_shared<TestSupport::FakeGame>();
    // A fake game and a null game both fail to create an effect, with no scene involved.
    for (const auto& g : {std::shared_ptr<IGame>(game), std::shared_ptr<IGame>()}) {
        auto effect = std::make_shared<TestPointEffect>();
        EXPECT_FALSE(effect->Create(effect, g, 1, 1, "PointEffect", 0));
        EXPECT_FALSE(effect->IsActive());
    }
}

TEST_F(PointEffectTest, ADataClipNamedLikeTheTemplateDoesNotBlockCopies)
{
    // A plain clip named like the template is put in the container first; creation must not
    // mistake it for a copy or refuse because of it.
    Container()->AddChild(Clip::Create("PointEffect"));
    const auto effect = Make(10, 10);
    EXPECT_TRUE(effect->IsActive());
    EXPECT_EQ(Container()->GetChildCount(), 2u);
}

} // namespace
