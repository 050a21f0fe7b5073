// The pack's patients of every kind, played: the ward of each stage built
// from the built pack as the level screen builds it, and a shift of a few
// minutes in which every patient at the desk is sent to a free room and every
// request the nurse serves with her cart is served at once. What each ward
// brings must then happen: patients of the double rooms pair up, the dog of a
// patient visits another room and is asked out, restless patients run off,
// recovering patients wait for a healing, frightened ones scream, spilt
// water lies in front of a room, and strangers walk in on their stages only.
// Also the names these newcomers look up in the level file.
#include "Engine/Config/ConfigText.h"
#include "World/GameScene.h"
#include "Base/Files/Pak.h"
#include "Base/Math/Random.h"
#include "Scene/Resources/ResourceManager.h"
#include "Base/ResourceSoundLoader.h"
#include "Scene/Clip.h"
#include "Renderer/Graphics.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/Variable.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Base/Text/StringTable.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryItemType.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Support/InstalledRenderer.h"
#include "Support/PackSceneServices.h"
#include "Support/LevelConfigFixtures.h"
#include "Support/ResourceFiles.h"
#include "Support/WardLevelSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vela;

namespace {

const std::string kContentPackDir = CORVELLE_PACK_DIR;

// What a shift showed of the newcomers.
struct ContentSeen {
    int pairs = 0;           // patients that were the passive partner of a pair
    int pairsHealed = 0;     // ...and left healed with their partner
    int pairHearts = 0;      // ...whose room showed a heart while paired
    int petRequests = 0;     // patients asked to have a visiting pet sent out
    int roaming = 0;         // restless patients out of bed
    int healWaits = 0;       // patients waiting at their door for a healing
    int screams = 0;         // patients screaming at their door
    int splashes = 0;        // rooms with a puddle in front
    int intrudersIn = 0;     // intruders that walked in
    int petsOut = 0;         // pets that left their owner's room
};

struct ContentStage {
    const char* mLevel;
    int mStage;
};

class ContentPackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRenderer = std::make_unique<TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer>>();
        sMounted = PakInit(nullptr) && PakMount((kContentPackDir + "/Game.pak").c_str(), "/", false) &&
                   PakMount((kContentPackDir + "/Game_en.pak").c_str(), "/", false);
        sManager = std::make_shared<ResourceManager>();
        sSounds = std::make_shared<TestSupport::CountingSoundLoader>(); // the manager holds it weakly
        sManager->SetSoundLoader(sSounds);
        sManager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
        for (const char* manifest : {"properties/ResourceManifest.xml", "properties/ResourceManifest_fonts.xml",
                                     "properties/ResourceManifest_platform_images.xml"})
            sManifests = sManager->LoadManifest(manifest) && sManifests;
        sStrings = std::make_unique<StringTable>();
        sTexts = sStrings->LoadProperties("properties/localized/Text.xml");
        SetSceneServices(std::make_shared<TestSupport::PackSceneServices>(*sManager, *sStrings));
    }
    static void TearDownTestSuite()
    {
        SetSceneServices(nullptr);
        sManager.reset();
        sSounds.reset();
        sStrings.reset();
        PakDeinit();
        sRenderer.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(sMounted) << "the pack is built into " << kContentPackDir;
        ASSERT_TRUE(sManifests) << sManager->GetErrorText();
        ASSERT_TRUE(sTexts);
        ASSERT_TRUE(sManager->LoadGroupNow("CommonGame")) << sManager->GetErrorText();
    }

    std::shared_ptr<Scene> LoadScene(const ContentStage& stage)
    {
        EXPECT_TRUE(sManager->LoadGroupNow(stage.mLevel)) << sManager->GetErrorText();
        auto scene = Scene::Create();
        scene->SetParticleManager(std::make_shared<KPE::kpeParticleManager>());
        scene->SetLayerMask(Mask(stage));
        EXPECT_TRUE(scene->Load(std::string("properties\\level\\") + stage.mLevel + ".xml")) << scene->GetLastError();
        return scene;
    }
    static std::uint32_t Mask(const ContentStage& stage) { return stage.mStage == 10 ? 0x400u : 1u << stage.mStage; }
    static int LevelNumber(const ContentStage& stage) { return std::atoi(stage.mLevel + 6); }

    // A shift of `seconds` in steps of 0.1 s from a fixed seed: patients at
    // the desk go to a free room, beside a patient of the other gender where a
    // double room offers one; every two seconds the nurse serves each request
    // for something she carries, a heal the patient waits for and a scream,
    // collects the laundry and sends a visiting pet home; a roaming patient is
    // caught and put back at once.
    ContentSeen Play(const ContentStage& stage, float seconds, const std::string& customers = std::string(),
                     float firstService = 0.0f)
    {
        ContentSeen seen;
        SeedRand15(2812);
        SeedRandom(2812);
        const auto scene = LoadScene(stage);
        if (!customers.empty())
            SetCustomers(*scene, stage, customers);
        const auto application = TestSupport::MakeWardApplication(LevelNumber(stage), stage.mStage % 10, stage.mStage == 10);
        const auto screen = TestSupport::WardLevelScreen::Make(scene, application);
        const auto world = TInfirmaryImpl::Create(screen);
        EXPECT_TRUE(world) << "the world refused the stage";
        if (!world)
            return seen;
        world->mState = EInfirmaryState::kPlay;
        Graphics graphics;
        std::set<const void*> paired, pairHealed, petAsked, roamed, healed, screamed, splashed, entered, petOut;
        for (int frame = 0; frame < static_cast<int>(seconds * 10); ++frame) {
            world->mCommandManager->Update(0.1f);
            // Pictures play on as they are drawn: the patients' cure ends on a drawn frame.
            scene->Update(0.1f);
            scene->Draw(graphics);
            if (world->GetState() == EInfirmaryState::kPlay)
                world->UpdatePlay(0.1f);
            for (const auto& [number, room] : world->mRooms)
                if (room && room->HasWaterSplash())
                    splashed.insert(room.get());
            // The nurse comes by every two seconds.
            sServing = frame % 20 == 0 && frame >= static_cast<int>(firstService * 10);
            for (const auto& patient : world->mPatients)
                if (patient)
                    Tend(*world, patient, paired, pairHealed, petAsked, roamed, healed, screamed, petOut);
            for (const auto& intruder : world->mIntruders)
                if (intruder && intruder->GetTarget())
                    entered.insert(intruder.get());
        }
        world->EndLevel();
        seen.pairs = static_cast<int>(paired.size());
        seen.pairsHealed = static_cast<int>(pairHealed.size());
        seen.pairHearts = static_cast<int>(sPairHearts.size());
        sPairHearts.clear();
        seen.petRequests = static_cast<int>(petAsked.size());
        seen.roaming = static_cast<int>(roamed.size());
        seen.healWaits = static_cast<int>(healed.size());
        seen.screams = static_cast<int>(screamed.size());
        seen.splashes = static_cast<int>(splashed.size());
        seen.intrudersIn = static_cast<int>(entered.size());
        seen.petsOut = static_cast<int>(petOut.size());
        return seen;
    }

    // The stage record's patients replaced by others of the ward.
    static void SetCustomers(Scene& scene, const ContentStage& stage, const std::string& customers)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Level%02dCfg", stage.mStage);
        const auto record = scene.GetVariable(name);
        ASSERT_TRUE(record && record->mFields) << name;
        for (sNamedSubVar& field : *record->mFields)
            if (field.name == "Customers")
                field.value = customers;
    }

    static int GenderOf(const TInfirmaryPatient& patient)
    {
        const auto record = patient.GetPatientConfig();
        return record ? record->mGender : 0;
    }

    static void Tend(TInfirmaryImpl& world, const std::shared_ptr<TInfirmaryPatient>& patient,
                     std::set<const void*>& paired, std::set<const void*>& pairHealed, std::set<const void*>& petAsked,
                     std::set<const void*>& roamed, std::set<const void*>& healed, std::set<const void*>& screamed,
                     std::set<const void*>& petOut)
    {
        const EPatientState state = patient->GetPatientState();
        if (state == EPatientState::Paired) {
            paired.insert(patient.get());
            const auto room = patient->GetRoom();
            const auto shown = room ? room->GetShownRequest() : nullptr;
            if (shown && shown->GetType() == TInfirmaryPatient::kHeart && shown->GetItem() &&
                shown->GetItem()->GetRequestClip())
                sPairHearts.insert(patient.get());
        }
        if (state == EPatientState::Healed && paired.count(patient.get()))
            pairHealed.insert(patient.get());
        if (const auto pet = patient->GetOwnPet(); pet && pet->GetTarget())
            petOut.insert(pet.get());
        if (state == EPatientState::Reception && !patient->GetRoom()) {
            // A free room, beside a patient of the other gender where a double room offers one.
            std::shared_ptr<TInfirmaryRoom> chosen;
            for (const auto& [number, room] : world.mRooms) {
                if (!room || room->GetPatient() || room->GetOccupant())
                    continue;
                const auto twin = room->GetPairRoom();
                const auto neighbour = twin ? std::dynamic_pointer_cast<TInfirmaryPatient>(twin->GetPatient()) : nullptr;
                if (!chosen || (neighbour && GenderOf(*neighbour) != GenderOf(*patient)))
                    chosen = room;
            }
            if (chosen) {
                chosen->SetPatient(patient);
                patient->AssignRoom(chosen);
                patient->MoveToWaitPoint();
            }
            return;
        }
        if (state == EPatientState::Roaming) {
            roamed.insert(patient.get());
            if (!patient->IsCaught()) {
                patient->MarkCaught();
                patient->ReturnToRoom();
            }
            return;
        }
        // What the patient asks for, as the player sees it (a pair asks through its active partner).
        const auto request = patient->GetEffectiveRequest();
        if (!request || request->GetState() != TRequest::kActive || !sServing)
            return;
        const int type = request->GetType();
        if (type == TInfirmaryPatient::kPet)
            petAsked.insert(patient.get());
        if (state == EPatientState::Scream)
            screamed.insert(patient.get());
        if (state == EPatientState::HealWait)
            healed.insert(patient.get());
        if (type == TInfirmaryPatient::kPet) {
            const auto room = patient->GetRoom();
            if (const auto pet = room ? std::dynamic_pointer_cast<TInfirmaryPet>(room->GetPet()) : nullptr)
                pet->SendHome();
            request->Cancel();
            return;
        }
        // Laundry left behind is collected at once (it scores at the machine).
        if (type == 3 || type == 8) {
            request->Cancel();
            return;
        }
        const bool carried = type == 0 || type == 1 || type == 2 || type == 4 || (type >= 9 && type <= 12) || type == 16;
        if ((state == EPatientState::InRoom && carried) || state == EPatientState::HealWait ||
            (state == EPatientState::Scream && type == TInfirmaryPatient::kScream)) {
            if (type == TInfirmaryPatient::kBucket) {
                if (const auto room = patient->GetRoom())
                    room->RemoveWaterSplash();
            }
            request->Cancel();
        }
    }
    static inline bool sServing = true;
    static inline std::set<const void*> sPairHearts;

    static bool sMounted;
    static bool sManifests;
    static bool sTexts;
    static std::shared_ptr<ResourceManager> sManager;
    static std::shared_ptr<TestSupport::CountingSoundLoader> sSounds;
    static std::unique_ptr<StringTable> sStrings;
    static std::unique_ptr<TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer>> sRenderer;
};

bool ContentPackTest::sMounted = false;
bool ContentPackTest::sManifests = true;
bool ContentPackTest::sTexts = false;
std::shared_ptr<ResourceManager> ContentPackTest::sManager;
std::shared_ptr<TestSupport::CountingSoundLoader> ContentPackTest::sSounds;
std::unique_ptr<StringTable> ContentPackTest::sStrings;
std::unique_ptr<TestSupport::InstalledRenderer<TestSupport::TextureRecordingRenderer>> ContentPackTest::sRenderer;

} // namespace

// A man and a woman, neither waiting for an operation, in the two rooms of a
// double room while the nurse is busy elsewhere: they pair up, and the pair is
// healed together once the nurse serves what the pair asks for (the active
// partner's requests; the passive one's own is a placeholder, so a pair
// asking through it was never served and never healed).
TEST_F(ContentPackTest, PatientsOfTheDoubleRoomsPairUpAndHealTogether)
{
    const ContentSeen seen = Play({"Level_02", 1}, 120.0f, "2,PatientFlu, 1,PatientCheckup", 40.0f);
    EXPECT_EQ(seen.pairs, 1) << "no pair formed in the double room";
    EXPECT_EQ(seen.pairsHealed, 1) << "the pair was not healed";
    EXPECT_EQ(seen.pairHearts, 1) << "the passive partner's bed showed no heart";
    // Two men side by side never pair.
    EXPECT_EQ(Play({"Level_02", 1}, 120.0f, "2,PatientFlu, 1,PatientFlu", 40.0f).pairs, 0);
}

TEST_F(ContentPackTest, RestlessPatientsRoamAndStrangersWalkInUpstairsWard)
{
    const ContentSeen early = Play({"Level_01", 3}, 120.0f);
    EXPECT_EQ(early.intrudersIn, 0) << "strangers come from stage 4 on";
    const ContentSeen seen = Play({"Level_01", 6}, 240.0f);
    EXPECT_GE(seen.intrudersIn, 1);
    EXPECT_GE(seen.roaming, 1) << "no restless patient ran off";
}

TEST_F(ContentPackTest, FrightenedPatientsScreamOnTheFirstWardsLaterStages)
{
    EXPECT_GE(Play({"Level_00", 6}, 240.0f).screams, 1);
}

TEST_F(ContentPackTest, RecoveringPatientsWaitForAHealing)
{
    EXPECT_GE(Play({"Level_02", 5}, 240.0f).healWaits, 1);
}

TEST_F(ContentPackTest, SpiltWaterLiesInFrontOfARoomAndRestlessPatientsRoamInTheDepartments)
{
    EXPECT_GE(Play({"Level_03", 4}, 240.0f).splashes, 1);
    EXPECT_GE(Play({"Level_03", 7}, 240.0f).roaming, 1);
}

TEST_F(ContentPackTest, ADogVisitsAnotherRoomAndStrangersComeAtVisitingHours)
{
    const ContentSeen dog = Play({"Level_04", 4}, 280.0f);
    EXPECT_GE(dog.petsOut, 1) << "the dog never left its owner's room";
    EXPECT_GE(dog.petRequests, 1) << "no patient asked for the dog to be sent out";
    EXPECT_EQ(dog.intrudersIn, 0);
    EXPECT_GE(Play({"Level_04", 7}, 240.0f).intrudersIn, 1);
}
