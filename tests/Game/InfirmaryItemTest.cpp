// The ward's items and requests: flag words from the type table, points from
// the level's "RequestPoints", requests that carry an item of their type.
#include "Game/TInfirmaryItem.h"
#include "Game/TInfirmaryRequest.h"
#include "Support/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A game whose RequestPoints section gives Chart 250 and Syringe an unreadable value, and whose
// library holds the Chart item's Item and Request clips.
std::shared_ptr<TestSupport::WorldGame> PointsGame()
{
    return TestSupport::WorldGame::Make(TestSupport::WorldScene(
        "", "<struct name='RequestPoints' Chart='250' Syringe='many'/>",
        "<clip name='Items'><clip name='Chart'><clip name='Item'/><clip name='Request'/></clip></clip>"));
}

TEST(InfirmaryItem, TakesKindNameAndPointsFromTheTable)
{
    const auto game = PointsGame();
    struct ItemCase {
        int type;
        const char* name;
        int flags;
        int points;
    };
    // Points fall back to 100 for each type that RequestPoints does not set, and for Syringe,
    // whose value cannot be read.
    const ItemCase cases[] = {{3, "Laundry", 1, 100},  {8, "LaundryOut", 1, 100}, {16, "IceCream", 2, 100},
                              {18, "Heart", 0, 100},   {4, "Chart", 2, 250},      {10, "Pills", 2, 100},
                              {1, "Syringe", 2, 100}};
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = TInfirmaryItem::Create(game, nullptr, c.type, nullptr);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetName(), c.name);
        EXPECT_EQ(item->GetType(), c.type);
        EXPECT_EQ(item->GetFlags(), c.flags);
        EXPECT_EQ(item->GetValue(), c.points);
    }
    const auto chart = TInfirmaryItem::Create(game, nullptr, 4, nullptr);
    EXPECT_TRUE(chart->GetRequestClip()) << "the bubble look comes from the library";

    // Type 19 lies past the table, so no item is made.
    EXPECT_FALSE(TInfirmaryItem::Create(game, nullptr, 19, nullptr));
    EXPECT_EQ(TInfirmaryItem::Create(nullptr, nullptr, 4, nullptr)->GetValue(), 100) << "no scene, default points";
}

TEST(InfirmaryRequest, CarriesAnItemOfItsTypeAndHonoursTheDelay)
{
    const auto game = PointsGame();
    // With a delay of 0 the request is active at once.
    const auto now = TInfirmaryRequest::Create(game, nullptr, 4, 0.0f);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetState(), TRequest::kActive);
    EXPECT_EQ(now->GetType(), 4);
    EXPECT_EQ(now->GetItem()->GetSource(), now) << "the item points back at its request";
    EXPECT_FALSE(now->IsVisible());

    // With a 2.5 s delay it is still delayed after 2 s and turns active once 2.6 s have passed.
    const auto later = TInfirmaryRequest::Create(game, nullptr, 9, 2.5f);
    EXPECT_EQ(later->GetState(), TRequest::kDelayed);
    later->Update(2.0f);
    EXPECT_EQ(later->GetState(), TRequest::kDelayed);
    later->Update(0.6f);
    EXPECT_EQ(later->GetState(), TRequest::kActive);

    // A type outside the table still gives a request, but with no item and type -1.
    const auto unknown = TInfirmaryRequest::Create(game, nullptr, 42, 0.0f);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->GetItem());
    EXPECT_EQ(unknown->GetType(), -1);
}

} // namespace
