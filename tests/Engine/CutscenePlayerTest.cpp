// The cutscene player between stages: which buttons each slide shows, slides
// moving on by their "finish" label, Space, Escape and the buttons, winding a
// slide that is left, the jump buttons, the resource groups of each mode,
// files that are missing, broken or without slides, and the credits after the
// closing cutscene of the career's last stage. Cutscene files are written by
// the test.
#include "Engine/Menus/TMenuCutscene.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Scene/TimeAnimation.h"
#include "Support/MenuScreenBed.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// Must equal the frame of the "finish" label that CutsceneSlide writes, since the tests compare
// timeline frames against it.
constexpr int kSlideFinishFrame = 30;

// A slide whose timeline runs 60 frames with "finish" (stop) at frame 30 and
// "next" labels at the given frames.
std::string CutsceneSlide(int index, const std::vector<int>& nextFrames = {})
{
    // Builds clip "SlideN" holding animation "ShowN", whose one timeline for "face" has keyframes
    // at 0 and 60. The "finish" label stops playback and each "next" label plays on;
    // CutsceneSlide(1, {10, 20}) gives "finish" at 30 and "next" at 10 and 20.
    const std::string n = std::to_string(index);
    std::string labels = "<NamedFrame Name='finish' Time='" + std::to_string(kSlideFinishFrame) + "' Command='stop'/>";
    for (int frame : nextFrames)
        labels += "<NamedFrame Name='next' Time='" + std::to_string(frame) + "' Command='play'/>";
    return "<clip name='Slide" + n + "'><Animation name='Show" + n +
           "'><clip name='PIVOT_face'><clip name='face'/></clip><Timelines><Timeline Id='face'>"
           "<KeyFrame><Time value='0'/></KeyFrame><KeyFrame><Time value='60'/></KeyFrame></Timeline>"
           "<NamedFrames>" +
           labels + "</NamedFrames></Timelines></Animation></clip>";
}

std::string CutsceneFile(const std::string& slides)
{
    // Puts the slides under the clip "Slides" in the root and declares the six buttons the player
    // looks up. Each has a text but no clip to place it.
    return "<scene><root><clip name='Slides'>" + slides +
           "</clip></root><variables>"
           "<struct name='NextButton' text='#Next'/><struct name='PreviousButton' text='#Back'/>"
           "<struct name='SkipButton' text='#Skip'/><struct name='PlayButton' text='#Play'/>"
           "<struct name='ContinueButton' text='#Go on'/><struct name='SlideJumpButton' text='#Jump'/>"
           "</variables></scene>";
}

std::string ThreeSlides()
{
    // Only slide 1 has "next" labels, which the jump-button test walks.
    return CutsceneFile(CutsceneSlide(0) + CutsceneSlide(1, {10, 20}) + CutsceneSlide(2));
}

std::string ClosingPath(int level, int stage)
{
    // Fills the player's closing-path pattern with level and stage; snprintf cuts anything past 63
    // characters.
    char path[64];
    std::snprintf(path, sizeof path, TCutscenePlayer::kClosingPathFormat, level, stage);
    return path;
}

std::string CutsceneFileName(std::string path)
{
    // Turns each backslash into a slash, so the name handed to WriteSceneFile uses forward
    // separators only.
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

class CutscenePlayer : public MenuScreenBed {
protected:
    void SetUp() override
    {
        // Runs ProfileStoreFixture's set-up, then builds the screens. The looped tests call SetUp
        // and TearDown again per case to get a fresh bed.
        ProfileStoreFixture::SetUp();
        SetUpScreens({}, "<scene><root><clip name='Panel'/></root></scene>");
    }

    // The main menu, then a stage started from it: the manager plays the
    // stage's opening cutscene first.
    std::shared_ptr<TMenuCutscene> OpenBeforeStage(const std::string& fileText)
    {
        // cutsceneShown is cleared so a test can see the player set it. The main menu opens first,
        // then the stage screen is asked for. Step lets the manager act, leaving the cutscene it
        // put in front of the stage on top.
        bed.host->cutscenePath = WriteSceneFile(files, "opening.xml", fileText);
        bed.host->cutsceneShown = false;
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ChangeMenu(kLevelScreenId);
        bed.Step();
        // Null when the top screen is not a cutscene player, which the tests catch with
        // ASSERT_TRUE.
        return std::dynamic_pointer_cast<TMenuCutscene>(Top());
    }
    // The ward's way after a stage: the cutscene screen, then its file.
    std::shared_ptr<TMenuCutscene> OpenAfterStage(const std::string& path, int nextScreen)
    {
        // The next screen is set before the cutscene screen opens. The file and the closing mode
        // are handed over before Step, so loading happens with them in place.
        bed.host->nextScreenId = nextScreen;
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ChangeMenu(kMenuIdCutscene);
        const auto player = std::dynamic_pointer_cast<TMenuCutscene>(Top());
        if (player)
            player->SetCutscene(path, TCutscenePlayer::kModeClosing);
        bed.Step();
        return player;
    }
    static std::shared_ptr<Vela::TTimeAnimation> Timeline(const TMenuCutscene& player, int slide)
    {
        // The slide index counts the children of "_root.Slides". With no such clip, FindTimeline
        // is given a null pointer.
        const auto slides = player.GetScene()->GetClip("_root.Slides");
        return TMenuCutscene::FindTimeline(slides ? slides->GetChildAt(slide) : nullptr);
    }
    // "1" per shown button, in the order Next, Previous, Skip, Play, Continue.
    static std::string ShownButtons(const TMenuCutscene& player)
    {
        // For example "10100" means Next and Skip are shown and the other three are hidden.
        std::string shown;
        for (const char* name : {"NextButton", "PreviousButton", "SkipButton", "PlayButton", "ContinueButton"})
            shown += player.FindButton(name)->IsVisible() ? "1" : "0";
        return shown;
    }
    static std::string ShownSlides(const TMenuCutscene& player)
    {
        std::string shown;
        // One character per child of "_root.Slides": "010" means only slide 1 is visible.
        for (const auto& slide : player.GetScene()->GetClip("_root.Slides")->GetChildren())
            shown += slide->IsVisible() ? "1" : "0";
        return shown;
    }
    std::vector<std::string> CutsceneEvents() const
    {
        // rfind with position 0 matches only at the start, so this is a prefix test. substr(9)
        // drops the nine characters of "CUTSCENE:", leaving for example "action=skip".
        std::vector<std::string> found;
        for (const auto& event : context->events)
            if (event.rfind("CUTSCENE:", 0) == 0)
                found.push_back(event.substr(9));
        return found;
    }
    // The cutscene screen stays below the screen it leads to, as the menu stack keeps persistent entries.
    const std::string kAfterCutscene = "0 11 " + std::to_string(kLevelScreenId);
};

TEST_F(CutscenePlayer, EachSlideShowsItsButtonsAndOnlyItself)
{
    const auto player = OpenBeforeStage(ThreeSlides());
    ASSERT_TRUE(player);
    // The player was entered ahead of a stage, so it is in its opening mode.
    EXPECT_EQ(player->GetMode(), TCutscenePlayer::kModeOpening);
    EXPECT_EQ(player->GetSlideCount(), 3);
    EXPECT_EQ(context->music, "Cutscene");
    EXPECT_TRUE(context->cutsceneShown);
    struct SlideCase {
        int slide;
        const char* buttons;
        const char* slides;
    };
    // The first slide shows Next and Skip, and the middle one adds Previous. The last swaps Next
    // and Skip for Play, and slide -1 hides every slide but keeps Play.
    const SlideCase cases[] = {{0, "10100", "100"}, {1, "11100", "010"}, {2, "01010", "001"}, {-1, "00010", "000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slide);
        player->GoToSlide(c.slide);
        EXPECT_EQ(player->GetCurrentSlide(), c.slide);
        EXPECT_EQ(ShownButtons(*player), c.buttons);
        EXPECT_EQ(ShownSlides(*player), c.slides);
    }
    player->GoToSlide(7);
    EXPECT_EQ(player->GetCurrentSlide(), -1) << "an index past the slides shows none";
}

TEST_F(CutscenePlayer, SlidesMoveOnAtTheirFinishLabelAndTheLastOpensTheStage)
{
    const auto player = OpenBeforeStage(ThreeSlides());
    ASSERT_TRUE(player);
    // The manager has pointed the next screen at the stage, where the player goes once it
    // finishes.
    EXPECT_EQ(bed.host->nextScreenId, kLevelScreenId);
    std::vector<int> seen = {player->GetCurrentSlide()};
    // Runs at most 200 frames of 1/60 s. Each slide stops at frame 30, its "finish" label, and
    // moves on, so 0, 1 and 2 are each seen once, and each new slide's timeline must already be
    // playing.
    for (int frame = 0; frame < 200 && !player->IsFinished(); ++frame) {
        bed.host->UpdateFrame(1.0f / 60.0f);
        if (!player->IsFinished() && player->GetCurrentSlide() != seen.back()) {
            seen.push_back(player->GetCurrentSlide());
            EXPECT_TRUE(Timeline(*player, seen.back())->IsPlaying());
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(player->IsFinished());
    // Step lets the finished player hand over to the stage screen.
    bed.Step();
    EXPECT_EQ(bed.Stack(), kAfterCutscene) << "the stage opens and no second cutscene starts";
    EXPECT_TRUE(CutsceneEvents().empty());
}

TEST_F(CutscenePlayer, KeysAndButtonsStepLeaveAndReport)
{
    struct KeyCase {
        const char* name;
        std::vector<int> keys;
        std::vector<std::string> buttons;
        int slide; // -1: left for the stage
        std::vector<std::string> events;
    };
    // Keys are ASCII codes: 32 Space, 27 Escape, 13 Enter, 65 'A'. A case with slide -1 expects
    // the player finished, except Previous on the first slide, which shows no slide yet stays
    // open.
    const KeyCase cases[] = {
        {"Space steps on", {32}, {}, 1, {}},
        {"Space on the last slide leaves", {32, 32, 32}, {}, -1, {}},
        {"Escape leaves at once", {27}, {}, -1, {}},
        {"other keys do nothing", {13, 65}, {}, 0, {}},
        {"Previous rewinds", {32, 32}, {"PreviousButton"}, 1, {"action=rewind"}},
        {"Previous on the first slide shows none", {}, {"PreviousButton"}, -1, {"action=rewind"}},
        {"Skip leaves", {}, {"SkipButton"}, -1, {"action=skip"}},
        {"Play leaves", {}, {"PlayButton"}, -1, {"action=skip"}},
        {"Continue leaves", {}, {"ContinueButton"}, -1, {"action=done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto player = OpenBeforeStage(ThreeSlides());
        ASSERT_TRUE(player);
        for (int key : c.keys)
            player->OnKeyDown(key);
        for (const auto& button : c.buttons)
            player->OnButtonClick(player->FindButton(button));
        bed.Step();
        // The name test sends that Previous case to this branch, since its slide is -1 but the
        // player is not finished.
        if (c.slide >= 0 || std::string(c.name).find("Previous") != std::string::npos) {
            EXPECT_EQ(player->GetCurrentSlide(), c.slide);
            EXPECT_FALSE(player->IsFinished());
        } else {
            EXPECT_TRUE(player->IsFinished());
            EXPECT_EQ(bed.Stack(), kAfterCutscene);
        }
        EXPECT_EQ(CutsceneEvents(), c.events);
        TearDown();
    }
}

TEST_F(CutscenePlayer, LeavingASlideWindsItToItsFinishExceptTheFirst)
{
    const auto player = OpenBeforeStage(ThreeSlides());
    ASSERT_TRUE(player);
    // A tenth of a second moves slide 0 past frame 0 but short of "finish".
    bed.host->UpdateFrame(0.1f);
    const int firstFrame = Timeline(*player, 0)->GetFrame();
    ASSERT_GT(firstFrame, 0);
    // Space leaves slide 0 at the frame it had reached and stops it.
    player->OnKeyDown(32);
    EXPECT_EQ(Timeline(*player, 0)->GetFrame(), firstFrame) << "the first slide is never wound";
    EXPECT_FALSE(Timeline(*player, 0)->IsPlaying());
    bed.host->UpdateFrame(0.1f);
    ASSERT_LT(Timeline(*player, 1)->GetFrame(), kSlideFinishFrame);
    // Leaving slide 1 winds it to "finish" and stops it, while slide 2 starts at frame 0.
    player->OnKeyDown(32);
    EXPECT_EQ(Timeline(*player, 1)->GetFrame(), kSlideFinishFrame);
    EXPECT_FALSE(Timeline(*player, 1)->IsPlaying());
    EXPECT_EQ(Timeline(*player, 2)->GetFrame(), 0);

    // Previous returns to slide 1, which restarts from frame 0 and plays.
    player->OnButtonClick(player->FindButton("PreviousButton"));
    EXPECT_EQ(player->GetCurrentSlide(), 1);
    EXPECT_EQ(Timeline(*player, 1)->GetFrame(), 0) << "a slide shown again plays from its start";
    EXPECT_TRUE(Timeline(*player, 1)->IsPlaying());
}

TEST_F(CutscenePlayer, NextAndJumpButtonsWindToTheirLabels)
{
    const auto player = OpenBeforeStage(ThreeSlides());
    ASSERT_TRUE(player);
    // A short update keeps slide 0 short of its "finish" frame.
    bed.host->UpdateFrame(0.05f);
    // Next on slide 0 jumps to "finish": its callback shows slide 1 at once.
    player->OnButtonClick(player->FindButton("NextButton"));
    EXPECT_EQ(player->GetCurrentSlide(), 1);
    EXPECT_TRUE(CutsceneEvents().empty());

    // Slide 1 has "next" at 10 and 20: the jump button walks them, then moves on.
    player->OnButtonClick(player->FindButton("SlideJumpButton"));
    // The first two presses land on the "next" labels at 10 and 20 without leaving slide 1 or
    // reporting an event. Only the third, with no label left, moves on and reports
    // "action=forward".
    EXPECT_EQ(player->GetCurrentSlide(), 1);
    EXPECT_EQ(Timeline(*player, 1)->GetFrame(), 10);
    player->OnButtonClick(player->FindButton("SlideJumpButton"));
    EXPECT_EQ(Timeline(*player, 1)->GetFrame(), 20);
    player->OnButtonClick(player->FindButton("SlideJumpButton"));
    EXPECT_EQ(player->GetCurrentSlide(), 2);
    EXPECT_EQ(CutsceneEvents(), std::vector<std::string>{"action=forward"});

    // A slide already past "finish" moves on once, not twice.
    player->OnButtonClick(player->FindButton("PreviousButton"));
    // With the "finish" callback removed, going past frame 30 no longer moves slides on. GoToSlide
    // restarts the timeline at 0, so frame 40 is set again after it.
    Timeline(*player, 1)->SetNamedFrameCallback("finish", {});
    Timeline(*player, 1)->GotoFrame(40);
    player->GoToSlide(1);
    Timeline(*player, 1)->GotoFrame(40);
    // Next on a slide already past "finish" moves on once, to slide 2, not to the end.
    player->OnButtonClick(player->FindButton("NextButton"));
    EXPECT_EQ(player->GetCurrentSlide(), 2);
    EXPECT_FALSE(player->IsFinished());
    EXPECT_EQ(CutsceneEvents().back(), "action=forward");

    // On the last slide, with no "next" label ahead, the jump button leaves.
    player->OnButtonClick(player->FindButton("SlideJumpButton"));
    EXPECT_TRUE(player->IsFinished());
}

// Two slides as the pack has them: Skip on the first only, Next on the first
// and Play on the last at one spot.
std::string TwoSlidesWithPlacedButtons()
{
    // Next and Play share the spot 900,700 with the same 100 by 40 size. No Previous, Continue or
    // jump button is declared.
    return "<scene><root><clip name='Slides'>" + CutsceneSlide(0) + CutsceneSlide(1) +
           "</clip><clip name='Skip' transx='300' transy='700'/><clip name='Next' transx='900' transy='700'/>"
           "<clip name='Play' transx='900' transy='700'/></root><variables>"
           "<struct name='SkipButton' clip='Skip' text='#Skip' width='100' height='40'/>"
           "<struct name='NextButton' clip='Next' text='#Next' width='100' height='40'/>"
           "<struct name='PlayButton' clip='Play' text='#Play' width='100' height='40'/>"
           "</variables></scene>";
}

TEST_F(CutscenePlayer, AClickWhoseSlideEndsWhileItIsHeldActsOnThatSlide)
{
    struct HeldCase {
        const char* name;
        const char* button;
        bool releasedOnTheButton;
        int slide; // -1: left for the stage
    };
    const HeldCase cases[] = {
        {"Skip skips", "SkipButton", true, -1},
        {"Next shows the last slide, not Play's end", "NextButton", true, 1},
        {"a release away clicks nothing and the slide moves on", "SkipButton", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto player = OpenBeforeStage(TwoSlidesWithPlacedButtons());
        ASSERT_TRUE(player);
        const auto manager = bed.host->GetWidgetManager();
        bed.host->UpdateFrame(1.0f / 60.0f);
        const auto widget = player->FindButton(c.button)->GetWidget();
        const Vela::WidgetPoint at = widget->GetAbsolutePos();
        // Presses at the button's centre: its absolute position plus half its width and height.
        const int x = at.x + widget->GetWidth() / 2;
        const int y = at.y + widget->GetHeight() / 2;
        manager->MouseMove(x, y);
        manager->MouseDown(x, y, 1);
        // The slide's timeline reaches its end while the button is held.
        for (int frame = 0; frame <= kSlideFinishFrame; ++frame)
            bed.host->UpdateFrame(1.0f / 60.0f);
        EXPECT_EQ(player->GetCurrentSlide(), 0);
        // A release at 10,10 falls outside the button, so no click is made. Slide 0 then moves on
        // because its timeline has ended.
        const int releaseX = c.releasedOnTheButton ? x : 10;
        const int releaseY = c.releasedOnTheButton ? y : 10;
        manager->MousePosition(releaseX, releaseY);
        manager->MouseUp(releaseX, releaseY, 1);
        bed.host->UpdateFrame(1.0f / 60.0f);
        // A finished player is mapped to -1 to compare with the case's slide.
        EXPECT_EQ(player->IsFinished() ? -1 : player->GetCurrentSlide(), c.slide);
        TearDown();
    }
}

TEST_F(CutscenePlayer, EachModeLoadsItsResourceGroups)
{
    struct GroupCase {
        int mode;
        std::vector<std::string> groups;
    };
    // Opening adds the intro groups and closing adds the outro group. Any other mode, here 0,
    // keeps only "Cutscene". Atlases are expected to match the groups one for one.
    const GroupCase cases[] = {
        {TCutscenePlayer::kModeOpening, {"Cutscene", "CutsceneIntro", "CutsceneIntroHQ", "MainMenuBackgroundForCutscene"}},
        {TCutscenePlayer::kModeClosing, {"Cutscene", "CutsceneOutro"}},
        {0, {"Cutscene"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Made with no manager and an empty layout path; setting the cutscene alone decides the
        // groups.
        const auto player = std::dynamic_pointer_cast<TMenuCutscene>(TMenuCutscene::Create(nullptr, ""));
        ASSERT_TRUE(player);
        player->SetCutscene("any.xml", c.mode);
        Vela::Widget::NameList groups;
        Vela::Widget::NameList atlases;
        player->CollectResourceGroups(groups, atlases);
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(atlases, c.groups);
    }
}

TEST_F(CutscenePlayer, AFileThatCannotPlayIsLeftAtOnce)
{
    struct BadCase {
        const char* name;
        const char* text; // empty: no file at all
    };
    const BadCase cases[] = {
        {"missing", ""},
        {"broken", "<scene><root><clip name='Slides'>"},
        {"no slides", "<scene><root><clip name='Pictures'/></root></scene>"},
        {"empty slides", "<scene><root><clip name='Slides'/></root></scene>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // An empty text means no file is written, and the path points at one that does not exist.
        const std::string path = *c.text ? WriteSceneFile(files, "bad.xml", c.text) : "properties/cutscene/none.xml";
        const auto player = OpenAfterStage(path, kMenuIdMain);
        ASSERT_TRUE(player);
        // The player finishes without showing a slide, whatever is wrong with the file.
        EXPECT_TRUE(player->IsFinished());
        EXPECT_EQ(player->GetSlideCount(), 0);
        bed.Step();
        EXPECT_EQ(bed.Stack(), "0") << "the game goes on with the next screen";
        TearDown();
    }
}

TEST_F(CutscenePlayer, TheCreditsFollowOnlyTheClosingCutsceneOfTheLastStage)
{
    struct CreditsCase {
        const char* name;
        int level;
        int stage;
        bool profile;
        const char* stack;
    };
    // Only the last stage with a profile leaves an extra entry above the base after Escape. The
    // stage before it and the missing profile do not.
    const CreditsCase cases[] = {
        {"last stage", 4, 9, true, "0 d8"},
        {"stage before it", 4, 8, true, "0"},
        {"last stage without a profile", 4, 9, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.profile)
            MakeCurrent(L"Ines");
        // The ward has already moved the application to the last stage either way.
        context->level = 4;
        context->stage = 9;
        // The path comes from the case's level and stage while the application stays at 4 and 9.
        // So the credits follow the cutscene's own stage, not the application's.
        const std::string path = ClosingPath(c.level, c.stage);
        WriteSceneFile(files, CutsceneFileName(path), ThreeSlides());
        const auto player = OpenAfterStage(path, kMenuIdMain);
        ASSERT_TRUE(player);
        ASSERT_EQ(player->GetSlideCount(), 3);
        // Escape ends the cutscene at once, and Step then moves to what follows it.
        player->OnKeyDown(27);
        bed.Step();
        EXPECT_EQ(bed.Stack(), c.stack);
        TearDown();
    }
}

} // namespace
