// Bought upgrade levels moving between a level's configuration and the current
// player profile: read when the configuration loads, written back when it is
// destroyed, global and per-level keys, the endless mode, no profile, and a
// profile that changed while the level was open.
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Support/LevelConfigFixtures.h"
#include "Support/ProfileStoreFixture.h"

#include <gtest/gtest.h>

using namespace LevelConfigFixtures;

namespace {

// Cook is global with a free first level; Shelf and Lift are per level.
const char* const kSections = "<struct name='CharacterCookCfg' GlobalUpgrades='-1,(value=1), 50,(value=2)'/>"
                              "<struct name='ItemShelfCfg' Upgrades='5,(value=1), 15,(value=2), 25,(value=3)'/>"
                              "<struct name='Elevator1Cfg' Upgrades='10,(value=1.5)'/>";

// Each test gets a fresh profile installed as the current player profile. Tear-down clears it, so
// no profile outlives the test. mScene is parsed once per test from kSections.
class ConfigUpgradeProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mProfile = std::make_shared<Vela::PlayerProfile>(0);
        Vela::SetCurrentPlayerProfile(mProfile);
    }
    void TearDown() override { Vela::SetCurrentPlayerProfile(nullptr); }

    // Reads a stored level with -99 as the fallback. A key that was never written (-99) can then
    // be told apart from a written "not bought" level (-1).
    int Stored(const std::string& key) const
    {
        int value = -99;
        mProfile->GetInt(key, value, -99);
        return value;
    }

    std::shared_ptr<Vela::Scene> mScene = SceneFromText("", kSections);
    std::shared_ptr<Vela::PlayerProfile> mProfile;
};

// Reads the raw mCurrentIndex field, not GetCurrentIndex. at() throws if the key is not in the
// upgrade map, which fails the test.
int Index(const TConfig& config, const char* key)
{
    return config.GetUpgradeMap().at(key)->mCurrentIndex;
}

} // namespace

TEST_F(ConfigUpgradeProfileTest, LevelsAreReadUnderGlobalAndPerLevelKeys)
{
    mProfile->SetInt("Common.Cook", 1);
    mProfile->SetInt("Level_03.Shelf", 2);
    mProfile->SetInt("Level_04.Shelf", 1);
    // The stored number is taken as it is, even beyond the levels.
    mProfile->SetInt("Level_03.Elevator1", 5);
    // Level 3 gives the name "Level_03", so only "Level_03." keys are read. Shelf gets 2, and the
    // Level_04 value of 1 is ignored.
    const auto config = LoadConfig(mScene, 3);
    EXPECT_EQ(config->GetName(), "Level_03");
    EXPECT_EQ(Index(*config, "Cook"), 1);
    EXPECT_EQ(Index(*config, "Shelf"), 2);
    EXPECT_EQ(Index(*config, "Elevator1"), 5);
    // The getter reports -1 for index 5, which is past Elevator1's single level, while the field
    // still holds the stored 5.
    EXPECT_EQ(config->GetUpgradeMap().at("Elevator1")->GetCurrentIndex(), -1);

    // Nothing stored: the free first level is bought, others are not.
    mProfile->SetInt("Common.Cook", 0);
    // Level 7 has no per-level keys stored, so Shelf and Elevator1 stay at -1.
    const auto fresh = LoadConfig(mScene, 7);
    EXPECT_EQ(Index(*fresh, "Shelf"), -1);
    EXPECT_EQ(Index(*fresh, "Elevator1"), -1);
    // This new profile has no Common.Cook. Cook's first level has the price -1, so it counts as
    // bought and Cook loads at index 0.
    Vela::SetCurrentPlayerProfile(std::make_shared<Vela::PlayerProfile>(0));
    EXPECT_EQ(Index(*LoadConfig(mScene, 7), "Cook"), 0);
}

TEST_F(ConfigUpgradeProfileTest, LevelsAreWrittenBackWhenTheConfigurationGoes)
{
    // Seeded with 0 so the check inside the block shows that changing a level leaves the profile
    // alone while the configuration is alive.
    mProfile->SetInt("Level_02.Shelf", 0);
    {
        const auto config = LoadConfig(mScene, 2);
        config->GetUpgradeMap().at("Shelf")->SetCurrentIndex(2);
        config->GetUpgradeMap().at("Cook")->SetCurrentIndex(1);
        EXPECT_EQ(Stored("Level_02.Shelf"), 0);
    }
    // The configuration is destroyed at the closing brace, and only then are the levels written.
    EXPECT_EQ(Stored("Level_02.Shelf"), 2);
    EXPECT_EQ(Stored("Common.Cook"), 1);
    // Elevator1 was never bought, yet its -1 is still written under the level's key.
    EXPECT_EQ(Stored("Level_02.Elevator1"), -1);

    // A global upgrade bought in one level is found in every other level.
    const auto other = LoadConfig(mScene, 5);
    // Cook's level 1 comes from the global key written by level 2. Shelf is per level, and level 5
    // has none.
    EXPECT_EQ(Index(*other, "Cook"), 1);
    EXPECT_EQ(Index(*other, "Shelf"), -1);
}

TEST_F(ConfigUpgradeProfileTest, EndlessModeStartsFromTheFreeLevelsAndKeepsTheStoredOnes)
{
    mProfile->SetInt("Common.Cook", 1);
    mProfile->SetInt("Level_01.Shelf", 2);
    {
        // The final true asks for the endless mode. It ignores the stored levels, giving Cook only
        // its free level 0 and Shelf -1, and its destruction leaves both stored values as they
        // were.
        const auto config = LoadConfig(mScene, 1, 10, true);
        EXPECT_TRUE(config->IsEndless());
        EXPECT_EQ(Index(*config, "Cook"), 0);
        EXPECT_EQ(Index(*config, "Shelf"), -1);
        config->GetUpgradeMap().at("Shelf")->SetCurrentIndex(0);
    }
    EXPECT_EQ(Stored("Common.Cook"), 1);
    EXPECT_EQ(Stored("Level_01.Shelf"), 2);
}

TEST_F(ConfigUpgradeProfileTest, WithoutAProfileNothingIsReadOrWritten)
{
    Vela::SetCurrentPlayerProfile(nullptr);
    {
        // Without a profile the configuration gets an empty name, and every upgrade starts at -1.
        const auto config = LoadConfig(mScene, 1);
        EXPECT_EQ(config->GetName(), "");
        for (const auto& [key, upgrade] : config->GetUpgradeMap())
            EXPECT_EQ(upgrade->mCurrentIndex, -1) << key;
        config->GetUpgradeMap().at("Shelf")->SetCurrentIndex(1);
        // A profile made current after loading does not receive the levels when the configuration
        // goes.
        Vela::SetCurrentPlayerProfile(mProfile);
    }
    EXPECT_TRUE(mProfile->GetVars().empty());
}

TEST_F(ConfigUpgradeProfileTest, LevelsNeverGoIntoAnotherPlayersProfile)
{
    const auto other = std::make_shared<Vela::PlayerProfile>(0);
    {
        const auto config = LoadConfig(mScene, 1);
        config->GetUpgradeMap().at("Shelf")->SetCurrentIndex(1);
        // Switching the current profile before destruction sends nothing to the newly current one.
        Vela::SetCurrentPlayerProfile(other);
    }
    EXPECT_TRUE(other->GetVars().empty());

    // An unloaded configuration writes nothing either.
    Vela::SetCurrentPlayerProfile(mProfile);
    { TTestGameConfig unloaded; }
    EXPECT_TRUE(mProfile->GetVars().empty());
}

class ConfigUpgradeStoreTest : public TestSupport::ProfileStoreFixture {};

TEST_F(ConfigUpgradeStoreTest, LevelsReachTheProfileFileThroughTheProfileManager)
{
    const auto manager = MakeManager();
    ASSERT_TRUE(manager->CreateNamedProfile(L"Ann"));
    const auto scene = SceneFromText("", kSections);
    {
        // Loaded through LoadWith, which takes the configuration's own shared pointer and a
        // context naming the scene, level 2 and the profile manager.
        const auto config = std::make_shared<TTestGameConfig>();
        TConfigContext context;
        context.mScene = scene;
        context.mCurrentLevel = 2;
        context.mProfileManager = manager;
        config->LoadWith(config, context);
        config->GetUpgradeMap().at("Shelf")->SetCurrentIndex(1);
    }
    // The file in slot 0, read after the configuration is gone, holds the levels as wide text.
    // Cook is "0" from its free first level, and the unbought Elevator1 is "-1".
    const auto onDisk = ReadSlot(0);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(Value(*onDisk, "Level_02.Shelf"), L"1");
    EXPECT_EQ(Value(*onDisk, "Level_02.Elevator1"), L"-1");
    EXPECT_EQ(Value(*onDisk, "Common.Cook"), L"0");
}
