// The shift's state machine: the dialog states' countdown and their wait on
// the level screen, pause and resume, the shift end with its sound (entered
// once, and never over an open upgrade break), the upgrade break that banks
// the nurse's points and hides and shows the buttons and HUD, the restart,
// and the world's bounded look-ups.
#include "Game/TInfirmaryNurse.h"
#include "Scene/CommandManager.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Widgets/TButton.h"
#include "World/TRequest.h"
#include "tests/Support/WardLevelSupport.h"
#include "tests/Support/WardWorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Scene markup for every fixture: a nurse clip holding its idle and walk animation clips under
// Characters, a HUD clip that the upgrade break hides and shows again, and a Walk graph with a
// single Chart node.
const char* const kStateMachineWard =
    "<clip name=\"Characters\"><clip name=\"Nurse\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/></clip></clip>"
    "<clip name=\"HUD\"/><graph name=\"Walk\"><node name=\"Chart\" id=\"ChartDef\" transx=\"40\" transy=\"60\"/>"
    "</graph>";

// Default config sections: nurse speed, a level with 60 time and a 5000 goal, and a RetryButton
// struct, which is what lets FindButton find that button on the screen. With this goal and no
// points, a shift end plays the fail sound.
const char* const kStateMachineSections = "<struct name=\"CharacterNurseCfg\" Speed=\"100\"/>"
                                          "<struct name=\"Level00Cfg\" Time=\"60\" GoalPoints=\"5000\" Customers=\"0, PatientA\"/>"
                                          "<struct name=\"RetryButton\" x=\"0\" y=\"0\" "
                                          "width=\"10\" height=\"10\"/>";

// Builds a world wired as in the running game. The menus and application come first, then the
// level screen over the scene with the bed's menu manager. After that the world is attached to the
// screen as owner and to its own shared pointer, and gets the scene's config, a fresh command
// manager, the nurse built from the Characters.Nurse clip, and a sink that records each event as
// "name:parameters".
struct StateMachineFixture {
    // A test may pass other sections, as the shift-end sound cases do to change only the goal.
    explicit StateMachineFixture(const std::string& sections = kStateMachineSections)
    {
        TestSupport::MakeWardMenus(bed);
        application = TestSupport::MakeWardApplication();
        const auto scene = TestSupport::WorldScene(kStateMachineWard, sections);
        screen = TestSupport::WardLevelScreen::Make(scene, application);
        screen->SetMenuManager(bed.manager);
        world = std::make_shared<TInfirmaryImpl>();
        world->AttachOwner(screen);
        world->AttachSelf(world);
        world->mConfig = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(scene);
        world->mCommandManager = std::make_shared<Vela::TCommandManager>();
        world->mNurse = TInfirmaryNurse::Create(world, scene->GetClip("_root.Characters.Nurse"));
        // The sink captures this, so events land in this fixture's vector; a copy of the fixture
        // would still write to the original's.
        world->mEventSink = [this](const std::string& name, const std::string& parameters) {
            events.push_back(name + ":" + parameters);
        };
    }

    // Updates until the state changes or the limit is reached; the count of updates run.
    int UpdatesUntilStateLeaves(int state, int limit)
    {
        // The count is 1-based: a state left on the seventh update returns 7, and limit + 1 means
        // it was never left within the limit.
        for (int update = 1; update <= limit; ++update) {
            world->Update(0.016f);
            if (world->GetState() != state)
                return update;
        }
        return limit + 1;
    }

    // Before the world: its end reports an event here.
    std::vector<std::string> events;
    TestSupport::MenuTestBed bed;
    std::shared_ptr<TApplication> application;
    std::shared_ptr<TestSupport::WardLevelScreen> screen;
    // Declared last, so it is destroyed first, while the events, screen, application and menu bed
    // still exist.
    std::shared_ptr<TInfirmaryImpl> world;
};

TEST(WardStateMachine, DialogStatesWaitSixUpdatesAndThenForTheScreen)
{
    // The first six updates of the start state only count down; from the
    // seventh on it moves as soon as the briefing no longer disables the screen.
    {
        StateMachineFixture f;
        f.world->SetState(EInfirmaryState::kStartLevel);
        EXPECT_EQ(f.UpdatesUntilStateLeaves(EInfirmaryState::kStartLevel, 20), 7);
        EXPECT_EQ(f.world->GetState(), EInfirmaryState::kPlay);
    }
    {
        StateMachineFixture f;
        f.world->SetState(EInfirmaryState::kStartLevel);
        f.screen->SetDisabled(true);
        // 13 is the limit plus one, so the start state held through all 12 updates while the
        // screen stayed disabled.
        EXPECT_EQ(f.UpdatesUntilStateLeaves(EInfirmaryState::kStartLevel, 12), 13) << "the briefing is still open";
        f.screen->SetDisabled(false);
        // The countdown was already spent while the screen was disabled, so the first update after
        // enabling moves on.
        EXPECT_EQ(f.UpdatesUntilStateLeaves(EInfirmaryState::kStartLevel, 3), 1);
    }
}

TEST(WardStateMachine, PauseEndsWhenTheScreenIsEnabledAgain)
{
    StateMachineFixture f;
    // Pause is entered from play, and play is the state that the resume below returns to.
    f.world->SetState(EInfirmaryState::kPlay);
    f.world->SetState(EInfirmaryState::kPaused);
    f.screen->SetDisabled(true);
    f.world->Update(0.016f);
    f.world->Update(0.016f);
    EXPECT_EQ(f.world->GetState(), EInfirmaryState::kPaused);
    // Two updates with the screen disabled report nothing; the PAUSE event comes only with the
    // resume.
    EXPECT_TRUE(f.events.empty());
    f.screen->SetDisabled(false);
    f.world->Update(0.016f);
    EXPECT_EQ(f.world->GetState(), EInfirmaryState::kPlay);
    EXPECT_EQ(f.events, std::vector<std::string>{"PAUSE:enable=0"});
}

// A paused particle system as the content of a new root clip of that name.
std::shared_ptr<KPE::kpeParticleSystem> AddStateMachineParticle(const StateMachineFixture& f, const std::string& name)
{
    // Starts paused, so IsPaused afterwards shows whether the world started it. The system is
    // reached only through the root clip's content.
    auto system = std::make_shared<KPE::kpeParticleSystem>();
    system->SetPaused(true);
    auto clip = Vela::Clip::Create(name);
    clip->SetContent(std::make_shared<Vela::TParticleControler>(system, false));
    f.screen->GetScene()->GetRoot()->AddChild(clip);
    return system;
}

// Three root clips: one ending in SpotParticle once, one holding the suffix twice, and one where
// it is not the ending. In career mode only the first one starts, and only once play time passes
// half a second. Endless mode starts none.
TEST(WardStateMachine, SpotParticlesStartOnceHalfASecondIntoTheFirstCareerPlay)
{
    for (const bool endless : {false, true}) {
        StateMachineFixture f;
        f.application->SetEndlessMode(endless);
        const auto spot = AddStateMachineParticle(f, "ChartSpotParticle");
        const auto twice = AddStateMachineParticle(f, "SpotParticleSpotParticle");
        const auto other = AddStateMachineParticle(f, "SpotParticleGlow");
        f.world->SetState(EInfirmaryState::kPlay);
        // After 0.4 s the play time is still under half a second; the next 0.2 s brings it to 0.6
        // s, past the mark.
        f.world->Update(0.4f);
        EXPECT_TRUE(spot->IsPaused());
        f.world->Update(0.2f);
        EXPECT_EQ(spot->IsPaused(), endless) << endless;
        EXPECT_TRUE(twice->IsPaused()) << "the suffix must be the name's only occurrence";
        EXPECT_TRUE(other->IsPaused());
        // Paused again by hand, so a start on the second play entry would show.
        spot->SetPaused(true);
        f.world->SetState(EInfirmaryState::kUpgradeShop);
        f.world->SetState(EInfirmaryState::kPlay);
        f.world->Update(1.0f);
        EXPECT_TRUE(spot->IsPaused()) << "a second play entry starts nothing";
    }
}

TEST(WardStateMachine, TheInGameMenuOpensOnlyOverPlayOrTheUpgradeBreak)
{
    // mState is set directly, which skips SetState's entry steps for each of the seven values.
    // Only play and the upgrade shop put a second entry on the menu stack.
    for (const int state : {0, 1, 2, 3, 4, 5, 6}) {
        StateMachineFixture f;
        // Puts the game screen on the stack, the entry every expected stack starts with.
        f.bed.manager->ChangeMenu(kInfirmaryGameScreenId);
        f.world->mState = state;
        f.world->ShowInGameMenu();
        const bool opens = state == EInfirmaryState::kPlay || state == EInfirmaryState::kUpgradeShop;
        EXPECT_EQ(f.bed.Stack(), opens ? "65537 d4" : "65537") << state;
    }
}

TEST(WardStateMachine, ShiftEndSoundComparesTheTotalWithTheTruncatedGoal)
{
    struct ShiftEndCase {
        const char* goal;
        int banked;
        int nurse;
        const char* sound;
    };
    // The sound depends on whether banked plus nurse points reach the goal truncated to a whole
    // number. 5000+0 meets 5000; 4000+999 = 4999 falls short and fails; 0+5001 passes. A goal of
    // 4999.9 becomes 4999, which 4999 meets.
    const ShiftEndCase cases[] = {
        {"5000", 5000, 0, "SOUND_H_SHIFT_END"},
        {"5000", 4000, 999, "SOUND_H_SHIFT_END_FAIL"},
        {"5000", 0, 5001, "SOUND_H_SHIFT_END"},
        {"4999.9", 4999, 0, "SOUND_H_SHIFT_END"},
    };
    for (const auto& c : cases) {
        // Each case gets its own fixture, so only that case's goal is loaded.
        StateMachineFixture f(std::string("<struct name=\"CharacterNurseCfg\" Speed=\"100\"/>"
                                          "<struct name=\"Level00Cfg\" Customers=\"0, PatientA\" GoalPoints=\"") +
                              c.goal + "\"/>");
        f.world->mBankedPoints = c.banked;
        f.world->mNurse->AddPoints(c.nurse);
        f.world->SetState(EInfirmaryState::kShiftEnd);
        EXPECT_EQ(f.screen->sounds, std::vector<std::string>{c.sound}) << c.goal << " " << c.banked + c.nurse;
    }
}

TEST(WardStateMachine, TheShiftEndIsEnteredOncePerWorld)
{
    StateMachineFixture f;
    f.world->SetState(EInfirmaryState::kPlay);
    // Two requests and an update, and then a direct entry as well; with no points against the 5000
    // goal, the fail sound still plays just once.
    f.world->RequestShiftEnd();
    f.world->RequestShiftEnd();
    f.world->Update(0.016f);
    f.world->SetState(EInfirmaryState::kShiftEnd);
    EXPECT_EQ(f.world->GetState(), EInfirmaryState::kShiftEnd);
    EXPECT_EQ(f.screen->CountSound("SOUND_H_SHIFT_END_FAIL"), 1);
}

TEST(WardStateMachine, AShiftEndDuringTheUpgradeBreakWaitsForItsEnd)
{
    StateMachineFixture f;
    f.world->SetState(EInfirmaryState::kPlay);
    f.world->SetState(EInfirmaryState::kUpgradeShop);
    // Posted with no delay, the entry is held while the upgrade dialog keeps the screen disabled.
    // It runs on the first update after the screen is enabled, and only then does its sound play.
    f.world->Post([&f] { f.world->SetState(EInfirmaryState::kShiftEnd); }, 0.0f);
    f.screen->SetDisabled(true);
    for (int update = 0; update < 10; ++update)
        f.world->Update(0.016f);
    EXPECT_EQ(f.world->GetState(), EInfirmaryState::kUpgradeShop) << "no summary over the upgrade dialog";
    EXPECT_TRUE(f.screen->sounds.empty());
    f.screen->SetDisabled(false);
    f.world->Update(0.016f);
    EXPECT_EQ(f.world->GetState(), EInfirmaryState::kShiftEnd);
    EXPECT_EQ(f.screen->sounds.size(), 1u);
}

// Entering the break moves the nurse's 1234 points onto the banked 100, giving 1334 banked and 0
// on the nurse with the total unchanged. It also hides the retry button and the HUD.
TEST(WardStateMachine, TheUpgradeBreakBanksTheNursePointsAndHidesWhatItShowsAgain)
{
    StateMachineFixture f;
    f.world->mNurse->AddPoints(1234);
    f.world->mBankedPoints = 100;
    const auto retry = f.screen->FindButton("RetryButton");
    ASSERT_TRUE(retry);
    ASSERT_TRUE(retry->IsVisible());
    const auto hud = f.screen->GetScene()->GetClip("_root.HUD");

    f.world->SetState(EInfirmaryState::kPlay);
    f.world->SetState(EInfirmaryState::kUpgradeShop);
    EXPECT_EQ(f.world->mNurse->GetPoints(), 0);
    EXPECT_EQ(f.world->mBankedPoints, 1334);
    EXPECT_EQ(f.world->GetTotalPoints(), 1334);
    EXPECT_FALSE(retry->IsVisible());
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_EQ(f.bed.Stack(), "d13") << "the upgrade dialog opens";

    // The break ends on the seventh update, as the start state does with the screen enabled. Both
    // hidden items are shown again and the banked total is kept.
    EXPECT_EQ(f.UpdatesUntilStateLeaves(EInfirmaryState::kUpgradeShop, 10), 7);
    EXPECT_EQ(f.world->GetState(), EInfirmaryState::kPlay);
    EXPECT_TRUE(retry->IsVisible());
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_EQ(f.world->GetTotalPoints(), 1334);
}

TEST(WardStateMachine, AClosedSummaryLeavesForTheMainMenu)
{
    StateMachineFixture f;
    f.world->SetState(EInfirmaryState::kShiftEnd);
    // While the summary keeps the screen disabled, ten updates leave the menu stack empty.
    f.screen->SetDisabled(true);
    for (int update = 0; update < 10; ++update)
        f.world->Update(0.016f);
    EXPECT_EQ(f.bed.Stack(), "");
    f.screen->SetDisabled(false);
    f.world->Update(0.016f);
    // One update after the summary closes, the main menu is the only entry on the stack.
    EXPECT_EQ(f.bed.Stack(), "0");
}

TEST(WardStateMachine, OnlyTheRetryButtonRestartsTheLevel)
{
    // The name must match RetryButton exactly, case included. Any other name leaves the cutscene
    // hidden and the next screen id at -1.
    for (const auto& [name, restarts] : {std::pair<const char*, bool>{"RetryButton", true}, {"retrybutton", false},
                                         {"PauseButton", false}}) {
        StateMachineFixture f;
        auto button = std::make_shared<Vela::TButton>();
        button->mName = name;
        f.world->OnButtonPressed(button);
        EXPECT_EQ(f.application->IsCutsceneShown(), restarts) << name;
        EXPECT_EQ(f.application->GetNextScreenId(), restarts ? kInfirmaryGameScreenId : -1) << name;
    }
}

TEST(WardStateMachine, ARetryReplacesTheLevelScreenWithANewOne)
{
    // Started from the main menu, the old level screen goes; with nothing to
    // return to below it, the new one opens over it.
    for (const bool fromMain : {true, false}) {
        TestSupport::MenuTestBed bed;
        const auto application = TestSupport::MakeWardApplication();
        const auto scene = TestSupport::WorldScene(kStateMachineWard, kStateMachineSections);
        auto registry = std::make_shared<TMenuRegistry>();
        // The main menu is a recording menu. The game screen is persistent and is built from the
        // same scene and application each time it is made.
        RegisterMenu(*registry, kMenuIdMain, "ID_MAIN", "", 0, &TestSupport::RecordingMenu::Create);
        RegisterMenu(*registry, kInfirmaryGameScreenId, "ID_INFIRMARY_GAME", "", kMenuFlagPersistent,
                     [scene, application](const std::shared_ptr<TApplication>&,
                                          const std::string&) -> std::shared_ptr<TMenuBase> {
                         return TestSupport::WardLevelScreen::Make(scene, application);
                     });
        bed.MakeManager(registry);
        // The next screen is set to the game screen, which is the one the restart is expected to
        // open.
        bed.host->nextScreenId = kInfirmaryGameScreenId;
        if (fromMain)
            bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ChangeMenu(kInfirmaryGameScreenId);
        // The top of the stack is the level screen that this world is owned by.
        const auto old = bed.manager->GetStack().back().mMenu;
        auto world = std::make_shared<TInfirmaryImpl>();
        world->AttachOwner(std::static_pointer_cast<TGameBase>(old));
        world->AttachSelf(world);
        world->RestartLevel();
        EXPECT_EQ(bed.Stack(), fromMain ? "0 65537" : "65537 65537");
        // A new screen instance is now on top, not the one the world was attached to.
        EXPECT_NE(bed.manager->GetStack().back().mMenu, old);
        EXPECT_TRUE(application->IsCutsceneShown());
    }
}

TEST(WardStateMachine, LookUpsByIndexAnswerEmptyOutsideTheLists)
{
    StateMachineFixture f;
    // One null doctor makes index 1 the first past the end. The elevator list stays empty, so
    // every index is outside it.
    f.world->mDoctors.push_back(nullptr);
    for (int index : {-1, 1, 7}) {
        EXPECT_FALSE(f.world->GetElevator(index)) << index;
        EXPECT_FALSE(f.world->GetDoctor(index)) << index;
    }
}

TEST(WardStateMachine, RequestsOfOneNameKeepTheirOrder)
{
    StateMachineFixture f;
    const auto first = std::make_shared<TRequest>();
    const auto second = std::make_shared<TRequest>();
    // A second registration under the same name is appended after the first and does not replace
    // it.
    f.world->RegisterRequest("Patient01", first);
    f.world->RegisterRequest("Patient01", second);
    const std::list<std::shared_ptr<TRequest>> expected = {first, second};
    EXPECT_EQ(f.world->mRequests["Patient01"], expected);
}

} // namespace
