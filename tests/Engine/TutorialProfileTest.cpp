// The tutorial and the player's profile: the question asked once through the
// skip-tutorial dialog, and stored answers that play or skip the tutorial.
#include "Base/Files/Paths.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/ITutorialQuestion.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Engine/TMenuRegistry.h"
#include "Engine/TTutorial.h"
#include "Renderer/NullRenderer.h"
#include "Scene/Scene.h"
#include "Support/FakeGame.h"
#include "Support/GameScreenSupport.h"
#include "Support/InstalledRenderer.h"
#include "Support/SceneTestSupport.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// Tutorial answers kept in the object, for the flows that read them.
class AnswerProfile : public TGameProfile {
public:
    // Each per-id answer matches only the one stored id; the default "-" is not an id any test
    // uses.
    bool IsTutorialSkipped(const std::string& id) const override { return id == skippedId; }
    bool IsTutorialAsked(const std::string& id) const override { return id == askedId; }
    bool IsAllTutorialsSkipped() const override { return allSkipped; }
    bool IsAllTutorialsAsked() const override { return allAsked; }
    // The test calls this itself to store the player's answer before running the dialog's
    // callback.
    void SetAllTutorialFlags(bool skip, bool asked) override
    {
        allSkipped = skip;
        allAsked = asked;
    }

    std::string skippedId = "-";
    std::string askedId = "-";
    bool allSkipped = false;
    bool allAsked = false;
};

class ProfiledTutorial : public TTutorial {
public:
    // Returns the test profile, so the tutorial decides from the answers set in each case.
    std::shared_ptr<TGameProfile> GetCurrentProfile() const override { return profile; }
    std::shared_ptr<AnswerProfile> profile;
};

// Stands in for the skip-tutorial dialog: keeps what the tutorial hands it.
class QuestionDialog : public TMenuBase, public ITutorialQuestion {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout)
    {
        auto dialog = std::make_shared<QuestionDialog>();
        dialog->Init(dialog, application, layout, {});
        // Only a weak reference is kept, so last expires once the menu manager drops the dialog;
        // tests use that to check that no dialog was opened.
        last = dialog;
        return dialog;
    }
    // SetAllTutorials stores only the tutorial, so id keeps "<all>" and shows which setter was
    // used.
    void SetAllTutorials(const std::shared_ptr<TTutorial>& t) override { tutorial = t; }
    void SetTutorial(const std::string& i, const std::shared_ptr<TTutorial>& t) override
    {
        id = i;
        tutorial = t;
    }
    void SetCallback(std::function<void()> c) override { callback = std::move(c); }

    static std::weak_ptr<QuestionDialog> last;
    // This strong reference is what keeps the tutorial alive after the test drops its own
    // reference.
    std::shared_ptr<TTutorial> tutorial;
    std::string id = "<all>";
    std::function<void()> callback;
};
std::weak_ptr<QuestionDialog> QuestionDialog::last;

const char* const kTutorialProfileScene = "<scene><root><clip name='Tutorial'>"
                           "<clip name='A'><clip name='Next'/></clip><clip name='B'><clip name='Next'/></clip>"
                           "</clip><clip name='NextHost'/><clip name='SkipHost'/></root><variables>"
                           "<struct name='TutorialNextButton' clip='NextHost' width='40' height='20'/>"
                           "<struct name='TutorialSkipButton' clip='SkipHost' width='40' height='20'/>"
                           "</variables></scene>";

class TutorialProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files the tutorial and profile write go into the scratch folder; TearDown resets the
        // folder path.
        Vela::SetAppDataFolder(Vela::Utf8ToWide(mScratch.Folder()));
        const std::string text = kTutorialProfileScene;
        auto scene = Vela::Scene::Create();
        ASSERT_TRUE(scene->LoadFromMemory({text.begin(), text.end()}, "tutorial.xml")) << scene->GetLastError();
        mScreen = TestSupport::SceneButtonScreen::Make(scene);
        auto registry = std::make_shared<TMenuRegistry>();
        // The skip-tutorial dialog id creates a QuestionDialog, so the tutorial's question becomes
        // a recorded object.
        RegisterMenu(*registry, kMenuIdSkipTutorialDialog, "ID_SKIP_TUTORIAL_DIALOG", "", 0, QuestionDialog::Create);
        mMenus = TMenuManager::Create(mHost, TMenuManager::kIdNone, registry);
        mScreen->SetMenuManager(mMenus);
    }
    void TearDown() override { Vela::SetAppDataFolder(L""); }

    std::shared_ptr<ProfiledTutorial> Make(const std::string& id = "")
    {
        auto tutorial = std::make_shared<ProfiledTutorial>();
        tutorial->profile = mProfile;
        // EXPECT, not ASSERT, because this helper returns a value; a failed load still shows up in
        // the test.
        EXPECT_TRUE(tutorial->Load(tutorial, mGame, id, mScreen, nullptr));
        return tutorial;
    }

    TestSupport::InstalledRenderer<Vela::NullRenderer> mRenderer;
    TestSupport::InstalledSceneServices mServices;
    TestSupport::ScratchFolder mScratch;
    std::shared_ptr<TestSupport::FakeGame> mGame = std::make_shared<TestSupport::FakeGame>();
    std::shared_ptr<TestSupport::StubMenuHost> mHost = std::make_shared<TestSupport::StubMenuHost>();
    std::shared_ptr<TMenuManager> mMenus;
    std::shared_ptr<TestSupport::SceneButtonScreen> mScreen;
    std::shared_ptr<AnswerProfile> mProfile = std::make_shared<AnswerProfile>();
};

TEST_F(TutorialProfileTest, StoredAnswersDecideWithoutAsking)
{
    struct Case {
        const char* name;
        bool skipped;
        bool asked;
        int index; // after the first Advance
    };
    // The scene has two steps, A and B, so index 0 means the first step is playing and 2 means the
    // tutorial has ended.
    const Case cases[] = {
        {"AskedAndPlays", false, true, 0},
        {"AskedAndSkips", true, true, 2},
        {"SkipWithoutAsked", true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mProfile->allSkipped = c.skipped;
        mProfile->allAsked = c.asked;
        const auto tutorial = Make();
        int finished = 0;
        tutorial->Advance([&] { ++finished; });
        EXPECT_EQ(tutorial->GetIndex(), c.index);
        EXPECT_EQ(finished, 0);
        // Stored answers decide on their own, so no dialog was created.
        EXPECT_TRUE(QuestionDialog::last.expired());
    }
}

TEST_F(TutorialProfileTest, ThePlayerIsAskedOnceAndTheAnswerRunsAdvanceAgain)
{
    for (const bool play : {true, false}) {
        SCOPED_TRACE(play ? "play" : "skip");
        mProfile->allSkipped = false;
        mProfile->allAsked = false;
        auto tutorial = Make();
        int finished = 0;
        tutorial->Advance([&] { ++finished; });
        // While the question is open, no step is shown and the index stays -1.
        EXPECT_EQ(tutorial->GetIndex(), -1);
        EXPECT_FALSE(tutorial->GetSteps()[0]->mClip->IsVisible());
        const auto dialog = QuestionDialog::last.lock();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->tutorial, tutorial);
        EXPECT_EQ(dialog->id, "<all>");
        std::weak_ptr<TTutorial> weak = tutorial;
        // After this, only the open dialog holds the tutorial.
        tutorial.reset();
        EXPECT_FALSE(weak.expired()) << "the open dialog keeps the tutorial";

        // The answer is stored before the callback runs, because the callback's Advance reads the
        // profile again.
        mProfile->SetAllTutorialFlags(!play, true);
        dialog->callback();
        const auto again = weak.lock();
        EXPECT_EQ(again->GetIndex(), play ? 0 : 2);
        if (play) {
            again->NextStep(nullptr);
            EXPECT_EQ(finished, 1) << "the answer keeps the first step's callback";
        }
        // Closing the dialog releases it and its tutorial before the next case.
        mMenus->ChangeMenu(TMenuManager::kIdNone);
    }
}

TEST_F(TutorialProfileTest, ATutorialWithAnIdUsesItsOwnAnswers)
{
    mProfile->skippedId = "clinic";
    auto skipped = Make("clinic");
    // A skipped id takes effect during Load, before any Advance.
    EXPECT_EQ(skipped->GetIndex(), 2) << "a skipped id ends the tutorial when it loads";
    mProfile->askedId = "ward";
    auto played = Make("ward");
    played->Advance(nullptr);
    EXPECT_EQ(played->GetIndex(), 0);
    auto asking = Make("upgrade");
    asking->Advance(nullptr);
    ASSERT_TRUE(QuestionDialog::last.lock());
    // A tutorial with an id is handed over with SetTutorial, so the dialog records that id instead
    // of "<all>".
    EXPECT_EQ(QuestionDialog::last.lock()->id, "upgrade");
}

TEST_F(TutorialProfileTest, WithoutTheDialogTheTutorialPlays)
{
    // A registry without the dialog, then no menu manager at all.
    const auto withoutDialog = TMenuManager::Create(mHost, TMenuManager::kIdNone, std::make_shared<TMenuRegistry>());
    // A manager that cannot create the dialog and a null manager both let the tutorial play its
    // first step.
    for (const auto& menus : {withoutDialog, std::shared_ptr<TMenuManager>()}) {
        mScreen->SetMenuManager(menus);
        const auto tutorial = Make();
        tutorial->Advance(nullptr);
        EXPECT_EQ(tutorial->GetIndex(), 0);
    }
}

} // namespace
