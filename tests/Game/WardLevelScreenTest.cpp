// The level screen: the scene layers of a stage, the level file it reads, the
// time and goal bars' values and boxes, its factory in the game description,
// a level file that builds a ward, and a missing or unplayable level that
// sends the player back to the main menu instead of leaving a dead screen.
#include "Engine/TGameDescription.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryImpl.h"
#include "Scene/Clip.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "tests/Support/MountedScratchFolder.h"
#include "tests/Support/WardLevelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(WardLevelScreen, EachStageSelectsItsOwnLayer)
{
    struct LayerMaskCase {
        int stage;
        bool endless;
        std::uint32_t mask;
    };
    const LayerMaskCase cases[] = {
        {0, false, 0x1}, {4, false, 0x10}, {9, false, 0x200}, {-1, false, 0x80000000u},
        {-7, false, 0x80000000u}, {3, true, 0x400}, {10, true, 0x400},
    };
    // A career stage n maps to 1<<n (4 gives 0x10, 9 gives 0x200), and any negative stage maps to
    // the top bit. Endless always maps to 0x400, whatever the stage.
    for (const auto& c : cases)
        EXPECT_EQ(TInfirmaryGame::LayerMaskFor(c.stage, c.endless), c.mask) << c.stage << " " << c.endless;
    // The level key becomes a path with backslash separators and an ".xml" extension.
    EXPECT_EQ(TInfirmaryGame::LevelFilePath("Level_02"), "properties\\level\\Level_02.xml");
}

TEST(WardLevelScreen, TheTimeBarFillsAsTheShiftPasses)
{
    struct TimeBarCase {
        float timeLeft;
        float limit;
        float fraction;
    };
    // The expected fraction is the share of the shift used, 1 - left/limit: 45 of 180 left gives
    // 0.75. It stays within 0 to 1, so overtime gives 1 and 200 of 180 gives 0. A zero limit shows
    // a full bar.
    const TimeBarCase cases[] = {
        {180.0f, 180.0f, 0.0f}, {45.0f, 180.0f, 0.75f}, {-5.0f, 180.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {200.0f, 180.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TInfirmaryGame::TimeBarFraction(c.timeLeft, c.limit), c.fraction) << c.timeLeft << "/" << c.limit;
}

// It returns "?" when the clip has no content or the content is not a TRenderableString2.
std::string GoalBoxText(const std::shared_ptr<Vela::Scene>& scene, const std::string& path)
{
    const auto text = std::dynamic_pointer_cast<Vela::TRenderableString2>(scene->GetClipContent("_root.HUD." + path));
    return text ? std::string(text->GetText().begin(), text->GetText().end()) : std::string("?");
}

TEST(WardLevelScreen, TheGoalBarShowsTheGoalUntilItIsPassedThenTheExpertScore)
{
    struct GoalBarCase {
        float points;
        float goal;
        float expert;
        bool expertShown;
        float fraction;
        const char* shownValue;
    };
    // Up to and including the goal, the bar is points/goal: 2500/5000 = 0.5, and exactly 5000
    // stays on the goal side at 1.0. Past the goal it is (points - goal)/(expert - goal): 6000
    // gives 0.5, and 9000 is capped at 1. With expert 0 the result would be negative and gives 0.
    // A fractional goal shows as "4999.5".
    const GoalBarCase cases[] = {
        {2500.0f, 5000.0f, 7000.0f, false, 0.5f, "5000"},
        {5000.0f, 5000.0f, 7000.0f, false, 1.0f, "5000"},
        {6000.0f, 5000.0f, 7000.0f, true, 0.5f, "7000"},
        {9000.0f, 5000.0f, 7000.0f, true, 1.0f, "7000"},
        {6000.0f, 5000.0f, 0.0f, true, 0.0f, "0"},
        {10.0f, 0.0f, 7000.0f, true, 10.0f / 7000.0f, "7000"},
        {0.0f, 0.0f, 7000.0f, false, 0.0f, "0"},
        {100.0f, 4999.5f, 7000.0f, false, 100.0f / 4999.5f, "4999.5"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh scene, so visibility left by one case cannot carry into the next.
        const auto scene = TestSupport::WorldScene(
            "<clip name=\"HUD\"><clip name=\"GoalTextContainer\"><clip name=\"GoalPointsText\"/>"
            "<clip name=\"GoalText\"/></clip><clip name=\"ExpertTextContainer\"><clip name=\"ExpertPointsText\"/>"
            "<clip name=\"ExpertText\"/></clip></clip>");
        // The points texts get string renderables first; without them GoalBoxText would only ever
        // read "?".
        for (const char* text : {"GoalTextContainer.GoalPointsText", "ExpertTextContainer.ExpertPointsText"})
            scene->GetClip(std::string("_root.HUD.") + text)
                ->SetContent(std::make_shared<Vela::TRenderableString2>("", nullptr));
        const auto view = TInfirmaryGame::ShowGoalBoxes(scene->GetRoot(), c.points, c.goal, c.expert);
        EXPECT_EQ(view.mExpert, c.expertShown) << c.points;
        EXPECT_FLOAT_EQ(view.mFraction, c.fraction) << c.points;
        EXPECT_EQ(scene->GetClip("_root.HUD.GoalTextContainer")->IsVisible(), !c.expertShown) << c.points;
        EXPECT_EQ(scene->GetClip("_root.HUD.ExpertTextContainer")->IsVisible(), c.expertShown) << c.points;
        EXPECT_EQ(GoalBoxText(scene, c.expertShown ? "ExpertTextContainer.ExpertPointsText"
                                                   : "GoalTextContainer.GoalPointsText"),
                  c.shownValue)
            << c.points;
    }
    // A level without the boxes still gets its bar values.
    const auto bare = TestSupport::WorldScene("<clip name=\"HUD\"/>");
    // A HUD without the boxes still yields bar values. With a null root, 10 points is below the
    // goal, so the goal side is reported.
    EXPECT_TRUE(TInfirmaryGame::ShowGoalBoxes(bare->GetRoot(), 6000.0f, 5000.0f, 7000.0f).mExpert);
    EXPECT_FALSE(TInfirmaryGame::ShowGoalBoxes(nullptr, 10.0f, 5000.0f, 7000.0f).mExpert);
}

TEST(WardLevelScreen, TheDescriptionMakesLevelScreensForTheCurrentLevel)
{
    const TGameDescription* description = FillGameDescription();
    const auto row = std::find_if(description->mScreens.begin(), description->mScreens.end(),
                                  [](const TGameScreenInfo& info) { return info.mId == kInfirmaryGameScreenId; });
    ASSERT_NE(row, description->mScreens.end());
    ASSERT_TRUE(row->mFactory);
    const auto application = TestSupport::MakeWardApplication(2);
    // The factory takes the level from the application (level 2 here), not from its string
    // argument. GetSelf must return the same screen.
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(row->mFactory(application, ""));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetLevelKey(), "Level_02");
    EXPECT_EQ(screen->GetSelf(), screen);
    TMenuBase::NameList groups;
    TMenuBase::NameList atlases;
    screen->CollectResourceGroups(groups, atlases);
    EXPECT_EQ(groups, TMenuBase::NameList{"Level_02"});
}

// Every node is in group 10, so the same file builds at stage 1 in the first test and is refused
// at stage 0 in the failure test.
const char* const kScreenLevelFile =
    "<scene><library/><root><clip name=\"Characters\"><clip name=\"Nurse\"><clip name=\"AnimIdle\"/></clip></clip>"
    "<clip name=\"SurgeryRoom\"/><graph name=\"Walk\"><node name=\"Chart\" id=\"ChartDef\" group=\"10\"/>"
    "<node name=\"Desk\" id=\"Reception00Slot01\" group=\"10\"><neighbour name=\"Floor00Exit\"/></node>"
    "<node name=\"Floor00Base\" id=\"Paramedic\" group=\"10\"><neighbour name=\"Desk\"/></node>"
    "<node name=\"Floor00Exit\" id=\"Entrance\" group=\"10\"/></graph></root><variables>"
    "<struct name=\"CharacterNurseCfg\" Speed=\"100\"/><struct name=\"Level01Cfg\" Customers=\"0, PatientA\"/>"
    "<struct name=\"PatientACfg\" ID=\"A\" Template=\"T\" Requests=\"0,Chart\"/></variables></scene>";

struct ScreenFixture {
    explicit ScreenFixture(int level, int stage)
    {
        // The menu bed is ready before the screen exists, and its manager is handed to the screen.
        // This lets the tests see a failure as a menu on bed.Stack().
        TestSupport::MakeWardMenus(bed);
        application = TestSupport::MakeWardApplication(level, stage);
        screen = std::static_pointer_cast<TInfirmaryGame>(TInfirmaryGame::Create(application, ""));
        screen->SetMenuManager(bed.manager);
    }

    TestSupport::MountedScratchFolder files;
    TestSupport::MenuTestBed bed;
    std::shared_ptr<TApplication> application;
    std::shared_ptr<TInfirmaryGame> screen;
};

TEST(WardLevelScreen, ALevelFileBecomesTheScreensWard)
{
    ScreenFixture f(1, 1);
    ASSERT_TRUE(f.files.IsMounted());
    const std::string text = kScreenLevelFile;
    // The file goes to properties/level, where OnInit reads Level_01.xml for level 1.
    f.files.Write("properties/level/Level_01.xml", std::vector<std::uint8_t>(text.begin(), text.end()));
    f.screen->OnInit();
    EXPECT_FALSE(f.screen->HasFailed());
    ASSERT_TRUE(f.screen->GetWorld());
    // Stage 1 uses the layer 1<<1, which is 0x2.
    EXPECT_EQ(f.screen->GetScene()->GetLayerMask(), 0x2u);
    EXPECT_EQ(f.screen->GetWorld()->GetState(), EInfirmaryState::kStartLevel);
    EXPECT_EQ(f.application->GetCurrentGame(), f.screen->GetWorld());
    // The stack is empty after a successful build, so no menu was shown.
    EXPECT_EQ(f.bed.Stack(), "");
}

// A shift's own calls can hold its world (here a posted call that keeps it);
// the screen ends the level when it lets the world go, so nothing outlives it.
TEST(WardLevelScreen, ARemovedScreenEndsItsWardEvenWhenSomethingStillHoldsIt)
{
    ScreenFixture f(1, 1);
    ASSERT_TRUE(f.files.IsMounted());
    const std::string text = kScreenLevelFile;
    f.files.Write("properties/level/Level_01.xml", std::vector<std::uint8_t>(text.begin(), text.end()));
    f.screen->OnInit();
    ASSERT_TRUE(f.screen->GetWorld());
    std::weak_ptr<TInfirmaryImpl> world = f.screen->GetWorld();
    auto held = f.screen->GetWorld();
    // The posted call's captured copy keeps the world alive for 100 seconds after the local
    // pointer is reset.
    held->Post([held] { held->GetState(); }, 100.0f);
    held.reset();
    // Removing the screen must end the level and let the world go, even though the posted call
    // still holds a pointer to it.
    f.screen->RemovedFromManager(nullptr);
    EXPECT_FALSE(f.screen->GetWorld());
    EXPECT_TRUE(world.expired());
}

TEST(WardLevelScreen, AnUnplayableLevelSendsThePlayerBackToTheMainMenu)
{
    // No file at all, a damaged file, and a file the ward cannot be built from.
    const std::string cases[] = {"", "<scene><root><clip name=\"Characters\">", kScreenLevelFile};
    for (const std::string& text : cases) {
        // Stage 0 makes the third case, kScreenLevelFile, unplayable, while the first two cases
        // fail at reading the file.
        ScreenFixture f(1, 0);
        if (!text.empty())
            f.files.Write("properties/level/Level_01.xml", std::vector<std::uint8_t>(text.begin(), text.end()));
        f.screen->OnInit();
        EXPECT_TRUE(f.screen->HasFailed()) << text;
        EXPECT_FALSE(f.screen->GetWorld()) << text;
        // Every failure puts "0" on the bed's stack; a successful build leaves it empty.
        EXPECT_EQ(f.bed.Stack(), "0") << text;
        // The screen without a world takes input and updates without effect.
        f.screen->UpdateF(0.1f);
        f.screen->MouseDownBtn(10, 10, 1, 1);
        f.screen->OnKeyUp(27);
    }
}

} // namespace
