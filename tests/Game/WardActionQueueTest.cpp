// The nurse's action queue: its limit, numbered markers and their layout,
// cancelling by a click on a marker, popping, clearing and flushing, and
// the first aid given at a waiting patient.
#include "Widgets/TButton.h"
#include "tests/Support/WardActionsSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using TestSupport::WardActionsWard;

const std::weak_ptr<Vela::TButton> kQueueNoButton;

void QueueChartAt(WardActionsWard& ward, float x, float y, const std::weak_ptr<Vela::TButton>& button = kQueueNoButton)
{
    const Vela::VelaVector2 at{x, y};
    ward.world->AddAction("ChartDef", button, &at);
}

TEST(WardActionQueue, HoldsTwentyActionsAndIgnoresTheNextClickSilently)
{
    WardActionsWard ward;
    for (int i = 0; i < 21; ++i)
        ward.world->AddAction("ChartDef", kQueueNoButton, nullptr);
    EXPECT_EQ(ward.world->mActionQueue.size(), 20u);
    EXPECT_EQ(ward.Sounds("SOUND_H_ADD_TASK"), 20);
    EXPECT_EQ(ward.Markers().size(), 20u);

    std::set<std::string> names;
    for (const auto& marker : ward.Markers())
        names.insert(marker->GetName());
    EXPECT_EQ(names.size(), 20u) << "every marker has a name of its own";
    EXPECT_EQ(ward.world->mActionQueue.front().mSpotName, "ChartDef");
    EXPECT_FALSE(ward.world->mActionQueue.front().mCanceled);
}

TEST(WardActionQueue, MarkersOfOneSpotStackAndShowTheLastNumberFourth)
{
    WardActionsWard ward;
    for (int i = 0; i < 5; ++i)
        QueueChartAt(ward, 100.0f, 200.0f);
    const auto markers = ward.Markers();
    ASSERT_EQ(markers.size(), 5u);
    const wchar_t* const numbers[] = {L"1", L"2", L"3", L"5"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(markers[k]->IsVisible());
        EXPECT_EQ(WardActionsWard::MarkerNumber(markers[k]), numbers[k]);
        EXPECT_FLOAT_EQ(markers[k]->GetWorldPosition().x, 100.0f);
        EXPECT_FLOAT_EQ(markers[k]->GetWorldPosition().y, 200.0f - 16.0f * static_cast<float>(k)) << "upwards";
    }
    EXPECT_FALSE(markers[4]->IsVisible());

    ward.world->PopActionQueue(nullptr);
    const auto after = ward.Markers();
    ASSERT_EQ(after.size(), 4u) << "the popped action's marker is gone";
    EXPECT_EQ(after[0], markers[1]);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(after[k]->IsVisible());
        EXPECT_EQ(WardActionsWard::MarkerNumber(after[k]), std::to_wstring(k + 1)) << "numbered again";
        EXPECT_FLOAT_EQ(after[k]->GetWorldPosition().y, 200.0f - 16.0f * static_cast<float>(k)) << "laid out again";
    }
}

TEST(WardActionQueue, MarkersStayOnTheScreenAndGroupBySpotButton)
{
    struct QueueMarkerEdgeCase {
        const char* name;
        float x;
        float y;
        float firstX;
        float secondY;
    };
    const QueueMarkerEdgeCase cases[] = {
        {"Middle", 500.0f, 400.0f, 500.0f, 384.0f},
        {"NearTheTopStacksDownwards", 500.0f, 40.0f, 500.0f, 56.0f},
        {"RightEdge", 1010.0f, 400.0f, 1024.0f - 20.0f - 5.0f, 384.0f},
    };
    for (const QueueMarkerEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WardActionsWard ward;
        QueueChartAt(ward, c.x, c.y);
        QueueChartAt(ward, c.x, c.y);
        const auto markers = ward.Markers();
        EXPECT_FLOAT_EQ(markers[0]->GetWorldPosition().x, c.firstX);
        EXPECT_FLOAT_EQ(markers[0]->GetWorldPosition().y, c.y);
        EXPECT_FLOAT_EQ(markers[1]->GetWorldPosition().y, c.secondY);
    }

    // Two spot buttons: each stacks its own markers from its own clip.
    WardActionsWard ward;
    const auto clipA = Vela::Clip::Create("A");
    clipA->SetPosition(300.0f, 400.0f);
    const auto clipB = Vela::Clip::Create("B");
    clipB->SetPosition(600.0f, 400.0f);
    auto buttonA = std::make_shared<Vela::TButton>();
    buttonA->mClip = clipA;
    auto buttonB = std::make_shared<Vela::TButton>();
    buttonB->mClip = clipB;
    buttonB->mAnchor = {10.0f, 0.0f};
    QueueChartAt(ward, 0.0f, 0.0f, buttonA);
    QueueChartAt(ward, 0.0f, 0.0f, buttonB);
    QueueChartAt(ward, 0.0f, 0.0f, buttonA);
    auto markers = ward.Markers();
    EXPECT_EQ(markers[0]->GetWorldPosition(), (Vela::VelaVector2{300.0f, 400.0f}));
    EXPECT_EQ(markers[1]->GetWorldPosition(), (Vela::VelaVector2{610.0f, 400.0f})) << "the button's offset counts";
    EXPECT_EQ(markers[2]->GetWorldPosition(), (Vela::VelaVector2{300.0f, 384.0f}));
    EXPECT_EQ(WardActionsWard::MarkerNumber(markers[2]), L"3");

    // A spot button that has gone away: its markers fall back to the stored position.
    buttonA.reset();
    ward.world->LayoutActionMarkers();
    EXPECT_EQ(markers[0]->GetWorldPosition(), (Vela::VelaVector2{0.0f, 0.0f}));
}

TEST(WardActionQueue, AClickOnAMarkerTogglesItsActionAndQueuesNothing)
{
    WardActionsWard ward;
    QueueChartAt(ward, 300.0f, 400.0f);
    QueueChartAt(ward, 300.0f, 400.0f);
    const auto second = ward.Markers()[1]; // at (300, 384), 20 x 16
    ward.MouseAt(320, 400);                // its bottom-right corner, on the first marker's top edge too
    ward.world->AddAction("ChartDef", kQueueNoButton, nullptr);
    ASSERT_EQ(ward.world->mActionQueue.size(), 2u);
    EXPECT_EQ(ward.Sounds("SOUND_H_ADD_TASK"), 2);
    EXPECT_TRUE(ward.world->mActionQueue[0].mCanceled) << "of two markers under the mouse, the earlier one's";
    EXPECT_FALSE(ward.world->mActionQueue[1].mCanceled);

    ward.MouseAt(305, 388);
    EXPECT_TRUE(ward.world->ToggleActionAtMouse());
    EXPECT_TRUE(ward.world->mActionQueue[1].mCanceled);
    EXPECT_FALSE(WardActionsWard::Drawn(second, "Checked"));
    EXPECT_TRUE(WardActionsWard::Drawn(second, "Canceled"));
    EXPECT_TRUE(ward.world->ToggleActionAtMouse());
    EXPECT_FALSE(ward.world->mActionQueue[1].mCanceled) << "restored";
    EXPECT_TRUE(WardActionsWard::Drawn(second, "Checked"));

    ward.MouseAt(321, 401);
    EXPECT_FALSE(ward.world->ToggleActionAtMouse());
}

TEST(WardActionQueue, PoppingRunsTheHandlerOnlyForAnActionStillWanted)
{
    WardActionsWard ward;
    int ran = 0;
    ward.world->PopActionQueue([&ran] { ++ran; });
    EXPECT_EQ(ran, 0) << "empty queue";

    QueueChartAt(ward, 100.0f, 200.0f);
    QueueChartAt(ward, 100.0f, 200.0f);
    ward.world->mActionQueue.front().mCanceled = true;
    ward.world->PopActionQueue([&ran] { ++ran; });
    EXPECT_EQ(ran, 0);
    ward.world->PopActionQueue([&ran] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ward.Markers().empty());
}

TEST(WardActionQueue, ClearingCancelsEverythingAndFlushingEmptiesTheQueue)
{
    WardActionsWard ward;
    for (int i = 0; i < 3; ++i)
        ward.world->AddAction("ChartDef", kQueueNoButton, nullptr);
    ward.world->ClearActionQueue();
    EXPECT_EQ(ward.world->mActionQueue.size(), 3u);
    for (const auto& action : ward.world->mActionQueue)
        EXPECT_TRUE(action.mCanceled);
    for (const auto& marker : ward.Markers())
        EXPECT_TRUE(WardActionsWard::Drawn(marker, "Canceled"));
    EXPECT_TRUE(ward.world->WasActionQueueCleared());
    EXPECT_EQ(ward.Sounds("SOUND_H_CLEAR_ACTIONS"), 1);

    // Once she stands idle again the cancelled actions leave one per start, none of them run.
    ward.world->mNurse->SetState(kStateIdle, kStateNone);
    ward.world->ResetActionQueueCleared();
    ward.StartFrontAction();
    EXPECT_EQ(ward.world->mActionQueue.size(), 2u);
    EXPECT_FALSE(ward.world->mNurse->IsWalking());

    ward.world->FlushActionQueue();
    EXPECT_TRUE(ward.world->mActionQueue.empty());
    EXPECT_TRUE(ward.Markers().empty());
    EXPECT_EQ(ward.Sounds("SOUND_H_CLEAR_ACTIONS"), 2);
}

TEST(WardActionQueue, ClearingWhileSheWalksStopsHerBeforeTheActionRuns)
{
    WardActionsWard ward;
    ward.world->AddAction("Room04Def", kQueueNoButton, nullptr); // no room 4: nothing
    ASSERT_TRUE(ward.world->mActionQueue.empty());
    ward.AddRoom(4);
    ward.world->AddAction("Room04Def", kQueueNoButton, nullptr);
    ward.world->AddAction("ChartDef", kQueueNoButton, nullptr);
    ward.StartFrontAction();
    ward.world->mNurse->Update(0.1f);
    ASSERT_TRUE(ward.world->mNurse->IsWalking());
    ward.world->ClearActionQueue();
    for (int i = 0; i < 40 && ward.world->mNurse->IsWalking(); ++i)
        ward.world->mNurse->Update(0.1f);
    EXPECT_EQ(ward.world->mNurse->GetNode(), ward.Node("Reception00Slot01Nurse")) << "the next node of her path";
    EXPECT_EQ(ward.world->mActionQueue.size(), 2u) << "her walk's arrival never ran";
    ward.world->mNurse->SetState(kStateIdle, kStateNone);
    EXPECT_TRUE(ward.RunQueue());
    EXPECT_EQ(ward.world->mNurse->GetNode(), ward.Node("Reception00Slot01Nurse")) << "no cancelled action is walked to";
}

TEST(WardActionQueue, FirstAidRaisesPatienceOrClearsTheQueue)
{
    struct QueueFirstAidCase {
        const char* name;
        bool kit;
        int patience;
        int patienceAfter;
        bool cleared;
    };
    const QueueFirstAidCase cases[] = {
        {"RaisedByOne", true, 3, 4, false}, {"UpToFull", true, 4, 5, false}, {"AlreadyFull", true, 5, 5, true},
        {"Empty", true, 0, 0, true},        {"NoKit", false, 3, 3, true},
    };
    for (const QueueFirstAidCase& c : cases) {
        SCOPED_TRACE(c.name);
        WardActionsWard ward;
        const auto patient = ward.AddWaitingPatient("Patient01");
        patient->GetPatience()->SetLevelQuietly(c.patience);
        if (c.kit) {
            ASSERT_TRUE(ward.world->mNurse->PickUpItem(11));
        }
        ward.world->OnPatientSpotReached(patient);
        EXPECT_EQ(patient->GetPatience()->GetLevel(), c.patienceAfter);
        EXPECT_EQ(ward.world->WasActionQueueCleared(), c.cleared);
        EXPECT_EQ(ward.world->mNurse->CartHasItem(11), c.kit && c.cleared) << "the kit is used only for first aid";
    }
}

} // namespace
