// A room click serves the request its patient shows now, even when an older
// request of the patient is still registered as active: the surgery a patient
// waits for stays active under the laundry left on its bed, and that laundry
// must be collectable, or the patient never leaves and the shift never ends.
#include "Game/TInfirmaryCart.h"
#include "tests/Support/WardScoringSupport.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

constexpr int kCurrentLaundry = 3;
constexpr int kCurrentSurgery = 5;
constexpr int kCurrentChart = 4;

bool CurrentCartHolds(const ScoringWard& ward, int type)
{
    return ward.Nurse()->CartHasItem(type);
}

} // namespace

TEST(WardCurrentRequest, TheLaundryOnTheBedIsCollectedWhileTheSurgeryRequestIsStillActive)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    ASSERT_TRUE(patient);
    const auto surgery = ward.Ask(patient, kCurrentSurgery);
    const auto laundry = ward.Ask(patient, kCurrentLaundry);
    patient->SetCurrentRequest(laundry);
    ASSERT_EQ(ward.world->FindActiveRequest(patient->GetClip()->GetName()), surgery);

    ward.world->OnDeliverToRoom(ward.Room(1));

    EXPECT_TRUE(CurrentCartHolds(ward, kCurrentLaundry));
    EXPECT_TRUE(laundry->IsOver());
    EXPECT_EQ(surgery->GetState(), TRequest::kActive) << "the surgery goes on";
}

TEST(WardCurrentRequest, AStaleRequestDoesNotHideTheCurrentOne)
{
    ScoringWard ward;
    const auto patient = ward.Admit(1);
    ASSERT_TRUE(patient);
    ward.Ask(patient, kCurrentChart);
    const auto laundry = ward.Ask(patient, kCurrentLaundry);
    patient->SetCurrentRequest(laundry);

    ward.world->OnDeliverToRoom(ward.Room(1));

    EXPECT_TRUE(CurrentCartHolds(ward, kCurrentLaundry));
    EXPECT_TRUE(laundry->IsOver());
}
