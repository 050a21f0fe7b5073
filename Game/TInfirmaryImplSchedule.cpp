// Patient arrivals, pairing in double rooms and the staff job queues.
//
// Only the front schedule entry is ever looked at, and it leaves the schedule
// only once its patient exists: patients arrive strictly in schedule order,
// at most one delivery starts per frame, and an entry waiting for a full desk
// holds back every later one. An entry that can never arrive (its desk,
// template or record is missing) is logged and dropped instead of stalling
// the schedule.
#include "Game/TInfirmaryImpl.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Base/Text/CountedNoun.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryAmbulance.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryHelicopter.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryVisitor.h"
#include "Scene/Clip.h"
#include "Scene/CommandManager.h"
#include "Scene/Scene.h"
#include "World/TPatience.h"
#include "World/TReception.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// The tutorial action on which a visible tutorial step lets a patient spawn.
constexpr char kScheduleSpawnAction[] = "SpawnPatient";
// The record name handed to JoinPair by the leading patient of a pair.
constexpr char kSchedulePairRecord[] = "PatientPair";
// A patient whose desk was taken between the test and the seating is brought again after this.
constexpr float kScheduleRedeliveryDelay = 0.05f;
// The arrival index whose patients come by helicopter when one exists; index 0 uses the ambulance
// the same way.
constexpr int kScheduleHeliportDesk = 1;
constexpr int kScheduleAmbulanceDesk = 0;

// A request that keeps a patient busy alone: such patients never share a double room.
bool ScheduleBlocksPairing(const std::shared_ptr<TInfirmaryRequest>& request)
{
    // A patient without a request counts as busy and never pairs.
    if (!request)
        return true;
    switch (request->GetType()) {
    case TInfirmaryPatient::kSurgery:
    case TInfirmaryPatient::kVisitor:
    case TInfirmaryPatient::kAdhd:
    case TInfirmaryPatient::kHeal:
        return true;
    default:
        return false;
    }
}

// A patient without a record counts as having no gender.
int ScheduleGenderOf(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    const auto record = patient->GetPatientConfig();
    return record ? record->mGender : TInfirmaryPatientConfig::kGenderNone;
}

// One "Male" and one "Female"; a record without a gender never pairs.
bool ScheduleOppositeGenders(const std::shared_ptr<TInfirmaryPatient>& a, const std::shared_ptr<TInfirmaryPatient>& b)
{
    const int first = ScheduleGenderOf(a);
    const int second = ScheduleGenderOf(b);
    return (first == TInfirmaryPatientConfig::kGenderMale && second == TInfirmaryPatientConfig::kGenderFemale) ||
           (first == TInfirmaryPatientConfig::kGenderFemale && second == TInfirmaryPatientConfig::kGenderMale);
}

// Pairable means in its room, not yet paired, free of a blocking request, and with patience at
// level 1 or more. No patience object means not pairable.
bool ScheduleCanPair(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    if (patient->GetPatientState() != EPatientState::InRoom || patient->GetPairedPatient())
        return false;
    if (ScheduleBlocksPairing(patient->GetEffectiveRequest()))
        return false;
    const auto patience = patient->GetPatience();
    return patience && patience->GetLevel() >= 1;
}

} // namespace

// Returns null, with a log entry, for an index out of range or an empty desk entry.
std::shared_ptr<TReception> TInfirmaryImpl::FindArrivalDesk(int index) const
{
    if (index < 0 || index >= static_cast<int>(mReceptionDesks.size()) || !mReceptionDesks[index]) {
        LOG_ERROR("The schedule names reception desk %d, which this stage does not have (%s).", index,
                  Vela::CountedNoun(static_cast<long long>(mReceptionDesks.size()), "desk", "desks").c_str());
        return nullptr;
    }
    return mReceptionDesks[static_cast<std::size_t>(index)];
}

// Logs the entry and takes it out of the schedule, so the front moves on to the next one.
void TInfirmaryImpl::DropScheduleEntry(const std::shared_ptr<TInfirmaryPatientInfo>& entry, const char* reason)
{
    LOG_ERROR("Patient %d (\"%s\") cannot arrive: %s; it is taken out of the schedule.", entry->mNumber,
              entry->mCustomerName.c_str(), reason);
    mSchedule.remove(entry);
}

// A visible tutorial step stops spawning unless its action is SpawnPatient; hidden steps do not
// gate. Past the time limit a timed shift spawns only for the tutorial.
void TInfirmaryImpl::SpawnDuePatients()
{
    bool tutorialSpawn = false;
    if (mTutorial && mTutorial->IsStepActive() && !mTutorial->IsCurrentStepHidden()) {
        if (mTutorial->GetCurrentAction() != kScheduleSpawnAction)
            return;
        tutorialSpawn = true;
    }
    if (!tutorialSpawn && !IsEndlessShift() && mElapsedTime >= GetTimeLimit())
        return;

    if (!mSchedule.empty()) {
        const auto entry = mSchedule.front();
        const auto desk = FindArrivalDesk(entry->mArrivalIndex);
        if (!desk) {
            DropScheduleEntry(entry, "no such reception desk");
        } else if (desk->HasFreeSlot() && !entry->mInDelivery &&
                   (tutorialSpawn || mSpawnOffset + entry->mTime <= mElapsedTime)) {
            // A tutorial spawn also waits for a delivery already under way:
            // one entry never brings two patients.
            mSpawnOffset += entry->mTime;
            // Each entry's time counts from the previous start. Example: times 5 and 3 start the
            // first patient at elapsed 5 and the second at 8.
            entry->mInDelivery = true;
            DeliverPatient(entry);
        }
    }

    // The tutorial advances whenever it is still on the spawn step. That includes a tick where
    // nothing spawned because the schedule was empty or the desk full.
    if (tutorialSpawn && mTutorial->IsStepActive() && !mTutorial->IsCurrentStepHidden() &&
        mTutorial->GetCurrentAction() == kScheduleSpawnAction)
        mTutorial->NextStep(nullptr);
}

// Heliport and ambulance entries arrive when their vehicle calls back; other entries, or those
// whose vehicle is missing, arrive at once. The weak world skips creation if the world is gone.
void TInfirmaryImpl::DeliverPatient(const std::shared_ptr<TInfirmaryPatientInfo>& entry)
{
    const std::weak_ptr<TInfirmary> weakWorld = mSelf;
    auto arrive = [weakWorld, entry] {
        if (const auto world = weakWorld.lock())
            std::static_pointer_cast<TInfirmaryImpl>(world)->CreatePatient(entry);
    };
    if (entry->mArrivalIndex == kScheduleHeliportDesk && mHelicopter)
        mHelicopter->DeliverPatient(std::move(arrive));
    else if (entry->mArrivalIndex == kScheduleAmbulanceDesk && mAmbulance)
        mAmbulance->DeliverPatient(std::move(arrive));
    else
        arrive();
}

// Checks the template, desk, room, record and clip in turn. Each failure drops the entry, except a
// full desk, which only clears mInDelivery for a later retry.
void TInfirmaryImpl::CreatePatient(const std::shared_ptr<TInfirmaryPatientInfo>& entry)
{
    const auto scene = GetScene();
    const auto library = scene ? scene->GetClip("_library") : nullptr;
    const auto clipTemplate = library ? library->FindChild(entry->mTemplate) : nullptr;
    if (!clipTemplate) {
        DropScheduleEntry(entry, ("the library has no patient clip \"" + entry->mTemplate + "\"").c_str());
        return;
    }
    const auto desk = FindArrivalDesk(entry->mArrivalIndex);
    if (!desk) {
        DropScheduleEntry(entry, "no such reception desk");
        return;
    }
    if (!desk->HasFreeSlot()) {
        // Spawning starts the entry again once its time has passed once more.
        entry->mInDelivery = false;
        return;
    }
    const auto characters = scene->GetRoot() ? scene->GetRoot()->FindChild("Characters") : nullptr;
    const auto record =
        mConfig ? std::dynamic_pointer_cast<TInfirmaryPatientConfig>(mConfig->FindCustomerConfig(entry->mCustomerName))
                : nullptr;
    if (!characters || !record) {
        DropScheduleEntry(entry, !characters ? "the level has no \"Characters\" clip" : "its customer record is missing");
        return;
    }
    // A null result is taken as a name clash in Characters.
    const auto clip = characters->AddChildCopy(clipTemplate);
    if (!clip) {
        DropScheduleEntry(entry, ("\"Characters\" already holds a clip named \"" + entry->mTemplate + "\"").c_str());
        return;
    }
    // Example: number 7 becomes "Patient07"; larger numbers simply use more digits.
    char name[32];
    std::snprintf(name, sizeof(name), "Patient%02d", entry->mNumber);
    clip->SetName(name);

    const auto patient = TInfirmaryPatient::Create(mSelf.lock(), clip, record);
    if (!patient) {
        characters->RemoveChild(clip);
        DropScheduleEntry(entry, "the patient cannot be made from its clip and record");
        return;
    }
    // The desk filled after the check. The patient is undone and the entry delivered again after
    // the short delay, keyed by the customer name. mInDelivery stays set, so spawning does not
    // start it a second time meanwhile.
    const auto slot = desk->AssignSlot(patient);
    if (!slot) {
        patient->DropCallbacks();
        if (const auto parent = clip->GetParent())
            parent->RemoveChild(clip);
        const std::weak_ptr<TInfirmary> weakWorld = mSelf;
        mCommandManager->AddNamedCommand(
            [weakWorld, entry] {
                if (const auto world = weakWorld.lock())
                    std::static_pointer_cast<TInfirmaryImpl>(world)->DeliverPatient(entry);
            },
            0.0f, kScheduleRedeliveryDelay, entry->mCustomerName);
        return;
    }
    patient->SetReceptionSlot(slot);
    mPatients.push_back(patient);
    // The ambulance announces its own patients.
    if (entry->mArrivalIndex == kScheduleAmbulanceDesk && !mAmbulance)
        if (const auto owner = GetOwnerScreen())
            owner->PlaySound("SOUND_H_NEW_PATIENT");
    // The entry leaves the schedule only once the patient is seated. An endless shift puts it back
    // at the end with its flag cleared, so the schedule cycles.
    mSchedule.remove(entry);
    if (IsEndlessShift()) {
        entry->mInDelivery = false;
        mSchedule.push_back(entry);
    }
    patient->SetState(EPatientState::Reception);
}

// Treats each room with a pair room once, marking both rooms. It pairs their patients when both
// can pair and are of opposite genders.
void TInfirmaryImpl::PairPatients()
{
    std::set<const TInfirmaryRoom*> handled;
    for (const auto& numbered : mRooms) {
        const auto& room = numbered.second;
        const auto pair = room ? room->GetPairRoom() : nullptr;
        if (!pair || !pair->GetPairRoom() || handled.count(room.get()) || handled.count(pair.get()))
            continue;
        handled.insert(room.get());
        handled.insert(pair.get());

        auto first = room->GetPatient();
        auto second = pair->GetPatient();
        if (!first || !second || !ScheduleCanPair(first) || !ScheduleCanPair(second))
            continue;
        if (!ScheduleOppositeGenders(first, second))
            continue;
        // A tutorial shows one fixed pair; otherwise either patient may lead.
        const bool tutorialShown = mTutorial && mTutorial->IsStepActive();
        // The order is swapped when Rand15()/32766 falls below 0.5. The second patient goes to
        // Paired state; the first leads through JoinPair.
        if (!tutorialShown && static_cast<float>(Vela::Rand15()) / 32766.0f < 0.5f)
            std::swap(first, second);
        first->SetPairedPatient(second);
        second->SetPairedPatient(first);
        second->SetState(EPatientState::Paired);
        first->JoinPair(kSchedulePairRecord);
    }
}

// Shuffles a copy of the visitor list by swapping each place with a random earlier or same place.
// It reserves the first visitor that is neither walking nor reserved before handing it to the
// function. It returns false for an empty function or when no visitor is free.
bool TInfirmaryImpl::CallVisitor(VisitorFunction function)
{
    if (!function)
        return false;
    auto visitors = mVisitors;
    for (std::size_t i = visitors.size(); i > 1; --i)
        std::swap(visitors[i - 1], visitors[static_cast<std::size_t>(Vela::Rand15()) % i]);
    for (const auto& visitor : visitors) {
        if (!visitor || visitor->IsWalking() || visitor->IsReserved())
            continue;
        visitor->SetReserved(true);
        function(visitor);
        return true;
    }
    return false;
}

// Queues the job at the back; PlayServeStaffJobs hands it to the next free paramedic during a play
// tick.
void TInfirmaryImpl::RequestParamedic(CharacterFunction function) { mParamedicJobs.push_back(std::move(function)); }

// Queues the job at the back; PlayServeStaffJobs hands it to the next free doctor during a play
// tick.
void TInfirmaryImpl::RequestDoctor(CharacterFunction function) { mDoctorJobs.push_back(std::move(function)); }
