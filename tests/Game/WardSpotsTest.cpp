// Spots of the ward: which names queue an action and where the nurse walks
// for them, paired rooms, actions at characters, the two node look-ups and
// timed clip moves.
#include "Engine/TTutorial.h"
#include "Scene/CommandManager.h"
#include "tests/Support/WardActionsSupport.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::WardActionsWard;

// An empty button handle, for actions that have no button.
const std::weak_ptr<Vela::TButton> kSpotNoButton;

TEST(WardSpots, AClickQueuesOneWalkToTheSpotAndHerArrivalPopsIt)
{
    WardActionsWard ward;
    // A click only queues the action and places one marker. The walk starts later, in
    // StartFrontAction.
    ward.world->AddAction("ChartDef", kSpotNoButton, nullptr);
    ASSERT_EQ(ward.world->mActionQueue.size(), 1u);
    EXPECT_FALSE(ward.world->mNurse->IsWalking()) << "the play tick starts the front action, not the click";
    EXPECT_EQ(ward.Markers().size(), 1u);

    ward.StartFrontAction();
    EXPECT_TRUE(ward.world->mNurse->IsWalking());
    EXPECT_EQ(ward.world->mActionQueue.size(), 1u) << "the action stays in front while she walks";
    // The queue empties once she arrives, and her arrival also removes the marker.
    ASSERT_TRUE(ward.RunQueue());
    EXPECT_EQ(ward.world->mNurse->GetNode(), ward.Node("Floor00Chart")) << "the node whose id is the spot";
    EXPECT_TRUE(ward.Markers().empty());
}

TEST(WardSpots, OnlyNamesOfTheSpotTableQueueAnAction)
{
    struct SpotNameCase {
        const char* spot;
        bool queued;
    };
    // Only one room, room 03, exists. Room spots need a two-digit number and "Def" with nothing
    // after it, so room 07, one-digit, letter or suffixed names are refused.
    const SpotNameCase cases[] = {
        {"ChartDef", true},    {"Room03Def", true},   {"PatientAtReception00Slot01Nurse", true},
        {"Room3Def", false},   {"Room03Def2", false}, {"RoomAbDef", false},
        {"Room07Def", false},  {"PatientAtX", false}, {"ChartDefX", false},
        {"Unknown", false},    {"MopDef", false},
    };
    for (const SpotNameCase& c : cases) {
        SCOPED_TRACE(c.spot);
        WardActionsWard ward;
        ward.AddRoom(3);
        ward.world->AddAction(c.spot, kSpotNoButton, nullptr);
        EXPECT_EQ(ward.world->mActionQueue.size(), c.queued ? 1u : 0u) << "MopDef: a source without its node";
        // The task sound plays once for each action that is actually queued.
        EXPECT_EQ(ward.Sounds("SOUND_H_ADD_TASK"), c.queued ? 1 : 0);
    }
}

TEST(WardSpots, AShownTutorialStepAcceptsOnlyItsSpotAndOneAction)
{
    struct TutorialSpotCase {
        const char* name;
        const char* spot;
        bool twins;
        bool queued;
    };
    const TutorialSpotCase cases[] = {
        {"TheStepsRoom", "Room04Def", false, true},
        {"AnotherRoom", "Room05Def", false, false},
        {"TheTwinOfTheStepsRoom", "Room05Def", true, true},
        {"ASource", "ChartDef", false, false},
    };
    for (const TutorialSpotCase& c : cases) {
        SCOPED_TRACE(c.name);
        WardActionsWard ward;
        ward.AddRoom(4);
        const auto room5 = ward.AddRoom(5);
        // The twin case links room 5 to room 4, which makes Room05Def stand for the step's room.
        if (c.twins)
            room5->SetPairRoom(ward.world->mRooms[4]);
        ward.ShowTutorialStep("Room04Def");
        ASSERT_TRUE(ward.world->mTutorial && ward.world->mTutorial->IsStepActive());
        ward.world->AddAction(c.spot, kSpotNoButton, nullptr);
        // The second click is refused while the step is active, so a matching spot still queues
        // only one action.
        ward.world->AddAction(c.spot, kSpotNoButton, nullptr);
        EXPECT_EQ(ward.world->mActionQueue.size(), c.queued ? 1u : 0u) << "one action while a step is active";
    }
}

TEST(WardSpots, APairedPatientsRoomSendsTheNurseToTheTwinRoom)
{
    WardActionsWard ward;
    const auto room3 = ward.AddRoom(3);
    const auto room4 = ward.AddRoom(4);
    room3->SetPairRoom(room4);
    const auto patient = ward.AddWaitingPatient("Patient01");
    room3->SetPatient(patient);
    // Only the Paired state sends the nurse to the twin room.
    patient->SetState(EPatientState::Paired);

    ward.world->AddAction("Room03Def", kSpotNoButton, nullptr);
    ASSERT_EQ(ward.world->mActionQueue.size(), 1u);
    // The queued spot is rewritten to the twin's, so both the walk and the marker go there.
    EXPECT_EQ(ward.world->mActionQueue.front().mSpotName, "Room04Def");
    ASSERT_TRUE(ward.RunQueue());
    EXPECT_EQ(ward.world->mNurse->GetNode(), ward.Node("Floor00Room04Def"));

    patient->SetState(EPatientState::InRoom);
    ward.world->AddAction("Room03Def", kSpotNoButton, nullptr);
    EXPECT_EQ(ward.world->mActionQueue.front().mSpotName, "Room03Def") << "only a paired patient turns to the twin";
}

TEST(WardSpots, AnActionAtACharacterIsMarkedAboveItAndGivesFirstAidOnArrival)
{
    WardActionsWard ward;
    const auto patient = ward.AddWaitingPatient("Patient01");
    // The nurse carries item 11, which is used up as first aid when she arrives.
    ASSERT_TRUE(ward.world->mNurse->PickUpItem(11));
    ward.world->mGrabbedPatient = patient;
    // The spot name is built from the prefix, "At", the node's name and the suffix.
    ward.world->AddActionAtCharacter("Patient", "Nurse", patient, ward.Node("Reception00Slot01"));
    ward.world->mGrabbedPatient = nullptr; // the action keeps the patient it was queued for
    ASSERT_EQ(ward.world->mActionQueue.size(), 1u);
    const auto& action = ward.world->mActionQueue.front();
    EXPECT_EQ(action.mSpotName, "PatientAtReception00Slot01Nurse");
    // Top centre of the 40 x 80 hit area of a patient standing on the node at (90, 300).
    EXPECT_EQ(action.mPosition, (Vela::VelaVector2{90.0f, 220.0f}));
    EXPECT_EQ(ward.Markers()[0]->GetWorldPosition(), (Vela::VelaVector2{90.0f, 220.0f}));

    ASSERT_TRUE(ward.RunQueue());
    EXPECT_EQ(ward.world->mNurse->GetNode(), ward.Node("Reception00Slot01Nurse"));
    // Her arrival raises the patient's patience to 4 and takes item 11 from her cart.
    EXPECT_EQ(patient->GetPatience()->GetLevel(), 4);
    EXPECT_FALSE(ward.world->mNurse->CartHasItem(11));
}

TEST(WardSpots, ASpotSheCannotReachClearsTheQueueInsteadOfBlockingIt)
{
    WardActionsWard ward;
    // The node named "ChartDef" lies apart from the corridor.
    ward.world->AddAction("IntruderAtChartDef", kSpotNoButton, nullptr);
    // A second action is queued behind the unreachable one, to show that the whole queue is
    // cleared.
    ward.world->AddAction("ChartDef", kSpotNoButton, nullptr);
    ASSERT_EQ(ward.world->mActionQueue.size(), 2u);
    // No path leads to the front spot, so she does not walk and the queue is marked cleared.
    ward.StartFrontAction();
    EXPECT_FALSE(ward.world->mNurse->IsWalking());
    EXPECT_TRUE(ward.world->WasActionQueueCleared());
    EXPECT_EQ(ward.Sounds("SOUND_H_CLEAR_ACTIONS"), 1);
    ward.world->mNurse->SetState(kStateIdle, kStateNone);
    ward.world->mNurse->Update(0.0f); // she stands: the flag is reset
    EXPECT_TRUE(ward.RunQueue()) << "the cancelled actions leave the queue";
}

TEST(WardSpots, NodesAreFoundByIdOrByName)
{
    WardActionsWard ward;
    // Both the plain and the Impl look-up search by node id, so "ChartDef" finds "Floor00Chart". A
    // node's name is not an id, so "Floor00Chart" finds nothing.
    EXPECT_EQ(ward.world->FindSceneObjectImpl("ChartDef"), ward.Node("Floor00Chart"));
    EXPECT_EQ(ward.world->FindSceneObject("ChartDef"), ward.Node("Floor00Chart"));
    EXPECT_EQ(ward.world->FindSceneObjectByName("ChartDef"), ward.Node("ChartDef"));
    EXPECT_FALSE(ward.world->FindSceneObjectImpl("Floor00Chart"));
    EXPECT_FALSE(ward.world->FindSceneObjectByName("NotTheChart"));

    // A world built without a walk graph finds no node by id.
    const auto bare = TestSupport::MakeWardWorld("<clip name='Characters'/>");
    EXPECT_FALSE(bare.world->FindSceneObjectImpl("ChartDef")) << "no graph";
}

TEST(WardSpots, AClipMovesInAStraightLineOverItsDuration)
{
    WardActionsWard ward;
    const auto clip = Vela::Clip::Create("Effect");
    // The clip is placed at the start at once.
    ward.world->ScheduleClipMove(clip, {100.0f, 100.0f}, {300.0f, 200.0f}, 2.0f);
    EXPECT_EQ(clip->GetWorldPosition(), (Vela::VelaVector2{100.0f, 100.0f}));
    // Four steps of 0.25 make 1 second of the 2-second move, which puts the clip halfway: (200,
    // 150).
    for (int i = 0; i < 4; ++i)
        ward.world->mCommandManager->Update(0.25f);
    EXPECT_NEAR(clip->GetWorldPosition().x, 200.0f, 0.01f);
    EXPECT_NEAR(clip->GetWorldPosition().y, 150.0f, 0.01f);
    // Another 1.5 seconds brings the total to 2.5, more than the move's 2 seconds, but the clip
    // stops at the target.
    for (int i = 0; i < 5; ++i)
        ward.world->mCommandManager->Update(0.3f);
    EXPECT_NEAR(clip->GetWorldPosition().x, 300.0f, 0.01f) << "no farther than the target";
    EXPECT_NEAR(clip->GetWorldPosition().y, 200.0f, 0.01f);
}

} // namespace
