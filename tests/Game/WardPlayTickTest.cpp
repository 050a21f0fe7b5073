// The play state's tick: the pause on a covered screen, the shift clock and
// the overtime clip, the goal and expert celebrations, request timers and
// their upgrade factors, staff jobs, patients that have left, the nurse's next
// action, the end of the shift and the drawing order of the characters.
#include "Base/Log.h"
#include "Engine/Config/TItemConfig.h"
#include "World/CharacterAnimation.h"
#include "World/TPatience.h"
#include "World/TRequest.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Graph.h"
#include "Scene/CommandManager.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/Transform.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Widgets/WinZoomManager.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/WardScheduleSupport.h"
#include "tests/Support/WidgetServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TestSupport::ScheduleWard;

constexpr float kTickFrame = 0.1f;

const char* const kTickSections =
    "<struct name='Level00Cfg' Time='100' GoalPoints='100' ExpertPoints='200' Customers='1,PatientMan'/>"
    "<struct name='CharacterNurseCfg' Speed='200'/>"
    "<struct name='CharacterParamedicCfg' Speed='200'/>"
    "<struct name='CharacterDoctorCfg' Speed='200'/>";

// Builds a character clip at x 10 and the given y with idle and walk animations; the y values
// chosen below set the drawing order that CharactersLowerOnTheScreenAreDrawnLater checks.
std::string TickCharacterXml(const std::string& name, int y)
{
    return "<clip name='" + name + "' transx='10' transy='" + std::to_string(y) +
           "'><clip name='AnimIdle'/><clip name='AnimWalk'/></clip>";
}

// A ward in play with a nurse (and her cart), a health meter and an overtime clip.
struct TickWard {
    // The scene holds an EndOfShift banner with an empty Hint text, a Health meter of two entries,
    // room 03 with the Lying1 bed, and four characters: the nurse at y 500 with a cart of a single
    // slot, Medic1 at 300, Medic2 at 200 and the Surgeon at 250. Extra sections, such as item
    // upgrades, are appended to the shared config.
    explicit TickWard(bool endless = false, const std::string& sections = "")
        : ward(kTickSections + sections, 2,
               "<clip name='EndOfShift'><text name='Hint' sText=''/></clip><clip name='Health'><clip name='H1'><clip name='Icon'/></clip>"
               "<clip name='H2'><clip name='Icon'/></clip></clip>" +
                   TestSupport::ScheduleRoomXml("Room03", 100) + TestSupport::SchedulePatientXml("Lying1"),
               endless,
               "<clip name='Nurse' transy='500'><clip name='AnimIdle'/><clip name='AnimWalk'/><clip name='Cart'>"
               "<clip name='Cart0'><clip name='Right'/><clip name='Left'/><clip name='Slots'><clip name='Slot01'/>"
               "</clip></clip></clip></clip>" +
                   TickCharacterXml("Medic1", 300) + TickCharacterXml("Medic2", 200) +
                   TickCharacterXml("Surgeon", 250)),
          world(*ward.world)
    {
        const auto scene = ward.made.screen->GetScene();
        // Forced into play so that Frame runs UpdatePlay without going through a start sequence.
        world.mState = EInfirmaryState::kPlay;
        // Matches the configured Time of 100, so a fresh ward starts a full shift away from
        // overtime.
        world.mTimeLeft = 100.0f;
        world.mNurse = TInfirmaryNurse::Create(ward.world, scene->GetClip("_root.Characters.Nurse"));
        world.mEndOfShiftClip = scene->GetClip("_root.EndOfShift");
        // Only endless wards get a health meter; AnEndlessShiftEndsWithTheWardsHealth ends its
        // shift through it.
        if (endless)
            world.mHealthMeter = TPatience::Create(ward.world, scene->GetClip("_root.Health"));
    }
    // One frame as the world runs it: posted calls first, then the tick while in play.
    void Frame(float seconds = kTickFrame)
    {
        // Posted commands run before the tick, so a command that UpdatePlay posts runs no earlier
        // than the next frame.
        world.mCommandManager->Update(seconds);
        if (world.GetState() == EInfirmaryState::kPlay)
            world.UpdatePlay(seconds);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    std::shared_ptr<Vela::Clip> Clip(const std::string& path) const
    {
        return ward.made.screen->GetScene()->GetClip("_root." + path);
    }
    TestSupport::WardScreen& Screen() const { return *ward.made.screen; }

    // Declared before world because members are built in declaration order, and world binds to the
    // TInfirmaryImpl that ward owns.
    ScheduleWard ward;
    TInfirmaryImpl& world;
};

TEST(WardPlayTick, ACoveredScreenOnlyPauses)
{
    std::vector<std::string> events;
    TickWard f;
    f.world.mEventSink = [&events](const std::string& name, const std::string& text) {
        events.push_back(name + ":" + text);
    };
    f.ward.Add(0.0f, "PatientMan", 0);
    // A disabled screen stands for one covered by another; the single frame must pause and send
    // exactly one PAUSE event with enable=1.
    f.Screen().SetDisabled(true);
    f.Frame();
    EXPECT_EQ(f.world.GetState(), EInfirmaryState::kPaused);
    EXPECT_EQ(events, std::vector<std::string>{"PAUSE:enable=1"});
    EXPECT_FLOAT_EQ(f.world.mTimeLeft, 100.0f);
    EXPECT_FLOAT_EQ(f.world.mElapsedTime, 0.0f);
    // The patient is due at time 0 and would spawn on a running tick, so an empty list shows the
    // tick stopped before spawning.
    EXPECT_TRUE(f.world.mPatients.empty()) << "nobody arrives";
    EXPECT_FALSE(f.world.mShiftEnded);
}

TEST(WardPlayTick, TheClockAndTheOvertimeClip)
{
    struct ClockCase {
        const char* name;
        bool endless;
        float timeLeft;
        float step;
        bool shownBefore;
        float timeAfter;
        bool shownAfter;
    };
    // Worked cases: 0.01 - 0.02 = -0.01 crosses zero and shows the clip; -0.5 - 0.1 = -0.6 keeps
    // it shown; 5 - 0.1 = 4.9 hides it; a zero step at exactly 0 leaves a shown clip shown; an
    // endless shift keeps 5 and hides the clip.
    const ClockCase cases[] = {
        {"RunsIntoOvertime", false, 0.01f, 0.02f, false, -0.01f, true},
        {"StaysInOvertime", false, -0.5f, 0.1f, true, -0.6f, true},
        {"TimeLeft", false, 5.0f, 0.1f, true, 4.9f, false},
        {"ExactlyZeroLeavesTheClip", false, 0.0f, 0.0f, true, 0.0f, true},
        {"EndlessTimeStands", true, 5.0f, 1.0f, true, 5.0f, false},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        TickWard f(c.endless);
        // Cleared in every case, including the endless one whose constructor made a meter, so each
        // case runs with the clock alone.
        f.world.mHealthMeter = nullptr;
        f.world.mTimeLeft = c.timeLeft;
        f.world.mEndOfShiftClip->Show(c.shownBefore);
        f.world.UpdatePlay(c.step);
        EXPECT_NEAR(f.world.mTimeLeft, c.timeAfter, 1e-5f);
        // Elapsed time grows by the step even when an endless shift keeps its time left.
        EXPECT_FLOAT_EQ(f.world.mElapsedTime, c.step);
        EXPECT_EQ(f.world.mEndOfShiftClip->IsVisible(), c.shownAfter);
    }
}

// Past its time the banner's second line says what the shift still waits
// for: the patients in the rooms, or, once only their laundry is left (a bag
// on a bed keeps its patient on the ward, bags in the cart), the laundry; and
// when the cart (one slot here) is full of other things, with a bag on a bed,
// the Trash that makes room for it.
TEST(WardPlayTick, TheOvertimeBannerSaysWhatTheShiftWaitsFor)
{
    // -1 marks an empty bed or cart; any other value is a request given to Lay or an item given to
    // PickUpItem.
    constexpr int kNoPatient = -1;
    constexpr int kEmptyCart = -1;
    constexpr int kMedicine = 0;
    const struct {
        const char* name;
        int bed; // the request of the patient in room 3
        int cart; // the item in the cart's one slot
        const char* hint;
    } cases[] = {
        {"APatientIsServed", 0, kEmptyCart, "END_OF_SHIFT_HINT"},
        {"APatientIsServedAndBagsAreInTheCart", 0, TInfirmaryPatient::kLaundry, "END_OF_SHIFT_HINT"},
        {"APatientIsServedAndTheCartIsFull", 0, kMedicine, "END_OF_SHIFT_HINT"},
        {"ABagIsLeftOnABed", TInfirmaryPatient::kLaundryOut, kEmptyCart, "END_OF_SHIFT_HINT_LAUNDRY"},
        {"ABagIsLeftOnABedAndTheCartIsFullOfBags", TInfirmaryPatient::kLaundryOut, TInfirmaryPatient::kLaundry,
         "END_OF_SHIFT_HINT_LAUNDRY"},
        {"ABagIsLeftOnABedAndTheCartIsFull", TInfirmaryPatient::kLaundryOut, kMedicine, "END_OF_SHIFT_HINT_TRASH"},
        {"BagsAreInTheCart", kNoPatient, TInfirmaryPatient::kLaundry, "END_OF_SHIFT_HINT_LAUNDRY"},
        {"NothingIsLeftButTheCartIsFull", kNoPatient, kMedicine, "END_OF_SHIFT_HINT"},
        {"NothingIsLeft", kNoPatient, kEmptyCart, "END_OF_SHIFT_HINT"},
    };
    // The banner's line is a text: it needs the scene's fonts.
    TestSupport::InstalledSceneServices services;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TickWard f;
        // Pushed onto mPatients so that the tick counts the patient in room 3 as on the ward.
        if (c.bed != kNoPatient)
            f.world.mPatients.push_back(f.ward.Lay("Lying1", f.ward.MakeRoom(3), "PatientMan", c.bed));
        if (c.cart != kEmptyCart) {
            // Asserted because a failed pickup would quietly turn the case into an empty-cart
            // case.
            ASSERT_TRUE(f.world.mNurse->PickUpItem(c.cart));
        }
        // 0.01 - 0.02 crosses zero as in RunsIntoOvertime, so the banner appears and its hint is
        // chosen in this one update.
        f.world.mTimeLeft = 0.01f;
        f.world.UpdatePlay(0.02f);
        ASSERT_TRUE(f.world.mEndOfShiftClip->IsVisible());
        const auto hint = Vela::GetTextRenderable(f.Clip("EndOfShift.Hint"));
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->GetTextKey(), c.hint);
    }
}

TEST(WardPlayTick, TheClockStandsWhileATutorialStepShows)
{
    TickWard f;
    f.ward.StartTutorial();
    ASSERT_TRUE(f.world.mTutorial);
    // A null argument steps the tutorial to its Look step, which holds the clock.
    f.world.mTutorial->NextStep(nullptr);
    ASSERT_EQ(f.world.mTutorial->GetCurrentAction(), "Look");
    // A patient due at 1000 keeps the schedule non-empty, so the ward does not end as empty (the
    // WardEmpty case) while the test runs.
    f.ward.Add(1000.0f, "PatientMan", 0);
    // Were the clock running, five 0.1 s frames would bring -2.95 to -3.45, past the -3.01 at
    // which OvertimeOver ends a shift with patients still to come.
    f.world.mTimeLeft = -2.95f;
    f.Frames(5);
    EXPECT_FLOAT_EQ(f.world.mTimeLeft, -2.95f);
    EXPECT_FLOAT_EQ(f.world.mElapsedTime, 0.0f);
    EXPECT_FALSE(f.world.mShiftEnded) << "no overtime end while the clock stands";
}

TEST(WardPlayTick, GoalAndExpertAreCelebratedOnce)
{
    TickWard f;
    f.ward.Add(1000.0f, "PatientMan", 0);
    // 99 is one short of the configured GoalPoints of 100, so three frames must pass without
    // fireworks.
    f.world.mBankedPoints = 99;
    f.Frames(3);
    EXPECT_EQ(f.Screen().CountSound("SOUND_H_FIREWORKS"), 0);
    EXPECT_FALSE(f.world.mGoalReached);

    // One delivery lifts the score over both thresholds.
    f.world.mBankedPoints = 250;
    f.Frame();
    EXPECT_TRUE(f.world.mGoalReached);
    EXPECT_FALSE(f.world.mExpertReached) << "the expert score waits for the next tick";
    EXPECT_EQ(f.Screen().CountSound("SOUND_H_FIREWORKS"), 1);
    f.Frames(5);
    EXPECT_TRUE(f.world.mExpertReached);
    EXPECT_EQ(f.Screen().CountSound("SOUND_H_FIREWORKS"), 2);
    // Each celebration plays one fireworks sound and spawns its own particle, the goal's at (500,
    // 350).
    EXPECT_EQ(f.Screen().spawned, (std::vector<std::string>{"PARTICLE_H_FIREWORKS", "PARTICLE_H_FIREWORKS2"}));
    ASSERT_EQ(f.Screen().spawnedAt.size(), 2u);
    EXPECT_FLOAT_EQ(f.Screen().spawnedAt[0].x, 500.0f);
    EXPECT_FLOAT_EQ(f.Screen().spawnedAt[0].y, 350.0f);

    TickWard endless(true);
    // Far above both thresholds, yet an endless ward must never celebrate.
    endless.world.mBankedPoints = 10000;
    endless.Frames(3);
    EXPECT_FALSE(endless.world.mGoalReached) << "endless shifts have no goal";
    EXPECT_EQ(endless.Screen().CountSound("SOUND_H_FIREWORKS"), 0);
}

// A request with no source, active or delayed, that records the time of each of its ticks.
std::shared_ptr<TRequest> TickRequest(const std::shared_ptr<TInfirmaryImpl>& world, float delay,
                                      std::vector<float>& ticks)
{
    auto request = std::make_shared<TRequest>();
    // Two null arguments give a request with no source; a nonzero delay starts it delayed.
    request->Init(request, world, nullptr, nullptr, delay);
    // 100 s of service is long next to the few 0.1 s frames these tests run.
    request->SetServiceTime(100.0f);
    // The callback writes to the caller's vector by reference, so that vector must outlive every
    // tick of the request.
    request->SetOnTick([&ticks](const std::shared_ptr<TRequest>&, float seconds) { ticks.push_back(seconds); });
    return request;
}

TEST(WardPlayTick, RequestsOfOneNameRunOneAtATime)
{
    TickWard f;
    f.ward.Add(1000.0f, "PatientMan", 0);
    std::vector<float> delayedTicks;
    std::vector<float> firstTicks;
    std::vector<float> secondTicks;
    const auto delayed = TickRequest(f.ward.world, 5.0f, delayedTicks);
    const auto first = TickRequest(f.ward.world, 0.0f, firstTicks);
    const auto second = TickRequest(f.ward.world, 0.0f, secondTicks);
    // The delayed request sits in front, but only an active request makes the ones behind it wait.
    f.world.mRequests["Patient07"] = {delayed, first, second};
    f.Frames(3);
    // The delay counts down on every frame: 5 - 3 × 0.1 = 4.7.
    EXPECT_NEAR(delayed->GetDelayLeft(), 5.0f - 3 * kTickFrame, 1e-4f);
    EXPECT_EQ(firstTicks.size(), 2u) << "the first update only activates it";
    EXPECT_TRUE(secondTicks.empty()) << "waits behind the first active request";

    // Cancelling from inside its own tick ends the first request, which leaves the register in
    // that same tick.
    first->SetOnTick([](const std::shared_ptr<TRequest>& request, float) { request->Cancel(); });
    f.Frame();
    EXPECT_EQ(f.world.mRequests["Patient07"], (std::list<std::shared_ptr<TRequest>>{delayed, second}))
        << "a request that ends in its update leaves the register in the same tick";
}

TEST(WardPlayTick, UpgradesSpeedOrSlowAPatientsRequest)
{
    // Each bought item's first upgrade value multiplies the tick of requests whose patient it
    // applies to; FloorSofa is never bought, so its 0.25 appears in no case.
    const std::string upgrades = "<struct name='ItemRoom03Cfg' Upgrades='1,(value=0.8)'/>"
                                 "<struct name='ItemPostersCfg' Upgrades='1,(value=0.5)'/>"
                                 "<struct name='ItemGroundFloorCfg' Upgrades='1,(value=0.5)'/>"
                                 "<struct name='ItemFloorSofaCfg' Upgrades='1,(value=0.25)'/>"
                                 "<struct name='ItemReceptionCaffeCfg' Upgrades='1,(value=2)'/>"
                                 "<struct name='ItemHeliportChairsCfg' Upgrades='1,(value=0.5)'/>"
                                 "<struct name='ItemReceptionChairsCfg' Upgrades='1,(value=3)'/>";
    TickWard f(false, upgrades);
    for (const char* bought : {"Room03", "Posters", "GroundFloor", "ReceptionCaffe", "HeliportChairs", "ReceptionChairs"})
        f.world.mConfig->FindItemConfig(bought)->SetCurrentIndex(0);
    const auto room = f.ward.MakeRoom(3);
    const auto lying = f.ward.Lay("Lying1", room, "PatientMan", 0);
    f.ward.Add(0.0f, "PatientMan", 1);
    f.ward.Add(0.0f, "PatientWoman", 0);
    // Both patients are due at 0; two calls bring both onto the ward before the cases refer to
    // mPatients[0] and mPatients[1].
    f.world.SpawnDuePatients();
    f.world.SpawnDuePatients();
    ASSERT_EQ(f.world.mPatients.size(), 2u);

    struct FactorCase {
        const char* name;
        std::shared_ptr<TInfirmaryPatient> source;
        float factor;
    };
    // Worked factors: in the room 0.8 × 0.5 = 0.4, so a 0.1 s frame ticks 0.04 s; at the heliport
    // 0.5 × 2 × 0.5 = 0.5, giving 0.05 s; at the entrance 0.5 × 2 × 3 = 3, giving 0.3 s; with no
    // patient the factor is 1.
    const FactorCase cases[] = {
        {"InRoom", lying, 0.8f * 0.5f},
        {"AtTheHeliport", f.world.mPatients[0], 0.5f * 2.0f * 0.5f},
        {"AtTheEntrance", f.world.mPatients[1], 0.5f * 2.0f * 3.0f},
        {"NotAPatient", nullptr, 1.0f},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> ticks;
        auto request = std::make_shared<TRequest>();
        request->Init(request, f.ward.world, c.source, nullptr, 0.0f);
        request->SetServiceTime(100.0f);
        request->SetOnTick([&ticks](const std::shared_ptr<TRequest>&, float seconds) { ticks.push_back(seconds); });
        f.world.mRequests.clear();
        f.world.mRequests["Someone"] = {request};
        // Two frames: the first only activates the request and the second gives the one tick that
        // is measured.
        f.Frames(2);
        // Removed before the iteration's ticks vector goes out of scope.
        request->SetOnTick(nullptr);
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_NEAR(ticks[0], kTickFrame * c.factor, 1e-5f);
    }
    f.world.mRequests.clear();
}

TEST(WardPlayTick, WaitingJobsGoToFreeStaffOnly)
{
    TickWard f;
    f.ward.Add(1000.0f, "PatientMan", 0);
    const auto scene = f.ward.made.screen->GetScene();
    for (const char* name : {"Medic1", "Medic2"})
        f.world.mParamedics.push_back(
            TInfirmaryParamedic::Create(f.ward.world, scene->GetClip(std::string("_root.Characters.") + name)));
    f.world.mDoctors.push_back(TInfirmaryDoctor::Create(f.ward.world, scene->GetClip("_root.Characters.Surgeon")));
    ASSERT_TRUE(f.world.mParamedics[0] && f.world.mParamedics[1] && f.world.mDoctors[0]);
    // Medic1 is reserved, so only Medic2 and the Surgeon are free at first.
    f.world.mParamedics[0]->SetReserved(true);

    std::vector<std::shared_ptr<TCharacter>> served;
    const auto job = [&served](const std::shared_ptr<TCharacter>& character) { served.push_back(character); };
    // The paramedic queue becomes job, empty, job; the doctor queue holds one job.
    f.world.RequestParamedic(job);
    f.world.RequestParamedic(nullptr);
    f.world.RequestParamedic(job);
    f.world.RequestDoctor(job);

    // First frame: Medic2 takes the front paramedic job and the Surgeon the doctor job, leaving
    // the empty job and a real one queued.
    f.Frame();
    ASSERT_EQ(served.size(), 2u) << "one job per free character and tick";
    EXPECT_EQ(served[0], f.world.mParamedics[1]) << "the reserved paramedic is passed over";
    EXPECT_EQ(served[1], f.world.mDoctors[0]);
    EXPECT_EQ(f.world.mParamedicJobs.size(), 2u);
    // Dropping the empty job takes up this tick: the real job behind it stays queued even though
    // Medic2 is still unreserved.
    f.Frame();
    EXPECT_EQ(served.size(), 2u) << "an empty job is dropped without a call";
    EXPECT_EQ(f.world.mParamedicJobs.size(), 1u);
    f.world.mParamedics[1]->SetReserved(true);
    f.Frames(3);
    EXPECT_EQ(f.world.mParamedicJobs.size(), 1u) << "nobody is free";
    // Freeing Medic1 lets the last job go to it on the next frame.
    f.world.mParamedics[0]->SetReserved(false);
    f.Frame();
    ASSERT_EQ(served.size(), 3u);
    EXPECT_EQ(served[2], f.world.mParamedics[0]);
    EXPECT_TRUE(f.world.mParamedicJobs.empty());
}

TEST(WardPlayTick, PatientsThatHaveLeftAreDropped)
{
    TickWard f;
    // Only the man is due now; the woman at 1000 keeps the schedule open so the ward does not end.
    f.ward.Add(0.0f, "PatientMan", 0);
    f.ward.Add(1000.0f, "PatientWoman", 0);
    f.Frame();
    ASSERT_EQ(f.world.mPatients.size(), 1u);
    const std::weak_ptr<TInfirmaryPatient> gone = f.world.mPatients[0];
    // Kept so that the clip's name can still be looked up after the patient is dropped.
    const auto clip = f.world.mPatients[0]->GetClip();
    // Out of patience at the desk: the patient waits for a paramedic to see it out.
    f.world.mPatients[0]->SetState(EPatientState::Moved);
    f.Frame();
    EXPECT_EQ(f.world.mPatients.size(), 1u) << "still on the ward";
    {
        const auto patient = gone.lock();
        patient->LeaveReception();
        // A step of its sequence still pending holds the patient, as continuations do.
        patient->Wait(100.0f, [patient] {});
    }
    f.Frame();
    EXPECT_TRUE(f.world.mPatients.empty());
    EXPECT_EQ(f.Clip("Characters")->IndexOfChild(clip->GetName()), -1) << "its clip is gone from the ward";
    // Paramedic jobs and requests still refer to the patient; once both are cleared the weak
    // pointer must have expired.
    f.world.mParamedicJobs.clear();
    f.world.mRequests.clear();
    EXPECT_TRUE(gone.expired()) << "nothing holds the patient any more";
}

TEST(WardPlayTick, TheNurseStartsHerNextActionOnceSheStands)
{
    TickWard f;
    f.ward.Add(1000.0f, "PatientMan", 0);
    ASSERT_TRUE(f.world.mNurse);
    const auto graph = f.ward.made.screen->GetScene()->GetGraphs().front();
    // Placing her at Hall and sending her to Door keeps her walking over the first frames.
    f.world.mNurse->PlaceAtNode(graph->FindNode("Hall"));
    f.world.mNurse->WalkTo(graph->FindNode("Door"), nullptr);
    int started = 0;
    TInfirmaryImpl::TPlayerAction action;
    action.mSpotName = "ChartDef";
    action.mStart = [&started] { ++started; };
    f.world.mActionQueue.push_back(action);
    f.Frame();
    EXPECT_EQ(started, 0) << "not while she walks";
    // Ten more frames let her arrive; GT rather than EQ because she may start the action on any of
    // the idle frames.
    f.Frames(10);
    EXPECT_FALSE(f.world.mNurse->IsWalking());
    EXPECT_GT(started, 0);

    // A cancelled action in front is dropped in one idle tick; the next one starts in the tick after.
    f.world.mActionQueue.clear();
    started = 0;
    TInfirmaryImpl::TPlayerAction cancelled = action;
    cancelled.mCanceled = true;
    f.world.mActionQueue.push_back(cancelled);
    f.world.mActionQueue.push_back(action);
    // The first idle frame only drops the cancelled action in front; the real one stays queued.
    f.Frame();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(f.world.mActionQueue.size(), 1u);
    f.Frame();
    EXPECT_EQ(started, 1);
    // Cleared so the queued action, whose callback refers to the local counter, is not kept past
    // the test.
    f.world.mActionQueue.clear();
}

TEST(WardPlayTick, TheShiftEndIsPostedOnce)
{
    struct EndCase {
        const char* name;
        bool scheduleLeft;
        bool patientPresent;
        bool laundry;
        float timeLeft;
        bool ends;
    };
    // A shift ends when the ward is empty with nothing scheduled and no laundry, when overtime
    // passes -3 s with patients still to come (-3.0 does not, -3.01 does), or past
    // -kLongestOvertime with a stuck patient or laundry.
    const EndCase cases[] = {
        {"WardEmpty", false, false, false, 50.0f, true},
        {"LaundryInTheCart", false, false, true, 50.0f, false},
        {"PatientOnTheWard", false, true, false, 50.0f, false},
        {"PatientsStillToCome", true, false, false, 50.0f, false},
        {"OvertimeNotYetOver", true, false, false, -3.0f, false},
        {"OvertimeOver", true, false, false, -3.01f, true},
        // A patient that cannot finish its stay (its way out blocked) or laundry
        // with no way to the chute keeps the ward open only so long.
        {"PatientStuckWithinTheLongestOvertime", false, true, false, -TInfirmaryImpl::kLongestOvertime, false},
        {"PatientStuckPastTheLongestOvertime", false, true, false, -TInfirmaryImpl::kLongestOvertime - 0.01f, true},
        {"LaundryPastTheLongestOvertime", false, false, true, -TInfirmaryImpl::kLongestOvertime - 0.01f, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TickWard f;
        if (c.patientPresent) {
            f.ward.Add(0.0f, "PatientMan", 0);
            f.world.SpawnDuePatients();
        }
        if (c.scheduleLeft)
            f.ward.Add(1000.0f, "PatientWoman", 0);
        if (c.laundry) {
            ASSERT_TRUE(f.world.mNurse->PickUpItem(TInfirmaryPatient::kLaundry));
        }
        f.world.mTimeLeft = c.timeLeft;
        // A zero step keeps mTimeLeft exactly at the case's value for the checks.
        f.world.UpdatePlay(0.0f);
        EXPECT_EQ(f.world.mShiftEnded, c.ends);
        const std::size_t posted = f.world.mCommandManager->GetCommands().size();
        // The end is a single posted command, not an immediate change of state.
        EXPECT_EQ(posted, c.ends ? 1u : 0u);
        if (!c.ends)
            continue;
        // 24 frames are 2.4 s, still short of the 2.5 s delay; two more bring it to 2.6 s and the
        // shift ends.
        f.Frames(24);
        EXPECT_EQ(f.world.GetState(), EInfirmaryState::kPlay) << "not before 2.5 s";
        EXPECT_EQ(f.world.mCommandManager->GetCommands().size(), posted) << "posted once";
        f.Frames(2);
        EXPECT_EQ(f.world.GetState(), EInfirmaryState::kShiftEnd);
    }
}

// The line of a shift cut short by the overtime cap counts the patients left
// on the ward in words that agree with their number.
TEST(WardPlayTick, TheOvertimeCapSaysHowManyPatientsWereLeft)
{
    TickWard f;
    f.ward.Add(0.0f, "PatientMan", 0);
    f.world.SpawnDuePatients();
    ASSERT_EQ(f.world.mPatients.size(), 1u);
    // A patient on the ward just past the longest overtime ends the shift through the cap.
    f.world.mTimeLeft = -TInfirmaryImpl::kLongestOvertime - 0.01f;
    Vela::HeldLogLines lines;
    {
        Vela::LogHold hold(lines);
        f.world.UpdatePlay(0.0f);
    }
    ASSERT_TRUE(f.world.mShiftEnded);
    const auto line = std::find_if(lines.begin(), lines.end(), [](const Vela::HeldLogLine& held) {
        return held.mText.find("past its time") != std::string::npos;
    });
    ASSERT_NE(line, lines.end());
    // With one patient the count must read in the singular.
    EXPECT_NE(line->mText.find(" with 1 patient still on the ward"), std::string::npos) << line->mText;
}

TEST(WardPlayTick, AnEndlessShiftEndsWithTheWardsHealth)
{
    TickWard f(true);
    ASSERT_TRUE(f.world.mHealthMeter);
    // SetLevelQuietly changes the meter's level directly; at level 1 the empty endless ward must
    // keep going.
    f.world.mHealthMeter->SetLevelQuietly(1);
    f.Frame();
    EXPECT_FALSE(f.world.mShiftEnded) << "an empty ward does not end an endless shift";
    f.world.mHealthMeter->SetLevelQuietly(0);
    f.Frame();
    EXPECT_TRUE(f.world.mShiftEnded);
    // 26 frames, 2.6 s, pass the same 2.5 s delay as an ordinary shift end.
    f.Frames(26);
    EXPECT_EQ(f.world.GetState(), EInfirmaryState::kShiftEnd);
}

TEST(WardPlayTick, TheRoomUnderTheMouseIsHighlightedAndLitWhileAPatientIsDragged)
{
    TestSupport::WidgetServices services;
    TickWard f;
    // Only the woman, due at 0, arrives; the man at 1000 keeps the ward open.
    f.ward.Add(0.0f, "PatientWoman", 0);
    f.ward.Add(1000.0f, "PatientMan", 0);
    const auto room = f.ward.MakeRoom(3);
    services.Zoom().SetMouseWindowPos(120.0f, 130.0f);
    const auto mouse = services.Zoom().GetMouseGamePos();
    // Asserted so that the expectations rest on the pointer being over Room03, not on the
    // window-to-game mapping.
    ASSERT_TRUE(room->HitTest(static_cast<int>(mouse.x), static_cast<int>(mouse.y))) << "the pointer is on Room03";
    f.Frame();
    EXPECT_TRUE(room->IsHighlighted());
    EXPECT_FALSE(room->IsLit()) << "nothing is dragged";

    ASSERT_EQ(f.world.mPatients.size(), 1u);
    // A grabbed patient lights the room under the pointer as well as highlighting it.
    f.world.mGrabbedPatient = f.world.mPatients[0];
    f.Frame();
    EXPECT_TRUE(room->IsLit());

    // Off the room, both marks must clear on the next frame.
    services.Zoom().SetMouseWindowPos(900.0f, 700.0f);
    f.Frame();
    EXPECT_FALSE(room->IsHighlighted());
    EXPECT_FALSE(room->IsLit());
    f.world.mGrabbedPatient = nullptr;
}

TEST(WardPlayTick, CharactersLowerOnTheScreenAreDrawnLater)
{
    TickWard f;
    f.ward.Add(1000.0f, "PatientMan", 0);
    // A second clip of one name, as two patients of one repeated schedule entry have.
    const auto twin = f.Clip("Characters")->AddChildCopy(f.ward.made.screen->GetScene()->GetClip("_library.Man"));
    ASSERT_TRUE(twin);
    twin->SetName("Medic1");
    twin->GetTransform()->SetPosition(0.0f, 100.0f);
    f.Frame();
    std::vector<std::string> order;
    std::vector<float> heights;
    for (const auto& child : f.Clip("Characters")->GetChildren()) {
        order.push_back(child->GetName());
        heights.push_back(child->GetTransform()->GetWorldPosition().y);
    }
    // Children are ordered by world y, rising: 100, 200, 250, 300, 500, so the nurse at the bottom
    // is drawn last.
    EXPECT_EQ(order, (std::vector<std::string>{"Medic1", "Medic2", "Surgeon", "Medic1", "Nurse"}));
    EXPECT_EQ(heights, (std::vector<float>{100.0f, 200.0f, 250.0f, 300.0f, 500.0f}));
}

} // namespace
