// Intruders on a small graph with a seeded generator: their first entrance,
// spot choices, the freeze when clicked, being sent out and coming back, and
// wards without spots or entrances.
#include "Base/Math/Random.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/WardRandom.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/CharacterAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a node at the given x with y 0. The id attribute is left out when id is empty, and each
// neighbour link has weight 1.
std::string IntruderNode(const std::string& name, int x, const std::string& id, const std::vector<std::string>& links)
{
    std::string xml = "<node name=\"" + name + "\" transx=\"" + std::to_string(x) + "\" transy=\"0\"";
    if (!id.empty())
        xml += " id=\"" + id + "\"";
    xml += ">";
    for (const std::string& link : links)
        xml += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
    return xml + "</node>";
}

// A corridor: Floor01Door (an entrance not on the ground floor), Floor00Door,
// then the given number of intruder spots.
std::string IntruderWardXml(int spots, bool entrances = true)
{
    // With entrances false, both doors get an empty id, so the graph has no Entrance nodes.
    std::string graph = IntruderNode("Floor01Door", -100, entrances ? "Entrance" : "", {"Floor00Door"}) +
                        IntruderNode("Floor00Door", 0, entrances ? "Entrance" : "", {"Floor01Door", "Spot0"});
    // Spots form a chain: Spot0 links back to Floor00Door, and each spot links to its neighbours.
    // For spots = 3, Spot0, Spot1 and Spot2 sit at x 100, 200 and 300, all with id Intruder.
    for (int i = 0; i < spots; ++i) {
        std::vector<std::string> links = {i == 0 ? "Floor00Door" : "Spot" + std::to_string(i - 1)};
        if (i + 1 < spots)
            links.push_back("Spot" + std::to_string(i + 1));
        graph += IntruderNode("Spot" + std::to_string(i), 100 * (i + 1), "Intruder", links);
    }
    // Intruder01 has idle and walk layers, which the intruder clip is expected to have.
    return "<clip name=\"Characters\"><clip name=\"Intruder01\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/>"
           "</clip></clip><graph name=\"Walk\">" +
           graph + "</graph>";
}

struct IntruderFixture {
    // The default sections give CharacterIntruderCfg a Speed of 999. Passing an empty sections
    // string removes that record, and Create then returns null.
    explicit IntruderFixture(int spots = 3, bool entrances = true,
                             const std::string& sections = "<struct name=\"CharacterIntruderCfg\" Speed=\"999\"/>")
        : game(TestSupport::FakeWard::Make(IntruderWardXml(spots, entrances), sections))
    {
        intruder = TInfirmaryIntruder::Create(game, game->Scene()->GetClip("_root.Characters.Intruder01"));
    }
    std::shared_ptr<Vela::TGraphNode> At(const std::string& name) const
    {
        return game->Scene()->GetGraphs().front()->FindNode(name);
    }
    // Updates in steps of 0.1 s until the time has passed or the test holds.
    template <class Test>
    bool RunUntil(float seconds, Test test)
    {
        for (float t = 0.0f; t < seconds; t += 0.1f) {
            intruder->Update(0.1f);
            if (test())
                return true;
        }
        return false;
    }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<TInfirmaryIntruder> intruder;
};

TEST(Intruder, EntersThroughTheGroundFloorWithinItsFirstWait)
{
    // Four seeds give four different first waits, and each must fall in the 5 to 25 s range.
    for (std::uint32_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        Vela::SeedRand15(seed);
        IntruderFixture f;
        ASSERT_TRUE(f.intruder);
        EXPECT_FLOAT_EQ(f.intruder->GetWalkSpeed(), 100.0f) << "whatever its record says";
        const float wait = f.intruder->GetIdleTimer();
        EXPECT_GE(wait, 5.0f);
        // The upper bound has 0.01 s of slack above 25.
        EXPECT_LE(wait, 25.01f);
        f.intruder->PlaceAtNode(f.At("Floor01Door"));
        // 26 s of updates is enough to cover the longest first wait allowed above.
        ASSERT_TRUE(f.RunUntil(26.0f, [&f] { return f.intruder->GetTarget() != nullptr; }));
        EXPECT_EQ(f.intruder->GetNode(), f.At("Floor00Door")) << "placed on the ground-floor entrance";
        EXPECT_TRUE(f.intruder->IsWalking());
        EXPECT_EQ(f.intruder->GetTarget()->mId, "Intruder");
        EXPECT_TRUE(f.RunUntil(10.0f, [&f] { return !f.intruder->IsWalking(); }));
        EXPECT_EQ(f.intruder->GetNode(), f.intruder->GetTarget());
    }
}

TEST(Intruder, SpotChoice)
{
    IntruderFixture single(1);
    // With one spot, the spot to avoid is still returned, because there is nothing else to pick.
    EXPECT_EQ(single.intruder->PickSpot(single.At("Spot0")), single.At("Spot0")) << "the only spot";

    IntruderFixture f(3);
    const std::vector<std::shared_ptr<Vela::TGraphNode>> spots = {f.At("Spot0"), f.At("Spot1"), f.At("Spot2")};
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        Vela::SeedRand15(seed);
        // Works out PickSpot's expected answer from the same seeded draw: the draw modulo the
        // number of spots, moved on to the next spot (wrapping) if it equals the avoided one. For
        // example, a draw of 2 while avoiding Spot2 gives Spot0.
        const std::size_t drawn = static_cast<std::size_t>(Vela::Rand15()) % spots.size();
        for (std::size_t avoid = 0; avoid < spots.size(); ++avoid) {
            // Reseeding before each PickSpot makes it see the same draw that gave drawn.
            Vela::SeedRand15(seed);
            const std::size_t expected = drawn == avoid ? (drawn + 1) % spots.size() : drawn;
            EXPECT_EQ(f.intruder->PickSpot(spots[avoid]), spots[expected]) << seed << " " << avoid;
        }
    }
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        Vela::SeedRand15(seed);
        // Floor01Door also has the Entrance id, but every seed must give the ground-floor door.
        EXPECT_EQ(f.intruder->PickEntrance(), f.At("Floor00Door"));
    }
}

TEST(Intruder, ClickedItWaitsForTheNurseThenLeavesAndComesBack)
{
    // A fixed seed gives the first wait a fixed length, so the intruder reaches its spot within 40
    // s.
    Vela::SeedRand15(3);
    IntruderFixture f;
    ASSERT_TRUE(f.RunUntil(40.0f, [&f] { return f.intruder->GetTarget() && !f.intruder->IsWalking(); }));
    const auto spot = f.intruder->GetTarget();
    // Once clicked, 60 s of updates must leave the idle timer, the node and the walking state
    // unchanged.
    f.intruder->MarkClicked();
    const float frozen = f.intruder->GetIdleTimer();
    f.RunUntil(60.0f, [] { return false; });
    EXPECT_FLOAT_EQ(f.intruder->GetIdleTimer(), frozen);
    EXPECT_EQ(f.intruder->GetNode(), spot);
    EXPECT_FALSE(f.intruder->IsWalking());

    // Expel clears both the target and the click, and starts the walk out to Floor00Door.
    f.intruder->Expel();
    EXPECT_FALSE(f.intruder->GetTarget());
    EXPECT_FALSE(f.intruder->IsClicked());
    EXPECT_TRUE(f.intruder->IsWalking());
    EXPECT_TRUE(f.RunUntil(10.0f, [&f] { return !f.intruder->IsWalking(); }));
    EXPECT_EQ(f.intruder->GetNode(), f.At("Floor00Door"));
    // At the door the intruder is outside, so a second Expel does not start a walk.
    f.intruder->Expel();
    EXPECT_FALSE(f.intruder->IsWalking()) << "outside: nothing to expel";
    // After being sent out, the intruder takes another wait and then picks a spot again; 30 s
    // covers that wait.
    EXPECT_TRUE(f.RunUntil(30.0f, [&f] { return f.intruder->GetTarget() != nullptr; })) << "comes back";
}

TEST(Intruder, WithoutSpotsEntrancesOrRecord)
{
    // Without spots, and also without Entrance nodes, no target is ever chosen in 60 s.
    IntruderFixture noSpots(0);
    EXPECT_FALSE(noSpots.RunUntil(60.0f, [&noSpots] { return noSpots.intruder->GetTarget() != nullptr; }));
    IntruderFixture noEntrances(2, false);
    EXPECT_FALSE(
        noEntrances.RunUntil(60.0f, [&noEntrances] { return noEntrances.intruder->GetTarget() != nullptr; }));
    IntruderFixture noRecord(2, true, "");
    EXPECT_FALSE(noRecord.intruder);
}

TEST(WardRandom, PicksAndWaitsFromTheSeededGenerator)
{
    // nodes holds three default-made nodes, so only their identity is compared.
    EXPECT_FALSE(PickRandomNode({})) << "an empty list gives no node";
    std::vector<std::shared_ptr<Vela::TGraphNode>> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(std::make_shared<Vela::TGraphNode>());
    Vela::SeedRand15(77);
    const int r = Vela::Rand15();
    // The second draw after seeding 77: draw/32766 scaled by 10, plus 15. So WardRandomSeconds
    // takes the span first and the minimum second.
    const float wait = static_cast<float>(Vela::Rand15()) / 32766.0f * 10.0f + 15.0f;
    // Reseeding repeats both draws. PickRandomNode must use the first and WardRandomSeconds the
    // second, in that order.
    Vela::SeedRand15(77);
    EXPECT_EQ(PickRandomNode(nodes), nodes[static_cast<std::size_t>(r % 3)]);
    EXPECT_FLOAT_EQ(WardRandomSeconds(10.0f, 15.0f), wait);
}

} // namespace
