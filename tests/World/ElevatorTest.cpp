// Elevators: set-up from the level scene, calls and rides served in their
// fixed order with the doors opening and closing, boarding and leaving, and a
// car that has nothing left to serve in its direction stopping to choose again.
#include "Engine/Config/TConfig.h"
#include "Scene/Clip.h"
#include "Support/LevelConfigFixtures.h"
#include "Support/WorldTestSupport.h"
#include "World/TElevator.h"
#include "World/TSlidingDoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ClipPtr = std::shared_ptr<Vela::Clip>;

// Every update in these tests advances 0.05 s. At the default lift speed of 280 units per second,
// that moves the car 14 units per update, so a 200-unit floor gap takes 15 updates to cover.
constexpr float kStep = 0.05f;

// A shaft of four floors 200 units apart (floor 0 lowest, at y 500) with
// doors on floor 0, and a car of `slots` places; riders live in "Characters".
std::string ShaftXml(int slots, const std::string& name = "ElevatorShaft00")
{
    // Each place is a child clip named Slot0, Slot1 and so on. The Seat child is not counted as a
    // place: with two slots, the set-up test expects exactly two places.
    std::string car = "<clip name=\"Elevator\">";
    for (int i = 0; i < slots; ++i)
        car += "<clip name=\"Slot" + std::to_string(i) + "\"/>";
    car += "<clip name=\"Seat\"/></clip>";
    // The door's Open marker is shifted 20 units left of its Close marker. Only Floor00 gets a
    // door, so only floor 0 has doors.
    const std::string door = "<clip name=\"LeftDoor\"><clip name=\"Image\"/><clip name=\"Open\" transx=\"-20\"/>"
                             "<clip name=\"Close\"/></clip>";
    // The floors are listed out of order and their y falls as the number rises. The set-up test
    // expects them sorted by number. "Fl" and "FloorX" carry no readable number and must be
    // skipped. "Characters" is a sibling of the shaft under the root.
    return "<clip name=\"" + name + "\"><clip name=\"Floor02\" transy=\"100\"/><clip name=\"Floor00\" transy=\"500\">" +
           door + "</clip><clip name=\"Floor01\" transy=\"300\"/><clip name=\"Floor03\" transy=\"-100\"/>" +
           "<clip name=\"Fl\"/><clip name=\"FloorX\"/>" + car + "</clip>" +
           "<clip name=\"Characters\"><clip name=\"Nurse\"/><clip name=\"Doctor\"/><clip name=\"Porter\"/></clip>";
}

// Builds a level whose shaft record gives Width 80 and Height 120. Any extra records, such as the
// speed record in the last test, are appended through `variables`.
struct ElevatorFixture {
    explicit ElevatorFixture(int slots, const std::string& variables = "")
        : game(TestSupport::WorldGame::Make(TestSupport::WorldScene(
              ShaftXml(slots), "<struct name=\"ElevatorShaft00\" Width=\"80\" Height=\"120\"/>" + variables)))
    {
        // The level config is read from the scene before the elevator is created, so records added
        // through `variables` are part of it.
        game->config = LevelConfigFixtures::LoadConfig(game->screen->GetScene());
        elevator = TElevator::Create("ElevatorShaft00", game);
    }
    ClipPtr Rider(const std::string& name) const
    {
        return game->screen->GetScene()->GetClip("_root.Characters." + name);
    }
    // Floor 0 sits at y 500 and floor 1 at y 300, so a car moving up has a falling y.
    float CarY() const { return elevator->GetCarClip()->GetPosition().y; }
    // Updates until the predicate holds; false after `limit` updates.
    template <class Predicate>
    bool RunUntil(Predicate done, int limit = 400)
    {
        // The predicate is checked before each update, so a condition that already holds costs no
        // update. The default 400 updates are 20 simulated seconds.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            elevator->Update(kStep);
        }
        // One last check, so that the final update of the limit can still count.
        return done();
    }
    TElevator::ElevatorCallback Note(const std::string& what)
    {
        // Captures the fixture by pointer, so the fixture must outlive every request that holds
        // this callback.
        return [this, what](const std::shared_ptr<TElevator>& car, int floor) {
            // The callback must be handed the very elevator it was registered on.
            EXPECT_EQ(car, elevator);
            log.push_back(what + "@" + std::to_string(floor));
        };
    }

    std::shared_ptr<TestSupport::WorldGame> game;
    std::shared_ptr<TElevator> elevator;
    std::vector<std::string> log;
};

TEST(Elevator, SetUpReadsFloorsCarAndPlaces)
{
    ElevatorFixture f(2);
    const auto& floors = f.elevator->GetFloors();
    ASSERT_EQ(floors.size(), 4u) << "clips without a floor number are skipped";
    EXPECT_EQ(floors[0].mNumber, 0);
    EXPECT_EQ(floors[3].mNumber, 3);
    EXPECT_TRUE(floors[0].mLeftDoor);
    EXPECT_TRUE(floors[0].mLeftDoor->IsOpen()) << "the doors where the car stands start open";
    EXPECT_FALSE(floors[1].mLeftDoor);
    EXPECT_EQ(f.elevator->GetCarSlots().size(), 2u);
    EXPECT_EQ(f.elevator->GetWidth(), 80);
    EXPECT_EQ(f.elevator->GetHeight(), 120);
    EXPECT_EQ(f.elevator->GetCurrentFloorNumber(), 0);
    EXPECT_EQ(f.CarY(), 500.0f);
    // HasFreeSlots asks whether that many places are free. Asking for 0 gives false, and asking
    // for 3 exceeds the two places.
    EXPECT_FALSE(f.elevator->HasFreeSlots(0));
    EXPECT_TRUE(f.elevator->HasFreeSlots(2));
    EXPECT_FALSE(f.elevator->HasFreeSlots(3));
}

TEST(Elevator, IncompleteShaftsDoNothing)
{
    struct Case {
        const char* name;
        std::string root;
        std::string variables;
    };
    // This record has no Width or Height; each case differs from a full shaft only by what it
    // leaves out.
    const std::string variable = "<struct name=\"ElevatorShaft00\"/>";
    const Case cases[] = {
        {"NoVariable", ShaftXml(1), ""},
        {"NoShaftClip", "<clip name=\"Other\"/>", variable},
        {"NoFloors", "<clip name=\"ElevatorShaft00\"><clip name=\"Elevator\"><clip name=\"Slot\"/></clip></clip>",
         variable},
        {"NoCar", "<clip name=\"ElevatorShaft00\"><clip name=\"Floor00\"/></clip>", variable},
        {"NoPlaces", "<clip name=\"ElevatorShaft00\"><clip name=\"Floor00\"/><clip name=\"Elevator\"/></clip>",
         variable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto game = TestSupport::WorldGame::Make(TestSupport::WorldScene(c.root, c.variables));
        // Create returns an object even for a broken shaft; the lines below use it without a null
        // check.
        const auto elevator = TElevator::Create("ElevatorShaft00", game);
        EXPECT_TRUE(elevator->GetFloors().empty());
        EXPECT_FALSE(elevator->HasFreeSlots(1));
        bool called = false;
        elevator->Call(0, 0, [&called](const std::shared_ptr<TElevator>&, int) { called = true; });
        // A call on a shaft without floors is not queued.
        EXPECT_EQ(elevator->GetRequestCount(), 0u);
        elevator->Update(1.0f);
        EXPECT_FALSE(called);
    }
    // A null game also yields an empty elevator rather than a null pointer.
    EXPECT_TRUE(TElevator::Create("ElevatorShaft00", nullptr)->GetFloors().empty());
}

TEST(Elevator, ACallClosesTheDoorsMovesTheCarAndOpensOnArrival)
{
    ElevatorFixture f(2);
    f.elevator->Call(1, 0, f.Note("call"));
    // The car stands at floor 0 with its doors open, so the first update after a call starts
    // closing them.
    f.elevator->Update(kStep);
    EXPECT_EQ(f.elevator->GetState(), TElevator::kClosing);
    ASSERT_TRUE(f.RunUntil([&] { return f.elevator->GetState() == TElevator::kMovingUp; }));
    EXPECT_TRUE(f.elevator->GetFloors()[0].mLeftDoor->IsClosed());
    // 200 units at the default 280 per second take a little over 0.71 s (15
    // updates); the update after that finds the floor without doors open.
    int updates = 0;
    while (f.log.empty() && updates < 100) {
        f.elevator->Update(kStep);
        ++updates;
    }
    // The 15 moving updates plus the one arrival update.
    EXPECT_EQ(updates, 16);
    EXPECT_EQ(f.log, (std::vector<std::string>{"call@1"}));
    // Asserted exactly, so the car ends on the floor's y rather than past it.
    EXPECT_EQ(f.CarY(), 300.0f);
    // The car reaches kAtFloor even though floor 1 has no doors to open.
    EXPECT_EQ(f.elevator->GetState(), TElevator::kAtFloor);
}

TEST(Elevator, ACallWhereTheCarStandsIsServedAtOnce)
{
    ElevatorFixture f(2);
    f.elevator->Call(0, 0, f.Note("call"));
    // Served in this same update; the doors, already open, stay open.
    f.elevator->Update(kStep);
    EXPECT_EQ(f.log, (std::vector<std::string>{"call@0"}));
    EXPECT_TRUE(f.elevator->GetFloors()[0].mLeftDoor->IsOpen());
}

TEST(Elevator, AMovingCarStopsForRidersAndForCallersWithRoom)
{
    struct Case {
        const char* name;
        bool rideAtTwo;
        bool callAtTwo;
        bool fullCar;
        int firstStop;
    };
    // The car heads for floor 3. Floor 2 lies on the way up, so the car stops there for a rider's
    // ride or for a caller it has room for. A full one-place car passes the caller and stops first
    // at 3.
    const Case cases[] = {
        {"RideToTwo", true, false, false, 2},
        {"CallAtTwoWithRoom", false, true, false, 2},
        {"CallAtTwoWithFullCar", false, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElevatorFixture f(1);
        if (c.fullCar) {
            // Enter returns the index of the first place taken. The Nurse fills the only place.
            ASSERT_EQ(f.elevator->Enter(f.Rider("Nurse"), 1), 0);
            f.elevator->RequestRide(3, 0, f.Note("ride"));
        } else {
            f.elevator->Call(3, 0, f.Note("call"));
        }
        // One update with only the floor-3 request queued, before the floor-2 request is added.
        f.elevator->Update(kStep);
        if (c.rideAtTwo)
            f.elevator->RequestRide(2, 0, f.Note("ride"));
        if (c.callAtTwo)
            f.elevator->Call(2, 0, f.Note("call"));
        ASSERT_TRUE(f.RunUntil([&] { return !f.log.empty(); }));
        // Compares the floor after the '@' of the first entry logged.
        EXPECT_EQ(f.log.front().substr(f.log.front().find('@') + 1), std::to_string(c.firstStop));
    }
}

TEST(Elevator, AFullCarServesItsRidersFirst)
{
    ElevatorFixture f(1);
    // Brings the car to floor 1 first, so the caller above and the rider's goal below pull in
    // opposite directions.
    f.elevator->Call(1, 0, f.Note("fetch"));
    ASSERT_TRUE(f.RunUntil([&] { return !f.log.empty(); }));
    f.elevator->Call(2, 0, f.Note("call"));
    ASSERT_EQ(f.elevator->Enter(f.Rider("Nurse"), 1), 0);
    f.elevator->RequestRide(0, 0, f.Note("ride"));
    f.elevator->Update(kStep);
    ASSERT_TRUE(f.RunUntil([&] { return f.elevator->GetState() == TElevator::kMovingUp ||
                                        f.elevator->GetState() == TElevator::kMovingDown; }));
    // With its only place taken, the car goes down for its rider instead of up for the caller.
    EXPECT_EQ(f.elevator->GetState(), TElevator::kMovingDown);
}

TEST(Elevator, RidersGetOutBeforeWaitingCharactersGetIn)
{
    ElevatorFixture f(1);
    const auto nurse = f.Rider("Nurse");
    const auto doctor = f.Rider("Doctor");
    ASSERT_EQ(f.elevator->Enter(nurse, 1), 0);
    f.elevator->Call(2, 0, [&](const std::shared_ptr<TElevator>& car, int floor) {
        f.log.push_back("call@" + std::to_string(floor));
        // The call callback runs after the ride callback has emptied place 0, so the Doctor gets
        // that place.
        EXPECT_EQ(car->Enter(doctor, 1), 0) << "the place the rider freed";
    });
    f.elevator->RequestRide(2, 0, [&](const std::shared_ptr<TElevator>& car, int floor) {
        f.log.push_back("ride@" + std::to_string(floor));
        // Leave(0, false) frees the place at this floor, with the car stopped.
        EXPECT_TRUE(car->Leave(0, false));
    });
    ASSERT_TRUE(f.RunUntil([&] { return f.log.size() == 2; }));
    // The call was queued first, yet the ride is served first at the shared floor.
    EXPECT_EQ(f.log, (std::vector<std::string>{"ride@2", "call@2"}));
    EXPECT_EQ(f.elevator->GetCarSlots()[0].mOccupant, doctor);
    // The rider who left is put back under Characters.
    EXPECT_EQ(nurse->GetParent(), f.game->screen->GetScene()->GetClip("_root.Characters"));
}

TEST(Elevator, RequestsAtTheStandingFloorRunInQueueOrder)
{
    ElevatorFixture f(2);
    f.elevator->Call(0, 0, f.Note("call"));
    f.elevator->RequestRide(0, 0, f.Note("ride"));
    // Floor 9 is not in the shaft.
    f.elevator->RequestRide(9, 0, f.Note("nowhere"));
    EXPECT_EQ(f.elevator->GetRequestCount(), 2u) << "a floor the shaft does not have is ignored";
    f.elevator->Update(kStep);
    // Both requests for the standing floor are served within one update, in the order they were
    // queued.
    EXPECT_EQ(f.log, (std::vector<std::string>{"call@0", "ride@0"}));
}

TEST(Elevator, BoardingAndLeaving)
{
    ElevatorFixture f(3);
    const auto nurse = f.Rider("Nurse");
    const auto doctor = f.Rider("Doctor");
    const auto characters = nurse->GetParent();
    // The second argument is the number of places taken. The Nurse takes two of the three and gets
    // index 0.
    EXPECT_EQ(f.elevator->Enter(nurse, 2), 0);
    EXPECT_EQ(f.elevator->Enter(nurse, 1), -1) << "already aboard";
    EXPECT_EQ(f.elevator->Enter(doctor, 2), -1) << "one place left";
    // Boarding reparents the rider into the clip of its first place and sets its x to 0.
    EXPECT_EQ(nurse->GetParent(), f.elevator->GetCarSlots()[0].mClip);
    EXPECT_EQ(nurse->GetPosition().x, 0.0f);
    // A placeholder named rider name plus shaft name takes the rider's index among its old
    // siblings.
    EXPECT_EQ(characters->GetChildAt(0)->GetName(), "NurseElevatorShaft00") << "the placeholder keeps the place";
    // Leave succeeds only at index 0, the start of the Nurse's places; index 7 is out of range
    // even when forced.
    EXPECT_FALSE(f.elevator->Leave(1, false)) << "only the first place releases";
    EXPECT_FALSE(f.elevator->Leave(2, false));
    EXPECT_FALSE(f.elevator->Leave(7, true));
    EXPECT_TRUE(f.elevator->Leave(0, false));
    // All three places are free again, so leaving freed both of the Nurse's places.
    EXPECT_TRUE(f.elevator->HasFreeSlots(3));
    EXPECT_EQ(characters->GetChildAt(0), nurse) << "back in its place among its siblings";
    EXPECT_EQ(characters->IndexOfChild("NurseElevatorShaft00"), -1);

    ASSERT_EQ(f.elevator->Enter(doctor, 1), 0);
    // An empty callback is accepted for a ride.
    f.elevator->RequestRide(3, 0, {});
    ASSERT_TRUE(f.RunUntil([&] { return f.elevator->GetState() == TElevator::kMovingUp; }));
    EXPECT_FALSE(f.elevator->Leave(0, false)) << "not while the car moves";
    EXPECT_EQ(f.elevator->Enter(nurse, 1), -1);
    // With true as the second argument, Leave works even while the car moves, where false was
    // refused just above.
    EXPECT_TRUE(f.elevator->Leave(0, true));
    EXPECT_EQ(doctor->GetParent(), characters);
}

TEST(Elevator, ARefusedEntryLeavesNoPlaceholder)
{
    ElevatorFixture f(1);
    const auto porter = f.Rider("Porter");
    // The only place already holds a clip of the rider's name.
    f.elevator->GetCarSlots()[0].mClip->AddChildWithContent(nullptr, "Porter");
    const auto characters = porter->GetParent();
    const std::size_t before = characters->GetChildCount();
    // The entry is refused, and it is rolled back: no placeholder is left behind, the rider keeps
    // its parent, and the place stays free.
    EXPECT_EQ(f.elevator->Enter(porter, 1), -1);
    EXPECT_EQ(characters->GetChildCount(), before);
    EXPECT_EQ(porter->GetParent(), characters);
    EXPECT_TRUE(f.elevator->HasFreeSlots(1));
}

TEST(Elevator, AFullCarThatPassedItsCallerStopsInsteadOfRunningOn)
{
    ElevatorFixture f(1);
    const auto nurse = f.Rider("Nurse");
    ASSERT_EQ(f.elevator->Enter(nurse, 1), 0);
    // Like a character, the caller calls again while the car is full.
    TElevator::ElevatorCallback caller = [&](const std::shared_ptr<TElevator>& car, int floor) {
        if (!car->HasFreeSlots(1)) {
            car->Call(floor, 0, caller);
            return;
        }
        f.log.push_back("call@" + std::to_string(floor));
    };
    f.elevator->Call(2, 0, caller);
    ASSERT_TRUE(f.RunUntil([&] { return f.elevator->GetState() == TElevator::kMovingUp; }));
    // Ten simulated seconds, enough for a car that kept running to leave floor 2.
    for (int i = 0; i < 200; ++i)
        f.elevator->Update(kStep);
    EXPECT_NE(f.elevator->GetState(), TElevator::kMovingUp);
    EXPECT_NE(f.elevator->GetState(), TElevator::kMovingDown);
    // The full car parks at the caller's floor instead of shuttling past it.
    EXPECT_EQ(f.elevator->GetCurrentFloorNumber(), 2);
    // The caller never logs, because each visit finds the car full and it calls again.
    EXPECT_TRUE(f.log.empty());
    // Once the rider is out, the waiting caller is served.
    f.elevator->Leave(0, true);
    ASSERT_TRUE(f.RunUntil([&] { return !f.log.empty(); }));
    // The repeated call still waiting at floor 2 is served once the place is free.
    EXPECT_EQ(f.log.front(), "call@2");
}

TEST(Elevator, SpeedsComeFromTheRecordOfTheShaftNumber)
{
    struct Case {
        const char* name;
        int number;
    };
    // Only exactly two digits after "ElevatorShaft" give a shaft number. One digit, three digits,
    // letters or another name all give 0.
    const Case names[] = {{"ElevatorShaft03", 3}, {"ElevatorShaft3", 0}, {"ElevatorShaftXY", 0},
                          {"ElevatorShaft123", 0}, {"Lift", 0}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        const std::string variable = std::string("<struct name=\"") + c.name + "\"/>";
        const auto game = TestSupport::WorldGame::Make(TestSupport::WorldScene(ShaftXml(1, c.name), variable));
        EXPECT_EQ(TElevator::Create(c.name, game)->GetShaftNumber(), c.number);
    }
    // A fast record moves the car 200 units in one update; without a record the defaults apply.
    for (const bool fast : {true, false}) {
        // The record for shaft 0 is named Elevator0Cfg. At LiftSpeed 4000, one 0.05 s update moves
        // the car 200 units, exactly one floor gap.
        ElevatorFixture f(1, fast ? "<struct name=\"Elevator0Cfg\" LiftSpeed=\"4000\" DoorSpeed=\"4000\"/>" : "");
        f.elevator->Call(1, 0, f.Note("call"));
        ASSERT_TRUE(f.RunUntil([&] { return f.elevator->GetState() == TElevator::kMovingUp; }));
        f.elevator->Update(kStep);
        // At the default speed, one update moves the car only 14 units, so it still counts as
        // floor 0.
        EXPECT_EQ(f.elevator->GetCurrentFloorNumber(), fast ? 1 : 0);
    }
}

} // namespace
