// The level map on a real profile: what the progress unlocks, the expert
// buttons and badges, the arrows, the path animations between level markers,
// what starts a shift (a stage, a level picked twice in a row, Play) and what
// leads back to the main menu. The layout is written by the test.
#include "Engine/Menus/TMenuSelectLevel.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Scene/TimeAnimation.h"
#include "Support/MenuScreenBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// Frame of the "play" label on every path timeline of the test's map.
constexpr int kPathPlayFrame = 10;

std::string TwoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string LevelMapLayout()
{
    std::string arrows = "<clip name='Arrows'><clip name='Enabled'>";
    for (int j = 0; j < 4; ++j)
        arrows += "<clip name='arrow_" + std::to_string(j) + "_enabled'/>";
    arrows += "</clip><clip name='Disabled'>";
    for (int j = 0; j < 4; ++j)
        arrows += "<clip name='arrow_" + std::to_string(j) + "_disabled'/>";
    arrows += "</clip></clip>";
    std::string badges = "<clip name='ExpertLevel'>";
    for (int k = 0; k < 5; ++k)
        badges += "<clip name='" + TwoDigits(k) + "'/>";
    badges += "</clip>";
    std::string paths = "<clip name='PIVOT_Animation'><clip name='Animation'>";
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        paths += "<clip name='PIVOT_path_" + n + "'><Animation name='path_" + n +
                 "'><clip name='PIVOT_dot'><clip name='dot'/></clip><Timelines><Timeline Id='dot'>"
                 "<KeyFrame><Time value='0'/></KeyFrame><KeyFrame><Time value='60'/></KeyFrame></Timeline>"
                 "<NamedFrames><NamedFrame Name='play' Time='" +
                 std::to_string(kPathPlayFrame) + "' Command='play'/></NamedFrames></Timelines></Animation></clip>";
    }
    paths += "</clip></clip>";
    std::string buttons;
    for (int k = 0; k < 5; ++k)
        buttons += "<struct name='Level" + TwoDigits(k) + "Button' normal='Box' check='Ticked' text='#L'/>";
    for (int s = 0; s < 10; ++s) {
        buttons += "<struct name='Stage" + TwoDigits(s) + "Button' normal='Box' check='Ticked' text='#S'/>";
        buttons += "<struct name='Stage" + TwoDigits(s) + "ExpertButton' normal='Box' check='Ticked' text='#E'/>";
    }
    buttons += "<struct name='PlayButton' text='#Play'/><struct name='BackButton' text='#Back'/>";
    return "<scene><root>" + arrows + badges + paths + "</root><variables>" + buttons + "</variables></scene>";
}

const char kFallbackLayout[] = "<scene><root><clip name='Panel'/></root></scene>";

class LevelMap : public MenuScreenBed {
protected:
    void SetUp() override
    {
        ProfileStoreFixture::SetUp();
        SetUpScreens({{kMenuIdSelectLevel, LevelMapLayout()}}, kFallbackLayout);
        profile = MakeCurrent(L"Ines");
    }

    // The main menu, then the map over it, as a new career opens it.
    std::shared_ptr<TMenuSelectLevel> OpenMap()
    {
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ChangeMenu(kMenuIdSelectLevel);
        bed.Step();
        return std::dynamic_pointer_cast<TMenuSelectLevel>(Top());
    }
    std::shared_ptr<Vela::TButton> Button(const std::string& name) const
    {
        const auto found = map->FindButton(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    std::string Flags(const std::string& prefix, const std::string& suffix, int count,
                      bool (Vela::TButton::*flag)() const) const
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (Button(prefix + TwoDigits(i) + suffix).get()->*flag)() ? "1" : "0";
        return text;
    }
    std::string Shown(const std::string& pathFormat, int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::string path = pathFormat;
            path.replace(path.find('#'), 1, pathFormat.find("ExpertLevel") == 0 ? TwoDigits(i) : std::to_string(i));
            const auto clip = map->GetScene()->GetClip("_root." + path);
            text += clip && clip->IsVisible() ? "1" : "0";
        }
        return text;
    }
    std::shared_ptr<Vela::TTimeAnimation> Path(int i) const
    {
        const std::string n = std::to_string(i);
        const auto clip = map->GetScene()->GetClip("_root.PIVOT_Animation.Animation.PIVOT_path_" + n + ".path_" + n);
        return clip ? std::dynamic_pointer_cast<Vela::TTimeAnimation>(clip->GetContent()) : nullptr;
    }
    std::string PathFrames() const
    {
        std::string text;
        for (int i = 0; i < 5; ++i)
            text += (i ? " " : "") + std::to_string(Path(i)->GetFrame()) + (Path(i)->IsPlaying() ? "p" : "s");
        return text;
    }
    // Every path at rest on frame 0, as before any selection moved.
    void RestPaths() const
    {
        for (int i = 0; i < 5; ++i) {
            Path(i)->GotoFrame(0);
            Path(i)->Stop();
        }
    }

    // The level screen opened over the map, which waits beneath it for the shift's end.
    const std::string kStartedStack = "0 7 " + std::to_string(kLevelScreenId);
    std::shared_ptr<TGameProfile> profile;
    std::shared_ptr<TMenuSelectLevel> map;
};

TEST_F(LevelMap, AFreshCareerOffersOnlyTheFirstStage)
{
    map = OpenMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(Flags("Level", "Button", 5, &Vela::TButton::IsEnabled), "10000");
    EXPECT_EQ(Flags("Level", "Button", 5, &Vela::TButton::IsChecked), "10000");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsEnabled), "1000000000");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsChecked), "1000000000");
    EXPECT_EQ(Flags("Stage", "ExpertButton", 10, &Vela::TButton::IsVisible), "0000000000");
    EXPECT_EQ(Shown("Arrows.Enabled.arrow_#_enabled", 4), "0000");
    EXPECT_EQ(Shown("Arrows.Disabled.arrow_#_disabled", 4), "1111");
    EXPECT_EQ(Shown("ExpertLevel.#", 5), "00000");
    EXPECT_EQ(Button("Stage00Button")->GetText(), L"1");
    EXPECT_EQ(Button("Stage09Button")->GetText(), L"10");
    EXPECT_EQ(context->level, 0);
    EXPECT_EQ(context->stage, 0);
    EXPECT_EQ(bed.host->nextScreenId, kLevelScreenId);
    EXPECT_EQ(context->music, "Menu");
    // Level 0 is where the map opens: no path moves.
    EXPECT_EQ(PathFrames(), "0p 0p 0p 0p 0p");
}

TEST_F(LevelMap, ProgressUnlocksLevelsArrowsStagesAndExpertButtons)
{
    profile->SetLevel(2);
    profile->SetStage(2, 9);
    profile->SetStageExpert(2, 4, true);
    map = OpenMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(Flags("Level", "Button", 5, &Vela::TButton::IsEnabled), "11100");
    EXPECT_EQ(Flags("Level", "Button", 5, &Vela::TButton::IsChecked), "00100");
    EXPECT_EQ(Shown("Arrows.Enabled.arrow_#_enabled", 4), "1100");
    EXPECT_EQ(Shown("Arrows.Disabled.arrow_#_disabled", 4), "0011");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsVisible), "1111011111");
    EXPECT_EQ(Flags("Stage", "ExpertButton", 10, &Vela::TButton::IsVisible), "0000100000");
    EXPECT_EQ(Button("Stage04ExpertButton")->GetText(), L"25");
    EXPECT_TRUE(Button("Stage04ExpertButton")->IsEnabled());
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsChecked), "0000000001");
    EXPECT_EQ(Button("Stage09Button")->GetText(), L"30");
    EXPECT_EQ(context->level, 2);
    EXPECT_EQ(context->stage, 9);
    // The paths from level 0 up to level 2 start together at their "play" frame.
    const std::string play = std::to_string(kPathPlayFrame) + "p";
    EXPECT_EQ(PathFrames(), "0p " + play + " " + play + " 0p 0p");
}

// A level shows its badge only when all ten stages were finished in expert
// mode, and never in the endless mode, where stages do not count.
TEST_F(LevelMap, ExpertBadgeNeedsEveryStageOfTheLevel)
{
    profile->SetLevel(1);
    for (int s = 0; s < 10; ++s)
        profile->SetStageExpert(1, s, true);
    profile->SetStageExpert(0, 3, true);
    map = OpenMap();
    EXPECT_EQ(Shown("ExpertLevel.#", 5), "01000");
    EXPECT_TRUE(map->IsLevelExpert(1));
    EXPECT_FALSE(map->IsLevelExpert(0));

    context->endless = true;
    map->RefreshMap();
    EXPECT_EQ(Shown("ExpertLevel.#", 5), "00000");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsVisible), "0000000000");
    EXPECT_EQ(Flags("Stage", "ExpertButton", 10, &Vela::TButton::IsVisible), "0000000000");
}

TEST_F(LevelMap, PathsPlayForwardAndRewindBackward)
{
    profile->SetLevel(4);
    map = OpenMap();
    ASSERT_TRUE(map);
    Click(map, "Level03Button");
    RestPaths();
    Click(map, "Level01Button");
    EXPECT_EQ(context->level, 1);
    EXPECT_EQ(PathFrames(), "0s 0s 0s 0s 0s");
    Path(2)->GotoFrame(30);
    Path(2)->Play();
    Click(map, "Level03Button");
    // Path 2 was still running from the earlier move: it goes on from its
    // frame, and path 3 joins it there instead of starting over.
    EXPECT_EQ(PathFrames(), "0s 0s 30p 30p 0s");

    Click(map, "Level01Button");
    EXPECT_EQ(PathFrames(), "0s 0s 0s 0s 0s");
}

TEST_F(LevelMap, ALevelStartsWhenPickedTwiceInARow)
{
    profile->SetLevel(3);
    profile->SetStage(3, 5);
    struct Picks {
        std::vector<std::string> levels;
        bool starts;
    };
    const Picks cases[] = {
        {{"Level03Button", "Level03Button"}, true},
        {{"Level03Button", "Level02Button", "Level03Button"}, false},
        {{"Level01Button"}, false},
    };
    for (const Picks& c : cases) {
        SCOPED_TRACE(c.levels.size());
        map = OpenMap();
        ASSERT_TRUE(map);
        context->cutsceneShown = true;
        for (const std::string& level : c.levels) {
            Click(map, level);
            // Whatever the clicks did to the check boxes, exactly the picked level stays checked.
            EXPECT_TRUE(Button(level)->IsChecked());
        }
        bed.Step();
        EXPECT_EQ(bed.Stack(), c.starts ? kStartedStack : "0 7");
        EXPECT_EQ(context->cutsceneShown, !c.starts);
        if (c.starts) {
            EXPECT_EQ(context->level, 3);
            EXPECT_EQ(context->stage, 5);
        }
    }
}

// The map waits beneath the shift; when the shift has unlocked the next
// stage and the player comes back to the map, the map offers that stage.
TEST_F(LevelMap, ComingBackAfterAShiftOffersTheUnlockedStage)
{
    map = OpenMap();
    Click(map, "Stage00Button");
    bed.Step();
    ASSERT_EQ(bed.Stack(), kStartedStack);
    profile->SetStage(0, 1);
    bed.manager->ChangeMenu(kMenuIdSelectLevel);
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 7");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsEnabled), "1100000000");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsChecked), "0100000000");
    EXPECT_EQ(context->stage, 1);
    EXPECT_EQ(bed.host->nextScreenId, kLevelScreenId);
}

// Shown again after a dialog or a shift, the map forgets the level picked
// before: one more pick of it does not start it.
TEST_F(LevelMap, ReshownMapForgetsTheLastPick)
{
    profile->SetLevel(2);
    map = OpenMap();
    Click(map, "Level01Button");
    EXPECT_EQ(map->GetLastSelectedLevel(), 1);
    bed.manager->ShowDialog(kMenuIdSettingsDialog);
    bed.Step();
    bed.manager->ShowDialog(TMenuManager::kIdBack);
    bed.Step();
    EXPECT_EQ(map->GetLastSelectedLevel(), -1);
    EXPECT_EQ(context->level, 2);
    Click(map, "Level01Button");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 7");
}

TEST_F(LevelMap, AStageStartsAtOnce)
{
    profile->SetLevel(1);
    profile->SetStage(1, 6);
    profile->SetStageExpert(1, 2, true);
    for (const char* stage : {"Stage04Button", "Stage02ExpertButton"}) {
        SCOPED_TRACE(stage);
        map = OpenMap();
        context->cutsceneShown = true;
        Click(map, stage);
        bed.Step();
        EXPECT_EQ(bed.Stack(), kStartedStack);
        EXPECT_EQ(context->level, 1);
        EXPECT_EQ(context->stage, stage[6] - '0');
        EXPECT_FALSE(context->cutsceneShown);
        EXPECT_EQ(bed.host->nextScreenId, kLevelScreenId);
    }
}

TEST_F(LevelMap, PlayStartsTheSelectionOrTheEndlessStage)
{
    profile->SetLevel(2);
    profile->SetStage(2, 3);
    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless);
        context->endless = endless;
        map = OpenMap();
        Click(map, "PlayButton");
        bed.Step();
        EXPECT_EQ(bed.Stack(), kStartedStack);
        EXPECT_EQ(context->level, 2);
        EXPECT_EQ(context->stage, endless ? TMenuSelectLevel::kEndlessStage : 3);
    }
}

TEST_F(LevelMap, BackAndEscapeReturnToTheMainMenu)
{
    map = OpenMap();
    Click(map, "BackButton");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0");

    for (const bool enabled : {false, true}) {
        bed.manager->SetEscapeKeyEnabled(enabled);
        map = OpenMap();
        map->OnKeyDown(27);
        bed.Step();
        EXPECT_EQ(bed.Stack(), enabled ? "0" : "0 7");
    }
}

// Progress read from a damaged profile stays inside the career, and a map
// without any profile offers the first stage only.
TEST_F(LevelMap, ProgressOutsideTheCareerIsBounded)
{
    struct Damage {
        int level;
        int stage;
        const char* levels;
        const char* stages;
    };
    const Damage cases[] = {
        {99, 42, "11111", "1111111111"},
        {-3, -8, "10000", "1000000000"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.level);
        profile->SetLevel(c.level);
        for (int l = 0; l < 5; ++l)
            profile->SetStage(l, c.stage);
        map = OpenMap();
        EXPECT_EQ(Flags("Level", "Button", 5, &Vela::TButton::IsEnabled), c.levels);
        EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsEnabled), c.stages);
        EXPECT_GE(context->level, 0);
        EXPECT_LE(context->level, 4);
    }
    context->profiles->SelectProfile(L"");
    map = OpenMap();
    EXPECT_EQ(Flags("Level", "Button", 5, &Vela::TButton::IsEnabled), "10000");
    EXPECT_EQ(Flags("Stage", "Button", 10, &Vela::TButton::IsEnabled), "1000000000");
}

// A pick that reaches the map without the pointer (the button is disabled)
// opens nothing the profile has not unlocked.
TEST_F(LevelMap, LockedLevelsAndStagesDoNotStart)
{
    profile->SetLevel(1);
    profile->SetStage(1, 2);
    for (const char* locked : {"Level03Button", "Stage05Button", "Stage07ExpertButton"}) {
        SCOPED_TRACE(locked);
        map = OpenMap();
        const auto button = Button(locked);
        button->ToggleChecked();
        map->OnButtonSelect(button);
        map->OnButtonSelect(button);
        bed.Step();
        EXPECT_EQ(bed.Stack(), "0 7");
        EXPECT_FALSE(button->IsChecked());
        EXPECT_EQ(context->level, 1);
        EXPECT_EQ(context->stage, 2);
    }
}

// Without a level screen to open (a game description without one) the map
// stays where it is instead of asking for a screen that does not exist.
TEST_F(LevelMap, NoLevelScreenMeansNoStart)
{
    context->gameScreenId = TMenuManager::kIdNone;
    map = OpenMap();
    Click(map, "PlayButton");
    bed.Step();
    EXPECT_EQ(bed.Stack(), "0 7");
}

} // namespace
