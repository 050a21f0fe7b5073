// Characters walking the first navigation graph under the screen's layer
// mask: one segment step per update, waypoint handlers, arrival functions,
// redirects, placement, and rides in elevators between floors.
#include "Engine/Config/TCharacterConfig.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Support/WorldTestSupport.h"
#include "World/CharacterAnimation.h"
#include "World/TCharacter.h"
#include "World/TElevator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NodePtr = std::shared_ptr<Vela::TGraphNode>;

// Builds one node element; std::to_string writes the coordinates with six decimals, and id and
// group are written only when given. Every neighbour link has weight 1.
std::string Node(const std::string& name, float x, float y, const std::vector<std::string>& links,
                 const std::string& id = "", const std::string& group = "")
{
    std::string xml = "<node name=\"" + name + "\" transx=\"" + std::to_string(x) + "\" transy=\"" +
                      std::to_string(y) + "\"";
    if (!id.empty())
        xml += " id=\"" + id + "\"";
    if (!group.empty())
        xml += " group=\"" + group + "\"";
    xml += ">";
    for (const std::string& link : links)
        xml += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
    return xml + "</node>";
}

// A corridor A - B - C, a side room D reachable only in layer 1, and a lift:
// Landing0 on floor 0 (y 500), the shaft nodes of floors 0 and 1, Landing1 and
// Far on floor 1 (y 300), and a second shaft without an elevator.
std::string WardXml()
{
    // Ids of this form give the shaft number 00 and the floors 00 and 01, as GetShaftNumber and
    // GetShaftFloor read them.
    const std::string shaft0 = "ElevatorShaft00Floor00";
    const std::string shaft1 = "ElevatorShaft00Floor01";
    // The Floor00 and Floor01 clips sit where S0 and S1 do, and Slot0 is the car slot a rider's
    // clip moves into; OtherS names shaft 01, for which no elevator is ever created.
    return "<clip name=\"Characters\"><clip name=\"Nurse\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/>"
           "</clip></clip>"
           "<clip name=\"ElevatorShaft00\"><clip name=\"Floor00\" transx=\"50\" transy=\"500\"/>"
           "<clip name=\"Floor01\" transx=\"50\" transy=\"300\"/><clip name=\"Elevator\"><clip name=\"Slot0\"/>"
           "</clip></clip><graph name=\"Walk\">" +
           Node("A", 0, 0, {"B"}) + Node("B", 100, 0, {"A", "C"}) + Node("C", 100, 50, {"B", "D"}) +
           Node("D", 200, 50, {"C"}, "", "10") + Node("Landing0", 0, 500, {"S0", "Other0"}) +
           Node("S0", 50, 500, {"Landing0", "S1"}, shaft0) + Node("S1", 50, 300, {"S0", "Landing1"}, shaft1) +
           Node("Landing1", 0, 300, {"S1", "Far"}) + Node("Far", -100, 300, {"Landing1"}) +
           Node("Other0", 0, 600, {"Landing0", "OtherS"}) +
           Node("OtherS", 0, 700, {"Other0"}, "ElevatorShaft01Floor00") + "</graph>";
}

struct WalkFixture {
    // Speed is in pixels per second: at the default 100, a 0.6 s update covers 60.
    explicit WalkFixture(float speed = 100.0f)
        : game(TestSupport::WorldGame::Make(TestSupport::WorldScene(
              WardXml(), "<struct name=\"ElevatorShaft00\" Width=\"40\" Height=\"60\"/>")))
    {
        scene = game->screen->GetScene();
        graph = scene->GetGraphs().front();
        auto config = std::make_shared<TCharacterConfig>();
        config->mSpeed = speed;
        nurse = std::make_shared<TCharacter>();
        nurse->Init(nurse, game, scene->GetClip("_root.Characters.Nurse"), config);
        nurse->SetState(kStateIdle, 0);
    }
    NodePtr At(const std::string& name) const { return graph->FindNode(name); }
    Vela::VelaVector2 Where() const { return nurse->GetClip()->GetWorldPosition(); }
    TCharacter::ArrivalFunction Arrive(const std::string& what)
    {
        // Captures this, so each arrival function logs into the fixture that owns the character.
        return [this, what] { log.push_back(what); };
    }

    std::shared_ptr<TestSupport::WorldGame> game;
    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<Vela::TGraph> graph;
    std::shared_ptr<TCharacter> nurse;
    std::vector<std::string> log;
};

// At 100 px/s and 0.6 s per update: A to x 60, then B at 100 with the rest of the step dropped,
// then C at (100,50) after 0.5 s of 0.6; only the fourth update, already at C, turns the character
// idle and runs the arrival function.
TEST(Walk, OneNodePerUpdateAlongThePath)
{
    WalkFixture f;
    f.nurse->PlaceAtNode(f.At("A"));
    f.nurse->WalkTo(f.At("C"), f.Arrive("arrived"));
    EXPECT_TRUE(f.nurse->IsWalking());
    struct Step {
        float x;
        float y;
        int state;
        int direction;
    };
    const Step steps[] = {
        {60, 0, kStateWalk, kDirectionRight},
        {100, 0, kStateWalk, kDirectionRight}, // the 0.2 s beyond B are dropped
        {100, 50, kStateWalk, kDirectionDown | kDirectionRight},
        {100, 50, kStateIdle, kDirectionDown | kDirectionRight},
    };
    for (const Step& step : steps) {
        f.nurse->Update(0.6f);
        EXPECT_FLOAT_EQ(f.Where().x, step.x);
        EXPECT_FLOAT_EQ(f.Where().y, step.y);
        EXPECT_EQ(f.nurse->GetState(), step.state);
        EXPECT_EQ(f.nurse->GetDirection(), step.direction);
    }
    EXPECT_EQ(f.log, (std::vector<std::string>{"arrived"}));
    EXPECT_FALSE(f.nurse->IsWalking());
    EXPECT_EQ(f.nurse->GetNode(), f.At("C"));
    // Moving the clip by hand is undone on the next update.
    f.nurse->GetClip()->SetPosition(7.0f, 7.0f);
    f.nurse->Update(0.1f);
    EXPECT_FLOAT_EQ(f.Where().x, 100.0f) << "a standing character is kept on its node";
}

TEST(Walk, AWaypointHandlerCanStopTheWalk)
{
    WalkFixture f;
    f.nurse->PlaceAtNode(f.At("A"));
    std::vector<std::string> asked;
    // The handler gets the character, the node left, the node reached and the next one on the
    // path, or null; returning false stops the walk there.
    f.nurse->SetWaypointHandler([&asked](const std::shared_ptr<TCharacter>& self, const NodePtr& from,
                                         const NodePtr& to, const NodePtr& after) {
        EXPECT_TRUE(self);
        asked.push_back(from->mName + ">" + to->mName + ">" + (after ? after->mName : "-"));
        return to->mName != "B";
    });
    f.nurse->WalkTo(f.At("C"), f.Arrive("arrived"));
    for (int i = 0; i < 4; ++i)
        f.nurse->Update(0.6f);
    // The handler was asked once, on reaching B; stopping there still turns the character idle and
    // runs the arrival function.
    EXPECT_EQ(asked, (std::vector<std::string>{"A>B>C"}));
    EXPECT_EQ(f.nurse->GetNode(), f.At("B"));
    EXPECT_EQ(f.nurse->GetState(), kStateIdle);
    EXPECT_FLOAT_EQ(f.Where().x, 100.0f);
    EXPECT_EQ(f.log, (std::vector<std::string>{"arrived"}));
}

TEST(Walk, TargetsAlreadyReachedOrOutOfReach)
{
    struct Case {
        const char* name;
        const char* target;
        bool walking;
        std::vector<std::string> log;
    };
    // With layer mask 1: the node it stands on answers at once without walking; D, outside the
    // mask, and a null target start nothing and call nothing; C starts a walk whose function
    // waits.
    const Case cases[] = {
        {"TheNodeItStandsOn", "A", false, {"called"}},
        {"OutsideTheLayerMask", "D", false, {}},
        {"NoNode", nullptr, false, {}},
        {"Reachable", "C", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkFixture f;
        f.scene->SetLayerMask(1);
        f.nurse->PlaceAtNode(f.At("A"));
        f.nurse->WalkTo(c.target ? f.At(c.target) : nullptr, f.Arrive("called"));
        EXPECT_EQ(f.nurse->IsWalking(), c.walking);
        EXPECT_EQ(f.log, c.log);
    }
}

TEST(Walk, RedirectingToTheNodeAheadAnswersAtOnceAndWalksOn)
{
    WalkFixture f;
    f.nurse->PlaceAtNode(f.At("A"));
    f.nurse->WalkTo(f.At("C"), f.Arrive("first"));
    f.nurse->Update(0.6f);
    // At x 60 the character heads for B, so a walk to B runs its arrival function at once, drops
    // the first walk's function, and the character walks on to C.
    f.nurse->WalkTo(f.At("B"), f.Arrive("second"));
    EXPECT_EQ(f.log, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(f.nurse->IsWalking());
    for (int i = 0; i < 4; ++i)
        f.nurse->Update(0.6f);
    EXPECT_EQ(f.nurse->GetNode(), f.At("C"));
    EXPECT_EQ(f.log, (std::vector<std::string>{"second"})) << "the first walk lost its arrival function";

    f.nurse->WalkTo(f.At("A"), f.Arrive("back"));
    // 0.3 s into C to B puts it 30 along that 50 long segment; redirecting makes B its node at
    // once and plans the path to C from there.
    f.nurse->Update(0.3f);
    f.nurse->WalkTo(f.At("C"), f.Arrive("turned"));
    EXPECT_EQ(f.nurse->GetNode(), f.At("B")) << "a redirect starts from the node it was heading to";
    for (int i = 0; i < 3; ++i)
        f.nurse->Update(0.6f);
    EXPECT_EQ(f.nurse->GetNode(), f.At("C"));
    EXPECT_EQ(f.log, (std::vector<std::string>{"second", "turned"}));
}

TEST(Walk, PlacingCallsThePendingArrivalResettingDoesNot)
{
    WalkFixture f;
    f.nurse->PlaceAtNode(f.At("A"));
    f.nurse->WalkTo(f.At("C"), f.Arrive("placed"));
    f.nurse->Update(0.1f);
    // Placing off the graph runs the pending arrival function and clears the node, after 0.1 s had
    // moved the clip to x 10.
    f.nurse->PlaceAt(5.0f, 6.0f);
    EXPECT_EQ(f.log, (std::vector<std::string>{"placed"}));
    EXPECT_FALSE(f.nurse->GetNode());
    EXPECT_FLOAT_EQ(f.Where().y, 6.0f);
    f.nurse->Update(1.0f);
    EXPECT_FLOAT_EQ(f.Where().x, 5.0f) << "off the graph nothing moves";

    f.nurse->PlaceAtNode(f.At("A"));
    f.nurse->WalkTo(f.At("C"), f.Arrive("reset"));
    f.nurse->Update(0.1f);
    // ResetMovement stops the walk without running the arrival function.
    f.nurse->ResetMovement();
    EXPECT_EQ(f.log, (std::vector<std::string>{"placed"}));
    EXPECT_FALSE(f.nurse->IsWalking());
    EXPECT_FLOAT_EQ(f.Where().x, 10.0f) << "the clip stays where it is";
}

TEST(Walk, PausesSpeedsAndStateNone)
{
    WalkFixture slow(0.0f);
    slow.nurse->PlaceAtNode(slow.At("A"));
    slow.nurse->WalkTo(slow.At("B"), {});
    slow.nurse->Update(2.0f);
    EXPECT_FLOAT_EQ(slow.Where().x, 2.0f) << "a speed below 1 walks at 1 pixel per second";

    WalkFixture f;
    f.nurse->PlaceAtNode(f.At("A"));
    f.nurse->WalkTo(f.At("B"), {});
    f.nurse->Update(0.2f);
    // 0.2 s reaches x 20; paused, 0.5 s adds nothing; resumed, 0.5 s adds 50, giving 70.
    f.nurse->Pause();
    f.nurse->Update(0.5f);
    EXPECT_FLOAT_EQ(f.Where().x, 20.0f);
    f.nurse->Resume();
    f.nurse->Update(0.5f);
    EXPECT_FLOAT_EQ(f.Where().x, 70.0f);
    f.nurse->SetState(kStateNone, 0);
    f.nurse->Update(0.5f);
    EXPECT_FLOAT_EQ(f.Where().x, 70.0f) << "state None suspends movement";
}

struct LiftFixture : WalkFixture {
    LiftFixture()
    {
        // The elevator for shaft 00 goes into the game's list, where the character finds it when
        // planning across the shaft.
        game->elevators.push_back(TElevator::Create("ElevatorShaft00", game));
        elevator = game->elevators.front();
        nurse->PlaceAtNode(At("Landing0"));
    }
    // Updates the character and the elevator until the predicate holds.
    template <class Predicate>
    bool RunUntil(Predicate done, int limit = 400)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            nurse->Update(0.05f);
            elevator->Update(0.05f);
        }
        return done();
    }
    std::shared_ptr<TElevator> elevator;
};

TEST(Walk, RidesTheElevatorBetweenFloors)
{
    LiftFixture f;
    // The path runs Landing0, S0, S1, Landing1, Far; after one update the character stands idle at
    // the landing instead of entering the shaft.
    f.nurse->WalkTo(f.At("Far"), f.Arrive("arrived"));
    f.nurse->Update(0.05f);
    EXPECT_TRUE(f.nurse->IsWaitingForElevator());
    EXPECT_EQ(f.nurse->GetState(), kStateIdle);
    EXPECT_FLOAT_EQ(f.Where().x, 0.0f) << "it waits at the landing";
    ASSERT_TRUE(f.RunUntil([&] { return f.nurse->IsInElevator(); }));
    // Boarding moves the character's clip under the car's first slot; leaving moves it back under
    // Characters, at Landing1 facing left toward Far.
    EXPECT_EQ(f.nurse->GetClip()->GetParent(), f.elevator->GetCarSlots()[0].mClip);
    ASSERT_TRUE(f.RunUntil([&] { return !f.nurse->IsInElevator(); }));
    EXPECT_FLOAT_EQ(f.Where().x, 0.0f);
    EXPECT_FLOAT_EQ(f.Where().y, 300.0f) << "out at the first node after the shaft";
    EXPECT_EQ(f.nurse->GetDirection(), kDirectionLeft);
    EXPECT_EQ(f.nurse->GetClip()->GetParent(), f.scene->GetClip("_root.Characters"));
    ASSERT_TRUE(f.RunUntil([&] { return !f.log.empty(); }));
    EXPECT_EQ(f.nurse->GetNode(), f.At("Far"));
    // The slot taken for the ride is free again.
    EXPECT_TRUE(f.elevator->HasFreeSlots(1));
}

TEST(Walk, ARedirectDuringARideStartsWhenTheRideEnds)
{
    LiftFixture f;
    f.nurse->WalkTo(f.At("Far"), f.Arrive("far"));
    ASSERT_TRUE(f.RunUntil([&] { return f.nurse->IsInElevator(); }));
    // A walk requested in the car waits: the character stays aboard, the far walk's function is
    // dropped, and the new walk starts from the floor it gets out on.
    f.nurse->WalkTo(f.At("Landing1"), f.Arrive("landing"));
    EXPECT_TRUE(f.nurse->IsInElevator());
    ASSERT_TRUE(f.RunUntil([&] { return !f.log.empty(); }));
    EXPECT_EQ(f.log, (std::vector<std::string>{"landing"}));
    EXPECT_EQ(f.nurse->GetNode(), f.At("Landing1"));
    EXPECT_FALSE(f.nurse->IsInElevator());
}

TEST(Walk, AWalkEndedWhileWaitingIgnoresTheCar)
{
    LiftFixture f;
    f.nurse->WalkTo(f.At("Far"), f.Arrive("far"));
    f.nurse->Update(0.05f);
    ASSERT_TRUE(f.nurse->IsWaitingForElevator());
    // Placing the waiting character runs far's arrival function and ends the wait, so when the car
    // comes no slot is taken.
    f.nurse->PlaceAtNode(f.At("Landing0"));
    EXPECT_EQ(f.log, (std::vector<std::string>{"far"}));
    for (int i = 0; i < 100; ++i)
        f.elevator->Update(0.05f);
    EXPECT_TRUE(f.elevator->HasFreeSlots(1)) << "the car's arrival no longer boards anybody";
    EXPECT_FALSE(f.nurse->IsInElevator());

    f.nurse->WalkTo(f.At("Far"), f.Arrive("again"));
    f.nurse->Update(0.05f);
    ASSERT_TRUE(f.nurse->IsWaitingForElevator());
    // A walk to Other0, on floor 0 past Landing0, replaces the wait; it finishes without the car
    // and leaves the slot free.
    f.nurse->WalkTo(f.At("Other0"), f.Arrive("other"));
    EXPECT_FALSE(f.nurse->IsWaitingForElevator()) << "a new walk gives up the wait";
    ASSERT_TRUE(f.RunUntil([&] { return f.log.size() == 2; }));
    EXPECT_EQ(f.log.back(), "other");
    EXPECT_TRUE(f.elevator->HasFreeSlots(1));
}

TEST(Walk, AShaftWithoutElevatorIsOutOfReach)
{
    LiftFixture f;
    // Shaft 01 has no elevator and a walk may not end on a shaft node; from S0 there is no landing
    // behind it; and with the list of elevators emptied the floor change cannot be planned. None
    // of these refused walks runs its function.
    f.nurse->WalkTo(f.At("OtherS"), f.Arrive("shaft end"));
    EXPECT_FALSE(f.nurse->IsWalking()) << "no elevator 1, and a walk may not end in a shaft";
    f.nurse->PlaceAtNode(f.At("S0"));
    f.nurse->WalkTo(f.At("Landing0"), f.Arrive("from the shaft"));
    EXPECT_FALSE(f.nurse->IsWalking()) << "no landing to call the car from";
    f.nurse->PlaceAtNode(f.At("Landing0"));
    f.game->elevators.clear();
    f.nurse->WalkTo(f.At("Far"), f.Arrive("far"));
    EXPECT_FALSE(f.nurse->IsWalking());
    EXPECT_TRUE(f.log.empty());
}

TEST(Walk, ShaftNodeIds)
{
    struct Case {
        const char* id;
        bool shaft;
        int number;
        int floor;
    };
    // Only the full ElevatorShaftNNFloorNN form yields a number and floor; a shorter id that still
    // starts with ElevatorShaft counts as a shaft with -1 for both.
    const Case cases[] = {
        {"ElevatorShaft02Floor07", true, 2, 7},
        {"ElevatorShaft1", true, -1, -1},
        {"ElevatorShaftXYFloorAB", true, -1, -1},
        {"ElevatorShaf", false, -1, -1},
        {"Landing", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto node = std::make_shared<Vela::TGraphNode>();
        node->mId = c.id;
        EXPECT_EQ(TCharacter::IsElevatorShaftNode(node), c.shaft);
        if (!c.shaft)
            continue;
        EXPECT_EQ(TCharacter::GetShaftNumber(node), c.number);
        EXPECT_EQ(TCharacter::GetShaftFloor(node), c.floor);
    }
}

} // namespace
