// Pets on a small ward of three rooms: which spots count as room spots, when
// a room can be visited, wandering from home, turning back at closed doors,
// settling with a patient, and being sent home.
#include "Base/Math/Random.h"
#include "Game/IInfirmaryPetRoom.h"
#include "Game/TInfirmaryPet.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/CharacterAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A room whose every answer comes from a public field that each test sets directly. SetPet writes
// the same field, so a test can read back which pet the code put in the room.
class FakePetRoom : public IInfirmaryPetRoom {
public:
    bool AreDoorsClosed() const override { return doorsClosed; }
    std::shared_ptr<TCharacter> GetPet() const override { return pet; }
    void SetPet(const std::shared_ptr<TCharacter>& newPet) override { pet = newPet; }
    std::shared_ptr<Vela::Clip> GetVisitorClip() const override { return visitorClip; }
    bool CanPatientTakePet() const override { return patientTakesPet; }

    bool doorsClosed = false;
    std::shared_ptr<TCharacter> pet;
    std::shared_ptr<Vela::Clip> visitorClip;
    // With these defaults (doors open, no pet, patient willing) a room can be visited unless a
    // test changes a field.
    bool patientTakesPet = true;
};

// Builds one walk-graph node whose id equals its name, placed at the given x with y 0, with one
// weight-1 neighbour per link. Links are one-way per node, which is why the ward lists each pair
// from both ends.
std::string PetNode(const std::string& name, int x, const std::vector<std::string>& links)
{
    std::string xml = "<node name=\"" + name + "\" id=\"" + name + "\" transx=\"" + std::to_string(x) +
                      "\" transy=\"0\">";
    for (const std::string& link : links)
        xml += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
    return xml + "</node>";
}

// Room01Visitor - Room01Def - Hall - Room02Def - Room02Visitor, and from the
// hall Room03Def - Room03Visitor and Room04Def - Room04Visitor (room 4 does
// not exist).
std::string PetWardXml()
{
    // Only rooms 1 to 3 get a clip with a Visitor child. Room04 nodes therefore belong to no room
    // the fixture registers.
    std::string rooms;
    for (const char* room : {"Room01", "Room02", "Room03"})
        rooms += std::string("<clip name=\"") + room + "\"><clip name=\"Visitor\"/></clip>";
    // Rooms 1 and 2 lie on one line through the hall at x 0, 50, 100, 150 and 200. Room 3 sits on
    // the hall's x and room 4 at x 60, so trips there are short.
    return rooms +
           "<clip name=\"Characters\"><clip name=\"Pet01\"><clip name=\"AnimIdle\"/><clip name=\"AnimWalk\"/>"
           "</clip></clip><graph name=\"Walk\">" +
           PetNode("Room01Visitor", 0, {"Room01Def"}) + PetNode("Room01Def", 50, {"Room01Visitor", "Hall"}) +
           PetNode("Hall", 100, {"Room01Def", "Room02Def", "Room03Def", "Room04Def"}) +
           PetNode("Room02Def", 150, {"Hall", "Room02Visitor"}) + PetNode("Room02Visitor", 200, {"Room02Def"}) +
           PetNode("Room03Def", 100, {"Hall", "Room03Visitor"}) + PetNode("Room03Visitor", 100, {"Room03Def"}) +
           PetNode("Room04Def", 60, {"Hall", "Room04Visitor"}) + PetNode("Room04Visitor", 60, {"Room04Def"}) +
           "</graph>";
}

struct PetFixture {
    // The pet's record comes from CharacterIntruderCfg. With Speed 5, RoomSpots expects a walk
    // speed of 100. Passing "" leaves no record, and the pet is then null.
    explicit PetFixture(const std::string& sections = "<struct name=\"CharacterIntruderCfg\" Speed=\"5\"/>")
        : game(TestSupport::FakeWard::Make(PetWardXml(), sections))
    {
        // Each room is registered under its number, and rooms[number - 1] holds it, so rooms[1] is
        // room 2.
        for (int number : {1, 2, 3}) {
            auto room = std::make_shared<FakePetRoom>();
            // The path is built from the number, for example "_root.Room02.Visitor".
            room->visitorClip = game->Scene()->GetClip("_root.Room0" + std::to_string(number) + ".Visitor");
            rooms.push_back(room);
            game->petRooms[number] = room;
        }
        pet = TInfirmaryPet::Create(game, game->Scene()->GetClip("_root.Characters.Pet01"));
    }
    // The ward XML holds a single graph, so the first graph is the walk graph.
    std::shared_ptr<Vela::TGraphNode> At(const std::string& name) const
    {
        return game->Scene()->GetGraphs().front()->FindNode(name);
    }
    template <class Test>
    bool RunUntil(float seconds, Test test)
    {
        // Runs the pet in 0.1 s frames and checks the test after each one. It returns false only
        // if the test failed at the end of every frame.
        for (float t = 0.0f; t < seconds; t += 0.1f) {
            pet->Update(0.1f);
            if (test())
                return true;
        }
        return false;
    }
    // The parent clip of the pet's clip shows whether it is drawn inside a room's Visitor clip or
    // with the Characters while it walks.
    std::string Layer() const { return pet->GetClip()->GetParent()->GetFullPath(); }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::vector<std::shared_ptr<FakePetRoom>> rooms;
    std::shared_ptr<TInfirmaryPet> pet;
};

TEST(Pet, RoomSpots)
{
    PetFixture f;
    ASSERT_TRUE(f.pet);
    EXPECT_FLOAT_EQ(f.pet->GetWalkSpeed(), 100.0f);
    auto node = [](const std::string& id) {
        auto made = std::make_shared<Vela::TGraphNode>();
        made->mId = id;
        return made;
    };
    // From these cases: with true, a null node and any Def spot count, even one with no digits
    // (RoomXYDef), but a Visitor spot does not. With false, Room07Visitor counts while Room7Def
    // and Hall do not.
    EXPECT_TRUE(TInfirmaryPet::IsRoomSpot(nullptr, true));
    EXPECT_TRUE(TInfirmaryPet::IsRoomSpot(node("Room07Def"), true));
    EXPECT_TRUE(TInfirmaryPet::IsRoomSpot(node("Room07Visitor"), false));
    EXPECT_FALSE(TInfirmaryPet::IsRoomSpot(node("Room07Visitor"), true));
    EXPECT_FALSE(TInfirmaryPet::IsRoomSpot(node("Room7Def"), false));
    EXPECT_FALSE(TInfirmaryPet::IsRoomSpot(node("Hall"), false));
    EXPECT_TRUE(TInfirmaryPet::IsRoomSpot(node("RoomXYDef"), true));
    // RoomOfNode maps a spot to a room through its number. RoomXYDef has none, and Room02Def gives
    // rooms[1].
    EXPECT_FALSE(f.pet->RoomOfNode(node("RoomXYDef"))) << "no number: no room";
    EXPECT_EQ(f.pet->RoomOfNode(f.At("Room02Def")), f.rooms[1]);
}

TEST(Pet, WhenARoomCanBeVisited)
{
    struct VisitCase {
        const char* name;
        bool doorsClosed;
        bool petInside;
        bool patientTakesPet;
        const char* node;
        bool visit;
    };
    // Only room 2 is configured. NoSuchRoom sets every blocker on it, yet expects Room04Def to be
    // visitable, because that spot maps to no registered room. AnotherPet shows that an occupied
    // room refuses its Visitor spot as well.
    const VisitCase cases[] = {
        {"Open", false, false, true, "Room02Def", true},
        {"DoorsClosed", true, false, true, "Room02Def", false},
        {"AnotherPet", false, true, true, "Room02Visitor", false},
        {"PatientNotReady", false, false, false, "Room02Def", false},
        {"NotARoomSpot", false, false, true, "Hall", false},
        {"NoSuchRoom", true, true, false, "Room04Def", true},
    };
    for (const VisitCase& c : cases) {
        SCOPED_TRACE(c.name);
        PetFixture f;
        f.rooms[1]->doorsClosed = c.doorsClosed;
        // The other pet is made on a clip outside the scene. The room's field only has to hold
        // something.
        f.rooms[1]->pet = c.petInside ? TInfirmaryPet::Create(f.game, Vela::Clip::Create("Other")) : nullptr;
        f.rooms[1]->patientTakesPet = c.patientTakesPet;
        EXPECT_EQ(f.pet->CanVisit(f.At(c.node)), c.visit);
    }
}

TEST(Pet, WandersFromHomeAndSettlesWhereItCan)
{
    for (std::uint32_t seed : {2u, 5u, 11u}) {
        SCOPED_TRACE(seed);
        // Seeding before the fixture makes the pet's random choices repeat for each seed. All
        // three seeds must still end in room 2.
        Vela::SeedRand15(seed);
        PetFixture f;
        f.rooms[2]->doorsClosed = true;
        // A home on a Visitor spot places the pet inside room 1, with its clip under that room's
        // Visitor clip.
        f.pet->SetHome(f.At("Room01Visitor"));
        EXPECT_EQ(f.Layer(), "_root.Room01.Visitor");
        EXPECT_TRUE(f.pet->IsInside());
        // Fails if the pet starts walking within the first 14.9 s.
        EXPECT_FALSE(f.RunUntil(14.9f, [&f] { return f.pet->IsWalking(); })) << "rests first";
        ASSERT_TRUE(f.RunUntil(60.0f, [&f] { return f.pet->IsSettled() && !f.pet->IsWalking(); }));
        EXPECT_EQ(f.rooms[1]->pet, f.pet) << "room 3's doors are closed";
        EXPECT_FALSE(f.rooms[2]->pet);
        EXPECT_EQ(f.Layer(), "_root.Room02.Visitor");
        EXPECT_EQ(f.pet->GetNode(), f.At("Room02Visitor"));

        f.pet->SendHome();
        EXPECT_FALSE(f.rooms[1]->pet);
        EXPECT_FALSE(f.pet->IsSettled());
        // Sent home, it gets an idle timer of at least 35 s, so it rests again once home.
        EXPECT_GE(f.pet->GetIdleTimer(), 35.0f);
        // The way home runs from x 200 through the hall to x 0, 200 units in all.
        ASSERT_TRUE(f.RunUntil(10.0f, [&f] { return !f.pet->IsWalking(); }));
        EXPECT_EQ(f.pet->GetNode(), f.At("Room01Visitor"));
        EXPECT_EQ(f.Layer(), "_root.Characters") << "left its room on the way";
    }
}

TEST(Pet, TurnsBackAtClosedDoors)
{
    // One fixed seed keeps the choice of spot, and the rest time checked below, the same each run.
    Vela::SeedRand15(9);
    PetFixture f;
    for (const auto& room : f.rooms)
        room->doorsClosed = true;
    f.pet->SetHome(f.At("Room01Visitor"));
    ASSERT_TRUE(f.RunUntil(30.0f, [&f] { return f.pet->IsWalking(); }));
    ASSERT_TRUE(f.RunUntil(10.0f, [&f] { return !f.pet->IsWalking(); }));
    const auto stop = f.pet->GetNode();
    // With every door closed, the pet stops at the Def spot outside room 2 or room 3, never
    // inside.
    EXPECT_TRUE(stop == f.At("Room02Def") || stop == f.At("Room03Def")) << stop->mName;
    // The rest after turning back lies between 1 and 5 s, with a small margin for frame steps.
    EXPECT_GE(f.pet->GetIdleTimer(), 1.0f);
    EXPECT_LE(f.pet->GetIdleTimer(), 5.01f);
    EXPECT_FALSE(f.pet->IsSettled());
    EXPECT_FALSE(f.pet->IsInside());
    EXPECT_TRUE(f.RunUntil(5.1f, [&f] { return f.pet->IsWalking(); })) << "tries another spot";
}

TEST(Pet, WithoutHomeOrRecord)
{
    PetFixture f;
    // Without a home, the pet never starts walking.
    EXPECT_FALSE(f.RunUntil(60.0f, [&f] { return f.pet->IsWalking(); }));
    // Sending home a pet that has no home leaves it standing.
    f.pet->SendHome();
    EXPECT_FALSE(f.pet->IsWalking());
    PetFixture noRecord("");
    EXPECT_FALSE(noRecord.pet);
}

} // namespace
