// The tutorial controller: steps read from a screen's "Tutorial" clip, Next
// and Skip buttons, automatic advances, actions, callbacks and the gameplay
// log line of a skip.
#include "Base/Files/Paths.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/TMenuBase.h"
#include "Engine/TTutorial.h"
#include "Renderer/NullRenderer.h"
#include "Scene/Scene.h"
#include "Support/FakeGame.h"
#include "Support/GameScreenSupport.h"
#include "Support/InstalledRenderer.h"
#include "Support/SceneTestSupport.h"
#include "Support/ScratchFolder.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using Vela::Clip;

namespace {

// These buttons bind to NextHost and SkipHost, which Load always adds to the root.
const char* const kButtons = "<variables>"
                             "<struct name='TutorialNextButton' clip='NextHost' width='40' height='20'/>"
                             "<struct name='TutorialSkipButton' clip='SkipHost' width='40' height='20'/>"
                             "</variables>";

// Steps in order: Welcome (Next button at 300, 200), Spawn (waits for an
// action), Timed (advances after 2.5 s). Decor has none of the markers,
// BadDelay only a delay that is no number, OtherStage lies outside layer 1.
const char* const kTutorial = "<clip name='Tutorial'>"
                              "<clip name='Welcome'><clip name='Next' transx='300' transy='200'/></clip>"
                              "<clip name='Decor'><clip name='Picture'/></clip>"
                              "<clip name='Spawn'><clip name='Action'><clip name='SpawnPatient'/></clip></clip>"
                              "<clip name='OtherStage' group='10'><clip name='Next'/></clip>"
                              "<clip name='BadDelay'><clip name='AutoNext'><clip name='soon'/></clip></clip>"
                              "<clip name='Timed'><clip name='AutoNext'><clip name='2.5'/></clip></clip>"
                              "</clip>";

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override { Vela::SetAppDataFolder(Vela::Utf8ToWide(mScratch.Folder())); }
    void TearDown() override { Vela::SetAppDataFolder(L""); }

    std::shared_ptr<TestSupport::SceneButtonScreen> Load(const std::string& root, const std::string& variables = kButtons)
    {
        // The given root is wrapped with the two host clips, followed by the variables, into a
        // complete scene.
        const std::string text = "<scene><root>" + root + "<clip name='NextHost'/><clip name='SkipHost'/></root>" +
                                 variables + "</scene>";
        auto scene = Vela::Scene::Create();
        EXPECT_TRUE(scene->LoadFromMemory({text.begin(), text.end()}, "tutorial.xml")) << scene->GetLastError();
        // Only layer 1 is active, so clips with group='10' lie outside it and are not read as
        // steps.
        scene->SetLayerMask(1);
        return TestSupport::SceneButtonScreen::Make(scene);
    }

    std::shared_ptr<TTutorial> Create(const std::shared_ptr<TestSupport::SceneButtonScreen>& screen)
    {
        // An empty id makes a tutorial that no profile answers apply to.
        return TTutorial::Create(mGame, "", screen);
    }

    static Clip::ClipPtr StepClip(const std::shared_ptr<TestSupport::SceneButtonScreen>& screen, const std::string& name)
    {
        return screen->GetScene()->GetClip("_root.Tutorial." + name);
    }

    static std::shared_ptr<Vela::TButton> Button(const std::shared_ptr<TestSupport::SceneButtonScreen>& screen, const char* name)
    {
        return screen->GetButtonController()->GetButton(name);
    }

    // Pressing the widget with mouse-down is enough to trigger the button's action.
    static void Click(const std::shared_ptr<Vela::TButton>& button) { button->GetWidget()->MouseDownBtn(0, 0, 0, 1); }

    std::string GameplayLogText() const
    {
        // The log is read from the app data folder that SetUp points at the scratch folder.
        std::ifstream file(mScratch.Folder() + "/GameplayLog.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TestSupport::InstalledRenderer<Vela::NullRenderer> mRenderer;
    TestSupport::InstalledSceneServices mServices;
    TestSupport::ScratchFolder mScratch;
    std::shared_ptr<TestSupport::FakeGame> mGame = std::make_shared<TestSupport::FakeGame>();
};

TEST_F(TutorialTest, StepsAreReadFromTheTutorialClip)
{
    const auto screen = Load(kTutorial);
    const auto tutorial = Create(screen);
    ASSERT_TRUE(tutorial);
    // Decor has no marker, OtherStage is outside the layer and BadDelay's delay is not a number,
    // so three of the six clips become steps.
    ASSERT_EQ(tutorial->GetSteps().size(), 3u);
    const auto& steps = tutorial->GetSteps();
    EXPECT_EQ(steps[0]->mName, "Welcome");
    EXPECT_EQ(steps[0]->mNextClip, StepClip(screen, "Welcome.Next"));
    // -1 marks a step with no automatic advance.
    EXPECT_EQ(steps[0]->mAutoNext, -1.0f);
    EXPECT_EQ(steps[1]->mAction, "SpawnPatient");
    EXPECT_FALSE(steps[1]->mNextClip);
    EXPECT_EQ(steps[2]->mName, "Timed");
    EXPECT_FLOAT_EQ(steps[2]->mAutoNext, 2.5f);
    EXPECT_EQ(tutorial->GetIndex(), -1);
    EXPECT_FALSE(tutorial->IsStepActive());
    // Step clips start hidden, while clips that are not steps keep their visibility.
    for (const char* name : {"Welcome", "Spawn", "Timed"})
        EXPECT_FALSE(StepClip(screen, name)->IsVisible()) << name;
    for (const char* name : {"Decor", "OtherStage", "BadDelay"})
        EXPECT_TRUE(StepClip(screen, name)->IsVisible()) << name;
    EXPECT_FALSE(Button(screen, "TutorialNextButton")->IsVisible());
    EXPECT_FALSE(Button(screen, "TutorialSkipButton")->IsVisible());
}

TEST_F(TutorialTest, ScreensWithoutAUsableTutorialGetNoneAndHideItsButtons)
{
    struct Case {
        const char* name;
        std::string root;
        std::string variables;
    };
    // Each case lacks something the tutorial needs: the clip, a clip in the active layer, a usable
    // step, or one of the two buttons.
    const Case cases[] = {
        {"NoTutorialClip", "<clip name='Other'/>", kButtons},
        {"TutorialOutsideTheLayer", "<clip name='Tutorial' group='10'><clip name='A'><clip name='Next'/></clip></clip>",
         kButtons},
        {"NoSteps", "<clip name='Tutorial'><clip name='Decor'/></clip>", kButtons},
        {"StepsOnlyOnOtherStages", "<clip name='Tutorial'><clip name='A' group='10'><clip name='Next'/></clip></clip>",
         kButtons},
        {"NoNextButton", kTutorial,
         "<variables><struct name='TutorialSkipButton' clip='SkipHost' width='40' height='20'/></variables>"},
        {"NoSkipButton", kTutorial,
         "<variables><struct name='TutorialNextButton' clip='NextHost' width='40' height='20'/></variables>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto screen = Load(c.root, c.variables);
        // Create returns null instead of a tutorial that cannot run.
        EXPECT_FALSE(Create(screen));
        // A tutorial button left on such a screen would do nothing when pressed.
        for (const char* name : {"TutorialNextButton", "TutorialSkipButton"})
            if (const auto button = Button(screen, name)) {
                EXPECT_FALSE(button->IsVisible()) << name;
            }
    }
    // A null screen, or a null game as well, also gives no tutorial.
    EXPECT_FALSE(TTutorial::Create(mGame, "", nullptr));
    EXPECT_FALSE(TTutorial::Create(nullptr, "", nullptr));
}

TEST_F(TutorialTest, NextAndActionsWalkTheStepsAndCallbacksRunOnce)
{
    const auto screen = Load(kTutorial);
    const auto tutorial = Create(screen);
    ASSERT_TRUE(tutorial);
    const auto next = Button(screen, "TutorialNextButton");
    const auto skip = Button(screen, "TutorialSkipButton");
    std::vector<std::string> finished;

    // Advance shows the first step and keeps the callback that ends it.
    tutorial->Advance([&] { finished.push_back("Welcome"); });
    ASSERT_TRUE(tutorial->IsStepActive());
    EXPECT_TRUE(StepClip(screen, "Welcome")->IsVisible());
    EXPECT_TRUE(next->IsVisible());
    EXPECT_TRUE(skip->IsVisible());
    // The Next button is moved to the world position of the step's Next clip, (300, 200).
    EXPECT_FLOAT_EQ(next->GetClip()->GetWorldPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(next->GetClip()->GetWorldPosition().y, 200.0f);
    EXPECT_EQ(tutorial->GetCurrentAction(), "");

    // Next ends Welcome, runs its callback once and shows Spawn.
    Click(next);
    EXPECT_EQ(finished, std::vector<std::string>{"Welcome"});
    EXPECT_EQ(tutorial->GetIndex(), 1);
    EXPECT_FALSE(StepClip(screen, "Welcome")->IsVisible());
    EXPECT_TRUE(StepClip(screen, "Spawn")->IsVisible());
    EXPECT_FALSE(next->IsVisible()) << "the action step has no Next clip";
    EXPECT_TRUE(skip->IsVisible());

    // The game sees the action, ends the step and shows the next one later.
    tutorial->Advance([&] { finished.push_back("unused"); });
    // The index now points at the next step, and the callback passed here is the one Finish runs.
    EXPECT_EQ(tutorial->GetIndex(), 2);
    // Finish hides the current step and runs its stored callback.
    tutorial->Finish();
    EXPECT_EQ(finished.back(), "unused");
    // The callback was consumed, so this second Finish adds nothing.
    tutorial->Finish();
    EXPECT_EQ(finished.size(), 2u) << "a second Finish runs nothing";
    EXPECT_TRUE(tutorial->IsCurrentStepHidden());
    EXPECT_EQ(tutorial->GetCurrentAction(), "");
    Click(next);
    EXPECT_EQ(tutorial->GetIndex(), 2) << "Next is ignored while the step is hidden";

    // Advancing from the last step, index 2, moves to 3, one past the end, and hides both buttons.
    tutorial->Advance(nullptr);
    EXPECT_FALSE(tutorial->IsStepActive());
    EXPECT_EQ(tutorial->GetIndex(), 3);
    EXPECT_FALSE(skip->IsVisible());
    EXPECT_FALSE(next->IsVisible());
    // Advancing at the end leaves the index at 3.
    tutorial->Advance(nullptr);
    EXPECT_EQ(tutorial->GetIndex(), 3) << "the end stays the end";
}

TEST_F(TutorialTest, CurrentActionIsTheShownStepsAction)
{
    const auto screen = Load(kTutorial);
    const auto tutorial = Create(screen);
    ASSERT_TRUE(tutorial);
    // Advance shows Welcome; NextStep then moves to Spawn, whose Action clip names SpawnPatient.
    tutorial->Advance(nullptr);
    tutorial->NextStep(nullptr);
    EXPECT_EQ(tutorial->GetCurrentAction(), "SpawnPatient");
    // Once the step is finished, no action is reported.
    tutorial->Finish();
    EXPECT_EQ(tutorial->GetCurrentAction(), "");
    // The next step, Timed, is active but has no action.
    tutorial->Advance(nullptr);
    EXPECT_EQ(tutorial->GetCurrentAction(), "");
    EXPECT_TRUE(tutorial->IsStepActive());
}

TEST_F(TutorialTest, AutomaticAdvanceRunsOnlyForItsOwnStep)
{
    // A advances after 3 s, B needs Next, C advances after 1 s and D needs Next.
    const char* const root = "<clip name='Tutorial'>"
                             "<clip name='A'><clip name='AutoNext'><clip name='3'/></clip></clip>"
                             "<clip name='B'><clip name='Next'/></clip>"
                             "<clip name='C'><clip name='AutoNext'><clip name='1'/></clip></clip>"
                             "<clip name='D'><clip name='Next'/></clip>"
                             "</clip>";
    const auto screen = Load(root);
    const auto tutorial = Create(screen);
    ASSERT_TRUE(tutorial);
    const auto next = Button(screen, "TutorialNextButton");
    int finishedA = 0;
    tutorial->Advance([&] { ++finishedA; });
    EXPECT_FALSE(next->IsVisible()) << "a step without a Next clip hides the button";
    // The game's command queue drives the delay: 2.9 s stays short of 3, and another 0.2 s (3.1 in
    // total) ends A.
    mGame->commands->Update(2.9f);
    EXPECT_EQ(tutorial->GetIndex(), 0);
    mGame->commands->Update(0.2f);
    EXPECT_EQ(tutorial->GetIndex(), 1);
    EXPECT_EQ(finishedA, 1);

    // C is ended another way before its delay runs out: its pending advance
    // must not end D.
    Click(next);
    ASSERT_EQ(tutorial->GetIndex(), 2);
    tutorial->NextStep(nullptr);
    ASSERT_EQ(tutorial->GetIndex(), 3);
    // 1.5 s passes C's delay, but its queued advance must not move D on.
    mGame->commands->Update(1.5f);
    EXPECT_EQ(tutorial->GetIndex(), 3);
    EXPECT_TRUE(StepClip(screen, "D")->IsVisible());
}

TEST_F(TutorialTest, AutomaticAdvanceOutlivedByItsTutorialDoesNothing)
{
    const auto screen = Load("<clip name='Tutorial'><clip name='A'><clip name='AutoNext'><clip name='1'/></clip>"
                             "</clip></clip>");
    auto tutorial = Create(screen);
    ASSERT_TRUE(tutorial);
    tutorial->Advance(nullptr);
    // The automatic advance is a single queued command.
    ASSERT_EQ(mGame->commands->GetCommands().size(), 1u);
    tutorial.reset();
    // After the tutorial is gone, the delay runs out and the command is dropped without effect.
    mGame->commands->Update(2.0f);
    EXPECT_TRUE(mGame->commands->GetCommands().empty());
}

TEST_F(TutorialTest, SkipEndsTheTutorialAndIsLogged)
{
    const auto screen = Load(kTutorial);
    const auto tutorial = Create(screen);
    ASSERT_TRUE(tutorial);
    int finished = 0;
    tutorial->Advance([&] { ++finished; });
    // Skip runs the current callback, jumps to the end index 3 and hides the step and the buttons.
    Click(Button(screen, "TutorialSkipButton"));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tutorial->GetIndex(), 3);
    EXPECT_FALSE(tutorial->IsStepActive());
    EXPECT_FALSE(StepClip(screen, "Welcome")->IsVisible());
    EXPECT_FALSE(Button(screen, "TutorialSkipButton")->IsVisible());
    // The skip writes a tab-led "TUTORIAL SKIPPED!" line to the gameplay log.
    EXPECT_NE(GameplayLogText().find("\tTUTORIAL SKIPPED!"), std::string::npos) << GameplayLogText();
}

} // namespace
