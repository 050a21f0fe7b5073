// Patient rooms: loading from the level scene, room numbers, masks and the
// over object, hit tests of single and double rooms, request bubbles with
// their sounds and bars, flowers and the water splash, visiting pets.
#include "Game/TInfirmaryProgressBar.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Scene/Graph.h"
#include "Support/WardTestSupport.h"
#include "World/TRequestSource.h"

#include <gtest/gtest.h>

namespace {

using ClipPtr = std::shared_ptr<Vela::Clip>;

// Builds a bar clip whose Progress child holds a Bar, next to an Icon. Each full room uses two of
// these, named ProgressBar and AlarmProgressBar.
std::string BarXml(const std::string& name)
{
    return "<clip name='" + name + "'><clip name='Progress'><clip name='Bar'/></clip><clip name='Icon'/></clip>";
}

// Builds a room clip at the given x with y fixed at 100. With full set to false the clip has no
// children, which is how Room13 becomes a room without features. A full room gets a door, a
// Request clip that already holds Background and Hint, a Patient at 10,20, Health, Item, Flowers
// (hidden at first), both masks and both bars.
std::string RoomXml(const std::string& name, int x, bool full)
{
    std::string xml = "<clip name='" + name + "' transx='" + std::to_string(x) + "' transy='100'>";
    if (full)
        xml += "<clip name='LeftDoor'/><clip name='Request'><clip name='Background'/><clip name='Hint'/></clip>"
               "<clip name='Patient' transx='10' transy='20'/><clip name='Health'/><clip name='Item'/>"
               "<clip name='Flowers' visible='false'/><clip name='DarkMask'/><clip name='BrightMask'/>" +
               BarXml("ProgressBar") + BarXml("AlarmProgressBar");
    return xml + "</clip>";
}

// Library clips passed as the scene's third argument. Chart and LaundryOut each have an Item and a
// Request child; Heal has only a Request.
const char* const kRoomLibrary = "<clip name='Items'><clip name='Chart'><clip name='Item'/><clip name='Request'/>"
                                 "</clip><clip name='LaundryOut'><clip name='Item'/><clip name='Request'/></clip>"
                                 "<clip name='Heal'><clip name='Request'/></clip></clip>"
                                 "<clip name='WaterSlpash'/>";

// The clip name is the same as the record name, so Create looks up a scene clip called name. Width
// and height give the area used by HitTest.
std::shared_ptr<TInfirmaryRoomConfig> RoomRecord(const std::string& name, int width, int height, int type = 0)
{
    auto record = std::make_shared<TInfirmaryRoomConfig>();
    record->mName = name;
    record->mClip = name;
    record->mWidth = width;
    record->mHeight = height;
    record->mType = type;
    return record;
}

struct RoomFixture {
    // Room12 is full and sits at x 100; Room13 is bare and sits at x 180. The Walk graph gives
    // Room12 a Def node and a Visitor node, but Room13 only a Def node. WaterSplash is the parent
    // that splashes are added under.
    RoomFixture()
        : ward(TestSupport::MakeWard(TestSupport::WorldScene(
              RoomXml("Room12", 100, true) + RoomXml("Room13", 180, false) +
                  "<clip name='Room12Over'/><clip name='WaterSplash'/>"
                  "<graph name='Walk'><node name='Floor02Room12Def' id='Room12Def' transx='140' transy='300'/>"
                  "<node name='Floor02Room12Visitor' id='Room12Visitor' transx='150' transy='300'/>"
                  "<node name='Floor02Room13Def' id='Room13Def' transx='220' transy='300'/></graph>",
              "", kRoomLibrary)))
    {
        scene = ward->screen->GetScene();
        room = TInfirmaryRoom::Create(ward, RoomRecord("Room12", 80, 60));
        other = TInfirmaryRoom::Create(ward, RoomRecord("Room13", 50, 60));
    }
    // Paths are taken relative to _root, so "Room12.Flowers" reads the visibility of
    // _root.Room12.Flowers.
    bool Shows(const std::string& path) const { return scene->GetClip("_root." + path)->IsVisible(); }
    std::shared_ptr<TInfirmaryRequest> Request(int type) const
    {
        // Makes a request with a null source and 0.0f as its last argument. Only the type changes
        // from test to test.
        return TInfirmaryRequest::Create(ward, nullptr, type, 0.0f);
    }

    std::shared_ptr<TestSupport::FakeWard> ward;
    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<TInfirmaryRoom> room;
    std::shared_ptr<TInfirmaryRoom> other;
};

TEST(InfirmaryRoom, LoadsItsLayersFromTheScene)
{
    RoomFixture f;
    ASSERT_TRUE(f.room);
    // The room number 12 is expected to come from the clip name Room12.
    EXPECT_EQ(f.room->GetNumber(), 12);
    EXPECT_EQ(f.room->GetDefinitionNumber(), 2) << "from the definition node's name, after \"Floor\"";
    ASSERT_TRUE(f.room->GetDefinition());
    EXPECT_EQ(f.room->GetDefinition()->mId, "Room12Def");
    ASSERT_TRUE(f.room->GetVisitorNode());
    EXPECT_EQ(f.room->GetDoors().size(), 1u);
    EXPECT_TRUE(f.room->GetProgressBar());
    EXPECT_FALSE(f.room->IsProgressBarActive());
    EXPECT_FALSE(f.room->IsAlarmActive());
    EXPECT_FALSE(f.Shows("Room12.Request.Hint"));
    EXPECT_TRUE(f.Shows("Room12.Request.Background"));
    EXPECT_FALSE(f.Shows("Room12Over"));
    EXPECT_EQ(f.room->GetVisitorClip(), f.room->GetPatientClip()) << "no Visitor layer: the patient's is used";

    // Room13 has no bar, masks or alarm layer. The calls that follow must return without error and
    // leave the alarm inactive.
    ASSERT_TRUE(f.other) << "a bare room clip is a room without features";
    EXPECT_EQ(f.other->GetStandClip(), f.other->GetClip());
    EXPECT_FALSE(f.other->GetProgressBar());
    f.other->ShowProgressBar(true);
    f.other->PlaySiren();
    f.other->SetLit(true);
    f.other->Update(0.1f);
    EXPECT_FALSE(f.other->IsAlarmActive());

    // The scene has no clip named Room99, so Create returns null instead of a room.
    EXPECT_FALSE(TInfirmaryRoom::Create(f.ward, RoomRecord("Room99", 10, 10))) << "no clip for the record";
}

TEST(InfirmaryRoom, MasksFollowOccupantLightAndHighlight)
{
    RoomFixture f;
    struct MaskCase {
        bool occupied;
        bool lit;
        bool highlighted;
        bool dark;
        bool bright;
    };
    // Each row reads occupied, lit, highlighted, then the expected dark and bright masks. Worked
    // through: an empty unlit room shows dark; an empty lit room shows bright; an occupied room
    // shows neither mask. The last row repeats the first with highlight on, and its masks stay the
    // same; highlight only toggles Room12Over.
    const MaskCase cases[] = {{false, false, false, true, false}, {false, true, false, false, true},
                              {true, false, false, false, false}, {true, true, true, false, false},
                              {false, false, true, true, false}};
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.occupied << c.lit << c.highlighted);
        // Any non-null pointer counts as an occupant, and nullptr empties the room.
        f.room->SetOccupant(c.occupied ? std::make_shared<int>(1) : nullptr);
        f.room->SetLit(c.lit);
        f.room->SetHighlighted(c.highlighted);
        EXPECT_EQ(f.Shows("Room12.DarkMask"), c.dark);
        EXPECT_EQ(f.Shows("Room12.BrightMask"), c.bright);
        EXPECT_EQ(f.Shows("Room12Over"), c.highlighted);
    }
}

TEST(InfirmaryRoom, DoubleRoomIsHitAsOneArea)
{
    RoomFixture f;
    // Room12 spans x 100..179, Room13 x 180..229, both y 100..159.
    EXPECT_TRUE(f.room->HitTest(100, 100));
    EXPECT_FALSE(f.room->HitTest(180, 100));
    // Before pairing, HitTestFull covers only the room's own area, so 200,120 (inside Room13)
    // misses Room12.
    EXPECT_FALSE(f.room->HitTestFull(200, 120)) << "no pair yet";
    // Linking from one side is enough: the other room reports the pair back. After that,
    // HitTestFull on either room covers both areas.
    f.room->SetPairRoom(f.other);
    EXPECT_EQ(f.other->GetPairRoom(), f.room);
    EXPECT_TRUE(f.room->HitTestFull(200, 120));
    EXPECT_TRUE(f.other->HitTestFull(120, 120));
    // 230 is 180+50, one past Room13's right edge. The next check, 99, is one left of Room12's
    // left edge, so both miss.
    EXPECT_FALSE(f.room->HitTestFull(230, 120));
    EXPECT_FALSE(f.room->HitTestFull(99, 120));

    // Unlinking is done only through Room12, yet Room13 loses its pair and its wider hit area as
    // well.
    f.room->SetPairRoom(nullptr);
    EXPECT_FALSE(f.other->GetPairRoom()) << "unlinking clears both sides";
    EXPECT_FALSE(f.other->HitTestFull(120, 120));
}

TEST(InfirmaryRoom, RequestBubblesSoundsAndBars)
{
    RoomFixture f;
    const auto chart = f.Request(4);
    chart->SetVisible(true);
    // The same request is shown twice. The Request clip starts with Background and Hint (2
    // children), and gains only one bubble, giving 3. One sound and one particle are fired.
    f.room->ShowRequest(chart, false);
    f.room->ShowRequest(chart, false);
    EXPECT_EQ(f.scene->GetClip("_root.Room12.Request")->GetChildCount(), 3u) << "one bubble for the same request";
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_NEW_REQUEST"), 1);
    ASSERT_EQ(f.ward->screen->fired.size(), 1u);
    EXPECT_EQ(f.ward->screen->fired[0], "_root.Room12.RequestParticle.NewRequestParticle");
    // Hiding removes the bubble, so the count goes back to the 2 fixed children.
    f.room->HideRequest(chart);
    EXPECT_EQ(f.scene->GetClip("_root.Room12.Request")->GetChildCount(), 2u);
    EXPECT_FALSE(f.room->GetShownRequest());

    const auto laundry = f.Request(8);
    // Type 8, which the test calls laundry, is shown deferred yet still plays the sound. It fires
    // the laundry particle and places an item under the room's Item clip. Hiding it empties Item
    // again.
    f.room->ShowRequest(laundry, true);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_NEW_REQUEST"), 2) << "laundry is announced even deferred";
    EXPECT_EQ(f.ward->screen->fired.back(), "_root.Room12.RequestParticle.NewLaundryParticle");
    EXPECT_EQ(f.scene->GetClip("_root.Room12.Item")->GetChildCount(), 1u) << "the laundry lies on the bed";
    f.room->HideRequest(laundry);
    EXPECT_EQ(f.scene->GetClip("_root.Room12.Item")->GetChildCount(), 0u);

    // A deferred bubble shows once the service bar has filled.
    const auto visit = f.Request(4);
    visit->SetServiceTime(10.0f);
    // The request is deferred, so no bubble and no sound yet. ShowProgressBar starts the service
    // bar that the room then follows.
    f.room->ShowRequest(visit, true);
    f.room->ShowProgressBar(true);
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_NEW_REQUEST"), 2) << "other deferred requests stay silent";
    visit->Update(0.0f);
    visit->Update(5.0f);
    f.room->Update(0.0f);
    // 5 s of a 10 s service time gives the bar a reading of 5/10 = 0.5.
    EXPECT_NEAR(f.room->GetProgressBar()->GetValue(), 0.5f, 1e-4f);
    EXPECT_TRUE(f.room->IsRequestPending());
    // This brings the total to 9.95 s. After it, the test expects the bubble to have shown, the
    // bar to be inactive and a third new-request sound played.
    visit->Update(4.95f);
    f.room->Update(0.0f);
    EXPECT_FALSE(f.room->IsRequestPending());
    EXPECT_FALSE(f.room->IsProgressBarActive());
    EXPECT_EQ(f.ward->screen->CountSound("SOUND_H_NEW_REQUEST"), 3);
}

TEST(InfirmaryRoom, AlarmBarCountsByRequestKind)
{
    RoomFixture f;
    struct AlarmCase {
        int type;
        float serviceTime;
        bool served;
        float value;
    };
    // Each row reads request type, service time, whether the request was served once and re-armed,
    // and the expected alarm-bar value. Worked through: type 4, unserved, 4 s into 10 gives 0.4.
    // Once served and re-armed, type 4 reads 1.0, while types 14 and 15 still read 0.4. A service
    // time of 0 gives 0.
    const AlarmCase cases[] = {{4, 10.0f, false, 0.4f}, {4, 10.0f, true, 1.0f}, {14, 10.0f, true, 0.4f},
                               {15, 10.0f, true, 0.4f}, {4, 0.0f, false, 0.0f}};
    for (const AlarmCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " served " << c.served);
        const auto request = f.Request(c.type);
        request->SetServiceTime(c.serviceTime);
        request->Update(0.0f);
        if (c.served) {
            request->Update(c.serviceTime + 1.0f); // served once, then re-armed
            request->Rearm();
        }
        // 4 s pass after the request is armed; this is where the 0.4 in the table comes from
        // (4/10).
        request->Update(4.0f);
        f.room->ShowRequest(request, false);
        f.room->PlaySiren();
        f.room->Update(0.0f);
        EXPECT_NEAR(f.room->GetAlarmBar()->GetValue(), c.value, 1e-4f);
        // Hiding the request must also stop the alarm, so each row starts from a quiet room.
        f.room->HideRequest(request);
        EXPECT_FALSE(f.room->IsAlarmActive());
    }
    // PlaySiren is called in every row, so at least one siren sound must have been recorded.
    EXPECT_GE(f.ward->screen->CountSound("SOUND_H_SIREN"), 1);
}

TEST(InfirmaryRoom, OneWaterSplashPerRoom)
{
    RoomFixture f;
    const auto parent = f.scene->GetClip("_root.WaterSplash");
    f.room->CreateWaterSplash();
    ASSERT_TRUE(f.room->HasWaterSplash());
    // The splash is named after the Def node's id (Room12Def plus WaterSplash). It is placed at
    // that node's x of 140, not at the room clip's x of 100.
    EXPECT_EQ(f.room->GetWaterSplash()->GetName(), "Room12DefWaterSplash");
    EXPECT_FLOAT_EQ(f.room->GetWaterSplash()->GetWorldPosition().x, 140.0f);
    // A second call must leave one child under WaterSplash, not two. Removing the splash then
    // leaves none.
    f.room->CreateWaterSplash();
    EXPECT_EQ(parent->GetChildCount(), 1u) << "a second splash replaces the first";
    f.room->RemoveWaterSplash();
    EXPECT_FALSE(f.room->HasWaterSplash());
    EXPECT_EQ(parent->GetChildCount(), 0u);

    // Room13 is bare and gets a 10x10 record, but the graph has Room13Def, so a splash can still
    // be made.
    auto lost = TInfirmaryRoom::Create(f.ward, RoomRecord("Room13", 10, 10));
    lost->CreateWaterSplash(); // Room13Def exists
    EXPECT_TRUE(lost->HasWaterSplash());
}

TEST(InfirmaryRoom, FlowersShowAndHide)
{
    RoomFixture f;
    // The Flowers layer starts hidden in the scene XML; ShowFlowers toggles it.
    f.room->ShowFlowers(true);
    EXPECT_TRUE(f.room->HasFlowers());
    EXPECT_TRUE(f.Shows("Room12.Flowers"));
    f.room->ShowFlowers(false);
    EXPECT_FALSE(f.Shows("Room12.Flowers"));
}

} // namespace
