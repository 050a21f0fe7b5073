// The ward's briefing and summary panels and the summary's continue action:
// what the dialogs show once they are attached, what a won or failed shift
// writes into the player's profile (once per world), and where continuing,
// with or without the expert-mode offer, leads the application.
#include "App/IMainLoop.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"
#include "tests/Support/WardPanelsSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using TestSupport::RecordingCutsceneMenu;
using TestSupport::WardPanelsFixture;

namespace {

// Level03Cfg's GoalPoints "1000.9" loses its fraction when read, so 1000 points reach it.
// Level09Cfg has no BriefingText, and Level10Cfg serves the endless shifts played here.
const char kPanelsStages[] =
    "<struct name=\"Level03Cfg\" Customers=\"1,PatientA\" GoalPoints=\"1000.9\" ExpertPoints=\"2000\" BriefingText=\"BRIEF_03\" "
    "WinText=\"WIN_03\" LoseText=\"LOSE_03\"/>"
    "<struct name=\"Level09Cfg\" Customers=\"1,PatientA\" GoalPoints=\"1000\" ExpertPoints=\"2000\" WinText=\"WIN_09\" LoseText=\"LOSE_09\"/>"
    "<struct name=\"Level10Cfg\" Customers=\"1,PatientA\" GoalPoints=\"1000\" ExpertPoints=\"2000\" BriefingText=\"BRIEF_ENDLESS\" "
    "WinText=\"WIN_10\" LoseText=\"LOSE_10\"/>";

// Both stage pictures start hidden, and the briefing turns on only the one matching the played
// level and stage.
const char kPanelsBriefingLayout[] =
    "<scene><root><clip name=\"Panel\"><text name=\"LevelStageText\" sText=\"\"/>"
    "<text name=\"BriefingText\" sText=\"\"/>"
    "<clip name=\"GoalPanel\"><clip name=\"Goal\"><text name=\"Value\" sText=\"\"/></clip>"
    "<clip name=\"ExpertGoal\"><text name=\"Value\" sText=\"\"/></clip></clip>"
    "<clip name=\"BriefingImages\"><Image name=\"Level00Stage03\" Path=\"Picture\" visible=\"false\"/>"
    "<Image name=\"Level00Stage04\" Path=\"Picture\" visible=\"false\"/></clip>"
    "</clip></root><variables><struct name=\"CloseButton\" text=\"#Go\"/></variables></scene>";

// Builds one summary stat: a clip named after the stat, holding a "Value" text that the summary
// fills.
std::string PanelsStat(const std::string& name)
{
    return "<clip name=\"" + name + "\"><text name=\"Value\" sText=\"\"/></clip>";
}

// The win and fail groups are sibling clips whose visibility the summary switches. The three
// buttons are declared as variables by name and found by FindButton.
const std::string kPanelsSummaryLayout =
    "<scene><root><clip name=\"Panel\"><clip name=\"WinImage\"/><clip name=\"FailImage\"/>"
    "<clip name=\"WinButtons\"/><clip name=\"FailButtons\"/><text name=\"LevelStageText\" sText=\"\"/>"
    "<text name=\"GoalReachedText\" sText=\"\"/><text name=\"ExpertReachedText\" sText=\"\"/><clip name=\"Stats\">" +
    PanelsStat("PatientsHealed") + PanelsStat("PatientsMoved") + PanelsStat("SpecialPointsCollected") +
    PanelsStat("BestCombo") + PanelsStat("Score") + PanelsStat("Goal") + PanelsStat("ExpertGoal") +
    "</clip></clip></root><variables><struct name=\"ContinueButton\" text=\"#Go\"/>"
    "<struct name=\"Continue2Button\" text=\"#Go\"/><struct name=\"RetryButton\" text=\"#Again\"/>"
    "</variables></scene>";

const char kPanelsOfferLayout[] = "<scene><root><clip name=\"Panel\"/></root><variables>"
                                  "<struct name=\"YesButton\" text=\"#Yes\"/><struct name=\"NoButton\" text=\"#No\"/>"
                                  "</variables></scene>";

class WardPanels : public WardPanelsFixture {
protected:
    // SetUp runs for each test, so a test that removes a layout leaves the others with all three.
    // The 8x8 "Picture" image is the path the briefing's Image clips name.
    void SetUp() override
    {
        WardPanelsFixture::SetUp();
        services->AddImage("Picture", 8, 8);
        WriteLayout("properties/menu/MenuBriefing.xml", kPanelsBriefingLayout);
        WriteLayout("properties/menu/MenuSummary.xml", kPanelsSummaryLayout);
        WriteLayout("properties/menu/MenuTryExpertModeDialog.xml", kPanelsOfferLayout);
    }

    // The ward of a stage: the application's level, stage and mode, then the world.
    void PlayStage(int level, int stage, bool endless = false)
    {
        // These values are set before MakeWard. The stage chooses the config the ward reads: stage
        // 3 takes Level03Cfg and stage 10 takes Level10Cfg.
        application->SetCurrentLevel(level);
        application->SetCurrentStage(stage);
        application->SetEndlessMode(endless);
        MakeWard("<clip name=\"Characters\"/>", kPanelsStages);
    }

    // Every panel accessor below reads through the current top menu, so it sees whichever dialog
    // is on top at the time of the call.
    std::shared_ptr<TMenuBase> Top() const { return manager->GetTopMenu(); }
    Vela::Clip::ClipPtr PanelClip(const std::string& path) const
    {
        return Top()->GetScene()->GetClip("_root.Panel." + path);
    }
    std::wstring PanelText(const std::string& path) const
    {
        const auto text = Vela::GetTextRenderable(PanelClip(path));
        return text ? text->GetText() : L"<none>";
    }
    std::string PanelKey(const std::string& path) const
    {
        const auto text = Vela::GetTextRenderable(PanelClip(path));
        return text ? text->GetTextKey() : "<none>";
    }
    bool Shown(const std::string& path) const
    {
        const auto clip = PanelClip(path);
        // A missing clip counts as hidden.
        return clip && clip->IsVisible();
    }
    // A press on a button of the menu (the top menu by default).
    void Press(const std::string& button, std::shared_ptr<TMenuBase> menu = nullptr) const
    {
        // A null menu means the top one. Passing a kept menu lets a test press a summary button
        // after another menu has come on top.
        const auto found = (menu ? menu : Top())->FindButton(button);
        ASSERT_NE(found, nullptr) << button;
        // A single left-button down at (0, 0) with a click count of 1 is enough to trigger the
        // button; no mouse up is sent.
        found->GetWidget()->MouseDownBtn(0, 0, Vela::Widget::kButtonLeft, 1);
    }
    // The summary of the shift so far, attached and filled.
    void EndShift()
    {
        ward->ShowEndOfShiftPanel();
        Frame();
        // An ASSERT inside a helper returns only from the helper. The calling test goes on, and
        // its own checks then report the failure too.
        ASSERT_EQ(Stack().back(), "d6");
    }
};

TEST_F(WardPanels, TheBriefingIsFilledOnceItsDialogIsAttached)
{
    PlayStage(0, 3);
    // Asked twice before any frame, the briefing adds one entry only. Its clips do not exist until
    // Frame attaches the dialog.
    ward->ShowBriefingPanel();
    ward->ShowBriefingPanel();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "65537", "d5"}));
    EXPECT_EQ(PanelClip("LevelStageText"), nullptr);

    Frame();
    // Stage 3 is shown as "Shift 4". The goals 1000 and 2000 come from Level03Cfg, with the goal's
    // fraction dropped, and only the Level00Stage03 picture is drawn.
    EXPECT_EQ(PanelText("LevelStageText"), L"Shift 4");
    EXPECT_EQ(PanelKey("BriefingText"), "BRIEF_03");
    EXPECT_EQ(PanelText("GoalPanel.Goal.Value"), L"1000");
    EXPECT_EQ(PanelText("GoalPanel.ExpertGoal.Value"), L"2000");
    EXPECT_TRUE(Shown("GoalPanel"));
    EXPECT_TRUE(Top()->GetScene()->GetImage("_root.Panel.BriefingImages.Level00Stage03")->IsDrawEnabled());
    EXPECT_FALSE(Top()->GetScene()->GetImage("_root.Panel.BriefingImages.Level00Stage04")->IsDrawEnabled());

    // Asked again with the dialog on top: the same dialog, filled at once.
    PanelClip("LevelStageText")->Show(false);
    // A third request with the briefing already on top adds no second dialog.
    ward->ShowBriefingPanel();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "65537", "d5"}));
}

// Titled by the endless shift's name and its ward's, not "Shift 3", which
// names the career's third shift.
TEST_F(WardPanels, AnEndlessBriefingShowsTheLevelWithoutGoalsOrPicture)
{
    // Level 2 played endless is titled "Ward 3", and the goal panel stays hidden.
    PlayStage(2, 10, true);
    ward->ShowBriefingPanel();
    Frame();
    EXPECT_EQ(PanelText("LevelStageText"), L"Endless shift: Ward 3");
    EXPECT_EQ(PanelKey("BriefingText"), "BRIEF_ENDLESS");
    EXPECT_FALSE(Shown("GoalPanel"));
}

TEST_F(WardPanels, APanelWhoseLayoutCannotBeReadIsNotOpenedAgainAndTheShiftStillCounts)
{
    // With both layouts gone, neither dialog can be built. After two frames the stack still ends
    // at the same two entries.
    files.Remove("properties/menu/MenuBriefing.xml");
    files.Remove("properties/menu/MenuSummary.xml");
    profile->SetStage(0, 3);
    PlayStage(0, 3);
    ward->ShowBriefingPanel();
    Frame();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "65537"}));

    // 1500 beats Level03's goal, so the shift counts as won without any summary. The profile stage
    // goes from 3 to 4, 2 hearts are banked, and the ward's count is cleared.
    ward->mBankedPoints = 1500;
    ward->mHeartsEarned = 2;
    ward->ShowEndOfShiftPanel();
    Frame();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "65537"}));
    EXPECT_EQ(profile->GetStage(0), 4);
    EXPECT_EQ(profile->GetSpecialPointCount(), 2);
    EXPECT_EQ(ward->mHeartsEarned, 0);
}

TEST_F(WardPanels, TheSummaryOfAWonOrFailedShift)
{
    struct PanelsShiftCase {
        const char* label;
        int banked;
        int nurse;
        bool won;
    };
    // The goal reads as 1000, so exactly 1000 wins and 999 loses. Nurse points add to the total,
    // for example 1000 + 400 = 1400.
    const PanelsShiftCase cases[] = {
        {"exactly on the goal (its fraction cut)", 1000, 0, true},
        {"nurse points on top", 1000, 400, true},
        {"one point short", 999, 0, false},
    };
    for (const PanelsShiftCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The profile is reset on each pass because the previous case's shift wrote into it.
        profile->SetCurrentLevelPoints(50);
        profile->SetSpecialPointCount(7);
        profile->SetStage(0, 3);
        profile->SetExpertInRow(2);
        PlayStage(0, 3);
        ward->mBankedPoints = c.banked;
        ward->mNurse->AddPoints(c.nurse);
        ward->mHeartsEarned = 3;
        ward->mHealedPatients = 5;
        ward->mMovedPatients = 2;
        ward->mLongestDeliveryChain = 4;
        EndShift();

        const int total = c.banked + c.nurse;
        EXPECT_EQ(ward->GetTotalPoints(), total);
        EXPECT_EQ(Shown("WinImage"), c.won);
        EXPECT_EQ(Shown("WinButtons"), c.won);
        EXPECT_EQ(Shown("FailImage"), !c.won);
        EXPECT_EQ(Shown("FailButtons"), !c.won);
        EXPECT_EQ(PanelKey("GoalReachedText"), c.won ? "WIN_03" : "LOSE_03");
        EXPECT_TRUE(Shown("GoalReachedText"));
        EXPECT_FALSE(Shown("ExpertReachedText"));
        EXPECT_EQ(PanelText("LevelStageText"), L"Shift 4");
        EXPECT_EQ(PanelText("Stats.PatientsHealed.Value"), L"5");
        EXPECT_EQ(PanelText("Stats.PatientsMoved.Value"), L"2");
        EXPECT_EQ(PanelText("Stats.SpecialPointsCollected.Value"), L"3");
        EXPECT_EQ(PanelText("Stats.BestCombo.Value"), L"4");
        EXPECT_EQ(PanelText("Stats.Score.Value"), std::to_wstring(total));
        EXPECT_EQ(PanelText("Stats.Goal.Value"), L"1000");
        EXPECT_EQ(PanelText("Stats.ExpertGoal.Value"), L"2000");
        EXPECT_TRUE(Shown("Stats.Goal"));
        EXPECT_TRUE(Shown("Stats.ExpertGoal"));
        // The hearts now live in the profile, or are lost with the shift.
        EXPECT_EQ(ward->mHeartsEarned, 0);
        // A won shift adds only the nurse's points to the level points, for example 50 + 400 =
        // 450. Hearts go from 7 + 3 to 10, while a failed shift leaves both untouched.
        EXPECT_EQ(profile->GetCurrentLevelPoints(), c.won ? 50 + c.nurse : 50);
        EXPECT_EQ(profile->GetSpecialPointCount(), c.won ? 10 : 7);
        EXPECT_EQ(profile->GetBool("Level0Stage3Complete", false), c.won);
        EXPECT_EQ(profile->GetStage(0), c.won ? 4 : 3);
        // A won shift below the expert score ends the streak; a failed one leaves it.
        EXPECT_EQ(profile->GetExpertInRow(), c.won ? 0 : 2);
        EXPECT_FALSE(profile->IsStageExpert(0, 3));
        EXPECT_FALSE(ward->mExpertOfferPending);
        // The summary records exactly one music stop, called with false. The list is cleared so
        // the next case starts empty.
        EXPECT_EQ(music->stops, std::vector<bool>{false});
        music->stops.clear();
        // Going back and running a frame closes the summary, so the next case's EndShift finds it
        // on top again.
        manager->ShowDialog(TMenuManager::kIdBack);
        Frame();
        // The completion flag is cleared so the next case reads its own result.
        profile->SetBool("Level0Stage3Complete", false);
    }
}

// A won shift's line under the result praises it in the stage's words only
// while few patients walked out; after more, it says that they did. A failed
// shift keeps the stage's advice however many left.
TEST_F(WardPanels, TheSummaryLineFollowsThePatientsLost)
{
    // The cut lies between 2 and 3 patients moved. With 999 points the shift is lost, and the
    // stage's advice stays whatever the count.
    const struct {
        int moved;
        int banked;
        const char* line;
    } cases[] = {
        {0, 1000, "WIN_03"},
        {2, 1000, "WIN_03"},
        {3, 1000, "SUMMARY_WON_PATIENTS_LOST"},
        {7, 1000, "SUMMARY_WON_PATIENTS_LOST"},
        {7, 999, "LOSE_03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.moved) + " lost, " + std::to_string(c.banked) + " points");
        profile->SetStage(0, 3);
        PlayStage(0, 3);
        ward->mBankedPoints = c.banked;
        ward->mMovedPatients = c.moved;
        EndShift();
        EXPECT_EQ(PanelKey("GoalReachedText"), c.line);
        manager->ShowDialog(TMenuManager::kIdBack);
        Frame();
    }
}

// A threshold beyond any whole count is held to the largest one when the level
// is read: a goal of 1e30 once became a negative int that an empty shift
// reached, and the stage counted as won.
TEST_F(WardPanels, AnAbsurdGoalIsNotReachedByAnEmptyShift)
{
    profile->SetStage(0, 3);
    application->SetCurrentLevel(0);
    application->SetCurrentStage(3);
    application->SetEndlessMode(false);
    MakeWard("<clip name=\"Characters\"/>",
             "<struct name=\"Level03Cfg\" Customers=\"1,PatientA\" GoalPoints=\"1e30\" ExpertPoints=\"3e38\" "
             "WinText=\"WIN_03\" LoseText=\"LOSE_03\"/>");
    EndShift();
    EXPECT_EQ(ward->GetTotalPoints(), 0);
    EXPECT_TRUE(Shown("FailImage"));
    EXPECT_FALSE(Shown("WinImage"));
    // Both absurd thresholds are shown as 1000000000. An empty shift's total of 0 stays below the
    // goal, so the stage is neither completed nor advanced.
    EXPECT_EQ(PanelText("Stats.Goal.Value"), L"1000000000");
    EXPECT_EQ(PanelText("Stats.ExpertGoal.Value"), L"1000000000");
    EXPECT_FALSE(profile->GetBool("Level0Stage3Complete", false));
    EXPECT_EQ(profile->GetStage(0), 3);
}

TEST_F(WardPanels, TheShiftIsWrittenIntoTheProfileOnlyOnce)
{
    profile->SetCurrentLevelPoints(50);
    profile->SetExpertInRow(1);
    PlayStage(0, 3);
    ward->mBankedPoints = 2400;
    ward->mNurse->AddPoints(100);
    ward->mHeartsEarned = 3;
    // Asked twice before a frame and once after, the summary is still one dialog and the shift is
    // written once. Level points are 50 + 100 = 150, hearts are 3 rather than 6 or 9, and the
    // streak goes from 1 to 2 because 2500 is at least 1.2 × 2000.
    ward->ShowEndOfShiftPanel();
    ward->ShowEndOfShiftPanel();
    Frame();
    ward->ShowEndOfShiftPanel();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "65537", "d6"}));
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 150);
    EXPECT_EQ(profile->GetSpecialPointCount(), 3);
    EXPECT_EQ(profile->GetExpertInRow(), 2);
    EXPECT_EQ(ward->GetTotalPoints(), 2500);
    EXPECT_EQ(PanelText("Stats.SpecialPointsCollected.Value"), L"3");
    EXPECT_EQ(PanelText("Stats.Score.Value"), L"2500");
}

// The summary writes the recorded shift to the profile's file at once, so a
// game closed or stopped on the summary keeps it; a second fill of the same
// summary writes nothing more, and a failed shift, which changed nothing in
// the profile, writes nothing.
TEST_F(WardPanels, TheRecordedShiftReachesTheProfileFileOnce)
{
    struct PanelsSaveCase {
        const char* label;
        int stage;
        bool endless;
        int points;
        bool saved;
        const char* savedKey;
    };
    const PanelsSaveCase cases[] = {
        {"a won stage", 3, false, 1500, true, "<first>1.Level0Stage3Complete</first>"},
        {"an endless shift", 10, true, 700, true, "<first>1.SpecialPointCount</first>"},
        {"a failed stage", 3, false, 999, false, ""},
    };
    // The profile's file in the user folder. Its presence after a fill shows whether that fill
    // saved.
    const std::string file = "Profile_01.xml";
    for (const PanelsSaveCase& c : cases) {
        SCOPED_TRACE(c.label);
        PlayStage(0, c.stage, c.endless);
        ward->mBankedPoints = c.points;
        ward->mHeartsEarned = 2;
        // The file is removed before each fill, so finding it afterwards proves this fill wrote
        // it.
        std::filesystem::remove(userFolder.PathOf(file));
        ward->ShowEndOfShiftPanel();
        Frame();
        ASSERT_EQ(userFolder.Exists(file), c.saved);
        if (c.saved) {
            // savedKey is a key expected in the written file: stage completion for a won stage,
            // and the heart count for an endless shift.
            EXPECT_NE(userFolder.Read(file).find(c.savedKey), std::string::npos) << userFolder.Read(file);
        }

        // Removed again so that any file found after the refill would have been written by that
        // refill.
        std::filesystem::remove(userFolder.PathOf(file));
        ward->ShowEndOfShiftPanel();
        Frame();
        Frame();
        EXPECT_FALSE(userFolder.Exists(file)) << "written again for the same shift";
        manager->ShowDialog(TMenuManager::kIdBack);
        Frame();
    }
}

TEST_F(WardPanels, AnExpertShiftMarksTheStageCelebratesAndCountsTheStreak)
{
    struct PanelsStreakCase {
        const char* label;
        int points;
        int inRowBefore;
        bool asked;
        int inRowAfter;
        bool offer;
    };
    // The expert goal is 2000, and 1.2 times that is 2400. A total of 2399 still marks the stage
    // expert, but it resets the streak to 0. The offer comes only when the streak reaches 4 and
    // was never asked.
    const PanelsStreakCase cases[] = {
        {"fourth in a row at 1.2 times", 2400, 3, false, 4, true},
        {"fourth in a row, asked before", 2400, 3, true, 4, false},
        {"third in a row", 2400, 2, false, 3, false},
        {"expert but below 1.2 times", 2399, 3, false, 0, false},
    };
    for (const PanelsStreakCase& c : cases) {
        SCOPED_TRACE(c.label);
        profile->SetExpertInRow(c.inRowBefore);
        profile->SetExpertInRowAsked(c.asked);
        PlayStage(0, 3);
        ward->mBankedPoints = c.points;
        EndShift();
        EXPECT_TRUE(profile->IsStageExpert(0, 3));
        EXPECT_EQ(profile->GetExpertInRow(), c.inRowAfter);
        EXPECT_EQ(ward->mExpertOfferPending, c.offer);
        EXPECT_FALSE(Shown("GoalReachedText"));
        EXPECT_TRUE(Shown("ExpertReachedText"));
        // The victory bursts run on the summary's scene, with the level screen's particles.
        EXPECT_EQ(Top()->GetScene()->GetParticleManager(), screen->GetParticleManager());
        screen->spawned.clear();
        // Two seconds of queued commands spawn three bursts, the first on the summary's scene.
        ward->mCommandManager->Update(2.0f);
        ASSERT_EQ(screen->spawned.size(), 3u);
        EXPECT_EQ(screen->spawned[0].scene, Top()->GetScene());
        manager->ShowDialog(TMenuManager::kIdBack);
        Frame();
    }
}

TEST_F(WardPanels, WinningUnlocksTheNextStageOrLevelUntilTheCareerEnds)
{
    struct PanelsUnlockCase {
        const char* label;
        int level;
        int stage;
        int profileLevel;
        int profileStage;
        int levelAfter;
        int stageAfter;
    };
    // Stage 9 ends a level, so winning it raises the profile's level by one unless a later level
    // is already reached. At level 4 nothing opens. A stage passed before keeps the higher
    // recorded stage, 6.
    const PanelsUnlockCase cases[] = {
        {"a new stage", 0, 3, 0, 3, 0, 4},
        {"a stage passed before", 0, 3, 0, 6, 0, 6},
        {"the last stage of a level", 2, 9, 2, 9, 3, 9},
        {"the last stage of a level, later level reached", 2, 9, 4, 9, 4, 9},
        {"the career's last stage", 4, 9, 4, 9, 4, 9},
    };
    for (const PanelsUnlockCase& c : cases) {
        SCOPED_TRACE(c.label);
        profile->SetLevel(c.profileLevel);
        profile->SetStage(c.level, c.profileStage);
        PlayStage(c.level, c.stage);
        ward->mBankedPoints = 1500;
        EndShift();
        EXPECT_TRUE(profile->GetBool("Level" + std::to_string(c.level) + "Stage" + std::to_string(c.stage) + "Complete",
                                     false));
        EXPECT_EQ(profile->GetLevel(), c.levelAfter);
        EXPECT_EQ(profile->GetStage(c.level), c.stageAfter);
        manager->ShowDialog(TMenuManager::kIdBack);
        Frame();
    }
}

TEST_F(WardPanels, AnEndlessShiftIsNeverWonButKeepsItsPointsAndHearts)
{
    // An endless shift always shows the fail side. Its total is 5000 + 300 = 5300, level points
    // become 10 + 300 = 310 and are also stored under the endless key for level 2, and hearts
    // become 1 + 4 = 5.
    PlayStage(2, 10, true);
    profile->SetCurrentLevelPoints(10);
    profile->SetSpecialPointCount(1);
    ward->mBankedPoints = 5000;
    ward->mNurse->AddPoints(300);
    ward->mHeartsEarned = 4;
    EndShift();
    EXPECT_TRUE(Shown("FailImage"));
    EXPECT_TRUE(Shown("FailButtons"));
    EXPECT_FALSE(Shown("WinImage"));
    EXPECT_EQ(PanelKey("GoalReachedText"), "LOSE_10");
    EXPECT_FALSE(Shown("Stats.Goal"));
    EXPECT_FALSE(Shown("Stats.ExpertGoal"));
    EXPECT_EQ(PanelText("LevelStageText"), L"Endless shift: Ward 3");
    EXPECT_EQ(profile->GetCurrentLevelPoints(), 310);
    EXPECT_EQ(profile->GetSpecialPointCount(), 5);
    EXPECT_EQ(profile->GetInt(TGameProfile::LevelPointsKey(2, true), 0), 310);
    EXPECT_FALSE(profile->GetBool("Level2Stage10Complete", false));
    EXPECT_EQ(ward->GetTotalPoints(), 5300);
}

TEST_F(WardPanels, ContinueGoesToTheNextScreenItChoosesItself)
{
    struct PanelsContinueCase {
        const char* label;
        int level;
        int stage;
        bool endless;
        bool won;
        bool visited;
        int hearts;
        int nextScreen;
        int levelAfter;
        int stageAfter;
        bool inSession;
        int openLevel; // the highest ward the level map shows open
    };
    // Before the first visit, any hearts (10) lead to the clinic. After a visit they must reach
    // the minimum of 25 set below: 24 stays on the ward and 25 goes. The next endless ward is
    // level + 1, and it is entered only when the open level reaches it.
    const PanelsContinueCase cases[] = {
        {"the next stage", 0, 3, false, true, false, 9, kInfirmaryGameScreenId, 0, 4, true, 4},
        {"the next level", 1, 9, false, true, false, 0, kInfirmaryGameScreenId, 2, 0, true, 4},
        {"the clinic before the first visit", 0, 3, false, true, false, 10, kClinicGameScreenId, 0, 4, true, 4},
        {"the clinic's cheapest upgrade not affordable", 0, 3, false, true, true, 24, kInfirmaryGameScreenId, 0, 4, true, 4},
        {"the clinic's cheapest upgrade affordable", 0, 3, false, true, true, 25, kClinicGameScreenId, 0, 4, true, 4},
        {"the end of the career", 4, 9, false, true, false, 0, kMenuIdMain, 4, 9, false, 4},
        {"the end of the career with hearts", 4, 9, false, true, false, 30, kClinicGameScreenId, 4, 9, false, 4},
        // A lost stage opened nothing: back to the level map, on the same stage.
        {"a lost stage", 0, 3, false, false, false, 9, kMenuIdSelectLevel, 0, 3, true, 4},
        {"a lost stage, hearts for the clinic", 1, 9, false, false, true, 30, kMenuIdSelectLevel, 1, 9, true, 4},
        {"the career's last stage lost", 4, 9, false, false, false, 0, kMenuIdSelectLevel, 4, 9, true, 4},
        {"the next endless shift", 1, 10, true, false, true, 0, kInfirmaryGameScreenId, 2, 10, true, 2},
        // A ward the level map shows locked is not entered: the map opens instead.
        {"the next endless ward locked", 0, 10, true, false, true, 0, kMenuIdSelectLevel, 0, 10, true, 0},
        {"the next endless ward locked, hearts for the clinic", 1, 10, true, false, true, 30, kClinicGameScreenId, 1, 10, true, 1},
        {"the last endless shift", 4, 10, true, false, true, 0, kMenuIdMain, 4, 10, false, 4},
    };
    for (const PanelsContinueCase& c : cases) {
        SCOPED_TRACE(c.label);
        PlayStage(c.level, c.stage, c.endless);
        profile->SetLevel(c.openLevel);
        profile->SetSpecialStageVisited(c.visited);
        profile->SetSpecialStageMinimumPoints(25);
        profile->SetSpecialPointCount(c.hearts);
        // The next screen is reset to none, so the check sees only what Continue chose.
        application->SetNextScreenId(TMenuManager::kIdNone);
        application->SetInSession(true);
        // 1500 wins against the goal of 1000, and 999 loses.
        ward->mBankedPoints = c.won ? 1500 : 999;
        EndShift();
        const auto summary = Top();
        Press("ContinueButton", summary);
        // A second press while the screen changes goes nowhere.
        Press("Continue2Button", summary);
        EXPECT_EQ(application->GetNextScreenId(), c.nextScreen);
        EXPECT_EQ(application->GetCurrentLevel(), c.levelAfter);
        EXPECT_EQ(application->GetCurrentStage(), c.stageAfter);
        EXPECT_EQ(application->IsInSession(), c.inSession);
        // This shift's level screen has gone: the next screen opens over the level map.
        if (c.nextScreen == kMenuIdSelectLevel)
            EXPECT_EQ(Stack(), (std::vector<std::string>{"7"})) << "back on the level map";
        else
            EXPECT_EQ(Stack(), (std::vector<std::string>{"7", std::to_string(c.nextScreen)}));
        // One frame settles the change. Returning to the level map then gives the next case the
        // same starting stack.
        Frame();
        manager->ChangeMenu(kMenuIdSelectLevel);
    }
}

TEST_F(WardPanels, HeartsForAClinicTheGameCannotOpenLeadToTheNextStage)
{
    // With the menu manager made this way, 12 hearts do not send the game to the clinic, and
    // Continue opens stage 4 on the ward.
    MakeMenuManager(false);
    PlayStage(0, 3);
    profile->SetSpecialPointCount(12);
    ward->mBankedPoints = 1500;
    EndShift();
    Press("ContinueButton");
    EXPECT_EQ(application->GetNextScreenId(), kInfirmaryGameScreenId);
    EXPECT_EQ(application->GetCurrentStage(), 4);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", std::to_string(kInfirmaryGameScreenId)}));
}

TEST_F(WardPanels, TheExpertOfferIsAnsweredBeforeTheGameGoesOn)
{
    profile->SetExpertInRow(3);
    PlayStage(0, 3);
    // 2400 with a streak of 3 makes the fourth expert shift in a row, which leaves the offer
    // pending.
    ward->mBankedPoints = 2400;
    EndShift();
    ASSERT_TRUE(ward->mExpertOfferPending);
    // Continue shows the offer instead of moving on, so the stage stays 3 until the offer is
    // answered.
    Press("ContinueButton");
    // The offer lies over the summary, so the level screen stays covered.
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "65537", "d6", "d18"}));
    EXPECT_EQ(application->GetCurrentStage(), 3);
    Frame();
    const auto offer = Top();
    // "No" marks the offer asked and keeps normal mode. Only then does the delayed continue move
    // to stage 4 on the ward.
    offer->OnButtonClick(offer->FindButton(std::string("NoButton")));
    EXPECT_TRUE(profile->IsExpertInRowAsked());
    EXPECT_FALSE(application->IsExpertMode());
    EXPECT_EQ(application->GetCurrentStage(), 4);
    EXPECT_EQ(application->GetNextScreenId(), kInfirmaryGameScreenId);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", std::to_string(kInfirmaryGameScreenId)}));
    EXPECT_NE(Top(), screen);
    EXPECT_FALSE(ward->mExpertOfferPending);
}

// The desktop's main loop: no platform views, nothing to report.
class PanelsLoop : public Vela::IMainLoop {
public:
    void Run() override {}
    void Shutdown() override {}
    bool IsFullscreen() override { return false; }
};

TEST_F(WardPanels, ContinuingAsksAgainWhatLiesUnderThePointer)
{
    // Installed before the ward is made, so the ward and the summary run with this loop.
    system->mMainLoop = std::make_shared<PanelsLoop>();
    PlayStage(0, 3);
    ward->mBankedPoints = 1500;
    EndShift();
    const auto widgets = application->GetWidgetManager();
    ASSERT_NE(widgets, nullptr);
    // Moving the pointer to (5, 5) makes the widget under it the hovered one.
    widgets->MousePosition(5, 5);
    Vela::Widget* const before = widgets->GetOver();
    ASSERT_NE(before, nullptr);
    // That widget moves away from the resting pointer; no pointer move tells the widgets.
    before->Resize(600.0f, 600.0f, 10, 10);
    ASSERT_EQ(widgets->GetOver(), before);

    Press("ContinueButton");
    int localX = 0;
    int localY = 0;
    // After Continue, the hovered widget matches a fresh hit test at (5, 5).
    EXPECT_EQ(widgets->GetOver(), widgets->GetWidgetAt(5, 5, localX, localY));
    EXPECT_NE(widgets->GetOver(), before);
    EXPECT_EQ(application->GetCurrentStage(), 4);
}

TEST_F(WardPanels, AClosingCutscenePlaysBeforeTheNextStage)
{
    PlayStage(0, 3);
    // Writing this file makes GetPostCutscenePath non-empty for level 0, stage 3.
    WriteLayout("properties/cutscene/PostCutscene_00_03.xml", "<scene><root/></scene>");
    const std::string cutscene = application->GetPostCutscenePath();
    ASSERT_FALSE(cutscene.empty());
    ward->mBankedPoints = 1500;
    EndShift();
    Press("ContinueButton");
    // Continue puts the cutscene player on top in closing mode. Stage 4 and the ward screen are
    // already set to follow it.
    const auto player = std::dynamic_pointer_cast<RecordingCutsceneMenu>(Top());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->cutscenePath, cutscene);
    EXPECT_EQ(player->cutsceneMode, TCutscenePlayer::kModeClosing);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7", "11"}));
    EXPECT_EQ(application->GetNextScreenId(), kInfirmaryGameScreenId);
    EXPECT_EQ(application->GetCurrentStage(), 4);
}

// The closing story tells of a stage well done: a lost one goes back to the
// level map without it, and the profile keeps what it held before the shift.
TEST_F(WardPanels, ALostStageLeadsBackToTheMapWithoutItsClosingStory)
{
    profile->SetStage(0, 3);
    profile->SetSpecialPointCount(4);
    PlayStage(0, 3);
    WriteLayout("properties/cutscene/PostCutscene_00_03.xml", "<scene><root/></scene>");
    ASSERT_FALSE(application->GetPostCutscenePath().empty());
    ward->mBankedPoints = 999;
    ward->mHeartsEarned = 2;
    EndShift();
    ASSERT_TRUE(Shown("FailButtons"));
    // Continue2Button is the continue in the fail button group. With the shift lost, the cutscene
    // is skipped and the map opens on stage 3.
    Press("Continue2Button");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"7"}));
    EXPECT_EQ(application->GetNextScreenId(), kMenuIdSelectLevel);
    EXPECT_EQ(application->GetCurrentLevel(), 0);
    EXPECT_EQ(application->GetCurrentStage(), 3);
    EXPECT_EQ(profile->GetStage(0), 3);
    EXPECT_FALSE(profile->GetBool("Level0Stage3Complete", false));
    EXPECT_EQ(profile->GetSpecialPointCount(), 4);
}

TEST_F(WardPanels, RetryLeavesTheShiftAndContinueThenDoesNothing)
{
    PlayStage(0, 3);
    // 500 is below the goal of 1000, so the shift is lost and the summary shows its retry.
    ward->mBankedPoints = 500;
    EndShift();
    // The retry replaces the level screen; the summary's buttons are still pressable until it goes.
    const auto summary = Top();
    Press("RetryButton", summary);
    EXPECT_TRUE(ward->mShiftLeft);
    // The stage stays 3, so a continue pressed after the retry has no effect.
    Press("ContinueButton", summary);
    EXPECT_EQ(application->GetCurrentStage(), 3);
}

} // namespace
