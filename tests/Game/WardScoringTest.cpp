// Scoring on the ward: the point reasons and the count-and-points line of
// the ward's point effects, the effect list, the stage's goal, expert score
// and time limit, hearts and the pair bonus of healed patients, departments
// filled by healed patients and their combo multiplier, lost patients, the
// flowers bonus, request points read from the level, and whether the upgrade
// break has anything the player can afford.
#include "Engine/Config/TItemConfig.h"
#include "tests/Support/WardPanelsSupport.h"
#include "tests/Support/WardScoringSupport.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::ScoringWard;

TEST(WardScoring, PointReasonsNameTheirStringTableKeys)
{
    // Codes 2 and 3 share one key. Any code outside 0 to 15, such as 16 or -1, gets "UNKNOWN".
    const std::pair<int, const char*> reasons[] = {
        {0, "POINT_CHART"},           {1, "POINT_MEDKIT"},          {2, "POINT_LAUNDRY"},
        {3, "POINT_LAUNDRY"},         {4, "POINT_SYRINGE"},         {5, "POINT_FLOWERS"},
        {6, "POINT_SHEETS"},          {7, "POINT_MOP"},             {8, "POINT_FAST_SERVICE"},
        {9, "POINT_PATIENT_MOVED"},   {10, "POINT_PATIENT_HEALED"}, {11, "POINT_NO_MORE_PILLS"},
        {12, "POINT_GOAL_REACHED"},   {13, "POINT_EXPERT_REACHED"}, {14, "POINT_TREATMENT_MATCHING"},
        {15, "POINT_PAIR_MACHING"},   {16, "UNKNOWN"},              {-1, "UNKNOWN"},
    };
    for (const auto& [reason, key] : reasons)
        EXPECT_EQ(TInfirmaryPointEffect::GetReasonTextKey(reason), key) << reason;

    // Without a text in the string table a line shows the key itself.
    ScoringWard ward;
    const auto effect = ward.world->SpawnPointEffect(500, 300);
    ASSERT_TRUE(effect);
    // Both reason lines go onto the same effect. Code 42 is unknown, so its line reads "UNKNOWN".
    effect->AddReasonLine(7, TInfirmaryPointEffect::Orange());
    effect->AddReasonLine(42, TInfirmaryPointEffect::Orange());
    // The outer list holds one entry per effect and the inner list that effect's lines.
    EXPECT_EQ(ward.EffectLines(), (std::vector<std::vector<std::wstring>>{{L"POINT_MOP", L"UNKNOWN"}}));
}

TEST(WardScoring, CountAndPointsLines)
{
    struct PointsLineCase {
        int points;
        int count;
        std::wstring line;
    };
    // The line is written " x3   +300"; a text content folds the first two of
    // the three blanks into one as it takes its text.
    const PointsLineCase cases[] = {
        {300, 3, L" x3  +300"}, {1, 1, L" x1  +1"}, {0, 2, L" x2 0"}, {-5, 4, L" x4 -5"}};
    ScoringWard ward;
    for (const PointsLineCase& c : cases) {
        const auto effect = ward.world->SpawnPointEffect(500, 300);
        ASSERT_TRUE(effect);
        effect->AddPointsLine(c.points, c.count, TInfirmaryPointEffect::Orange());
        EXPECT_EQ(ward.EffectLines().back(), std::vector<std::wstring>{c.line});
        // "Line00" is the first line of an effect; its text takes the colour passed to
        // AddPointsLine.
        const auto text = Vela::GetTextRenderable(effect->GetClip()->FindChild("Line00.Text"));
        EXPECT_EQ(text->GetTint(), TInfirmaryPointEffect::Orange());
    }
}

TEST(WardScoring, EffectsJoinTheWorldsListUnlessTheirTemplateIsMissing)
{
    ScoringWard ward;
    // A small effect is placed at the given world position and hung under "PointEffects".
    const auto small = ward.world->SpawnPointEffectAt({120.0f, 240.0f});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetClip()->GetWorldPosition().x, 120.0f);
    EXPECT_EQ(small->GetClip()->GetParent()->GetName(), "PointEffects");
    const auto large = ward.world->SpawnLargePointEffect(500, 350, "LargePointEffect");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->GetClip()->GetParent()->GetName(), "LargePointEffects");
    // A template name the library lacks, or a null clip, gives no effect. Such effects are also
    // kept out of mPointEffects.
    EXPECT_FALSE(ward.world->SpawnLargePointEffect(500, 350, "NoSuchEffect"));
    EXPECT_FALSE(ward.world->SpawnPointEffectAtClip(nullptr));
    // The list holds only the two effects made, in the order they were spawned.
    EXPECT_EQ(ward.world->mPointEffects, (std::list<std::shared_ptr<TInfirmaryPointEffect>>{small, large}));
}

TEST(WardScoring, GoalExpertScoreAndTimeComeFromTheCurrentStage)
{
    const std::string stages =
        "<struct name='Level00Cfg' Time='240' GoalPoints='3000' ExpertPoints='4500' HardGoalPoints='3600' "
        "HardExpertPoints='5200' Customers='5,PatientA'/>"
        "<struct name='Level01Cfg' Time='300' GoalPoints='4000' Customers='5,PatientA'/>";
    struct StageCase {
        int stage;
        float time, goal, expert;
    };
    // The second stage names no expert score: the record's default. The
    // third has no record at all: the record's defaults stand in.
    const StageCase cases[] = {{0, 240, 3000, 4500}, {1, 300, 4000, 7000}, {2, 180, 5000, 7000}};
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.stage);
        ScoringWard ward(stages);
        // Replacing mConfig is enough to change what the three getters return, so they read the
        // stage config each time.
        ward.world->mConfig = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(ward.scene, 0, c.stage);
        EXPECT_EQ(ward.world->GetTimeLimit(), c.time);
        EXPECT_EQ(ward.world->GetGoal(), c.goal);
        EXPECT_EQ(ward.world->GetExpertGoal(), c.expert);
    }
}

// A ward of the started application, whose current profile holds the expert
// mode and the level's points.
class WardScoringWithProfile : public TestSupport::WardPanelsFixture {
protected:
    void MakeScoringWard(const std::string& sections)
    {
        // The ward is built inside the started application, so its scores can depend on the
        // profile and the expert mode.
        MakeWard(TestSupport::ScoringScene::Root(), TestSupport::ScoringScene::Variables(sections),
                 TestSupport::ScoringScene::Library());
    }
};

TEST_F(WardScoringWithProfile, ExpertModeTakesTheStagesHardScoresAndKeepsItsTime)
{
    MakeScoringWard("<struct name='Level00Cfg' Time='240' GoalPoints='3000' ExpertPoints='4500' "
                    "HardGoalPoints='3600' HardExpertPoints='5200' Customers='5,PatientA'/>");
    struct ModeCase {
        bool expert;
        float goal, expertGoal;
    };
    // Both modes are checked on one ward. The getters follow the mode set on the application
    // without a rebuild.
    for (const ModeCase& c : {ModeCase{false, 3000, 4500}, ModeCase{true, 3600, 5200}}) {
        SCOPED_TRACE(c.expert ? "expert" : "normal");
        application->SetExpertMode(c.expert);
        EXPECT_EQ(ward->GetTimeLimit(), 240.0f);
        EXPECT_EQ(ward->GetGoal(), c.goal);
        EXPECT_EQ(ward->GetExpertGoal(), c.expertGoal);
    }
}

TEST_F(WardScoringWithProfile, TheProfilesPointsOfTheLevelCountForAnUpgrade)
{
    // The shelf's first upgrade costs 500.
    MakeScoringWard("<struct name='ItemShelfCfg' Upgrades='500,(value=1)'/>");
    ward->mNurse->AddPoints(200);
    EXPECT_FALSE(ward->CanBuyUpgrade());
    // The nurse's 200 plus the profile's 300 for the level make 500, so the upgrade is now
    // affordable.
    profile->SetCurrentLevelPoints(300);
    EXPECT_TRUE(ward->CanBuyUpgrade());
}

TEST(WardScoring, HealedPatientsEarnHeartsAndPairsABonus)
{
    struct HealCase {
        int patience;
        bool paired;
        int hearts;
        std::vector<std::wstring> lines;
    };
    const std::vector<std::wstring> healed = {L"POINT_PATIENT_HEALED"};
    const std::vector<std::wstring> pairHealed = {L"+300", L"POINT_PAIR_MACHING", L"POINT_PATIENT_HEALED"};
    // Hearts depend on the remaining patience: 5 gives 2, 4 gives 1, and 3 or less gives none. A
    // pair doubles them (5 gives 4, 4 gives 2) and adds a 300-point bonus line.
    const HealCase cases[] = {
        {5, false, 2, healed},    {5, true, 4, pairHealed}, {4, false, 1, healed},
        {4, true, 2, pairHealed}, {3, false, 0, healed},    {0, true, 0, pairHealed},
    };
    for (const HealCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.patience) + (c.paired ? " paired" : ""));
        ScoringWard ward;
        const auto patient = ward.Admit(1, c.patience);
        ASSERT_TRUE(patient);
        // The paired partner lies in room 2; only the patient in room 1 is healed.
        if (c.paired)
            patient->SetPairedPatient(ward.Admit(2));
        // The count starts at 1 to show that earned hearts are added to it, not assigned.
        ward.world->mHeartsEarned = 1;
        ward.world->OnPatientHealed(patient);
        EXPECT_EQ(ward.world->mHealedPatients, 1);
        EXPECT_EQ(ward.world->mHeartsEarned, 1 + c.hearts);
        EXPECT_EQ(ward.Points(), c.paired ? 300 : 0);
        EXPECT_EQ(ward.EffectLines(), std::vector<std::vector<std::wstring>>{c.lines});
        const auto at = ward.world->mPointEffects.front()->GetClip()->GetWorldPosition();
        EXPECT_EQ(at.x, patient->GetClip()->GetWorldPosition().x) << "shown at the patient";
    }
}

TEST(WardScoring, HealedPatientsOfOneKindMakeTheirDepartmentsCombo)
{
    ScoringWard ward;
    ASSERT_EQ(ward.world->mDepartments.size(), 1u);
    const auto department = ward.world->mDepartments.front();
    // Two "Flu" patients lie in rooms 1 and 2, which fill both slots of the ward's one department.
    const auto first = ward.Admit(1, 3, "Flu");
    const auto second = ward.Admit(2, 3, "Flu");
    EXPECT_EQ(ward.world->FindDepartmentForPatient(first), department);
    EXPECT_EQ(ward.world->CheckDepartmentCombo(first), 1) << "no combo yet";

    ward.world->OnPatientHealed(first);
    EXPECT_FALSE(department->IsComboActive());
    ward.world->OnPatientHealed(second);
    EXPECT_TRUE(department->IsComboActive()) << "both slots hold a healed Flu patient";
    // With the combo active, the multiplier equals the number of slots in the department, here 2.
    // Without a combo it is 1.
    EXPECT_EQ(ward.world->CheckDepartmentCombo(second), 2) << "the department's slot count";

    ScoringWard other;
    // This patient is created straight from a clip and put in no room, so no department can be
    // found for it.
    const auto roomless = TInfirmaryPatient::Create(
        other.world, other.scene->GetClip("_root.Characters.Patient01"), std::make_shared<TInfirmaryPatientConfig>());
    EXPECT_FALSE(other.world->FindDepartmentForPatient(roomless));
    EXPECT_EQ(other.world->CheckDepartmentCombo(roomless), 1);
    other.world->OnPatientHealed(roomless);
    EXPECT_EQ(other.world->mHealedPatients, 1) << "a patient without a room still counts";
    roomless->DropCallbacks();
}

TEST(WardScoring, ALostPatientCostsNoPointsButTheEndlessWardsHealth)
{
    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "career");
        ScoringWard ward;
        if (endless) {
            // A health meter is what gives this ward endless-mode behaviour here. It starts at 3
            // without the usual side effects.
            ward.world->mHealthMeter =
                TPatience::Create(ward.world, ward.scene->GetClip("_root.Characters.Patient02.Health"));
            ward.world->mHealthMeter->SetLevelQuietly(3);
        }
        // Admitted with zero patience, the patient counts as lost.
        const auto patient = ward.Admit(1, 0);
        ward.world->OnPatientMoved(patient);
        EXPECT_EQ(ward.world->mMovedPatients, 1);
        EXPECT_EQ(ward.Points(), 0);
        EXPECT_EQ(ward.world->mHeartsEarned, 0);
        EXPECT_EQ(ward.EffectLines(), (std::vector<std::vector<std::wstring>>{{L"POINT_PATIENT_MOVED"}}));
        EXPECT_EQ(ward.Sounds("SOUND_H_PATIENT_MOVED"), 1);
        if (endless) {
            // Each lost patient takes one point of the ward's health.
            EXPECT_EQ(ward.world->mHealthMeter->GetLevel(), 2);
        }
    }
}

TEST(WardScoring, APatientEnteringARoomWithFlowersEarnsTheFlowersPoints)
{
    struct FlowersCase {
        const char* name;
        std::string points; // the level's "RequestPoints" variable
        int earned;
    };
    const FlowersCase cases[] = {
        {"Priced", "", 70},
        {"TextAfterTheNumber", "<struct name='RequestPoints' Flowers='70 points'/>", 70},
        {"NotANumber", "<struct name='RequestPoints' Flowers='seventy'/>", 0},
        {"NotPriced", "<struct name='RequestPoints' Chart='100'/>", 0},
    };
    for (const FlowersCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty case string uses the scene's default prices, where flowers cost 70. A number is
        // read from the start of the text, so "70 points" gives 70 and "seventy" gives 0.
        ScoringWard ward("", c.points.empty() ? TestSupport::ScoringScene::RequestPoints() : c.points);
        EXPECT_EQ(ward.world->GetRequestPoints("Flowers"), c.earned);
        ward.world->AwardFlowersPoints(1, 200, 150);
        EXPECT_EQ(ward.Points(), c.earned);
        ASSERT_EQ(ward.world->mPointEffects.size(), 1u);
        // An effect with the flowers reason is shown even when the flowers earn nothing.
        EXPECT_EQ(ward.EffectLines().front().back(), L"POINT_FLOWERS");
    }

    // The patient asks for them as it is put into a decorated room.
    ScoringWard ward;
    // Flowers are shown in room 1 before the patient is admitted to it.
    ward.Room(1)->ShowFlowers(true);
    ward.Admit(1);
    EXPECT_EQ(ward.Points(), 70);
    EXPECT_EQ(ward.EffectLines(), (std::vector<std::vector<std::wstring>>{{L"+70", L"POINT_FLOWERS"}}));
}

TEST(WardScoring, RequestPointsOfTheLevel)
{
    ScoringWard ward;
    EXPECT_EQ(ward.world->GetRequestPoints("Bucket"), 50);
    EXPECT_EQ(ward.world->GetRequestPoints("Heart"), 0) << "not priced";

    // "RequestPoints" must be a struct of named prices. A plain value, or no variable at all,
    // prices every request at 0.
    ScoringWard plain("", "<var name='RequestPoints' value='5'/>");
    EXPECT_EQ(plain.world->GetRequestPoints("Bucket"), 0) << "a plain value prices nothing";
    ScoringWard none("", "");
    EXPECT_EQ(none.world->GetRequestPoints("Bucket"), 0) << "no prices at all";
}

TEST(WardScoring, AnUpgradeCanBeBoughtWhenItsNextLevelIsAffordable)
{
    // The shelf has two levels, costing 500 then 900. The lamp's single level, costing 300,
    // requires the shelf first.
    const std::string upgrades = "<struct name='ItemShelfCfg' Upgrades='500,(value=1), 900,(value=2)'/>"
                                 "<struct name='ItemLampCfg' Upgrades='300,(value=1)' Dependency='Shelf'/>";
    struct UpgradeCase {
        const char* name;
        int points;
        int shelf; // bought levels, -1 for none
        int lamp;
        bool affordable;
    };
    // Walking through the cases: with 400 points and nothing bought, the shelf costs 500 and the
    // lamp waits for it. Once the shelf's first level is bought, the lamp's 300 fits. With the
    // lamp bought, only the 900 shelf level remains, and 800 is not enough.
    const UpgradeCase cases[] = {
        {"Poor", 499, -1, -1, false},
        {"FirstShelf", 500, -1, -1, true},
        {"TheLampWaitsForTheShelf", 400, -1, -1, false},
        {"TheLampOnceTheShelfIsBought", 400, 0, -1, true},
        {"SecondShelfTooDear", 800, 0, 0, false},
        {"EverythingAtItsLastLevel", 100000, 1, 0, false},
    };
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringWard ward(upgrades);
        ward.Nurse()->AddPoints(c.points);
        // Index -1 means no level is bought; 0 means the first level is owned.
        ward.world->mConfig->FindItemConfig("Shelf")->SetCurrentIndex(c.shelf);
        ward.world->mConfig->FindItemConfig("Lamp")->SetCurrentIndex(c.lamp);
        EXPECT_EQ(ward.world->CanBuyUpgrade(), c.affordable);
    }

}

} // namespace
