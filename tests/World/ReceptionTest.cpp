// Reception desks built from the graph's node ids: which nodes are places,
// their wait nodes, the lowest free place, and places freed by departure or
// by the customer's destruction.
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Support/WorldTestSupport.h"
#include "World/TCustomer.h"
#include "World/TReception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NodeSpec {
    const char* name;
    const char* id;
    const char* group;
};

// Builds a graph named "Walk" from the node list, omitting the group attribute where it is null.
// The default mask keeps every bit set.
std::shared_ptr<TestSupport::WorldGame> DeskGame(const std::vector<NodeSpec>& nodes, std::uint32_t mask = 0xFFFFFFFFu)
{
    std::string graph = "<graph name=\"Walk\">";
    for (const NodeSpec& node : nodes)
        graph += std::string("<node name=\"") + node.name + "\" id=\"" + node.id + "\"" +
                 (node.group ? std::string(" group=\"") + node.group + "\"" : "") + "/>";
    graph += "</graph>";
    const auto game = TestSupport::WorldGame::Make(TestSupport::WorldScene(graph));
    game->screen->GetScene()->SetLayerMask(mask);
    return game;
}

std::vector<std::string> Places(const std::shared_ptr<TReception>& desk)
{
    std::vector<std::string> places;
    for (const auto& slot : desk->GetSlots())
        places.push_back(std::to_string(slot->mNumber) + ":" + slot->mSlotNode->mName + ">" + slot->mWaitNode->mName);
    return places;
}

TEST(Reception, PlacesComeFromNodeIds)
{
    struct Case {
        const char* name;
        std::vector<NodeSpec> nodes;
        std::uint32_t mask;
        int desk;
        std::vector<std::string> places;
    };
    // Desk 1 takes only the nodes of Reception01, sorted by place number whatever their listing
    // order. The node with the Wait suffix becomes the wait node of place 1 and is not a place
    // itself. Reception011 and Reception00 belong to no place of desk 1.
    const Case cases[] = {
        {"SortedWithWaitNodes",
         {{"b", "Reception01Slot02", nullptr},
          {"a", "Reception01Slot01", nullptr},
          {"w", "Reception01Slot01Wait", nullptr},
          {"x", "Reception011Slot01", nullptr},
          {"y", "Reception00Slot01", nullptr}},
         0xFFFFFFFFu,
         1,
         {"1:a>w", "2:b>b"}},
        {"LayerMaskFilters",
         {{"a", "Reception00Slot01", "01"}, {"b", "Reception00Slot02", "10"}, {"c", "Reception00Slot03", "0"}},
         1,
         0,
         {"1:a>a"}},
        {"GroupZeroIsNeverAPlace", {{"c", "Reception00Slot03", "0"}, {"d", "Reception00Slot04", "1"}}, 0xFFFFFFFFu,
         0, {"4:d>d"}},
        {"WaitNodeUnderTheMaskOnly",
         {{"a", "Reception02Desk01", "01"}, {"w", "Reception02Desk01Wait", "10"}},
         1,
         2,
         {"1:a>a"}},
        {"UnreadablePlaceNumberSkipped", {{"a", "Reception00SlotXY", nullptr}, {"b", "Reception00Slot07", nullptr}},
         0xFFFFFFFFu, 0, {"7:b>b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto game = DeskGame(c.nodes, c.mask);
        const auto desk = TReception::Create(c.desk, game);
        ASSERT_TRUE(desk);
        EXPECT_EQ(Places(desk), c.places);
        EXPECT_EQ(desk->GetDeskNumber(), c.desk);
    }
}

TEST(Reception, NoPlacesNoDesk)
{
    // Unlike the elevator, a desk with no places, a level without a graph, or a null game gives no
    // desk at all.
    EXPECT_FALSE(TReception::Create(3, DeskGame({{"a", "Reception01Slot01", nullptr}})));
    EXPECT_FALSE(TReception::Create(0, TestSupport::WorldGame::Make(TestSupport::WorldScene(""))))
        << "a level without a graph";
    EXPECT_FALSE(TReception::Create(0, nullptr));
}

// A customer made from nothing but a clip of the given name.
std::shared_ptr<TCustomer> Customer(const std::string& name)
{
    auto customer = std::make_shared<TCustomer>();
    customer->InitCustomer(customer, nullptr, Vela::Clip::Create(name), nullptr);
    return customer;
}

TEST(Reception, TheLowestFreePlaceIsAssigned)
{
    const auto game = DeskGame({{"b", "Reception00Slot02", nullptr}, {"a", "Reception00Slot01", nullptr}});
    const auto desk = TReception::Create(0, game);
    ASSERT_TRUE(desk);
    auto first = Customer("First");
    const auto second = Customer("Second");
    const auto third = Customer("Third");
    // A null customer gets no place.
    EXPECT_FALSE(desk->AssignSlot(nullptr));
    const auto one = desk->AssignSlot(first);
    const auto two = desk->AssignSlot(second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->mNumber, 1);
    EXPECT_EQ(two->mNumber, 2);
    // With both places taken, the third customer is refused.
    EXPECT_FALSE(desk->AssignSlot(third));
    EXPECT_FALSE(desk->HasFreeSlot());

    // The place holds its occupant weakly (see mOccupant.lock() below), so dropping the last
    // reference empties it.
    first.reset();
    EXPECT_TRUE(desk->HasFreeSlot()) << "a destroyed customer frees its place";
    const auto again = desk->AssignSlot(third);
    ASSERT_TRUE(again);
    // The lowest free place, number 1, goes to the next customer.
    EXPECT_EQ(again->mNumber, 1);

    second->SetReceptionSlot(two);
    EXPECT_EQ(second->GetReceptionSlot(), two);
    second->LeaveReception();
    EXPECT_FALSE(second->GetReceptionSlot());
    EXPECT_TRUE(two->IsFree());
    // Leaving the desk frees the place without setting mRelease.
    EXPECT_FALSE(two->mRelease);
    // Called after leaving, when the customer no longer holds a place.
    second->ReleaseReceptionSlot();

    // Occupying a taken place frees it from its earlier customer first.
    const auto fourth = Customer("Fourth");
    // Place 1 still belongs to the third customer; OccupySlot hands it to the fourth.
    desk->OccupySlot(again, fourth);
    EXPECT_EQ(again->mOccupant.lock(), fourth);
    // A null place is accepted without a crash.
    desk->OccupySlot(nullptr, fourth);
}

} // namespace
