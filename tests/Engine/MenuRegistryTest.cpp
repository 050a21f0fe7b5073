/*
 * Tests for the menu registry. RegisterMenu must split a flag word into three booleans.
 * BuildMenuRegistry must yield the engine menus in a fixed order with their names, layouts and
 * flags. Game screens from a TGameDescription are appended after the engine rows. A manager built
 * over that registry finds rows by id or exact name, with the first matching row winning, and
 * tells game screens apart from other rows.
 */
#include "Engine/TGameDescription.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuHost.h"
#include "Engine/TMenuManager.h"
#include "Engine/TMenuRegistry.h"

#include <gtest/gtest.h>

namespace {

// A factory that always yields null; only the factory's presence is checked.
std::shared_ptr<TMenuBase> NoMenu(const std::shared_ptr<TApplication>&, const std::string&) { return nullptr; }

TEST(MenuRegistry, FlagWordSplitsIntoItsThreeSwitches)
{
    TMenuRegistry registry;
    // Each row's id equals its flag word, so the id shows which bits were set: 1 for cutscene
    // first, 2 for persistent, 4 for hides below.
    for (int flags = 0; flags < 8; ++flags)
        RegisterMenu(registry, flags, "ID_" + std::to_string(flags), "", flags, &NoMenu);
    ASSERT_EQ(registry.size(), 8u);
    for (const TMenuInfo& row : registry) {
        EXPECT_EQ(row.mCutsceneFirst, (row.mId & 1) != 0) << row.mId;
        EXPECT_EQ(row.mPersistent, (row.mId & 2) != 0) << row.mId;
        EXPECT_EQ(row.mHidesBelow, (row.mId & 4) != 0) << row.mId;
        EXPECT_TRUE(row.mFactory);
    }
}

TEST(MenuRegistry, EngineMenusComeInTheirFixedOrderWithTheirLayoutsAndFlags)
{
    // Without a game description only the engine rows are built.
    const TMenuRegistry registry = BuildMenuRegistry(nullptr);
    std::vector<int> ids;
    for (const TMenuInfo& row : registry) {
        ids.push_back(row.mId);
        EXPECT_TRUE(row.mFactory) << row.mName;
        EXPECT_FALSE(row.mCutsceneFirst) << row.mName;
    }
    // The order is not sorted by id: 12 and 20 come before 13, and 11 follows 19.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 20, 13, 14, 15, 16, 17, 18, 19, 11, 21, 22}));

    struct Expected {
        int id;
        const char* name;
        const char* layout;
        bool persistent;
        bool hidesBelow;
    };
    const Expected expected[] = {
        {0, "ID_MAIN", "properties/menu/MenuMain.xml", false, false},
        {1, "ID_CHOOSE_PROFILE", "properties/menu/MenuChooseProfile.xml", false, true},
        {5, "ID_BREIFING", "properties/menu/MenuBriefing.xml", false, false},
        {8, "ID_CREDITS", "properties/menu/MenuCredits.xml", false, true},
        {15, "ID_LOADING", "properties/menu/MenuLoading.xml", false, true},
        {20, "ID_CONFIRM_RESET_PROFILE_DIALOG", "properties/menu/MenuConfirmResetProfileDialog.xml", false, false},
        {19, "ID_REPORT_PROFILE_CORRUPTION_DIALOG", "properties/menu/MenuReportProfileCorruptionDialog.xml", true,
         false},
        {11, "ID_CUTSCENE", "", true, false},
        {21, "ID_WANT_SEQUEL_DIALOG", "properties/menu/MenuSequelDialog.xml", true, false},
        {22, "ID_SIGN_IN", "properties/menu/MenuSignIn.xml", false, false},
    };
    for (const Expected& item : expected) {
        // Rows are found by id because the list above only spot-checks some of them.
        const auto row = std::find_if(registry.begin(), registry.end(), [&](const TMenuInfo& r) { return r.mId == item.id; });
        ASSERT_NE(row, registry.end()) << item.id;
        EXPECT_EQ(row->mName, item.name);
        EXPECT_EQ(row->mLayout, item.layout);
        EXPECT_EQ(row->mPersistent, item.persistent) << item.name;
        EXPECT_EQ(row->mHidesBelow, item.hidesBelow) << item.name;
    }
}

class MenuLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Game screens include an id (0) and a name (ID_MAIN) that duplicate an engine row, and a
        // row named just "_GAME".
        AddGameScreen(description, 65536, "ID_WARD_GAME", "", kMenuFlagCutsceneFirst | kMenuFlagPersistent, &NoMenu);
        AddGameScreen(description, 65537, "ID_GAME_SHOP", "properties/menu/Shop.xml", 0, &NoMenu);
        AddGameScreen(description, 0, "ID_MAIN", "properties/menu/Other.xml", 0, &NoMenu);
        AddGameScreen(description, 65538, "_GAME", "", 0, &NoMenu);
        auto registry = std::make_shared<TMenuRegistry>(BuildMenuRegistry(&description));
        rows = registry->size();
        // The manager gets no host and no starting screen; these tests use only its lookups.
        manager = TMenuManager::Create(std::weak_ptr<TMenuHost>(), TMenuManager::kIdNone, registry);
    }

    TGameDescription description;
    std::size_t rows = 0;
    std::shared_ptr<TMenuManager> manager;
};

TEST_F(MenuLookup, GameScreensFollowTheEngineMenusAndLookupsTakeTheFirstMatch)
{
    // All four game rows are appended, including the duplicate of the main menu.
    EXPECT_EQ(rows, BuildMenuRegistry(nullptr).size() + 4);
    const TMenuInfo* ward = manager->FindMenuByName("ID_WARD_GAME");
    ASSERT_TRUE(ward);
    EXPECT_EQ(ward->mId, 65536);
    EXPECT_TRUE(ward->mCutsceneFirst);
    EXPECT_TRUE(ward->mPersistent);
    EXPECT_FALSE(ward->mHidesBelow);
    EXPECT_EQ(manager->FindMenuById(65537)->mLayout, "properties/menu/Shop.xml");
    EXPECT_EQ(manager->FindMenuById(0)->mLayout, "properties/menu/MenuMain.xml") << "the engine's row comes first";
    EXPECT_EQ(manager->FindMenuByName("ID_MAIN")->mLayout, "properties/menu/MenuMain.xml");
    EXPECT_FALSE(manager->FindMenuById(99));
    // Names must match exactly: a case change or a trailing space finds nothing.
    EXPECT_FALSE(manager->FindMenuByName("id_main"));
    EXPECT_FALSE(manager->FindMenuByName("ID_MAIN "));
}

TEST_F(MenuLookup, GameScreenIsARegisteredRowWhoseNameEndsInGame)
{
    // Only 65536 and 65538 both are registered and have names ending in "GAME". 65537 contains
    // GAME but not at the end, 0 is the engine's main menu, and 70000 is not registered.
    const std::pair<int, bool> cases[] = {{65536, true}, {65537, false}, {65538, true}, {0, false}, {70000, false}};
    for (const auto& [id, game] : cases)
        EXPECT_EQ(manager->IsGameScreen(id), game) << id;
}

} // namespace
