// Level files into configurations: which sections become which records under
// which keys, the game's hooks, the first record under a key winning, the
// stage of the running game, and files with nothing or damage in them.
#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/Config/TLevelConfig.h"
#include "Support/FakeGame.h"
#include "Support/LevelConfigFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace LevelConfigFixtures;

namespace {

// Reads Ward.xml whole from the test-data directory into a fresh scene. It uses EXPECT_TRUE, not
// ASSERT_TRUE, because gtest's ASSERT macros can only be used in functions returning void.
std::shared_ptr<Vela::Scene> LoadWardLevel()
{
    std::ifstream file(std::string(CORVELLE_TEST_DATA) + "/level/Ward.xml", std::ios::binary);
    // The extra parentheses around the first iterator stop the line from parsing as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto scene = Vela::Scene::Create();
    EXPECT_TRUE(scene->LoadFromMemory(std::move(bytes), "Ward.xml"));
    return scene;
}

// Collects the keys in the map's own iteration order. The expected lists below are written sorted,
// so they match only if the maps iterate their keys in sorted order.
template <class Map>
std::vector<typename Map::key_type> Keys(const Map& map)
{
    std::vector<typename Map::key_type> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

using Strings = std::vector<std::string>;

} // namespace

// One level file feeds several maps: a section appears in the map of its kind, often in the
// upgrade map too, and always in the record map under the same key.
TEST(ConfigLoadTest, SectionsBecomeRecordsUnderTheirKeys)
{
    const auto scene = LoadWardLevel();
    const auto config = LoadConfig(scene);
    ASSERT_TRUE(config->IsLoaded());
    EXPECT_EQ(Keys(config->GetStageMap()), (Strings{"Level_00", "Level_01", "Level_10", "Level_12"}));
    EXPECT_EQ(Keys(config->GetElevatorMap()), std::vector<int>{7});
    EXPECT_EQ(Keys(config->GetCharacterMap()), (Strings{"Cook", "Janitor", "PatientOld", "PatientYoung", "WardBlue"}));
    EXPECT_EQ(Keys(config->GetItemMap()), (Strings{"", "Shelf"}));
    EXPECT_EQ(Keys(config->GetRoomMap()), (Strings{"Room", "Room3", "SurgeryRoom", "WardBlue"}));
    // Characters, elevators, rooms and items all reach the upgrade map. An elevator is keyed there
    // by its text key, but by the number 7 in the elevator map.
    EXPECT_EQ(Keys(config->GetUpgradeMap()), (Strings{"", "Cook", "Elevator7", "Room3", "Shelf", "WardBlue"}));
    EXPECT_EQ(Keys(config->GetRecordMap()),
              (Strings{"", "Cook", "DepartmentNorth", "Elevator7", "Janitor", "Level_00", "Level_01", "Level_10",
                       "Level_12", "PatientOld", "PatientYoung", "Room", "Room3", "Shelf", "SurgeryRoom", "WardBlue"}));
    // Every map shares the one record of a section.
    EXPECT_EQ(config->FindRecord("Cook"), config->FindCharacterConfig("Cook"));
    // The upgrade map's "Elevator7" and the elevator map's key 7 hold the same record object.
    EXPECT_EQ(config->GetUpgradeMap().at("Elevator7"), config->FindElevatorConfig(7));
    // A key taken both as a room and as a character gives one record in each map.
    EXPECT_NE(std::static_pointer_cast<TBaseConfig>(config->FindRoomConfig("WardBlue")),
              std::static_pointer_cast<TBaseConfig>(config->FindCharacterConfig("WardBlue")));
}

TEST(ConfigLoadTest, RecordsAndLookups)
{
    const auto scene = LoadWardLevel();
    const auto config = LoadConfig(scene);
    // Sections are read in name order and the first under a key wins: Level01 before Level1.
    EXPECT_EQ(config->GetStageMap().at("Level_01")->mTime, 120.0f);
    // The record keeps its section's name, which here is "Level01" under the key "Level_01".
    EXPECT_EQ(config->GetStageMap().at("Level_01")->mName, "Level01");
    EXPECT_EQ(config->GetStageMap().at("Level_12")->mTime, 12.0f);
    EXPECT_EQ(config->GetStageMap().at("Level_00")->mBriefingText, "First day");
    EXPECT_EQ(config->FindElevatorConfig(7)->mLiftSpeed, 300.0f);
    EXPECT_EQ(config->FindElevatorConfig(7)->mName, "Elevator7");
    EXPECT_EQ(config->FindCharacterConfig("Cook")->mName, "CharacterCook");
    EXPECT_EQ(config->FindCharacterConfig("Cook")->mSpeed, 2.0f);
    EXPECT_TRUE(config->FindCharacterConfig("Cook")->mGlobal);
    EXPECT_EQ(config->FindRoomConfig("Room3")->mRoomNumber, 3);
    // A room key with no digits, such as SurgeryRoom, leaves the room number at -1.
    EXPECT_EQ(config->FindRoomConfig("SurgeryRoom")->mRoomNumber, -1);
    EXPECT_EQ(config->FindItemConfig("Shelf")->mDependency, "Cook");
    // DepartmentNorth reaches none of the typed maps checked above, so only FindRecord and a cast
    // to the test game's kind can find it.
    EXPECT_TRUE(std::dynamic_pointer_cast<TTestDepartmentConfig>(config->FindRecord("DepartmentNorth")));

    const auto old = config->FindCustomerConfig("PatientOld");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->mTemplate, "Old");
    EXPECT_EQ(old->mRequests.size(), 2u);
    // A typed lookup on a key of another kind returns null rather than the other record.
    EXPECT_FALSE(config->FindCustomerConfig("Cook"));
    // These cover a missing key, keys held by other kinds, and text that is no key at all. Each
    // must give null rather than throw.
    for (const char* missing : {"PatientLost", "Garden", "Plain", "Level_01", "7Room", ""})
        EXPECT_FALSE(config->FindCustomerConfig(missing)) << missing;
    EXPECT_FALSE(config->FindItemConfig("Plain"));
    EXPECT_FALSE(config->FindElevatorConfig(0));
    EXPECT_FALSE(config->FindRecord("Garden"));
    // The configuration keeps the scene it was loaded from, as the same shared pointer.
    EXPECT_EQ(config->GetScene(), scene);
}

// The third argument of LoadConfig picks the running stage. The stage's record is then looked up
// from that number.
TEST(ConfigLoadTest, CurrentStageOfTheGame)
{
    const auto scene = LoadWardLevel();
    struct Case {
        int stage;
        const char* name;
    } cases[] = {{0, "Level0"}, {1, "Level01"}, {10, "Level10"}, {12, "Level123"}, {5, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        const auto stage = LoadConfig(scene, 0, c.stage)->GetCurrentStageConfig();
        // Both sides fall back to "none", so a missing stage and an unexpected one each print a
        // readable name.
        EXPECT_EQ(stage ? stage->mName : "none", c.name ? c.name : "none") << c.stage;
    }
}

// The base TConfig, loaded from the same file, keeps only the engine's kinds. The patients,
// WardBlue as a character, SurgeryRoom and WardBlue as rooms, and the department are all dropped,
// not just left untyped.
TEST(ConfigLoadTest, BaseConfigurationKnowsOnlyTheEngineKinds)
{
    const auto scene = LoadWardLevel();
    const auto config = LoadConfig<TConfig>(scene);
    EXPECT_EQ(Keys(config->GetCharacterMap()), (Strings{"Cook", "Janitor"}));
    EXPECT_EQ(Keys(config->GetRoomMap()), (Strings{"Room", "Room3"}));
    EXPECT_FALSE(config->FindRecord("DepartmentNorth"));
    EXPECT_FALSE(config->FindRecord("PatientOld"));
}

TEST(ConfigLoadTest, EmptyAndDamagedFiles)
{
    // The cases are: no variables at all; a plain var and a struct whose name has no Cfg form; a
    // struct cut off mid-value; bytes that are not XML; and empty input.
    const std::string cases[] = {
        "<scene><root/></scene>",
        "<scene><root/><variables><var name='Level01Cfg' value='1'/><struct name='x' a='b'/></variables></scene>",
        "<scene><root/><variables><struct name='Level01Cfg' Customers='5,A",
        "\xff\xfe<garbage",
        "",
    };
    for (const std::string& text : cases) {
        auto scene = Vela::Scene::Create();
        // The load result is ignored, because some of these inputs are expected to fail parsing.
        scene->LoadFromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), "bad.xml");
        const auto config = LoadConfig(scene, 0, 1);
        // Every bad input must still give a loaded, empty configuration with no current stage,
        // even though stage 1 is asked for.
        EXPECT_TRUE(config->IsLoaded()) << text;
        EXPECT_TRUE(config->GetRecordMap().empty()) << text;
        EXPECT_FALSE(config->GetCurrentStageConfig()) << text;
    }
    // A null scene behaves the same as an empty one.
    const auto config = LoadConfig(nullptr);
    EXPECT_TRUE(config->IsLoaded());
    EXPECT_TRUE(config->GetRecordMap().empty());
}

TEST(ConfigLoadTest, GameWithoutAScreenGivesAnEmptyConfiguration)
{
    const auto game = std::make_shared<TestSupport::FakeGame>();
    // Covers both a fake game and a null game. Neither provides a scene, so both must load to an
    // empty configuration.
    for (const std::shared_ptr<IGame>& given : {std::shared_ptr<IGame>(game), std::shared_ptr<IGame>()}) {
        const auto config = std::make_shared<TTestGameConfig>();
        config->Load(config, given);
        EXPECT_TRUE(config->IsLoaded());
        EXPECT_TRUE(config->GetRecordMap().empty());
        // The game is stored exactly as given, even when it is null.
        EXPECT_EQ(config->GetGame(), given);
        EXPECT_FALSE(config->GetScene());
    }
}
