// Upgrade records: reading the level list, the index and price operations,
// showing the bought level's clips, and whether an upgrade may be offered
// (clips present, stage masks, dependency chains, cycles in the file).
#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TElevatorConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/PointCounts.h"
#include "Engine/TUpgrade.h"
#include "Support/FakeGame.h"
#include "Support/LevelConfigFixtures.h"

#include <gtest/gtest.h>

using namespace LevelConfigFixtures;

namespace {

// Builds an item from a section named "ItemShelfCfg" with one upgrade-list field. A failed Load
// only records a test failure, so the item is still returned and the caller goes on checking its
// levels.
std::shared_ptr<TItemConfig> LoadItem(const std::string& field, const std::string& list)
{
    auto item = std::make_shared<TItemConfig>();
    EXPECT_TRUE(item->Load(Section({{"name", "ItemShelfCfg"}, {field, list}})));
    return item;
}

// A game that hands out the configuration under test.
class ConfiguredGame : public TestSupport::FakeGame {
public:
    // Returns whatever configuration the test stored, which is null until the test sets it.
    std::shared_ptr<TConfig> GetConfig() override { return config; }
    std::shared_ptr<TConfig> config;
};

// Gathers each level's price in list order, so a whole parsed list is compared as one vector; a
// list with no levels gives an empty vector.
std::vector<int> Prices(const TUpgradeConfig& upgrade)
{
    std::vector<int> prices;
    for (const auto& level : upgrade.mLevels)
        prices.push_back(level->mPrice);
    return prices;
}

} // namespace

TEST(UpgradeConfigTest, LevelListEntries)
{
    struct Case {
        const char* list;
        std::vector<int> prices;
        const char* told = ""; // a warning the list gives, when not empty
    } cases[] = {
        {"100,(value=1.25,clip=Shelf1) , 250,(value=1.5,clip=Shelf2,group=011)", {100, 250}},
        {" \t\n0,(value=2) ,\r\n 10,(value=3)\n", {0, 10}},
        // No comma before "(": the price is unreadable and the entry is skipped.
        {"100(value=2), 5,(value=1)", {5}},
        {"100(value=2,clip=a), 6,(value=1)", {6}},
        // Prices are read as every price of a level file: blanks around the
        // number, hexadecimal, and text after the number (told) are read.
        {"100 ,(value=2), 7,()", {100, 7}},
        {"0x64,(value=2), 0X7FFFFFFF,(value=3)", {100, kMostPointCount}},
        {"12abc,(value=2)", {12}, "level \"12abc,(value=2)\" has text after its price; 12 is used"},
        // No number, or one beyond an int in either form, skips the entry.
        {",(value=2), 0x100000000,(value=2), 0xFFFFFFFF,(value=2), 2147483648,(value=2), 8,(value=2)", {8}},
        // A value that is not a number skips its entry as a whole.
        {"1,(value=fast), 2,(value=2)", {2}},
        {"x,(value=1), -1,(value=1)", {-1}},
        // Text after the last ")" is ignored.
        {"3,(value=1), 4,(value=2", {3}},
        {"no levels at all", {}},
    };
    for (const auto& c : cases) {
        // Only this one load is captured, so the warnings checked belong to this list alone.
        testing::internal::CaptureStderr();
        // The list goes into "Upgrades", so these items are not global; LevelOptions covers
        // "GlobalUpgrades".
        const auto item = LoadItem("Upgrades", c.list);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Prices(*item), c.prices) << c.list;
        // HasUpgrades follows whether any level was read, so a list whose entries are all skipped
        // counts as having no upgrades.
        EXPECT_EQ(item->HasUpgrades(), !c.prices.empty()) << c.list;
        EXPECT_NE(log.find(c.told), std::string::npos) << c.list << "\n" << log;
    }
}

// Prices are counts of points and values scale speeds and times: numbers
// beyond either (an edited level file) are held at the bounds, so no sum of
// prices and points and no scaled speed overflows.
TEST(UpgradeConfigTest, HostilePricesAndValuesAreHeldAtTheirBounds)
{
    const struct {
        const char* list;
        int price;
        float value;
    } cases[] = {
        {"2147483647,(value=1e30)", kMostPointCount, TUpgradeConfig::kMostUpgradeFactor},
        {"1000000000,(value=100.5)", kMostPointCount, TUpgradeConfig::kMostUpgradeFactor},
        {"-2147483648,(value=-3e38)", -kMostPointCount, 0.0f},
        {"999999999,(value=100)", kMostPointCount, 100.0f},
        {"-1,(value=0)", -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto item = LoadItem("Upgrades", c.list);
        // The assertion comes first so that index 0 is valid before its price and value are read.
        ASSERT_EQ(item->mLevels.size(), 1u);
        EXPECT_EQ(item->mLevels[0]->mPrice, c.price);
        // A one-element vector checks both that exactly one value was read and what number it was
        // held at.
        EXPECT_EQ(item->mLevels[0]->GetValueSet()->mValues, std::vector<float>{c.value});
    }
}

// A price below 0 makes a level free. On the first level it also means bought
// from the start, which a level file may ask for; on a later one it is told.
TEST(UpgradeConfigTest, APriceBelowZeroAfterTheFirstLevelIsToldAsFree)
{
    testing::internal::CaptureStderr();
    const auto item = LoadItem("Upgrades", "-1,(value=2), -5,(value=3), 10,(value=4), -7,(value=5)");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(item->mLevels.size(), 4u);
    // The stored price keeps -5; Payment maps any price below zero to 0 and passes 10 through
    // unchanged.
    EXPECT_EQ(item->mLevels[1]->mPrice, -5) << "kept as written: only what it takes is bound";
    EXPECT_EQ(TUpgrade::Payment(item->mLevels[1]->mPrice), 0);
    EXPECT_EQ(TUpgrade::Payment(item->mLevels[2]->mPrice), 10);
    EXPECT_NE(log.find("level \"-5,(value=3)\" after the first has a price below 0; it is free"), std::string::npos)
        << log;
    EXPECT_NE(log.find("level \"-7,(value=5)\" after the first"), std::string::npos) << log;
    // The leading -1 gives no warning, since a first level below zero is a way of saying bought
    // from the start.
    EXPECT_EQ(log.find("-1,(value=2)"), std::string::npos) << log;
}

TEST(UpgradeConfigTest, LevelOptions)
{
    // Blanks around keys and values are dropped. Repeated value and clip keys add up in order,
    // while a repeated title keeps the last. A bare word or an unknown key is passed over.
    const auto item = LoadItem(
        "GlobalUpgrades",
        "100,( value = 1.25 , clip=Shelf1, clip = A.B , value=3, title=One, hint=H1, icon=I1, title=Two, junk, "
        "unknown=1 ), 250,(group=011, group=abc), 300,(group=0)");
    ASSERT_EQ(item->mLevels.size(), 3u);
    const auto& first = *item->mLevels[0];
    EXPECT_EQ(first.GetValueSet()->mValues, (std::vector<float>{1.25f, 3.0f}));
    EXPECT_EQ(first.GetClipSet()->mPaths, (std::vector<std::string>{"Shelf1", "A.B"}));
    EXPECT_EQ(first.mTitle, "Two");
    EXPECT_EQ(first.mHint, "H1");
    EXPECT_EQ(first.mIcon, "I1");
    // With no group given, the mask is -1 (every bit set). AvailabilityByClipsAndStages shows such
    // a level offered in any layer.
    EXPECT_EQ(first.mGroupMask, -1);
    // A later unreadable "group" replaces the earlier one with the default.
    EXPECT_EQ(item->mLevels[1]->mGroupMask, -1);
    EXPECT_TRUE(item->mLevels[1]->GetValueSet()->mValues.empty());
    EXPECT_EQ(item->mLevels[2]->mGroupMask, 0);
    // Set because the list came from "GlobalUpgrades".
    EXPECT_TRUE(item->mGlobal);
}

TEST(UpgradeConfigTest, GlobalListWinsAndTextsAreRead)
{
    auto item = std::make_shared<TItemConfig>();
    // Both lists are given and "GlobalUpgrades" is taken, so the two "Upgrades" levels are never
    // read.
    ASSERT_TRUE(item->Load(Section({{"name", "ItemCartCfg"},
                                    {"GlobalUpgrades", "5,(value=2)"},
                                    {"Upgrades", "1,(value=9), 2,(value=9)"},
                                    {"Dependency", "Shelf"},
                                    {"Icon", "IconCart"},
                                    {"Title", "Cart"},
                                    {"Hint", "Faster"}})));
    EXPECT_TRUE(item->mGlobal);
    EXPECT_EQ(Prices(*item), std::vector<int>{5});
    EXPECT_EQ(item->mDependency, "Shelf");
    EXPECT_EQ(item->mIcon, "IconCart");
    EXPECT_EQ(item->mTitle, "Cart");
    EXPECT_EQ(item->mHint, "Faster");
    // The name is the section name without its "Cfg" ending: "ItemCartCfg" gives "ItemCart", and
    // "ItemCfg" gives "Item".
    EXPECT_EQ(item->mName, "ItemCart");
    EXPECT_TRUE(item->mSection);

    auto plain = std::make_shared<TItemConfig>();
    ASSERT_TRUE(plain->Load(Section({{"name", "ItemCfg"}, {"Dependency", "Ignored"}})));
    EXPECT_FALSE(plain->HasUpgrades());
    // An item with no upgrades keeps no dependency, even when one is written.
    EXPECT_EQ(plain->mDependency, "");
    EXPECT_EQ(plain->mName, "Item");

    auto unnamed = std::make_shared<TItemConfig>();
    // A name without the "Cfg" ending fails the load, and so does a variable with no fields.
    EXPECT_FALSE(unnamed->Load(Section({{"name", "ItemCart"}, {"Upgrades", "1,(value=1)"}})));
    EXPECT_FALSE(unnamed->Load(std::make_shared<Vela::Variable>()));
}

// Three levels priced 0, 10 and 20 give valid indexes 0 to 2.
TEST(UpgradeConfigTest, IndexAndPriceOperations)
{
    const auto item = LoadItem("Upgrades", "0,(value=2), 10,(value=3), 20,(value=4)");
    struct Case {
        int stored;
        int current, next, currentCost, nextCost;
    } cases[] = {{-1, -1, 0, -1, 0},  {0, 0, 1, 0, 10},    {1, 1, 2, 10, 20}, {2, 2, -1, 20, -1},
                 {5, -1, 0, -1, 0},   {-7, -1, 0, -1, 0}};
    // A stored index outside -1..2 (here 5 or -7) reads as -1, which means nothing is bought, and
    // the next index is then 0. At index 2 nothing follows, so the next index and the next cost
    // are both -1; a cost is also -1 whenever there is no level.
    for (const auto& c : cases) {
        item->mCurrentIndex = c.stored;
        EXPECT_EQ(item->GetCurrentIndex(), c.current) << c.stored;
        EXPECT_EQ(item->GetNextIndex(), c.next) << c.stored;
        EXPECT_EQ(item->GetCurrentCost(), c.currentCost) << c.stored;
        EXPECT_EQ(item->GetNextCost(), c.nextCost) << c.stored;
        EXPECT_EQ(item->GetCurrentUpgrade(), c.current < 0 ? nullptr : item->mLevels[c.current]) << c.stored;
        EXPECT_EQ(item->GetNextUpgrade(), c.next < 0 ? nullptr : item->mLevels[c.next]) << c.stored;
    }
    // SetCurrentIndex returns what it stored: 3 and -2 lie outside the three levels and are stored
    // as -1.
    for (const auto& [index, stored] : std::vector<std::pair<int, int>>{{1, 1}, {3, -1}, {-2, -1}, {2, 2}}) {
        EXPECT_EQ(item->SetCurrentIndex(index), stored);
        EXPECT_EQ(item->mCurrentIndex, stored);
    }

    // A first price of 0 is not free; a negative one is bought from the start.
    item->ResetCurrentIndex();
    EXPECT_EQ(item->GetCurrentIndex(), -1);
    // A first price below zero is read as bought from the start, so the reset lands on index 0.
    const auto free = LoadItem("Upgrades", "-1,(value=2), 10,(value=3)");
    free->ResetCurrentIndex();
    EXPECT_EQ(free->GetCurrentIndex(), 0);
    // With no levels at all, a reset gives -1 even over a stored 0, and there is then no next
    // level.
    TItemConfig none;
    none.mCurrentIndex = 0;
    none.ResetCurrentIndex();
    EXPECT_EQ(none.GetCurrentIndex(), -1);
    EXPECT_EQ(none.GetNextIndex(), -1);
}

TEST(UpgradeConfigTest, SpeedFactorsFollowTheBoughtLevel)
{
    auto elevator = std::make_shared<TElevatorConfig>();
    // The section gives LiftSpeed 100 and no door speed, yet the door speed comes out as 200 times
    // the same factor.
    ASSERT_TRUE(elevator->Load(
        Section({{"name", "Elevator1Cfg"}, {"LiftSpeed", "100"}, {"Upgrades", "5,(value=1.5), 9,(clip=X)"}})));
    auto character = std::make_shared<TCharacterConfig>();
    ASSERT_TRUE(character->Load(Section({{"name", "CharacterCookCfg"}, {"Upgrades", "5,(value=2,value=7)"}})));
    struct Case {
        int index;
        float elevatorFactor;
    } cases[] = {{-1, 1.0f}, {0, 1.5f}, {1, 1.0f}, {9, 1.0f}};
    for (const auto& c : cases) {
        elevator->mCurrentIndex = c.index;
        EXPECT_EQ(elevator->GetUpgradeFactor(), c.elevatorFactor) << c.index;
        EXPECT_EQ(elevator->GetLiftSpeed(), 100.0f * c.elevatorFactor) << c.index;
        EXPECT_EQ(elevator->GetDoorSpeed(), 200.0f * c.elevatorFactor) << c.index;
    }
    EXPECT_EQ(character->GetSpeed(), 1.0f);
    character->mCurrentIndex = 0;
    // At index 0 the speed is the level's first value, 2; the second value, 7, is not used by
    // GetSpeed.
    EXPECT_EQ(character->GetSpeed(), 2.0f);
}

TEST(UpgradeConfigTest, ApplyShowsOnlyTheBoughtLevelsClips)
{
    const auto scene = SceneFromText("<clip name='Shelf1'/><clip name='Shelf2'><clip name='Top'/></clip>", "");
    // "Missing" names no clip in the scene; Apply passes over it and still shows Shelf2.Top.
    const auto item = LoadItem("Upgrades", "1,(clip=Shelf1), 2,(clip=Shelf2.Top,clip=Missing)");
    const auto root = scene->GetRoot();
    struct Case {
        int index;
        bool shelf1, top;
    } cases[] = {{0, true, false}, {1, false, true}, {-1, false, false}, {7, false, false}};
    for (const auto& c : cases) {
        item->mCurrentIndex = c.index;
        item->Apply(scene);
        EXPECT_EQ(root->FindChild("Shelf1")->IsVisible(), c.shelf1) << c.index;
        EXPECT_EQ(root->FindChild("Shelf2.Top")->IsVisible(), c.top) << c.index;
    }
    item->mCurrentIndex = 0;
    // Neither a null scene nor a null game changes anything. Shelf1 stays as the index-7 pass left
    // it, hidden, even though index 0 now names it.
    item->Apply(std::shared_ptr<Vela::Scene>());
    item->Apply(std::shared_ptr<IGame>());
    EXPECT_FALSE(root->FindChild("Shelf1")->IsVisible());
}

TEST(UpgradeConfigTest, AvailabilityByClipsAndStages)
{
    // Groups are read as binary digits with the last digit as layer bit 0. "10" is layer 1 only.
    // "10000000000" has eleven digits and is layer 10 alone; read as decimal it would not fit an
    // int.
    const std::string sections =
        "<struct name='ItemAllCfg' Upgrades='1,(clip=Shelf), 2,(title=Two)'/>"
        "<struct name='ItemMissingClipCfg' Upgrades='1,(clip=Nowhere)'/>"
        "<struct name='ItemStage1Cfg' Upgrades='1,(group=10)'/>"
        "<struct name='ItemNeverCfg' Upgrades='1,(group=0)'/>"
        "<struct name='ItemEndlessCfg' Upgrades='1,(group=10000000000)'/>";
    // The scene holds only the clip "Shelf", so MissingClip's clip "Nowhere" is absent and that
    // item is never offered.
    const auto scene = SceneFromText("<clip name='Shelf'/>", sections);
    const auto config = LoadConfig(scene);
    struct Case {
        std::uint32_t layers;
        const char* key;
        bool available;
    } cases[] = {{1u << 0, "All", true},       {1u << 3, "All", true},      {1u << 0, "MissingClip", false},
                 {1u << 0, "Stage1", false},   {1u << 1, "Stage1", true},   {1u << 1, "Never", false},
                 {1u << 10, "Endless", true},  {1u << 9, "Endless", false}};
    const auto game = std::make_shared<ConfiguredGame>();
    game->config = config;
    for (const auto& c : cases) {
        // Availability is checked against the scene's layer mask, so each case sets it first.
        scene->SetLayerMask(c.layers);
        const auto item = config->FindItemConfig(c.key);
        ASSERT_TRUE(item) << c.key;
        EXPECT_EQ(item->IsAvailable(config), c.available) << c.key << " in layers " << c.layers;
        // The game overload reaches the same configuration through GetConfig and must agree with
        // the direct call.
        EXPECT_EQ(item->IsAvailable(std::shared_ptr<IGame>(game)), c.available) << c.key << " in layers " << c.layers;
    }
    // A null configuration or a null game makes any item unavailable.
    EXPECT_FALSE(config->FindItemConfig("All")->IsAvailable(std::shared_ptr<TConfig>()));
    EXPECT_FALSE(config->FindItemConfig("All")->IsAvailable(std::shared_ptr<IGame>()));
}

TEST(UpgradeConfigTest, DependencyChains)
{
    const std::string sections =
        "<struct name='ItemACfg' Upgrades='1,(value=1)'/>"
        "<struct name='ItemBCfg' Upgrades='1,(value=1)' Dependency='A'/>"
        "<struct name='ItemCCfg' Upgrades='1,(value=1)' Dependency='B'/>"
        "<struct name='ItemOrphanCfg' Upgrades='1,(value=1)' Dependency='Gone'/>"
        "<struct name='ItemHiddenCfg' Upgrades='1,(clip=Nowhere)'/>"
        "<struct name='ItemAfterHiddenCfg' Upgrades='1,(value=1)' Dependency='Hidden'/>"
        "<struct name='ItemLoop1Cfg' Upgrades='1,(value=1)' Dependency='Loop2'/>"
        "<struct name='ItemLoop2Cfg' Upgrades='1,(value=1)' Dependency='Loop3'/>"
        "<struct name='ItemLoop3Cfg' Upgrades='1,(value=1)' Dependency='Loop1'/>"
        "<struct name='ItemSelfCfg' Upgrades='1,(value=1)' Dependency='Self'/>"
        "<struct name='ItemAfterLoopCfg' Upgrades='1,(value=1)' Dependency='Loop1'/>";
    const auto scene = SceneFromText("", sections);
    const auto config = LoadConfig(scene);
    // The map is keyed by the section name without "Item" and "Cfg", so "ItemACfg" is found under
    // "A".
    const auto& upgrades = config->GetUpgradeMap();
    auto available = [&](const char* key) { return upgrades.at(key)->IsAvailable(config); };

    EXPECT_TRUE(available("A"));
    // B is not offered until A has a bought level.
    EXPECT_FALSE(available("B"));
    upgrades.at("A")->mCurrentIndex = 0;
    EXPECT_TRUE(available("B"));
    EXPECT_FALSE(available("C"));
    // An index beyond the levels still counts as bought for a dependant.
    upgrades.at("B")->mCurrentIndex = 5;
    EXPECT_TRUE(available("C"));
    // Un-buying A makes C unavailable again even though B stays bought, so every link of the chain
    // is checked.
    upgrades.at("A")->mCurrentIndex = -1;
    EXPECT_FALSE(available("C"));

    // A dependency naming no upgrade keeps the dependant unavailable.
    EXPECT_FALSE(available("Orphan"));
    // Hidden is bought but its clip is absent, so it is itself unavailable, and so is anything
    // that depends on it.
    upgrades.at("Hidden")->mCurrentIndex = 0;
    EXPECT_FALSE(available("AfterHidden"));

    // Cycles end as unavailable, bought or not, instead of recursing without end.
    for (const char* key : {"Loop1", "Loop2", "Loop3", "Self", "AfterLoop"}) {
        EXPECT_FALSE(available(key)) << key;
        // Each key is marked bought between the two loops, so the second loop checks cycles whose
        // members are all bought.
        upgrades.at(key)->mCurrentIndex = 0;
    }
    for (const char* key : {"Loop1", "Loop2", "Loop3", "Self", "AfterLoop"})
        EXPECT_FALSE(available(key)) << key;
}
