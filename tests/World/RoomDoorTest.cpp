// Sliding doors moving between their markers with queued requests, and rooms
// opening and closing all their doors as one request.
#include "Scene/Clip.h"
#include "Support/WorldTestSupport.h"
#include "World/TRoomBase.h"
#include "World/TSlidingDoor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A door clip named `name` whose image starts at x 50, with markers at x 100 (open) and 0 (close).
std::string DoorXml(const std::string& name)
{
    // Each + joins onto a std::string, and the image starts between the close marker at 0 and the
    // open marker at 100.
    return "<clip name=\"" + name + "\"><clip name=\"Image\" transx=\"50\"/><clip name=\"Open\" transx=\"100\"/>" +
           "<clip name=\"Close\" transx=\"0\"/></clip>";
}

struct DoorFixture {
    DoorFixture() : scene(TestSupport::WorldScene(DoorXml("BackDoor"))), clip(scene->GetClip("_root.BackDoor")) {}

    // Creating the door puts its image on the marker of the given state, so kClosed moves it from
    // 50 to 0.
    std::shared_ptr<TSlidingDoor> Make(int state) { return TSlidingDoor::Create(clip, nullptr, state); }
    float ImageX() const { return clip->FindChild("Image")->GetPosition().x; }

    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<Vela::Clip> clip;
};

// The image covers 30 per 0.1 s update: 30, 60, 90, and the fourth step, which would reach 120,
// stops on the open marker at 100 and only then runs the callback.
TEST(SlidingDoor, OpensAtItsSpeedFromWhereTheImageIs)
{
    DoorFixture f;
    const auto door = f.Make(TDoorBase::kClosed);
    EXPECT_EQ(f.ImageX(), 0.0f) << "Init puts the image on the marker of its state";
    int done = 0;
    door->Open([&done] { ++done; });
    for (int i = 0; i < 3; ++i)
        door->Update(0.1f);
    EXPECT_TRUE(door->IsOpening());
    EXPECT_NEAR(f.ImageX(), 90.0f, 1e-3f);
    EXPECT_EQ(done, 0);
    door->Update(0.1f);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(f.ImageX(), 100.0f);
    EXPECT_EQ(done, 1);

    door->Close([&done] { ++done; });
    // One second covers far more than the 100 between markers, so the close finishes in this
    // single update.
    door->Update(1.0f);
    EXPECT_TRUE(door->IsClosed()) << "one long update gets there at once";
    EXPECT_EQ(done, 2);
}

// The 1 s update opens the door and serves both open requests, A then C, past the close request B,
// which alone stays queued until the next update closes the door.
TEST(SlidingDoor, ReachingAnEndServesEveryRequestOfThatKind)
{
    DoorFixture f;
    const auto door = f.Make(TDoorBase::kClosed);
    std::vector<std::string> log;
    door->Open([&log] { log.push_back("A"); });
    door->Close([&log] { log.push_back("B"); });
    door->Open([&log] { log.push_back("C"); });
    door->Update(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(door->HasCloseRequest());
    door->Update(1.0f);
    EXPECT_TRUE(door->IsClosed());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C", "B"}));
}

TEST(SlidingDoor, RequestsQueuedByCallbacksAreKept)
{
    DoorFixture f;
    const auto door = f.Make(TDoorBase::kClosed);
    std::vector<std::string> log;
    door->Open([&] {
        log.push_back("first");
        door->Open([&log] { log.push_back("again"); });
        door->Close([&log] { log.push_back("closed"); });
    });
    door->Update(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(door->GetRequestCount(), 2u) << "both requests a callback queued wait for later updates";
    // A zero-length update serves the queued open request because the door already stands open;
    // the close still needs time to move the image.
    door->Update(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "again"}));
    door->Update(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "again", "closed"}));
    EXPECT_TRUE(door->IsClosed());
}

TEST(SlidingDoor, SpeedStateJumpsAndLocks)
{
    DoorFixture f;
    const auto door = f.Make(TDoorBase::kOpen);
    // Zero and negative speeds both come back as 0.01, the lowest speed kept.
    for (const float speed : {0.0f, -5.0f}) {
        door->SetSpeed(speed);
        EXPECT_FLOAT_EQ(door->GetSpeed(), 0.01f);
    }
    // SetState jumps: the image lands on the close marker without any update.
    door->SetState(TDoorBase::kClosed);
    EXPECT_TRUE(door->IsClosed());
    EXPECT_EQ(f.ImageX(), 0.0f);
    EXPECT_EQ(door->GetRequestCount(), 0u);

    // Locked, SetState stores the state but leaves the image and queues an open request; after
    // Unlock a zero-length update moves the image to the open marker and empties the queue.
    door->Lock();
    door->SetState(TDoorBase::kOpen);
    EXPECT_TRUE(door->IsOpen()) << "the state is stored";
    EXPECT_EQ(f.ImageX(), 0.0f) << "a locked door does not move";
    EXPECT_TRUE(door->HasOpenRequest());
    door->Unlock();
    door->Update(0.0f);
    EXPECT_EQ(f.ImageX(), 100.0f);
    EXPECT_EQ(door->GetRequestCount(), 0u);
}

// The gate has no Close marker and its markers carry no positions, so the open request is never
// answered, not even after 10 s.
TEST(SlidingDoor, ADoorWithoutMarkersNeverMoves)
{
    const auto scene =
        TestSupport::WorldScene("<clip name=\"Gate\"><clip name=\"Image\"/><clip name=\"Open\"/></clip>");
    const auto door = TSlidingDoor::Create(scene->GetClip("_root.Gate"), nullptr, TDoorBase::kClosed);
    bool called = false;
    door->Open([&called] { called = true; });
    door->Update(10.0f);
    EXPECT_TRUE(door->IsClosed());
    EXPECT_FALSE(called);
    const auto orphan = TSlidingDoor::Create(nullptr, nullptr, TDoorBase::kOpen);
    orphan->Update(1.0f);
    EXPECT_EQ(orphan->GetBaseName(), "");
}

// A trailing Door is cut from the name, leaving nothing for Door itself, but DoorDoor and DoorBack
// keep their whole names.
TEST(SlidingDoor, BaseNames)
{
    struct Case {
        const char* clip;
        const char* base;
    };
    const Case cases[] = {{"LeftDoor", "Left"}, {"BackDoor", "Back"}, {"Door", ""}, {"Back", "Back"},
                          {"DoorDoor", "DoorDoor"}, {"DoorBack", "DoorBack"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const auto scene = TestSupport::WorldScene(DoorXml(c.clip));
        const auto door = TSlidingDoor::Create(scene->GetClip(std::string("_root.") + c.clip), nullptr, 1);
        EXPECT_EQ(door->GetBaseName(), c.base);
    }
}

// Records its hooks and the points of its hit tests.
class LoggingRoom : public TRoomBase {
public:
    // Records the local point and always hits, so the test sees only how the room converts its
    // arguments.
    bool HitTestLocal(int x, int y) override
    {
        log.push_back("hit " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    std::vector<std::string> log;

protected:
    void OnDoorsOpening() override { log.push_back("opening"); }
    void OnDoorsClosing() override { log.push_back("closing"); }
    void OnDoorsOpened() override { log.push_back("opened"); }
    void OnDoorsClosed() override { log.push_back("closed"); }
};

struct RoomFixture {
    // Ward at (10,20) holds Room01 at (100,50), so the room clip sits at (110,70); Room01Doors and
    // Room01Overlay are siblings of the room clip, not children.
    RoomFixture()
        : scene(TestSupport::WorldScene(R"(<clip name="Ward" transx="10" transy="20">
              <clip name="Room01" transx="100" transy="50">)" +
                                        DoorXml("BackDoor") + DoorXml("SideDoor") + R"(<clip name="Bed"/>
                <clip name="Room"><clip name="Lamp"/><clip name="Bed"/></clip></clip>
              <clip name="Room01Doors"><clip name="Lamp"/></clip>
              <clip name="Room01Overlay"><clip name="Flowers"/></clip></clip>)"))
    {
        room = std::make_shared<LoggingRoom>();
        room->Init(room, nullptr, scene->GetClip("_root.Ward.Room01"), nullptr);
    }
    std::shared_ptr<TSlidingDoor> AddDoor(const std::string& name, int order, int state)
    {
        auto door = TSlidingDoor::Create(scene->GetClip("_root.Ward.Room01." + name), nullptr, state);
        room->AddDoor(door, order);
        return door;
    }

    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<LoggingRoom> room;
};

TEST(Room, WithoutUnlockedDoorsRequestsCompleteOnTheNextUpdate)
{
    // With no doors, or only a locked one, the room counts as both open and closed, OpenDoor by
    // name fails, and OpenDoors still runs its hooks and callback within one update.
    for (const bool lockedDoor : {false, true}) {
        SCOPED_TRACE(lockedDoor ? "only a locked door" : "no doors");
        RoomFixture f;
        if (lockedDoor)
            f.AddDoor("BackDoor", 0, TDoorBase::kClosed)->Lock();
        EXPECT_TRUE(f.room->AreDoorsOpen());
        EXPECT_TRUE(f.room->AreDoorsClosed());
        EXPECT_FALSE(f.room->OpenDoor("Back", {}));
        f.room->OpenDoors([&f] { f.room->log.push_back("callback"); });
        f.room->Update(0.1f);
        EXPECT_EQ(f.room->log, (std::vector<std::string>{"opening", "opened", "callback"}));
    }
}

// Adjacent open requests A and B complete as one batch; the close request C follows as a separate
// step.
TEST(Room, AdjacentRequestsOfOneDirectionCompleteTogether)
{
    RoomFixture f;
    const auto back = f.AddDoor("BackDoor", 0, TDoorBase::kClosed);
    const auto side = f.AddDoor("SideDoor", 1, TDoorBase::kClosed);
    std::vector<std::string> done;
    f.room->OpenDoors([&done] { done.push_back("A"); });
    f.room->OpenDoors([&done] { done.push_back("B"); });
    f.room->CloseDoors([&done] { done.push_back("C"); });
    f.room->Update(0.0f);
    EXPECT_TRUE(f.room->IsOpeningDoors());
    EXPECT_TRUE(done.empty());
    f.room->Update(1.0f);
    // The 1 s update carries both doors onto their markers, but A and B complete only on the
    // update after it.
    f.room->Update(0.0f);
    EXPECT_TRUE(f.room->AreDoorsOpen());
    EXPECT_EQ(done, (std::vector<std::string>{"A", "B"}));
    f.room->Update(0.0f);
    EXPECT_TRUE(f.room->IsClosingDoors());
    f.room->Update(1.0f);
    f.room->Update(0.0f);
    EXPECT_EQ(done, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(back->IsClosed() && side->IsClosed());
}

TEST(Room, ARequestQueuedByACallbackWaitsForTheNextUpdate)
{
    RoomFixture f;
    int served = 0;
    // The callback queues itself again; since that request waits for the next update, each update
    // here serves one request and leaves one queued.
    std::function<void()> again = [&] {
        ++served;
        f.room->OpenDoors(again);
    };
    f.room->OpenDoors(again);
    f.room->Update(0.0f);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(f.room->GetRequestCount(), 1u);
    f.room->Update(0.0f);
    EXPECT_EQ(served, 2);
}

TEST(Room, SingleDoorsByName)
{
    RoomFixture f;
    const auto back = f.AddDoor("BackDoor", 0, TDoorBase::kOpen);
    bool atOnce = false;
    // Back finds the door of the BackDoor clip, and as that door is already open the callback runs
    // before OpenDoor returns.
    EXPECT_TRUE(f.room->OpenDoor("Back", [&atOnce] { atOnce = true; }));
    EXPECT_TRUE(atOnce) << "an open door answers at once";
    bool closed = false;
    EXPECT_TRUE(f.room->CloseDoor("Back", [&closed] { closed = true; }));
    EXPECT_FALSE(closed);
    f.room->Update(1.0f);
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.room->FindDoor("Back"), back);
    EXPECT_FALSE(f.room->FindDoor("Side"));
    EXPECT_FALSE(f.room->CloseDoor("Side", {}));
}

TEST(Room, DoorsKeepDescendingOrderAndTakeTheDoorsState)
{
    RoomFixture f;
    std::vector<std::shared_ptr<TDoorBase>> added;
    for (const int order : {0, 5, 5, 2, -3}) {
        auto door = std::make_shared<TDoorBase>();
        door->Init(door, TDoorBase::kClosed, {}, nullptr);
        f.room->AddDoor(door, order);
        added.push_back(door);
    }
    std::vector<int> orders;
    for (const auto& entry : f.room->GetDoors())
        orders.push_back(entry.mOrder);
    // Doors sort by descending order, -3 is stored as 0, and equal orders keep their adding order,
    // so added[1] precedes added[2].
    EXPECT_EQ(orders, (std::vector<int>{5, 5, 2, 0, 0}));
    EXPECT_EQ(f.room->GetDoors()[0].mDoor, added[1]);
    EXPECT_EQ(f.room->GetDoors()[1].mDoor, added[2]);
    added[3]->Lock();
    // SetDoorsState writes to the room and to every door's tag, locked doors included, and moves
    // no door.
    f.room->SetDoorsState(7);
    EXPECT_EQ(f.room->GetDoorsState(), 7);
    for (const auto& door : added)
        EXPECT_EQ(door->GetTag(), 7) << "locked doors take the state too";
    EXPECT_TRUE(added[0]->IsClosed()) << "the doors state moves nothing";
}

TEST(Room, LayersAndTheirSearchOrder)
{
    RoomFixture f;
    // The layers are the room clip's siblings named after it plus Doors or Overlay; there is no
    // VeryOverlay sibling.
    EXPECT_EQ(f.room->GetDoorsClip(), f.scene->GetClip("_root.Ward.Room01Doors"));
    EXPECT_EQ(f.room->GetOverlayClip(), f.scene->GetClip("_root.Ward.Room01Overlay"));
    EXPECT_FALSE(f.room->GetVeryOverlayClip());
    struct Case {
        const char* path;
        const char* found;
    };
    // Paths resolve from the room clip or one of its layers: Lamp is no direct child of Room01, so
    // it comes from Room01Doors, while Room.Lamp resolves inside the room.
    const Case cases[] = {{"Bed", "_root.Ward.Room01.Bed"},
                          {"Lamp", "_root.Ward.Room01Doors.Lamp"},
                          {"Flowers", "_root.Ward.Room01Overlay.Flowers"},
                          {"Room.Lamp", "_root.Ward.Room01.Room.Lamp"},
                          {"Missing", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto clip = f.room->FindLayerClip(c.path);
        EXPECT_EQ(clip ? clip->GetFullPath() : "", c.found);
    }
}

TEST(Room, HitTestsAreRelativeToTheRoomClip)
{
    RoomFixture f;
    // Both tests subtract the room clip's world position (110,70): (115,75) reaches HitTestLocal
    // as 5,5 and (110,70) as 0,0.
    EXPECT_TRUE(f.room->HitTest(115, 75));
    EXPECT_TRUE(f.room->HitTestFull(110, 70));
    EXPECT_EQ(f.room->log, (std::vector<std::string>{"hit 5,5", "hit 0,0"}));
    TRoomBase plain;
    EXPECT_FALSE(plain.HitTest(0, 0)) << "a room without clip is never hit";
}

} // namespace
