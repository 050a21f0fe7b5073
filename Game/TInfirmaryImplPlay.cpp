// The play state's per-frame tick: every actor, place and queue of the ward
// moves one step in a fixed order, the shift clock runs, the goal and expert
// scores are celebrated once, free staff take the oldest waiting jobs, and the
// end of the shift is posted once.
#include "Game/TInfirmaryImpl.h"

#include "Base/Text/CountedNoun.h"
#include "Engine/GameplayLog.h"
#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/TTutorial.h"
#include "World/CharacterAnimation.h"
#include "World/TElevator.h"
#include "World/TPatience.h"
#include "World/TReception.h"
#include "World/TRequest.h"
#include "Renderer/Color.h"
#include "Base/Log.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/Transform.h"
#include "App/System.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/WidgetManager.h"
#include "Game/TInfirmaryAirConditioner.h"
#include "Game/TInfirmaryAmbulance.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryHelicopter.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "Game/TInfirmaryVisitor.h"

#include <algorithm>

namespace {

// A career shift may end on overtime once this far past its time.
constexpr float kPlayOvertimeGrace = -3.0f;
// Seconds that Post waits, once the shift is found over, before the state switches to kShiftEnd.
constexpr float kPlayShiftEndDelay = 2.5f;
// Where the goal and expert fireworks go off, in game coordinates.
constexpr float kPlayCelebrationX = 500.0f;
constexpr float kPlayCelebrationY = 350.0f;
// Reason codes handed to AddReasonLine for the goal and the expert celebration.
constexpr int kPlayReasonGoal = 12;
constexpr int kPlayReasonExpert = 13;
// Item kinds in the nurse's cart that count as laundry: while either is in the cart, a timed shift
// is not over.
constexpr int kPlayItemLaundry = 3;
constexpr int kPlayItemLaundryOut = 8;

// Each free member takes at most the oldest job; working or reserved ones take none.
template <class Staff>
void PlayServeStaffJobs(const std::vector<std::shared_ptr<Staff>>& staff,
                        std::deque<IInfirmaryWard::CharacterFunction>& jobs, float seconds)
{
    // Loops over a copy, so an Update or job that adds to or removes from the staff list cannot
    // invalidate the loop.
    const auto members = staff;
    for (const auto& member : members) {
        if (!member)
            continue;
        // Every non-null member is updated each tick, whether or not it then takes a job.
        member->Update(seconds);
        if (member->IsWalking() || member->IsReserved() || jobs.empty())
            continue;
        // The job leaves the queue before it runs, so a job that queues another puts it behind the
        // rest. An empty function is used up without effect. With two jobs and three free members,
        // the first two members take one each and the third takes none.
        const auto job = std::move(jobs.front());
        jobs.pop_front();
        if (job)
            job(member);
    }
}

// Updates each non-null character, walking a copy so that updates which change the list are safe.
template <class Character>
void PlayUpdateCharacters(const std::vector<std::shared_ptr<Character>>& characters, float seconds)
{
    const auto copy = characters;
    for (const auto& character : copy)
        if (character)
            character->Update(seconds);
}

// False for a null nurse; true when the cart holds either laundry item.
bool PlayCartHoldsLaundry(const TInfirmaryNurse* nurse)
{
    return nurse && (nurse->CartHasItem(kPlayItemLaundry) || nurse->CartHasItem(kPlayItemLaundryOut));
}

// Past its time the shift waits for the patients still in the rooms, then
// only for their laundry (a bag left on a bed keeps its patient on the ward
// until the nurse takes it; bags in the cart wait for the Laundry counter):
// the banner's second line says which. A cart full of other things has no
// room for a bag on a bed, and nothing but the Trash makes room, so then the
// line says that.
const char* PlayEndOfShiftHintKey(const std::vector<std::shared_ptr<TInfirmaryPatient>>& patients,
                                  const TInfirmaryNurse* nurse)
{
    // Matches a patient whose only business left is its laundry-out request. A null patient, or
    // one with no request, does not match.
    const auto bagOnly = [](const std::shared_ptr<TInfirmaryPatient>& patient) {
        const auto request = patient ? patient->GetCurrentRequest() : nullptr;
        return request && request->GetType() == TInfirmaryPatient::kLaundryOut;
    };
    // all_of is true on an empty list, so a ward with no patients falls through to the cart check.
    if (!std::all_of(patients.begin(), patients.end(), bagOnly))
        return "END_OF_SHIFT_HINT";
    // Laundry in the cart wins over everything below. With no patients and a bag in the cart, the
    // key is the laundry hint.
    const bool cartLaundry = PlayCartHoldsLaundry(nurse);
    if (cartLaundry)
        return "END_OF_SHIFT_HINT_LAUNDRY";
    // Nothing on the ward and nothing in the cart: the generic hint.
    if (patients.empty())
        return "END_OF_SHIFT_HINT";
    // Every patient only waits for its bag. A null nurse gives the laundry hint.
    return nurse && !nurse->CartHasFreeSlot() ? "END_OF_SHIFT_HINT_TRASH" : "END_OF_SHIFT_HINT_LAUNDRY";
}

// Rewrites the Hint text only when the key differs, so an unchanged banner is not reset every
// frame. Without a text renderable, nothing is set.
void PlayShowEndOfShiftHint(const std::shared_ptr<Vela::Clip>& banner, const char* key)
{
    const auto hint = banner->FindChild("Hint");
    const auto text = Vela::GetTextRenderable(hint);
    if (text && text->GetTextKey() != key)
        Vela::SetClipTextWithShadows(hint, key);
}

// The sort key for drawing order; a clip without a transform sorts as if at y 0.
float PlayWorldY(const std::shared_ptr<Vela::Clip>& clip)
{
    const auto transform = clip->GetTransform();
    return transform ? transform->GetWorldPosition().y : 0.0f;
}

} // namespace

// False when no config is loaded.
bool TInfirmaryImpl::IsEndlessShift() const { return mConfig && mConfig->IsEndless(); }

// A missing config or record gives 1, which leaves request times unchanged.
float TInfirmaryImpl::GetUpgradeFactor(const std::string& recordName) const
{
    const auto record = mConfig ? mConfig->FindItemConfig(recordName) : nullptr;
    return record ? record->GetUpgradeFactor() : 1.0f;
}

// Multiplies the upgrade factors that apply where the request's patient is. A request whose source
// is not a patient runs at 1. Example: a room clip factor of 0.8 and a Posters factor of 0.9 give
// 0.72. A patient in Reception state also takes the three reception factors. A seated patient
// takes the chair factor of its desk.
float TInfirmaryImpl::GetRequestTimeFactor(const std::shared_ptr<TRequest>& request) const
{
    const auto patient = std::dynamic_pointer_cast<TInfirmaryPatient>(request->GetSource());
    if (!patient)
        return 1.0f;
    float factor = 1.0f;
    if (const auto room = patient->GetRoom()) {
        if (const auto clip = room->GetClip())
            factor *= GetUpgradeFactor(clip->GetName());
        factor *= GetUpgradeFactor("Posters");
    }
    if (patient->GetPatientState() == EPatientState::Reception)
        factor *= GetUpgradeFactor("GroundFloor") * GetUpgradeFactor("FloorSofa") * GetUpgradeFactor("ReceptionCaffe");
    if (const auto slot = patient->GetReceptionSlot()) {
        const auto desk = slot->mReception.lock();
        // An expired desk gives -1, so neither chair factor applies.
        const int deskNumber = desk ? desk->GetDeskNumber() : -1;
        if (deskNumber == 1)
            factor *= GetUpgradeFactor("HeliportChairs");
        if (deskNumber == 0)
            factor *= GetUpgradeFactor("ReceptionChairs");
    }
    return factor;
}

// Runs one play tick. The clock, the banner and the hover state come first. Then goals, requests,
// vehicles, the air conditioner, staff, desks, characters, elevators, rooms and patients, in that
// order. After them come the nurse's action queue, the end-of-shift check, the draw order and the
// point effects.
void TInfirmaryImpl::UpdatePlay(float seconds)
{
    const auto owner = GetOwnerScreen();
    // A disabled owner screen pauses the world and skips the rest of the tick.
    if (owner && owner->IsDisabled()) {
        SetState(EInfirmaryState::kPaused);
        ReportWorldEvent("PAUSE", "enable=1");
        return;
    }
    const auto application = owner ? owner->GetApplication() : nullptr;
    const auto widgets = application ? application->GetWidgetManager() : nullptr;
    // A held right button drops the nurse's queued actions.
    if (widgets && widgets->IsRightButtonDown() && !mActionQueue.empty())
        FlushActionQueue();

    if (mNurse)
        mNurse->Update(seconds);
    SpawnDuePatients();
    if (mSurgeryRoom)
        mSurgeryRoom->Update(seconds);
    UpdateHud();
    PairPatients();

    const bool endless = IsEndlessShift();
    // The time before this tick's step, used to spot the frame on which time crosses zero.
    const float before = mTimeLeft;
    // While a tutorial step is active, both clocks stand still. That also holds back schedule
    // spawns, which are timed on mElapsedTime.
    if (!mTutorial || !mTutorial->IsStepActive()) {
        if (!endless)
            mTimeLeft -= seconds;
        mElapsedTime += seconds;
    }
    // The banner appears only on the frame time drops from at least 0 to below 0, and hides while
    // time is above 0. Example: before 0.01, a tick of 0.02 leaves -0.01, and the banner shows. In
    // an endless shift it always stays hidden.
    if (mEndOfShiftClip) {
        if (endless)
            mEndOfShiftClip->Show(false);
        else if (before >= 0.0f && mTimeLeft < 0.0f)
            mEndOfShiftClip->Show(true);
        else if (mTimeLeft > 0.0f)
            mEndOfShiftClip->Show(false);
        if (mEndOfShiftClip->IsVisible())
            PlayShowEndOfShiftHint(mEndOfShiftClip, PlayEndOfShiftHintKey(mPatients, mNurse.get()));
    }

    // The mouse position is truncated to whole game units. A room lights only while a patient is
    // grabbed and the full hit area is under the mouse. Highlighting uses the plain hit test
    // alone.
    if (const auto zoom = Vela::System::GetZoomManager()) {
        const auto mouse = zoom->GetMouseGamePos();
        const int x = static_cast<int>(mouse.x);
        const int y = static_cast<int>(mouse.y);
        for (const auto& numbered : mRooms) {
            numbered.second->SetLit(mGrabbedPatient && numbered.second->HitTestFull(x, y));
            numbered.second->SetHighlighted(numbered.second->HitTest(x, y));
        }
    }

    // Goals are celebrated only in timed shifts.
    if (!endless)
        CelebrateGoals();
    UpdateRequests(seconds);

    if (mHelicopter)
        mHelicopter->UpdateDoor(seconds);
    if (mAmbulance)
        mAmbulance->UpdateCar(seconds);
    if (mAirConditioner) {
        // The state is compared before and after the update, so NotifyAirConditionerState fires
        // only on a change.
        const bool wasWorking = mAirConditioner->IsWorking();
        mAirConditioner->Update(seconds);
        if (mAirConditioner->IsWorking() != wasWorking)
            NotifyAirConditionerState(mAirConditioner->IsWorking());
    }
    // Paramedics are served before doctors, each from their own queue.
    PlayServeStaffJobs(mParamedics, mParamedicJobs, seconds);
    PlayServeStaffJobs(mDoctors, mDoctorJobs, seconds);
    for (const auto& desk : mReceptionDesks)
        if (desk)
            desk->Update(seconds);
    PlayUpdateCharacters(mVisitors, seconds);
    PlayUpdateCharacters(mIntruders, seconds);
    PlayUpdateCharacters(mPets, seconds);
    // Walks a copy of the elevator list.
    for (const auto& elevator : std::vector<std::shared_ptr<TElevator>>(mElevators))
        if (elevator)
            elevator->Update(seconds);
    for (const auto& numbered : mRooms)
        numbered.second->Update(seconds);
    // Patients update last among the actors, after the rooms.
    UpdatePatients(seconds);

    // The front action is handled only while the nurse stands idle and the queue was not cleared.
    // A canceled front entry is popped instead of started, one entry per tick.
    if (mNurse && !mNurse->IsWalking() && !mActionQueue.empty() && mNurse->GetState() == kStateIdle &&
        !mActionQueueCleared) {
        if (mActionQueue.front().mCanceled) {
            PopActionQueue(nullptr);
        } else if (const auto start = mActionQueue.front().mStart) {
            start();
        }
    }

    // mShiftEnded makes the end post happen once. The warning fires only when a timed shift passed
    // its longest overtime with patients left.
    if (IsShiftOver() && !mShiftEnded) {
        mShiftEnded = true;
        if (!endless && mTimeLeft < -kLongestOvertime && !mPatients.empty())
            LOG_WARNING("The shift ends %g s past its time with %s still on the ward: the stay could not be "
                        "finished",
                        static_cast<double>(kLongestOvertime),
                        Vela::CountedNoun(static_cast<long long>(mPatients.size()), "patient", "patients").c_str());
        // A weak reference, so a world destroyed during the delay skips the state change.
        const std::weak_ptr<TInfirmary> weakWorld = mSelf;
        Post(
            [weakWorld] {
                if (const auto world = weakWorld.lock())
                    std::static_pointer_cast<TInfirmaryImpl>(world)->SetState(EInfirmaryState::kShiftEnd);
            },
            kPlayShiftEndDelay);
    }

    // Sorting runs after every actor has moved this tick.
    SortCharactersForDrawing();

    // Faded effects are collected while walking a copy and removed afterwards, so an Update that
    // adds effects cannot break the loop.
    std::vector<std::shared_ptr<TInfirmaryPointEffect>> faded;
    for (const auto& effect : std::list<std::shared_ptr<TInfirmaryPointEffect>>(mPointEffects)) {
        effect->Update(seconds);
        if (!effect->IsActive())
            faded.push_back(effect);
    }
    for (const auto& effect : faded)
        mPointEffects.remove(effect);
}

// Celebrates at most one threshold per call, the goal before the expert. Example: goal 1000,
// expert 2000, total jumping to 2100: the goal fires this tick and the expert the next. The goal
// spawns one large effect and the expert two, each with one reason line.
void TInfirmaryImpl::CelebrateGoals()
{
    const auto owner = GetOwnerScreen();
    const float total = static_cast<float>(GetTotalPoints());
    int reason = 0;
    int lines = 0;
    std::string particle;
    // The flags make each threshold fire once per shift.
    if (GetGoal() <= total && !mGoalReached) {
        mGoalReached = true;
        reason = kPlayReasonGoal;
        lines = 1;
        particle = "PARTICLE_H_FIREWORKS";
        GameplayLog(" \tGoal Reached!");
    } else if (GetExpertGoal() <= total && !mExpertReached) {
        mExpertReached = true;
        reason = kPlayReasonExpert;
        lines = 2;
        particle = "PARTICLE_H_FIREWORKS2";
        GameplayLog(" \tExpert Reached!");
    } else {
        return;
    }
    if (owner) {
        owner->PlaySound("SOUND_H_FIREWORKS");
        const std::weak_ptr<TGameBase> weakOwner = owner;
        // The particle spawn is deferred through Post; the weak owner skips it if the screen is
        // gone. The particle name is captured by value.
        Post([weakOwner, particle] {
            if (const auto screen = weakOwner.lock())
                screen->SpawnParticle(particle, Vela::VelaVector2(kPlayCelebrationX, kPlayCelebrationY));
        });
    }
    for (int i = 0; i < lines; ++i)
        if (const auto effect = SpawnLargePointEffect(kPlayCelebrationX, kPlayCelebrationY, "LargePointEffect"))
            effect->AddReasonLine(reason, Vela::Color(255, 154, 10, 255));
}

void TInfirmaryImpl::UpdateRequests(float seconds)
{
    // Requests registered during the walk wait for the next tick.
    const auto snapshot = mRequests;
    for (const auto& named : snapshot) {
        for (const auto& request : named.second) {
            // Only an active request gets the upgrade factor; others advance at the normal rate.
            // Example: a factor of 0.72 and a 1 s tick advance it 0.72 s.
            const float factor = request->GetState() == TRequest::kActive ? GetRequestTimeFactor(request) : 1.0f;
            request->Update(seconds * factor);
            // One active request per name runs at a time; those behind it wait.
            if (request->GetState() == TRequest::kActive)
                break;
        }
    }
    // Removal runs on the live lists after the walk, so finished requests are gone before the next
    // tick.
    for (auto& named : mRequests)
        named.second.remove_if([](const std::shared_ptr<TRequest>& request) { return request->IsOver(); });
}

// Updates each patient over a copy. Those that have both left and are leaving get their clip
// detached and are erased from mPatients.
void TInfirmaryImpl::UpdatePatients(float seconds)
{
    std::vector<std::shared_ptr<TInfirmaryPatient>> gone;
    for (const auto& patient : std::vector<std::shared_ptr<TInfirmaryPatient>>(mPatients)) {
        patient->Update(seconds);
        if (patient->HasLeft() && patient->IsLeaving())
            gone.push_back(patient);
    }
    for (const auto& patient : gone) {
        const auto clip = patient->GetClip();
        if (const auto parent = clip ? clip->GetParent() : nullptr)
            parent->RemoveChild(clip);
        mPatients.erase(std::remove(mPatients.begin(), mPatients.end(), patient), mPatients.end());
        // Its pending continuations hold it; nothing will run them now.
        patient->DropCallbacks();
    }
}

// An endless shift ends when the health meter falls below 1; without a meter it never ends. A
// timed shift ends past its longest overtime. Otherwise it waits for an empty ward and cart, then
// ends once the schedule is empty or time is below -3. Example: with 10 s left, an empty schedule,
// ward and cart, it is already over.
bool TInfirmaryImpl::IsShiftOver() const
{
    if (IsEndlessShift())
        return mHealthMeter && mHealthMeter->GetLevel() < 1;
    if (mTimeLeft < -kLongestOvertime)
        return true;
    if (!mPatients.empty() || PlayCartHoldsLaundry(mNurse.get()))
        return false;
    return mSchedule.empty() || mTimeLeft < kPlayOvertimeGrace;
}

void TInfirmaryImpl::SortCharactersForDrawing()
{
    const auto scene = GetScene();
    const auto characters = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Characters") : nullptr;
    if (!characters)
        return;
    // Each child is paired with its world y, so Y-order decides draw order: lower y is brought
    // forward first and ends up behind.
    std::vector<std::pair<float, std::shared_ptr<Vela::Clip>>> placed;
    for (const auto& child : characters->GetChildren())
        placed.emplace_back(PlayWorldY(child), child);
    const auto byY = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Already in order: nothing is moved.
    if (std::is_sorted(placed.begin(), placed.end(), byY))
        return;
    // Stable, so that characters on one line keep their order from frame to
    // frame. Each one moved to the end in turn leaves them in that order
    // without detaching them (two patients may share a clip name).
    std::stable_sort(placed.begin(), placed.end(), byY);
    for (const auto& child : placed)
        characters->BringChildToFront(child.second);
}
