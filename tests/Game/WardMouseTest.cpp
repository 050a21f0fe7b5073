// The mouse on the ward: hovering and dragging waiting patients into rooms,
// a click on a waiting patient, and presses that belong to action markers.
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryRequest.h"
#include "World/TRequest.h"
#include "tests/Support/WardActionsSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

using TestSupport::WardActionsWard;

constexpr int kMouseLeft = 0;

// Patient01 waits on its reception place at (90, 300) and is hit 20 pixels to each side and 80 above.
struct WardMouseScene {
    WardMouseScene()
    {
        room3 = ward.AddRoom(3); // hit on (300..360, 100..160)
        room4 = ward.AddRoom(4); // hit on (400..460, 100..160)
        patient = ward.AddWaitingPatient("Patient01");
    }
    // The press grabs only a patient that an earlier move has already highlighted. The default
    // point (100, 260) lies inside Patient01's hit area, which spans x 70..110 and y 220..300.
    void Grab(int x = 100, int y = 260)
    {
        ward.world->OnMouseMove(x, y);
        ward.world->OnMouseDown(x, y, kMouseLeft);
    }
    // The press is always made at the default point, so the release point alone decides where the
    // patient ends up.
    void DragAndRelease(int x, int y)
    {
        Grab();
        ward.world->OnMouseMove(x, y);
        ward.world->OnMouseUp(x, y, kMouseLeft);
    }
    // Reads the world position, so the result is the same whether the clip hangs under the drag
    // layer or under "Characters".
    Vela::VelaVector2 PatientAt() const { return patient->GetClip()->GetWorldPosition(); }
    bool UnderCharacters() const { return patient->GetClip()->GetParent()->GetName() == "Characters"; }

    WardActionsWard ward;
    std::shared_ptr<TInfirmaryRoom> room3;
    std::shared_ptr<TInfirmaryRoom> room4;
    std::shared_ptr<TInfirmaryPatient> patient;
};

TEST(WardMouse, AHoveredWaitingPatientIsDraggedIntoAFreeRoom)
{
    WardMouseScene s;
    s.Grab();
    ASSERT_EQ(s.ward.world->mGrabbedPatient, s.patient);
    EXPECT_TRUE(s.patient->IsHeld());
    // While held, the clip is reparented to the ward's drag layer. It comes back under
    // "Characters" once it is dropped or returned.
    EXPECT_EQ(s.patient->GetClip()->GetParent(), s.ward.world->mDraggedPatientClip) << "drawn above the ward";

    // The grab offset is the clip position minus the press point: (90 - 100, 300 - 260) = (-10,
    // 40). A move to (320, 120) therefore puts the patient at (310, 160).
    s.ward.world->OnMouseMove(320, 120);
    EXPECT_EQ(s.PatientAt(), (Vela::VelaVector2{310.0f, 160.0f})) << "follows the mouse at the grab offset";
    EXPECT_GT(s.room3->GetRequestCount(), 0u) << "free rooms open their doors";
    s.ward.world->OnMouseUp(320, 120, kMouseLeft);

    EXPECT_EQ(s.patient->GetRoom(), s.room3);
    EXPECT_EQ(s.room3->GetPatient(), s.patient);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient);
    EXPECT_FALSE(s.patient->IsHeld());
    EXPECT_TRUE(s.UnderCharacters());
    // A successful drop queues no action. Only a click does.
    EXPECT_TRUE(s.ward.world->mActionQueue.empty());
}

TEST(WardMouse, AReleaseOverATakenRoomReturnsThePatient)
{
    WardMouseScene s;
    const auto other = s.ward.AddWaitingPatient("Patient02");
    // Room 3 now holds Patient02, so a release there cannot seat Patient01. The patient goes back
    // to its reception place at (90, 300).
    s.room3->SetPatient(other);
    s.DragAndRelease(320, 120);
    EXPECT_FALSE(s.patient->GetRoom());
    EXPECT_EQ(s.room3->GetPatient(), other);
    EXPECT_EQ(s.PatientAt(), (Vela::VelaVector2{90.0f, 300.0f}));
    EXPECT_FALSE(s.patient->IsHeld());
    EXPECT_TRUE(s.UnderCharacters());
    EXPECT_FALSE(s.ward.world->mGrabbedPatient);
}

TEST(WardMouse, ADoubleRoomTakesThePatientThroughItsWiderArea)
{
    WardMouseScene s;
    // Pairing gives room 3 the partner room 4. The release point (320, 120) is outside room 4's
    // own hit square (400..460) but still seats the patient there.
    s.room3->SetPairRoom(s.room4);
    s.room3->SetPatient(s.ward.AddWaitingPatient("Patient02"));
    s.DragAndRelease(320, 120);
    EXPECT_EQ(s.patient->GetRoom(), s.room4) << "room 3 is taken; room 4's full area covers the point";
}

TEST(WardMouse, AShownTutorialStepTakesThePatientOnlyIntoItsRoom)
{
    WardMouseScene s;
    // The step names room 4. A drop into room 3 is refused even though that room is free, and the
    // step stays active until the right drop.
    s.ward.ShowTutorialStep("PatientToFloor00Room04Def");
    ASSERT_TRUE(s.ward.world->mTutorial && s.ward.world->mTutorial->IsStepActive());
    s.DragAndRelease(320, 120);
    EXPECT_FALSE(s.patient->GetRoom()) << "room 3 is not the step's";
    EXPECT_TRUE(s.ward.world->mTutorial->IsStepActive());
    s.DragAndRelease(420, 120);
    EXPECT_EQ(s.patient->GetRoom(), s.room4);
    EXPECT_FALSE(s.ward.world->mTutorial->IsStepActive()) << "the step is done";
}

// The data pack's tutorial names the room as its spot is named: by the definition node's id.
TEST(WardMouse, AShownTutorialStepMayNameItsRoomByTheSpot)
{
    WardMouseScene s;
    s.ward.ShowTutorialStep("PatientToRoom04Def");
    ASSERT_TRUE(s.ward.world->mTutorial && s.ward.world->mTutorial->IsStepActive());
    s.DragAndRelease(320, 120);
    EXPECT_FALSE(s.patient->GetRoom()) << "room 3 is not the step's";
    s.DragAndRelease(420, 120);
    EXPECT_EQ(s.patient->GetRoom(), s.room4);
    EXPECT_FALSE(s.ward.world->mTutorial->IsStepActive()) << "the step is done";
}

TEST(WardMouse, AReleaseAfterATinyMoveIsAClickOnThePatient)
{
    struct MouseTinyMoveCase {
        const char* name;
        int dx;
        bool firstAid;
    };
    // A release never leaves the patient stuck to the cursor: up to 2 pixels is a click, more is a drop.
    const MouseTinyMoveCase cases[] = {
        {"NoMove", 0, true}, {"OnePixel", 1, true}, {"TwoPixels", 2, true}, {"ThreePixelsNowhere", 3, false}};
    // Each case builds a fresh scene, so one case's queued action or moved patient cannot reach
    // the next.
    for (const MouseTinyMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        WardMouseScene s;
        s.Grab();
        // dx is measured from the press at (100, 260). With 3 pixels the release at (103, 260) is
        // over no room, so the patient is simply put back with nothing queued.
        s.ward.world->OnMouseMove(100 + c.dx, 260);
        s.ward.world->OnMouseUp(100 + c.dx, 260, kMouseLeft);
        EXPECT_FALSE(s.ward.world->mGrabbedPatient);
        EXPECT_FALSE(s.patient->IsHeld());
        EXPECT_EQ(s.PatientAt(), (Vela::VelaVector2{90.0f, 300.0f}));
        EXPECT_FALSE(s.patient->GetRoom());
        // This is an ASSERT, so front() below is never reached on an empty queue.
        ASSERT_EQ(s.ward.world->mActionQueue.size(), c.firstAid ? 1u : 0u);
        if (c.firstAid) {
            EXPECT_EQ(s.ward.world->mActionQueue.front().mSpotName, "PatientAtReception00Slot01Nurse");
        }
    }
}

TEST(WardMouse, APatientWhosePatienceRunsOutWhileHeldIsPutBackByTheNextMove)
{
    WardMouseScene s;
    s.Grab();
    s.ward.world->OnMouseMove(200, 200);
    // The state changes while the patient is held. The patient is let go on the following mouse
    // move, not at the moment of the change.
    s.patient->SetState(EPatientState::Moved);
    s.ward.world->OnMouseMove(210, 200);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient);
    EXPECT_FALSE(s.patient->IsHeld());
    EXPECT_TRUE(s.UnderCharacters());
    EXPECT_EQ(s.PatientAt(), (Vela::VelaVector2{90.0f, 300.0f}));
}

TEST(WardMouse, OnlyAHighlightedWaitingPatientCanBeGrabbed)
{
    WardMouseScene s;
    s.ward.world->OnMouseDown(100, 260, kMouseLeft);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient) << "not hovered first";

    s.ward.world->OnMouseMove(100, 260);
    s.ward.world->OnMouseDown(100, 260, 1);
    s.ward.world->OnMouseDown(100, 260, 2);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient) << "other buttons";

    s.ward.world->OnMouseMove(300, 500);
    EXPECT_FALSE(s.patient->IsHighlighted()) << "the mouse left it";
}

TEST(WardMouse, OfTwoOverlappingPatientsTheLowerOneIsHighlightedAndDragged)
{
    WardMouseScene s;
    const auto lower = s.ward.AddWaitingPatient("Patient02");
    // At (100, 310) its hit area spans x 80..120 and y 230..310, which also covers the press point
    // (100, 260). Its greater y makes it the lower of the two, and that one wins.
    lower->GetClip()->SetPosition(100.0f, 310.0f);
    s.Grab();
    EXPECT_TRUE(lower->IsHighlighted());
    EXPECT_FALSE(s.patient->IsHighlighted());
    EXPECT_EQ(s.ward.world->mGrabbedPatient, lower);
}

TEST(WardMouse, AnIntruderPressedAndReleasedOnIsSentOutByTheNurse)
{
    WardActionsWard ward;
    const auto intruder = TInfirmaryIntruder::Create(ward.world, ward.scene->GetClip("_root.Characters.Intruder01"));
    ASSERT_TRUE(intruder);
    ward.world->mIntruders.push_back(intruder);
    // Runs at most 600 updates of 0.1 s, stopping once the intruder has a target and stands still.
    // The ASSERT below catches a loop that ran out.
    for (int i = 0; i < 600 && (!intruder->GetTarget() || intruder->IsWalking()); ++i)
        intruder->Update(0.1f);
    ASSERT_EQ(intruder->GetTarget(), ward.Node("Floor00Intruder")) << "it stands on its spot at (600, 300)";

    // The press at (600, 260) is 40 pixels above the spot, on the intruder's figure, and marks it
    // clicked.
    ward.world->OnMouseDown(600, 260, kMouseLeft);
    EXPECT_TRUE(intruder->IsClicked());
    // A release away from the intruder clears the press without queueing the nurse.
    ward.world->OnMouseUp(700, 260, kMouseLeft);
    EXPECT_TRUE(ward.world->mActionQueue.empty()) << "released elsewhere";
    EXPECT_FALSE(ward.world->mClickedIntruder);

    ward.world->OnMouseDown(600, 260, kMouseLeft);
    // A release 5 pixels right and 10 up of the press still counts as being on the intruder.
    ward.world->OnMouseUp(605, 250, kMouseLeft);
    ASSERT_EQ(ward.world->mActionQueue.size(), 1u);
    EXPECT_EQ(ward.world->mActionQueue.front().mSpotName, "IntruderAtFloor00Intruder");
    EXPECT_FALSE(ward.world->mClickedIntruder);
    ASSERT_TRUE(ward.RunQueue());
    EXPECT_FALSE(intruder->GetTarget()) << "expelled";
    EXPECT_TRUE(intruder->IsWalking()) << "on its way out";
}

// Play ticks of the ward until the condition holds; false when it never did.
template <typename Condition>
bool PlayUntil(WardActionsWard& ward, Condition done, int frames = 400)
{
    // The condition is checked before each tick, so a condition already true costs no update. The
    // default 400 ticks of 0.05 s play at most 20 seconds of the ward.
    for (int i = 0; i < frames; ++i) {
        if (done())
            return true;
        ward.world->UpdatePlay(0.05f);
    }
    // One last check after the final tick, so a condition met by that tick still counts.
    return done();
}

// A restless patient leaves her bed in room 3 and roams the ward's roaming
// spots. A press while she walks catches nothing; once she stands, a press
// and release on her drawn figure queue the catch at the spot she stands on,
// the nurse walks there, and on her arrival the patient is sent back: she
// walks into her room, lies in it again, and her restless request ends
// cancelled, its bubble gone, with the heart a served request gives.
TEST(WardMouse, ARoamingPatientCaughtWithTheMouseIsBroughtBackToHerRoomByTheNurse)
{
    WardActionsWard ward;
    const auto room = ward.AddRoom(3);
    const auto patient = ward.AddRestlessPatient(room);
    // The hearts before the catch; the end of the test expects exactly one more.
    const int heartsBefore = patient->GetPatience()->GetLevel();
    patient->NewRequest(TInfirmaryPatient::kAdhd, 0.0f);
    const auto restless = patient->GetCurrentRequest();
    ASSERT_TRUE(restless);

    // Her drawn body: 40 x 80 pixels standing on her clip's position.
    const auto bodyPoint = [&patient] {
        const Vela::VelaVector2 at = patient->GetClip()->GetWorldPosition();
        // Subtracting 40 from y aims halfway up the 80-pixel body, so the press lands on the
        // figure.
        return std::pair<int, int>{static_cast<int>(at.x), static_cast<int>(at.y) - 40};
    };
    ASSERT_TRUE(PlayUntil(ward, [&] { return patient->IsWalking(); }));
    ASSERT_EQ(patient->GetPatientState(), EPatientState::Roaming);
    EXPECT_EQ(room->GetShownRequest(), restless);
    auto [x, y] = bodyPoint();
    ward.world->OnMouseDown(x, y, kMouseLeft);
    ward.world->OnMouseUp(x, y, kMouseLeft);
    EXPECT_FALSE(patient->IsCaught()) << "a walking patient cannot be caught";
    EXPECT_TRUE(ward.world->mActionQueue.empty());

    // Waits until she stands on a roaming spot, because only a standing patient can be caught.
    ASSERT_TRUE(PlayUntil(ward, [&] { return !patient->IsWalking(); }));
    const auto spot = patient->GetRoamTarget();
    ASSERT_TRUE(spot);
    ASSERT_EQ(spot->mId, "ADHD");
    // She moved while walking, so the body point is measured again.
    std::tie(x, y) = bodyPoint();
    ward.world->OnMouseDown(x, y, kMouseLeft);
    // The press alone catches her. Only the release queues the nurse's action.
    EXPECT_TRUE(patient->IsCaught());
    EXPECT_EQ(ward.world->mCaughtRoamingPatient, patient);
    ward.world->OnMouseUp(x, y, kMouseLeft);
    EXPECT_FALSE(ward.world->mCaughtRoamingPatient);
    ASSERT_EQ(ward.world->mActionQueue.size(), 1u);
    EXPECT_EQ(ward.world->mActionQueue.front().mSpotName, "AdhdAt" + spot->mName);

    // The nurse sets off; the caught patient waits on her spot, longer than she would stand there uncaught.
    bool waited = true;
    // On every tick until the queue empties, this records whether she stayed still on the same
    // spot. A single tick where she did not clears waited for good.
    ASSERT_TRUE(PlayUntil(ward, [&] {
        if (ward.world->mActionQueue.empty())
            return true;
        waited = waited && !patient->IsWalking() && patient->GetRoamTarget() == spot;
        return false;
    }));
    EXPECT_TRUE(waited) << "the caught patient walked on";
    EXPECT_EQ(ward.world->mNurse->GetClip()->GetWorldPosition(), (Vela::VelaVector2{spot->mX, spot->mY}))
        << "the nurse went to the spot the patient stands on";
    EXPECT_TRUE(patient->IsWalking()) << "sent back on the nurse's arrival";
    EXPECT_FALSE(patient->IsCaught());
    EXPECT_FALSE(patient->GetRoamTarget());

    ASSERT_TRUE(PlayUntil(ward, [&] { return patient->GetPatientState() != EPatientState::Roaming; }));
    EXPECT_EQ(patient->GetPatientState(), EPatientState::InRoom);
    EXPECT_EQ(patient->GetRoom(), room);
    EXPECT_EQ(room->GetPatient(), patient);
    EXPECT_EQ(patient->GetClip()->GetParent(), room->GetPatientClip()) << "drawn in her bed";
    // The bed position inside room 3 at which the returned patient must be drawn.
    EXPECT_EQ(patient->GetClip()->GetWorldPosition(), (Vela::VelaVector2{310.0f, 120.0f}));
    EXPECT_EQ(restless->GetState(), TRequest::kCancelled);
    EXPECT_NE(room->GetShownRequest(), restless) << "the restless bubble is gone";
    // The restless request ends cancelled, yet the patience still gains one heart, as a served
    // request would give.
    EXPECT_EQ(patient->GetPatience()->GetLevel(), heartsBefore + 1);
    EXPECT_TRUE(patient->GetPatience()->GetClip()->IsVisible());
}

TEST(WardMouse, APressOnAMarkerTogglesItEvenOverAPatient)
{
    WardMouseScene s;
    const Vela::VelaVector2 at{100.0f, 250.0f};
    // The marker at (100, 250) also lies in Patient01's hit area. The move to (105, 255) therefore
    // highlights the patient while being over the marker.
    s.ward.world->AddAction("ChartDef", std::weak_ptr<Vela::TButton>(), &at);
    s.ward.world->OnMouseMove(105, 255);
    ASSERT_TRUE(s.patient->IsHighlighted());
    s.ward.MouseAt(105, 255);
    // The press is taken by the marker first. Its action flips to canceled and no patient is
    // grabbed.
    s.ward.world->OnMouseDown(105, 255, kMouseLeft);
    EXPECT_TRUE(s.ward.world->mActionQueue.front().mCanceled);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient);
}

} // namespace
