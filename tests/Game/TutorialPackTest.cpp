// The first stage's tutorial in the built data pack, read through the game's
// own code: the ward of Level_00 stage 0 is built from the real level file
// and its tutorial controller holds the steps in the ward
// description's order; every name a step looks up exists (its text, its
// Next place, the two buttons with their pictures, sounds and texts, the
// room or spot its action names, a spot button and node for each spot), and
// the spots the steps send the nurse to hand out what the stage's first
// patient asks for, in that order. No other stage of any ward has a tutorial.
// Played through the code, the clock stands still while a step shows, no
// patient arrives before the arrival step, and that step brings one at once.
#include "Support/LevelConfigFixtures.h"
#include "Support/PackSceneServices.h"
#include "Support/ResourceFiles.h"
#include "Support/WardLevelSupport.h"

#include "Engine/TTutorial.h"
#include "Engine/Config/TRequestConfig.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryItemType.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoom.h"
#include "Base/Files/Pak.h"
#include "Scene/Resources/ResourceManager.h"
#include "Base/ResourceSoundLoader.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/Variable.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Base/Text/StringTable.h"
#include "Widgets/TButton.h"
#include "Renderer/Image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Named: game_tests is built as unity sources, beside the other data-pack tests.
namespace TutorialPack {
namespace {

using namespace Vela;

const std::string kPackDir = CORVELLE_PACK_DIR;

// The steps of data/levels/Level_00.ward, in order.
const char* const kSteps[] = {"Welcome", "Arrival",  "ToRoom", "ToBed",     "InBed",  "Fetch", "Bring",   "Chart",
                              "ChartBack", "Again",  "AgainBack", "Cured", "Bag",    "Laundry", "Play"};

// The spot that hands out each item a first-stage patient may ask for.
const std::map<std::string, std::string> kSpotOfItem = {{"Medicine", "PharmacyDef"}, {"Chart", "ChartDef"},
                                                        {"FirstAidKit", "FirstAidKitDef"}};

class TutorialPackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRenderer = std::make_unique<TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer>>();
        sMounted = PakInit(nullptr) && PakMount((kPackDir + "/Game.pak").c_str(), "/", false) &&
                   PakMount((kPackDir + "/Game_en.pak").c_str(), "/", false);
        sManager = std::make_shared<ResourceManager>();
        // The manager holds its sound loader weakly.
        sSounds = std::make_shared<TestSupport::CountingSoundLoader>();
        sManager->SetSoundLoader(sSounds);
        sManager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
        sStrings = std::make_unique<StringTable>();
        sRead = sManager->LoadManifest("properties/ResourceManifest.xml") &&
                sManager->LoadManifest("properties/ResourceManifest_fonts.xml") &&
                sStrings->LoadProperties("properties/localized/Text.xml");
        SetSceneServices(std::make_shared<TestSupport::PackSceneServices>(*sManager, *sStrings));
    }
    static void TearDownTestSuite()
    {
        SetSceneServices(nullptr);
        sManager.reset();
        sStrings.reset();
        sSounds.reset();
        PakDeinit();
        sRenderer.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(sMounted) << "the pack is built into " << kPackDir;
        ASSERT_TRUE(sRead) << sManager->GetErrorText();
    }

    // The level file as the level screen loads it for one stage.
    static std::shared_ptr<Scene> LoadLevel(const std::string& level, std::uint32_t mask)
    {
        EXPECT_TRUE(sManager->LoadGroupNow("CommonGame")) << sManager->GetErrorText();
        EXPECT_TRUE(sManager->LoadGroupNow(level)) << sManager->GetErrorText();
        auto scene = Scene::Create();
        scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
        scene->SetLayerMask(mask);
        EXPECT_TRUE(scene->Load("properties\\level\\" + level + ".xml")) << scene->GetLastError();
        return scene;
    }

    // The first stage's world, built by the ward's own code on a level screen.
    struct FirstStage {
        std::shared_ptr<Scene> scene;
        std::shared_ptr<TestSupport::WardLevelScreen> screen;
        std::shared_ptr<TInfirmaryImpl> world;
    };
    static FirstStage BuildFirstStage()
    {
        FirstStage stage;
        stage.scene = LoadLevel("Level_00", 1u);
        stage.screen = TestSupport::WardLevelScreen::Make(stage.scene, TestSupport::MakeWardApplication(0, 0, false));
        stage.world = TInfirmaryImpl::Create(stage.screen);
        return stage;
    }

    static std::string StepName(const TTutorial& tutorial)
    {
        return tutorial.IsStepActive() ? tutorial.GetSteps()[static_cast<std::size_t>(tutorial.GetIndex())]->mName
                                       : std::string();
    }

    static void ExpectButtonResources(const std::string& name, const Scene& scene)
    {
        const auto& variables = scene.GetVariableMap();
        const auto found = variables.find(name);
        ASSERT_NE(found, variables.end()) << name;
        const Variable& button = *found->second;
        const auto field = [&button](const char* key) {
            std::string value;
            button.GetString(key, value, "");
            return value;
        };
        for (const char* image : {"normal", "over", "push", "disabled"})
            EXPECT_TRUE(sManager->GetImage(field(image))) << name << " " << image;
        EXPECT_TRUE(sManager->GetFont(field("font"))) << name;
        for (const char* sound : {"click", "enter"})
            EXPECT_TRUE(sManager->FindSoundRecord(field(sound))) << name << " " << sound;
        EXPECT_TRUE(sStrings->FindEntry(field("text"))) << name << " " << field("text");
    }

    static std::unique_ptr<TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer>> sRenderer;
    static std::shared_ptr<TestSupport::CountingSoundLoader> sSounds;
    static bool sMounted;
    static bool sRead;
    static std::shared_ptr<ResourceManager> sManager;
    static std::unique_ptr<StringTable> sStrings;
};

std::unique_ptr<TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer>> TutorialPackTest::sRenderer;
std::shared_ptr<TestSupport::CountingSoundLoader> TutorialPackTest::sSounds;
bool TutorialPackTest::sMounted = false;
bool TutorialPackTest::sRead = false;
std::shared_ptr<ResourceManager> TutorialPackTest::sManager;
std::unique_ptr<StringTable> TutorialPackTest::sStrings;

TEST_F(TutorialPackTest, FirstStageTutorialNamesOnlyWhatExists)
{
    const FirstStage stage = BuildFirstStage();
    ASSERT_TRUE(stage.world) << "the world refused the first stage";
    const auto& tutorial = stage.world->mTutorial;
    ASSERT_TRUE(tutorial) << "the first stage has no tutorial";
    std::vector<std::string> names;
    for (const auto& step : tutorial->GetSteps())
        names.push_back(step->mName);
    EXPECT_EQ(names, std::vector<std::string>(std::begin(kSteps), std::end(kSteps)));

    for (const char* button : {"TutorialNextButton", "TutorialSkipButton"}) {
        EXPECT_TRUE(stage.screen->FindButtonByName(button)) << button;
        ExpectButtonResources(button, *stage.scene);
    }

    std::vector<std::string> sourcesVisited;
    for (const auto& step : tutorial->GetSteps()) {
        SCOPED_TRACE(step->mName);
        // The hint's text is a text of the string table, and the step ends somehow.
        const auto text = step->mClip->FindChild("Hint.Text");
        const auto renderable = text ? GetTextRenderable(text) : nullptr;
        ASSERT_TRUE(renderable);
        EXPECT_FALSE(renderable->GetText().empty());
        EXPECT_EQ(renderable->GetText().find(L"TUTORIAL_"), std::wstring::npos) << "a text key without its text";
        EXPECT_TRUE(step->mNextClip || step->mAutoNext > 0.0f || !step->mAction.empty());
        const std::string& action = step->mAction;
        if (action.empty() || action == "SpawnPatient")
            continue;
        const std::string bubbleAt = TInfirmaryRoom::kTutorialBubbleAction;
        const bool patientTo = action.compare(0, 9, "PatientTo") == 0;
        if (patientTo || action.compare(0, bubbleAt.size(), bubbleAt) == 0) {
            const std::string spot = action.substr(patientTo ? 9 : bubbleAt.size());
            bool found = false;
            for (const auto& [number, room] : stage.world->mRooms)
                found = found || (room && room->GetDefinition() && room->GetDefinition()->mId == spot);
            EXPECT_TRUE(found) << "no room of the stage has the spot " << spot;
            continue;
        }
        // A spot the nurse is sent to: a button to click and a node to walk to.
        EXPECT_TRUE(stage.screen->FindButtonByName(action)) << action;
        EXPECT_TRUE(stage.world->FindSceneObjectImpl(action)) << action;
        if (action.compare(0, 4, "Room") != 0 && action != "LaundryDef")
            sourcesVisited.push_back(action);
    }

    // The guided patient is the stage's first; the tips fetch what she asks for, in order.
    ASSERT_FALSE(stage.world->mSchedule.empty());
    const auto first = std::dynamic_pointer_cast<TInfirmaryPatientConfig>(
        stage.world->mConfig->FindCustomerConfig(stage.world->mSchedule.front()->mCustomerName));
    ASSERT_TRUE(first) << stage.world->mSchedule.front()->mCustomerName;
    std::vector<std::string> asked;
    for (const TRequestConfig& request : first->mRequests) {
        const TInfirmaryItemType* type = FindItemTypeById(request.mRequestId);
        const auto spot = type ? kSpotOfItem.find(type->mName) : kSpotOfItem.end();
        asked.push_back(spot == kSpotOfItem.end() ? std::string("?") : spot->second);
    }
    EXPECT_EQ(sourcesVisited, asked) << "the tutorial no longer fits the stage's first patient";
    // The texts speak of him.
    EXPECT_EQ(first->mGender, TInfirmaryPatientConfig::kGenderMale) << "the tutorial's texts call the patient \"he\"";
    stage.world->EndLevel();
}

TEST_F(TutorialPackTest, NoOtherStageOfAnyWardHasATutorialOrItsButtons)
{
    for (const char* level : {"Level_00", "Level_01", "Level_02", "Level_03", "Level_04"})
        for (int stage = 0; stage <= 10; ++stage) {
            const std::uint32_t mask = stage == 10 ? 0x400u : 1u << stage;
            const auto scene = LoadLevel(level, mask);
            const bool first = std::string(level) == "Level_00" && stage == 0;
            // The Next and Skip buttons too: where no controller hides them, only the layer can.
            for (const char* name : {"Tutorial", "TutorialButtons"}) {
                const auto clip = scene->GetRoot() ? scene->GetRoot()->FindChild(name) : nullptr;
                const bool shown = clip && (clip->GetGroup() & mask) != 0;
                EXPECT_EQ(shown, first) << level << " stage " << stage << ": " << name;
            }
        }
}

TEST_F(TutorialPackTest, TheClockWaitsAndThePatientComesOnlyWhenTheStepsSaySo)
{
    const FirstStage stage = BuildFirstStage();
    ASSERT_TRUE(stage.world && stage.world->mTutorial);
    TInfirmaryImpl& world = *stage.world;
    TTutorial& tutorial = *world.mTutorial;
    world.mState = EInfirmaryState::kPlay;
    // No profile: the tips play without a question.
    tutorial.Advance({});
    ASSERT_EQ(StepName(tutorial), "Welcome");
    const float timeLeft = world.mTimeLeft;
    for (int frame = 0; frame < 100; ++frame)
        world.UpdatePlay(0.1f);
    EXPECT_EQ(world.mTimeLeft, timeLeft) << "the clock ran while a step showed";
    EXPECT_EQ(world.mElapsedTime, 0.0f);
    EXPECT_TRUE(world.mPatients.empty()) << "a patient came before the arrival step";
    // The Next button's work: the arrival step brings the first patient at
    // once and gives way to the next step in the same frame.
    tutorial.NextStep(nullptr);
    EXPECT_EQ(StepName(tutorial), "Arrival");
    world.UpdatePlay(0.1f);
    EXPECT_EQ(world.mPatients.size(), 1u);
    EXPECT_EQ(StepName(tutorial), "ToRoom");
    for (int frame = 0; frame < 100; ++frame)
        world.UpdatePlay(0.1f);
    EXPECT_EQ(world.mTimeLeft, timeLeft);
    EXPECT_EQ(world.mPatients.size(), 1u) << "only the arrival step lets a patient come";
    // Skipped, the clock runs again and the schedule goes on.
    tutorial.Skip();
    for (int frame = 0; frame < 300; ++frame)
        world.UpdatePlay(0.1f);
    EXPECT_LT(world.mTimeLeft, timeLeft);
    EXPECT_GE(world.mPatients.size(), 2u);
    world.EndLevel();
}

} // namespace
} // namespace TutorialPack
