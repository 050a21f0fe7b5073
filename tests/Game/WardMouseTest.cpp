// The mouse on the ward: hovering and dragging waiting patients into rooms,
// a click on a waiting patient, and presses that belong to action markers.
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryIntruder.h"
#include "tests/Support/WardActionsSupport.h"

#include <gtest/gtest.h>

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
    void Grab(int x = 100, int y = 260)
    {
        ward.world->OnMouseMove(x, y);
        ward.world->OnMouseDown(x, y, kMouseLeft);
    }
    void DragAndRelease(int x, int y)
    {
        Grab();
        ward.world->OnMouseMove(x, y);
        ward.world->OnMouseUp(x, y, kMouseLeft);
    }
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
    EXPECT_EQ(s.patient->GetClip()->GetParent(), s.ward.world->mDraggedPatientClip) << "drawn above the ward";

    s.ward.world->OnMouseMove(320, 120);
    EXPECT_EQ(s.PatientAt(), (Vela::VelaVector2{310.0f, 160.0f})) << "follows the mouse at the grab offset";
    EXPECT_GT(s.room3->GetRequestCount(), 0u) << "free rooms open their doors";
    s.ward.world->OnMouseUp(320, 120, kMouseLeft);

    EXPECT_EQ(s.patient->GetRoom(), s.room3);
    EXPECT_EQ(s.room3->GetPatient(), s.patient);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient);
    EXPECT_FALSE(s.patient->IsHeld());
    EXPECT_TRUE(s.UnderCharacters());
    EXPECT_TRUE(s.ward.world->mActionQueue.empty());
}

TEST(WardMouse, AReleaseOverATakenRoomReturnsThePatient)
{
    WardMouseScene s;
    const auto other = s.ward.AddWaitingPatient("Patient02");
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
    s.room3->SetPairRoom(s.room4);
    s.room3->SetPatient(s.ward.AddWaitingPatient("Patient02"));
    s.DragAndRelease(320, 120);
    EXPECT_EQ(s.patient->GetRoom(), s.room4) << "room 3 is taken; room 4's full area covers the point";
}

TEST(WardMouse, AShownTutorialStepTakesThePatientOnlyIntoItsRoom)
{
    WardMouseScene s;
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
    for (const MouseTinyMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        WardMouseScene s;
        s.Grab();
        s.ward.world->OnMouseMove(100 + c.dx, 260);
        s.ward.world->OnMouseUp(100 + c.dx, 260, kMouseLeft);
        EXPECT_FALSE(s.ward.world->mGrabbedPatient);
        EXPECT_FALSE(s.patient->IsHeld());
        EXPECT_EQ(s.PatientAt(), (Vela::VelaVector2{90.0f, 300.0f}));
        EXPECT_FALSE(s.patient->GetRoom());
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
    for (int i = 0; i < 600 && (!intruder->GetTarget() || intruder->IsWalking()); ++i)
        intruder->Update(0.1f);
    ASSERT_EQ(intruder->GetTarget(), ward.Node("Floor00Intruder")) << "it stands on its spot at (600, 300)";

    ward.world->OnMouseDown(600, 260, kMouseLeft);
    EXPECT_TRUE(intruder->IsClicked());
    ward.world->OnMouseUp(700, 260, kMouseLeft);
    EXPECT_TRUE(ward.world->mActionQueue.empty()) << "released elsewhere";
    EXPECT_FALSE(ward.world->mClickedIntruder);

    ward.world->OnMouseDown(600, 260, kMouseLeft);
    ward.world->OnMouseUp(605, 250, kMouseLeft);
    ASSERT_EQ(ward.world->mActionQueue.size(), 1u);
    EXPECT_EQ(ward.world->mActionQueue.front().mSpotName, "IntruderAtFloor00Intruder");
    EXPECT_FALSE(ward.world->mClickedIntruder);
    ASSERT_TRUE(ward.RunQueue());
    EXPECT_FALSE(intruder->GetTarget()) << "expelled";
    EXPECT_TRUE(intruder->IsWalking()) << "on its way out";
}

TEST(WardMouse, APressOnAMarkerTogglesItEvenOverAPatient)
{
    WardMouseScene s;
    const Vela::VelaVector2 at{100.0f, 250.0f};
    s.ward.world->AddAction("ChartDef", std::weak_ptr<Vela::TButton>(), &at);
    s.ward.world->OnMouseMove(105, 255);
    ASSERT_TRUE(s.patient->IsHighlighted());
    s.ward.MouseAt(105, 255);
    s.ward.world->OnMouseDown(105, 255, kMouseLeft);
    EXPECT_TRUE(s.ward.world->mActionQueue.front().mCanceled);
    EXPECT_FALSE(s.ward.world->mGrabbedPatient);
}

} // namespace
