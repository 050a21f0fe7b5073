// Actor, place and stage records read from their sections: field defaults,
// customer schedules and request lists, room numbers from section keys, and
// the expert-mode thresholds of a stage.
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/Config/TLevelConfig.h"
#include "Engine/TApplication.h"
#include "Support/LevelConfigFixtures.h"

#include <gtest/gtest.h>

using namespace LevelConfigFixtures;

namespace {

// A float field of a loaded record, by the field's name in the section.
struct FloatFieldCase {
    // The field's key in the section, as written in the level file.
    const char* field;
    // The value the stage holds when the field is missing or unreadable.
    float fallback;
    // A pointer to the member, so one loop can check every float field of a loaded stage.
    float TLevelConfig::*stageMember;
};

// Appends the section name every stage needs, then checks Load's result. It uses EXPECT_EQ so it
// can still return the stage, which lets callers inspect refused loads too.
std::shared_ptr<TLevelConfig> LoadStage(std::vector<Vela::sNamedSubVar> fields, bool expectLoaded = true)
{
    fields.push_back({"name", "Level01Cfg"});
    auto stage = std::make_shared<TLevelConfig>();
    EXPECT_EQ(stage->Load(Section(std::move(fields))), expectLoaded);
    return stage;
}

// Does the same as LoadStage for the test game's patient kind, naming the section "PatientOldCfg".
std::shared_ptr<TTestPatientConfig> LoadPatient(std::vector<Vela::sNamedSubVar> fields, bool expectLoaded = true)
{
    fields.push_back({"name", "PatientOldCfg"});
    auto patient = std::make_shared<TTestPatientConfig>();
    EXPECT_EQ(patient->Load(Section(std::move(fields))), expectLoaded);
    return patient;
}

} // namespace

TEST(ConfigRecordTest, StageFieldsAndDefaults)
{
    const FloatFieldCase cases[] = {{"Time", 180.0f, &TLevelConfig::mTime},
                                    {"GoalPoints", 5000.0f, &TLevelConfig::mGoalPoints},
                                    {"ExpertPoints", 7000.0f, &TLevelConfig::mExpertPoints},
                                    {"HardGoalPoints", 5000.0f, &TLevelConfig::mHardGoalPoints},
                                    {"HardExpertPoints", 7000.0f, &TLevelConfig::mHardExpertPoints},
                                    {"HardPatienceModifier", 0.0f, &TLevelConfig::mHardPatienceModifier}};
    // "soon" cannot be read as a number, so Time falls back to 180 like the absent fields.
    // Customers is given because a stage without it is refused, as the last line of
    // CustomerSchedules shows.
    const auto defaults = LoadStage({{"Customers", "1,A"}, {"Time", "soon"}});
    const auto given = LoadStage({{"Customers", "1,A"}, {"Time", "60"}, {"GoalPoints", "61"}, {"ExpertPoints", "62"},
                                  {"HardGoalPoints", "63"}, {"HardExpertPoints", "64"},
                                  {"HardPatienceModifier", "65"}});
    // The post-increment hands the cases 60 through 65 in array order, matching the values given
    // to `given` field by field.
    float expected = 60.0f;
    for (const auto& c : cases) {
        EXPECT_EQ((*defaults).*c.stageMember, c.fallback) << c.field;
        EXPECT_EQ((*given).*c.stageMember, expected++) << c.field;
    }
    EXPECT_EQ(defaults->mBriefingText, "");
    EXPECT_EQ(defaults->mCutscene, "");
    // The trailing "Cfg" is dropped from the section name, so "Level01Cfg" becomes "Level01".
    EXPECT_EQ(defaults->mName, "Level01");

    const auto texts = LoadStage({{"Customers", "1,A"}, {"BriefingText", "B"}, {"WinText", "W"}, {"LoseText", "L"},
                                  {"Cutscene", "C"}, {"GoalPoints", "100"}, {"ExpertPoints", "200"}});
    // Joining the four texts checks each one, and their order, in a single comparison.
    EXPECT_EQ(texts->mBriefingText + texts->mWinText + texts->mLoseText + texts->mCutscene, "BWLC");
    // Without "Hard" values the expert thresholds are the ordinary ones just read.
    EXPECT_EQ(texts->mHardGoalPoints, 100.0f);
    EXPECT_EQ(texts->mHardExpertPoints, 200.0f);
}

// Thresholds and the shift length become whole counts and a clock: numbers
// beyond what those hold are clamped to the stage's bounds, not converted
// into whatever the int happens to give.
TEST(ConfigRecordTest, StageNumbersOutOfRangeAreClamped)
{
    const struct {
        const char* field;
        const char* text;
        float TLevelConfig::*member;
        float expected;
    } cases[] = {
        {"GoalPoints", "1e30", &TLevelConfig::mGoalPoints, TLevelConfig::kMostStagePoints},
        {"GoalPoints", "-5", &TLevelConfig::mGoalPoints, 0.0f},
        {"ExpertPoints", "3e38", &TLevelConfig::mExpertPoints, TLevelConfig::kMostStagePoints},
        {"HardGoalPoints", "2147483648", &TLevelConfig::mHardGoalPoints, TLevelConfig::kMostStagePoints},
        {"HardExpertPoints", "-1e30", &TLevelConfig::mHardExpertPoints, 0.0f},
        {"Time", "1e30", &TLevelConfig::mTime, TLevelConfig::kLongestStageTime},
        {"Time", "-60", &TLevelConfig::mTime, 0.0f},
        {"HardPatienceModifier", "1e30", &TLevelConfig::mHardPatienceModifier, TLevelConfig::kMostPatienceModifier},
        {"HardPatienceModifier", "-100", &TLevelConfig::mHardPatienceModifier,
         TLevelConfig::kLeastPatienceModifier},
        {"GoalPoints", "1000000000", &TLevelConfig::mGoalPoints, 1.0e9f},
        {"Time", "86400", &TLevelConfig::mTime, 86400.0f},
    };
    // Captures stderr around each load, so the test can check whether a range warning was printed.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const auto stage = LoadStage({{"Customers", "1,A"}, {c.field, c.text}});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ((*stage).*c.member, c.expected) << c.field << "=" << c.text;
        // Only the two in-range texts expect no warning. A new in-range case must be added to this
        // check as well.
        const bool clamped = std::string(c.text) != "1000000000" && std::string(c.text) != "86400";
        // The log must mention "out of range" exactly when the value was clamped.
        EXPECT_EQ(log.find("out of range") != std::string::npos, clamped) << c.field << "=" << c.text << "\n" << log;
    }
    // The expert thresholds default to the clamped ordinary ones.
    const auto absurd = LoadStage({{"Customers", "1,A"}, {"GoalPoints", "1e30"}});
    EXPECT_EQ(absurd->mHardGoalPoints, TLevelConfig::kMostStagePoints);
}

TEST(ConfigRecordTest, ExpertModeThresholds)
{
    const auto plain = LoadStage({{"Customers", "1,A"}, {"GoalPoints", "100"}, {"ExpertPoints", "200"}});
    const auto hard = LoadStage({{"Customers", "1,A"}, {"GoalPoints", "100"}, {"ExpertPoints", "200"},
                                 {"HardGoalPoints", "300"}, {"HardExpertPoints", "400"},
                                 {"HardPatienceModifier", "2"}});
    struct Case {
        const TLevelConfig* stage;
        bool expert;
        float goal, expertPoints, modifier;
    } cases[] = {{plain.get(), false, 100, 200, 0}, {plain.get(), true, 100, 200, 0},
                 {hard.get(), false, 100, 200, 0},  {hard.get(), true, 300, 400, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.stage->GetGoalPoints(c.expert), c.goal);
        EXPECT_EQ(c.stage->GetExpertPoints(c.expert), c.expertPoints);
        EXPECT_EQ(c.stage->GetPatienceModifier(c.expert), c.modifier);
    }
    // Without an application there is no expert mode.
    const std::shared_ptr<TApplication> none;
    // A null application is read as expert mode off.
    EXPECT_EQ(hard->GetGoalPoints(none), 100.0f);
    EXPECT_EQ(hard->GetExpertPoints(none), 200.0f);
    EXPECT_EQ(hard->GetPatienceModifier(none), 0.0f);
}

TEST(ConfigRecordTest, CustomerSchedules)
{
    struct Case {
        const char* customers;
        bool loads;
        std::vector<float> times;
        std::vector<std::string> names;
        std::vector<int> indices;
    } cases[] = {
        {"5,PatientA(1), 30.5,PatientB", true, {5.0f, 30.5f}, {"PatientA", "PatientB"}, {1, 0}},
        {" 0 , Old ( 3 ) ,\n 1e1,New", true, {0.0f, 10.0f}, {"Old", "New"}, {3, 0}},
        // Pairs with an unreadable time or index are dropped whole.
        {"soon,A, 2,B(x), 3,C(4, 4,D(5)", true, {4.0f}, {"D"}, {5}},
        {"x,A", true, {}, {}, {}},
        {"5,PatientA,12", false, {}, {}, {}},
        {"5,PatientA,", false, {}, {}, {}},
        {"", false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto stage = LoadStage({{"Customers", c.customers}}, c.loads);
        // Refused stages have no defined schedule, so their fields are not checked.
        if (!c.loads)
            continue;
        EXPECT_EQ(stage->mArrivalTimes, c.times) << c.customers;
        EXPECT_EQ(stage->mCustomerNames, c.names) << c.customers;
        EXPECT_EQ(stage->mArrivalIndices, c.indices) << c.customers;
    }
    // A stage with no Customers field at all is refused.
    LoadStage({}, false);
}

TEST(ConfigRecordTest, CustomerFieldsAndRequests)
{
    const auto patient = LoadPatient(
        {{"Template", "OldMan"}, {"Requests", "0,Bandage(0.5), 10,Pill, 3,Unknown, 4,Tea(0), x,Pill, 5,Tea(y)"}});
    EXPECT_EQ(patient->mTemplate, "OldMan");
    // These are the defaults when the fields are absent: patience 30, penalty 30, colour 0 and
    // speed 1.
    EXPECT_EQ(patient->mPatience, 30.0f);
    EXPECT_EQ(patient->mPatiencePenalty, 30.0f);
    EXPECT_EQ(patient->mColor, 0);
    EXPECT_EQ(patient->mSpeed, 1.0f);
    struct Expected {
        int id;
        float delay, chance;
    } expected[] = {{1, 0.0f, 0.5f}, {2, 10.0f, 1.0f}, {3, 4.0f, 0.0f}};
    ASSERT_EQ(patient->mRequests.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(patient->mRequests[i].mRequestId, expected[i].id) << i;
        EXPECT_EQ(patient->mRequests[i].mDelay, expected[i].delay) << i;
        EXPECT_EQ(patient->mRequests[i].mChance, expected[i].chance) << i;
        // Requests read from the list carry no name.
        EXPECT_EQ(patient->mRequests[i].mName, "") << i;
    }

    const auto given = LoadPatient({{"Template", "T"}, {"Requests", "1,Tea"}, {"Patience", "12"},
                                    {"PatiencePenalty", "13"}, {"Color", "0xFF00FF00"}, {"Speed", "2.5"}});
    EXPECT_EQ(given->mPatience, 12.0f);
    EXPECT_EQ(given->mPatiencePenalty, 13.0f);
    // "0xFF00FF00" is kept as a 32-bit pattern in an int, so it is compared as unsigned.
    EXPECT_EQ(static_cast<unsigned>(given->mColor), 0xFF00FF00u);
    EXPECT_EQ(given->GetSpeed(), 2.5f);

    // A customer needs a template and at least one known request in a list of pairs.
    const std::vector<std::vector<Vela::sNamedSubVar>> refused = {
        {{"Requests", "1,Tea"}},
        {{"Template", "T"}},
        {{"Template", "T"}, {"Requests", "1,Coffee, 2,Cake"}},
        {{"Template", "T"}, {"Requests", "1,Tea,2"}},
        {{"Template", "T"}, {"Requests", "x,Tea"}},
    };
    for (const auto& fields : refused)
        LoadPatient(fields, false);
}

// Load can be called again on the same record, and each call replaces the earlier values.
TEST(ConfigRecordTest, ElevatorAndCharacterDefaults)
{
    auto elevator = std::make_shared<TElevatorConfig>();
    ASSERT_TRUE(elevator->Load(Section({{"name", "Elevator1Cfg"}})));
    // Without LiftSpeed and DoorSpeed the elevator uses 280 and 200.
    EXPECT_EQ(elevator->GetLiftSpeed(), 280.0f);
    EXPECT_EQ(elevator->GetDoorSpeed(), 200.0f);
    ASSERT_TRUE(elevator->Load(Section({{"name", "Elevator1Cfg"}, {"LiftSpeed", "10"}, {"DoorSpeed", "20"}})));
    EXPECT_EQ(elevator->GetLiftSpeed(), 10.0f);
    EXPECT_EQ(elevator->GetDoorSpeed(), 20.0f);

    auto character = std::make_shared<TCharacterConfig>();
    // "fast" cannot be read, so the speed stays at its default of 1.
    ASSERT_TRUE(character->Load(Section({{"name", "CharacterCookCfg"}, {"Speed", "fast"}})));
    EXPECT_EQ(character->GetSpeed(), 1.0f);
    EXPECT_EQ(character->mName, "CharacterCook");
    // A bought level without values leaves the speed as configured.
    ASSERT_TRUE(character->Load(Section({{"name", "CharacterCookCfg"}, {"Speed", "3"}, {"Upgrades", "1,(clip=a)"}})));
    // Marks the first upgrade level as bought. Its entry sets no speed, so GetSpeed must still
    // return the configured 3.
    character->mCurrentIndex = 0;
    EXPECT_EQ(character->GetSpeed(), 3.0f);
}

TEST(ConfigRecordTest, RoomNumbersFromKeys)
{
    struct Case {
        const char* name;
        bool loads;
        int number;
    } cases[] = {{"Room7Cfg", true, 7},        {"Room12Cfg", true, 12},         {"Room123Cfg", true, 12},
                 {"Room12aCfg", true, 12},     {"Room1aCfg", false, -1},        {"RoomCfg", true, -1},
                 {"SurgeryRoomCfg", true, -1}, {"7RoomCfg", false, -1},         {"R5Cfg", true, 5},
                 {"R99999999999Cfg", false, -1}, {"Ab5Cfg", false, -1},         {"Ward3Cfg", true, 3},
                 {"SurgeryRoom12Cfg", true, 12}};
    for (const auto& c : cases) {
        // A fresh room per case, so each checked number comes from that case's load alone.
        TRoomConfig room;
        EXPECT_EQ(room.Load(Section({{"name", c.name}})), c.loads) << c.name;
        EXPECT_EQ(room.mRoomNumber, c.number) << c.name;
    }
}
