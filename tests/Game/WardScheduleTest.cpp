// Patient arrivals on the ward: schedule order and times, full desks holding
// the schedule back, deliveries by ambulance, entries that can never arrive,
// the career time limit and the endless cycle, tutorial spawns, pairing in
// double rooms, and calling a visitor.
#include "Base/Math/Random.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryAmbulance.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Game/TInfirmaryVisitor.h"
#include "Scene/CommandManager.h"
#include "World/CharacterAnimation.h"
#include "World/TPatience.h"
#include "tests/Support/WardScheduleSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::ScheduleWard;

constexpr float kScheduleFrame = 0.1f;
const char* const kScheduleStage = "<struct name='Level00Cfg' Time='100' Customers='1,PatientMan'/>";

struct ScheduleArrival {
    std::string name;
    float elapsed;
};

// Frames of the spawner alone: the patients that arrived, with the elapsed time of their frame.
std::vector<ScheduleArrival> RunSchedule(ScheduleWard& ward, float until)
{
    // Collects arrivals in the order SpawnDuePatients appends them to mPatients, so each index
    // stands for one arrival.
    std::vector<ScheduleArrival> arrivals;
    auto& world = *ward.world;
    // Time moves in fixed steps, so about until / kScheduleFrame frames run; a run to 5.0 makes
    // roughly 50 calls.
    while (world.mElapsedTime < until) {
        // Only patients appended past this size came from this call; earlier ones are not recorded
        // again.
        const std::size_t before = world.mPatients.size();
        world.SpawnDuePatients();
        for (std::size_t i = before; i < world.mPatients.size(); ++i)
            arrivals.push_back({world.mPatients[i]->GetClip()->GetName(), world.mElapsedTime});
        // The frame's time is recorded before this step, so a patient due at once is logged at 0,
        // not 0.1.
        world.mElapsedTime += kScheduleFrame;
    }
    return arrivals;
}

// Entries are added as (gap, customer record, desk). Each gap is added to the previous entry's
// planned time: 1.0, then 1.0 + 0 = 1.0, then 1.0 + 2.0 = 3.0. Desk 1 is the heliport and desk 0
// the entrance.
TEST(WardSchedule, PatientsArriveInScheduleOrderAtTheirTimes)
{
    ScheduleWard ward(kScheduleStage, 3);
    ward.Add(1.0f, "PatientMan", 0);
    ward.Add(0.0f, "PatientWoman", 1);
    ward.Add(2.0f, "PatientMan", 0);
    const auto arrivals = RunSchedule(ward, 5.0f);

    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].name, "Patient00");
    EXPECT_EQ(arrivals[1].name, "Patient01");
    EXPECT_EQ(arrivals[2].name, "Patient02");
    // The frame step is the tolerance because a patient comes on the first frame at or after its
    // planned time.
    EXPECT_NEAR(arrivals[0].elapsed, 1.0f, kScheduleFrame + 0.01f);
    EXPECT_NEAR(arrivals[1].elapsed - arrivals[0].elapsed, kScheduleFrame, 0.001f)
        << "a gap of 0 still waits for the next frame";
    EXPECT_NEAR(arrivals[2].elapsed, 3.0f, kScheduleFrame + 0.01f) << "gaps add up from the planned times";
    EXPECT_TRUE(ward.world->mSchedule.empty());
    // The offset ends at the planned time of the last entry to arrive: 1 + 0 + 2 = 3.
    EXPECT_FLOAT_EQ(ward.world->mSpawnOffset, 3.0f);

    const auto& patients = ward.world->mPatients;
    EXPECT_EQ(patients[0]->GetPatientState(), EPatientState::Reception);
    // The entry's desk index picks the reception desk, here the second one.
    EXPECT_EQ(patients[1]->GetReceptionSlot()->mReception.lock(), ward.world->mReceptionDesks[1]);
    EXPECT_EQ(ward.Characters()->GetChildCount(), 3u);
    EXPECT_EQ(ward.Characters()->GetChildAt(1), patients[1]->GetClip()) << "copied into \"Characters\"";
    // Two sounds for the two entries at desk 0; the desk-1 patient comes in silently.
    EXPECT_EQ(ward.made.screen->CountSound("SOUND_H_NEW_PATIENT"), 2)
        << "patients at the entrance without an ambulance are announced; the heliport's are not";
}

TEST(WardSchedule, AFullDeskHoldsBackEveryLaterEntry)
{
    // With 1 as the second argument, a single patient fills desk 0. All three entries have a gap
    // of 0, so only the desks decide who arrives.
    ScheduleWard ward(kScheduleStage, 1);
    ward.Add(0.0f, "PatientMan", 0);
    ward.Add(0.0f, "PatientWoman", 0);
    ward.Add(0.0f, "PatientMan", 1);
    RunSchedule(ward, 2.0f);
    // The schedule is served strictly in order. The third entry is for the free desk 1, but it
    // waits behind the second entry.
    ASSERT_EQ(ward.PatientNames(), std::vector<std::string>{"Patient00"})
        << "the heliport entry waits behind the entry for the full entrance";

    // Once desk 0 has room again, the held entries arrive on the next calls.
    ScheduleWard::LeaveDesk(ward.world->mPatients[0]);
    ward.world->SpawnDuePatients();
    EXPECT_EQ(ward.PatientNames(), (std::vector<std::string>{"Patient00", "Patient01"}));
    // Only one patient came in the previous call even though desk 1 was free. The third arrives in
    // this call.
    ward.world->SpawnDuePatients();
    EXPECT_EQ(ward.PatientNames(), (std::vector<std::string>{"Patient00", "Patient01", "Patient02"}));
}

TEST(WardSchedule, TheAmbulanceBringsEachEntryOnce)
{
    // The third argument adds scene clips. Here it adds the ambulance clip with its Image, Close
    // and Open parts, which TInfirmaryAmbulance::Create looks up under "_root".
    ScheduleWard ward(kScheduleStage, 2,
                      "<clip name='Ambulance'><clip name='Image'/><clip name='Close'/>"
                      "<clip name='Open' transx='300'/></clip>");
    auto& world = *ward.world;
    world.mAmbulance = TInfirmaryAmbulance::Create(ward.made.screen->GetScene()->GetClip("_root.Ambulance"),
                                                   ward.world);
    ASSERT_TRUE(world.mAmbulance);
    // A desk-0 entry is brought by the ambulance when one exists. Add returns the entry so that
    // its delivery flag can be read.
    const auto entry = ward.Add(0.0f, "PatientMan", 0);

    float arrivedAt = -1.0f;
    // Each frame runs the spawner, the car and the command queue, so a delivery started by the
    // spawner can finish through the car and queued commands.
    for (float now = 0.0f; now < 3.0f; now += kScheduleFrame) {
        world.SpawnDuePatients();
        world.mAmbulance->UpdateCar(kScheduleFrame);
        world.mCommandManager->Update(kScheduleFrame);
        // -1 means no patient yet; the first frame with a patient records its time.
        if (arrivedAt < 0.0f && !world.mPatients.empty())
            arrivedAt = now;
        // While the car drives, the entry stays flagged and scheduled. This keeps later frames
        // from starting a second delivery for it.
        if (arrivedAt < 0.0f) {
            EXPECT_TRUE(entry->mInDelivery) << "at " << now;
            ASSERT_EQ(world.mSchedule.size(), 1u) << "the entry leaves the schedule only with its patient";
        }
    }
    // With a gap of 0 the delivery starts at 0, so the car takes about a second.
    EXPECT_GT(arrivedAt, 0.9f) << "the patient comes with the car, not at once";
    EXPECT_EQ(world.mPatients.size(), 1u) << "one delivery for one entry";
    EXPECT_EQ(ward.made.screen->CountSound("SOUND_H_NEW_PATIENT"), 1) << "the ambulance announces it";
}

TEST(WardSchedule, AVehicleArrivingAtAFullDeskReleasesItsEntry)
{
    // With one place at desk 0, the patient created first takes it.
    ScheduleWard ward(kScheduleStage, 1);
    auto& world = *ward.world;
    const auto entry = ward.Add(1.0f, "PatientMan", 0);
    const auto sitter = ward.Add(0.0f, "PatientWoman", 0);
    // The sitter is taken out of the schedule and created by hand, so that only the delivered
    // entry remains scheduled.
    world.mSchedule.remove(sitter);
    // The entry's delivery started at 1 s; someone else took the last place while it was on its way.
    world.mSpawnOffset = 1.0f;
    entry->mInDelivery = true;
    world.CreatePatient(sitter);
    // The delivered entry finds its desk full. It is put back at the front of the schedule with
    // its flag cleared, and no clip is made.
    world.CreatePatient(entry);

    EXPECT_FALSE(entry->mInDelivery);
    EXPECT_EQ(world.mSchedule.front(), entry);
    ASSERT_EQ(ward.PatientNames(), std::vector<std::string>{"Patient01"});
    ScheduleWard::LeaveDesk(world.mPatients[0]);
    // The entry is due again at mSpawnOffset + gap = 1 + 1 = 2. At 1.9 it still waits, and at 2.0
    // it arrives.
    world.mElapsedTime = 1.9f;
    world.SpawnDuePatients();
    EXPECT_EQ(world.mPatients.size(), 1u) << "brought again only once its gap has passed once more";
    world.mElapsedTime = 2.0f;
    world.SpawnDuePatients();
    EXPECT_EQ(world.mPatients.size(), 2u);
    EXPECT_FLOAT_EQ(world.mSpawnOffset, 2.0f);
}

TEST(WardSchedule, AnEntryThatCannotArriveIsSkipped)
{
    struct UnreachableCase {
        const char* name;
        const char* customer;
        int desk;
    };
    // Each case has one entry that cannot be placed: its desk index is past the desks or negative,
    // or the customer's template or record cannot be found.
    const UnreachableCase cases[] = {
        {"DeskTheStageLacks", "PatientMan", 2},
        {"NegativeDesk", "PatientMan", -1},
        {"TemplateTheLibraryLacks", "PatientLost", 0},
        {"NoCustomerRecord", "PatientGhost", 0},
    };
    for (const UnreachableCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleWard ward(kScheduleStage, 2);
        const auto broken = ward.Add(0.0f, c.customer, c.desk);
        // Only the ghost entry's template is replaced, with "Man".
        if (std::string(c.customer) == "PatientGhost")
            broken->mTemplate = "Man";
        // A later entry, due at 0.5, shows that a skipped entry does not block the schedule.
        ward.Add(0.5f, "PatientWoman", 0);
        RunSchedule(ward, 1.0f);
        EXPECT_EQ(ward.PatientNames(), std::vector<std::string>{"Patient01"}) << "the later patient still comes";
        EXPECT_TRUE(ward.world->mSchedule.empty());
        EXPECT_EQ(ward.Characters()->GetChildCount(), 1u) << "no clip is left behind";
    }
}

TEST(WardSchedule, CareerShiftsStopAtTheTimeLimitWhileEndlessShiftsCycle)
{
    // Time='2' is the career limit. The entries are planned at 1.0 and 1.0 + 1.5 = 2.5, so the
    // second is past it and stays scheduled.
    ScheduleWard career("<struct name='Level00Cfg' Time='2' Customers='1,PatientMan'/>", 3);
    career.Add(1.0f, "PatientMan", 0);
    career.Add(1.5f, "PatientWoman", 0);
    RunSchedule(career, 6.0f);
    EXPECT_EQ(career.PatientNames(), std::vector<std::string>{"Patient00"}) << "due after the shift's time";
    EXPECT_EQ(career.world->mSchedule.size(), 1u);

    // The fourth argument makes an endless ward with no stage record.
    ScheduleWard endless("", 3, "", true);
    endless.Add(1.0f, "PatientMan", 0);
    // Arrivals come at about 1.0 (Patient00), 1.5 (Patient01) and 2.5 (Patient00 again).
    // Patient01's next turn, at 3.0, lies past 2.8.
    endless.Add(0.5f, "PatientWoman", 0);
    const auto arrivals = RunSchedule(endless, 2.8f);
    std::vector<std::string> names;
    for (const auto& arrival : arrivals)
        names.push_back(arrival.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Patient00", "Patient01", "Patient00"}));
    // Each arrival moves its entry to the back, so the schedule keeps both entries. Patient00's
    // entry, the last to arrive, sits at the back.
    ASSERT_EQ(endless.world->mSchedule.size(), 2u) << "every entry comes round again";
    EXPECT_FALSE(endless.world->mSchedule.back()->mInDelivery);
}

TEST(WardSchedule, ATutorialStepBringsTheNextPatientAtOnce)
{
    ScheduleWard ward(kScheduleStage, 2);
    ward.StartTutorial();
    auto& world = *ward.world;
    ASSERT_TRUE(world.mTutorial);
    ASSERT_EQ(world.mTutorial->GetCurrentAction(), "SpawnPatient");
    // The first entry's gap of 30 and the elapsed time of 500, far past the stage's 100, show that
    // a "SpawnPatient" step ignores both the timing and the limit.
    ward.Add(30.0f, "PatientMan", 0);
    ward.Add(1.0f, "PatientWoman", 0);
    world.mElapsedTime = 500.0f;
    world.SpawnDuePatients();
    EXPECT_EQ(ward.PatientNames(), std::vector<std::string>{"Patient00"}) << "its time and the limit do not count";
    // Even a tutorial spawn advances the offset to the entry's planned time of 30.
    EXPECT_FLOAT_EQ(world.mSpawnOffset, 30.0f);
    EXPECT_EQ(world.mTutorial->GetCurrentAction(), "Look") << "the tutorial moves on in the same call";
    world.SpawnDuePatients();
    EXPECT_EQ(world.mPatients.size(), 1u) << "a step with another action holds the schedule";
}

TEST(WardSchedule, ATutorialSpawnWaitsForADeliveryUnderWay)
{
    ScheduleWard ward(kScheduleStage, 2);
    ward.StartTutorial();
    auto& world = *ward.world;
    ASSERT_TRUE(world.mTutorial);
    const auto entry = ward.Add(0.0f, "PatientMan", 0);
    // The entry is marked as already on its way, as if a car were bringing it.
    entry->mInDelivery = true;
    world.SpawnDuePatients();
    EXPECT_TRUE(world.mPatients.empty()) << "one entry never brings two patients";
    EXPECT_EQ(world.mTutorial->GetCurrentAction(), "Look") << "the tutorial still moves on";
    // The delivery arriving makes the one patient for this entry.
    world.CreatePatient(entry);
    EXPECT_EQ(ward.PatientNames(), std::vector<std::string>{"Patient00"});
}

// Two rooms of a double room, for patients lying in them.
struct SchedulePairWard {
    // The stage gains a pair record and a male "Flu" record. The scene gains two rooms at x 100
    // and 300 and two lying patient clips. The two rooms are then linked as a double room.
    SchedulePairWard()
        : ward(kScheduleStage + std::string("<struct name='PatientPairCfg' Template='Man' Requests='0,Chart' ID='Pair'/>"
                                            "<struct name='PatientBoyCfg' Template='Man' Requests='0,Medicine' "
                                            "ID='Flu' Gender='Male'/>"),
               1,
               TestSupport::ScheduleRoomXml("Room01", 100) + TestSupport::ScheduleRoomXml("Room02", 300) +
                   TestSupport::SchedulePatientXml("Lying1") + TestSupport::SchedulePatientXml("Lying2"))
    {
        first = ward.MakeRoom(1);
        second = ward.MakeRoom(2);
        first->SetPairRoom(second);
    }

    ScheduleWard ward;
    std::shared_ptr<TInfirmaryRoom> first;
    std::shared_ptr<TInfirmaryRoom> second;
};

TEST(WardSchedule, OnlyFittingNeighboursPair)
{
    struct PairCase {
        const char* name;
        const char* otherRecord;
        int otherRequest;
        int otherPatience;
        bool pairs;
    };
    // Only a man and a woman pair, and only when the woman has no special request and some
    // patience left. Two men, a surgery, visitor, restless or heal request, or zero patience each
    // keep them apart.
    const PairCase cases[] = {
        {"ManAndWoman", "PatientWoman", 0, 5, true},
        {"TwoMen", "PatientBoy", 0, 5, false},
        {"SurgeryRequest", "PatientWoman", TInfirmaryPatient::kSurgery, 5, false},
        {"VisitorRequest", "PatientWoman", TInfirmaryPatient::kVisitor, 5, false},
        {"RestlessRequest", "PatientWoman", TInfirmaryPatient::kAdhd, 5, false},
        {"HealRequest", "PatientWoman", TInfirmaryPatient::kHeal, 5, false},
        {"NoPatienceLeft", "PatientWoman", 0, 0, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        SchedulePairWard f;
        // The man always lies in the first room and the other patient in the second.
        const auto man = f.ward.Lay("Lying1", f.first, "PatientMan", 0);
        const auto other = f.ward.Lay("Lying2", f.second, c.otherRecord, c.otherRequest, c.otherPatience);
        f.ward.world->PairPatients();
        EXPECT_EQ(man->GetPairedPatient() == other, c.pairs);
        EXPECT_EQ(other->GetPairedPatient() == man, c.pairs);
        // A pair is linked both ways, but exactly one of the two goes into the Paired state.
        const int joined = (man->GetPatientState() == EPatientState::Paired ? 1 : 0) +
                           (other->GetPatientState() == EPatientState::Paired ? 1 : 0);
        EXPECT_EQ(joined, c.pairs ? 1 : 0) << "one of a pair joins the other";
    }
}

TEST(WardSchedule, EitherPatientMayLeadAPairUnlessATutorialShowsIt)
{
    int firstJoined = 0;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        // Reseeding the generator gives each run a known random choice.
        Vela::SeedRand15(seed);
        SchedulePairWard f;
        f.ward.Lay("Lying1", f.first, "PatientMan", 0);
        const auto woman = f.ward.Lay("Lying2", f.second, "PatientWoman", 0);
        f.ward.world->PairPatients();
        // When the woman is not Paired, the man in the first room joined her.
        firstJoined += woman->GetPatientState() == EPatientState::Paired ? 0 : 1;
    }
    // Over 16 seeds each side leads at least once, so the leader is chosen at random.
    EXPECT_GT(firstJoined, 0);
    EXPECT_LT(firstJoined, 16);

    // With a tutorial running, the choice no longer depends on the seed.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        Vela::SeedRand15(seed);
        SchedulePairWard f;
        f.ward.StartTutorial();
        ASSERT_TRUE(f.ward.world->mTutorial);
        f.ward.Lay("Lying1", f.first, "PatientMan", 0);
        const auto woman = f.ward.Lay("Lying2", f.second, "PatientWoman", 0);
        f.ward.world->PairPatients();
        EXPECT_EQ(woman->GetPatientState(), EPatientState::Paired) << "the higher-numbered room's patient joins";
    }
}

TEST(WardSchedule, AVisitorIsCalledOnlyWhenOneIsFree)
{
    // A visitor speed record and two guest clips, each with an idle animation, are enough to
    // create two visitors.
    ScheduleWard ward(kScheduleStage + std::string("<struct name='CharacterVisitorCfg' Speed='100'/>"), 1,
                      "<clip name='Guest1'><clip name='AnimIdle'/></clip><clip name='Guest2'><clip name='AnimIdle'/>"
                      "</clip>");
    auto& world = *ward.world;
    for (const char* name : {"_root.Guest1", "_root.Guest2"})
        world.mVisitors.push_back(TInfirmaryVisitor::Create(ward.world, ward.made.screen->GetScene()->GetClip(name)));
    ASSERT_TRUE(world.mVisitors[0] && world.mVisitors[1]);
    // The first visitor is reserved, leaving only the second one free.
    world.mVisitors[0]->SetReserved(true);

    std::vector<std::shared_ptr<TCharacter>> called;
    // This callback records the visitor it was given and accepts the call.
    const auto call = [&called](const std::shared_ptr<TCharacter>& visitor) {
        called.push_back(visitor);
        return true;
    };
    // With no callback no visitor is called, and none is reserved.
    EXPECT_FALSE(world.CallVisitor(nullptr));
    EXPECT_TRUE(world.CallVisitor(call));
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], world.mVisitors[1]) << "the reserved visitor is passed over";
    // A called visitor becomes reserved, so the next call finds nobody free.
    EXPECT_TRUE(world.mVisitors[1]->IsReserved());
    EXPECT_FALSE(world.CallVisitor(call)) << "nobody is free now";
    EXPECT_EQ(called.size(), 1u);
}

} // namespace
