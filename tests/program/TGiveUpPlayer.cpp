/*
 * Plays the neglect policy one frame at a time. OnFrame first has Watch record every patient's
 * state, room, desk place and request, and note each room and stale room. Only while in play, with
 * no queued input and no patient held, does it let Seat drop a waiting patient on a room. If Seat
 * drops no one, the frame goes to the wrapped TShiftPlayer, which neglects every patient not
 * marked served. The mSeen map, keyed by weak patient pointers, is shared: Watch keeps its records
 * current, and Seat sets mServed on each patient it drops.
 */
#include "TGiveUpPlayer.h"

#include "TProgramDriver.h"

#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "World/TPatience.h"
#include "World/TRequest.h"

#include <algorithm>
#include <vector>

namespace {

// A waiting patient on her last heart with less than this left is about to give up.
constexpr float kGiveUpLastSeconds = 4.0f;

// Joins the set's room numbers, ascending, with commas; {2,5} gives "2,5", and an empty set gives
// "-".
std::string GiveUpRoomList(const std::set<int>& rooms)
{
    std::string list;
    for (const int room : rooms)
        list += (list.empty() ? "" : ",") + std::to_string(room);
    return list.empty() ? "-" : list;
}

} // namespace

TGiveUpPlayer::TGiveUpPlayer()
{
    // The serving player leaves alone every patient IsServed rejects, so only patients dropped on
    // a room after a give-up there get served.
    mServing.NeglectPatients([this](const TInfirmaryPatient& patient) { return !IsServed(patient); });
}

// Linear scan by address. An expired key locks to null and never matches. A patient with no record
// counts as not served.
bool TGiveUpPlayer::IsServed(const TInfirmaryPatient& patient) const
{
    for (const auto& [key, seen] : mSeen)
        if (key.lock().get() == static_cast<const void*>(&patient))
            return seen.mServed;
    return false;
}

void TGiveUpPlayer::OnFrame(TProgramDriver& driver, TInfirmaryImpl& world)
{
    // Watch runs before the early return, so give-ups are seen on every frame, including frames
    // with queued input or outside play.
    Watch(driver, world);
    if (world.GetState() != EInfirmaryState::kPlay || driver.HasPendingInput() || world.mGrabbedPatient)
        return;
    // A frame that drops a patient gives the serving player no turn, so at most one order's input
    // is queued per frame.
    if (Seat(driver, world))
        return;
    mServing.OnFrame(driver, world);
}

void TGiveUpPlayer::Watch(TProgramDriver& driver, const TInfirmaryImpl& world)
{
    // Records of destroyed patients are erased first, so the map and IsServed's scan cover only
    // patients that still exist.
    for (auto entry = mSeen.begin(); entry != mSeen.end();)
        entry = entry->first.expired() ? mSeen.erase(entry) : std::next(entry);
    for (const auto& patient : world.mPatients) {
        if (!patient)
            continue;
        const auto [entry, fresh] = mSeen.try_emplace(TPatientKey(patient));
        TSeen& seen = entry->second;
        const EPatientState state = patient->GetPatientState();
        // A give-up counts once, on the first frame a patient is Moved. It is sorted by last
        // frame's record: at the desk with a room is desk-dropped, at the desk or roomless is
        // desk, anything else is that room.
        if (state == EPatientState::Moved && (fresh || seen.mState != EPatientState::Moved)) {
            if (seen.mAtDesk && seen.mRoom >= 0) {
                ++mDroppedGiveUps;
                driver.Say("giveup: desk-dropped " + std::to_string(seen.mRoom));
            } else if (seen.mAtDesk || seen.mRoom < 0) {
                ++mDeskGiveUps;
                driver.Say("giveup: desk");
            } else {
                mGaveUpIn.insert(seen.mRoom);
                driver.Say("giveup: room " + std::to_string(seen.mRoom));
            }
        }
        // A request of hers the nurse answered ends cancelled while she stays.
        if (seen.mServed && seen.mRequest && seen.mRequest->GetState() == TRequest::kCancelled &&
            state != EPatientState::Moved && seen.mRoom >= 0 &&
            !TShiftPlayer::SourceSpotFor(seen.mRequest->GetType()).empty() &&
            mServedIn.insert(seen.mRoom).second)
            driver.Say("served: room " + std::to_string(seen.mRoom));
        // These fields are overwritten only after the checks above, which read the previous
        // frame's values.
        const auto room = patient->GetRoom();
        seen.mState = state;
        seen.mRoom = room ? room->GetNumber() : -1;
        // At the desk means in Reception, holding a reception slot, with the secondary flag clear.
        seen.mAtDesk = state == EPatientState::Reception && patient->GetReceptionSlot() && !patient->GetSecondaryFlag();
        seen.mRequest = patient->GetCurrentRequest();
    }
    // A room whose occupant is no patient of the ward any more is lost for the shift.
    for (const auto& [number, room] : world.mRooms) {
        if (!room)
            continue;
        mRooms.insert(number);
        const auto occupant = room->GetOccupant();
        const bool onWard = std::any_of(world.mPatients.begin(), world.mPatients.end(), [&occupant](const auto& patient) {
            return patient.get() == static_cast<const void*>(occupant.get());
        });
        if (occupant && !onWard && mStale.insert(number).second)
            driver.Say("stale-room: " + std::to_string(number));
    }
}

bool TGiveUpPlayer::Seat(TProgramDriver& driver, TInfirmaryImpl& world)
{
    // A room is free only with neither a patient nor an occupant.
    std::vector<std::shared_ptr<TInfirmaryRoom>> freeRooms;
    for (const auto& [number, room] : world.mRooms)
        if (room && !room->GetPatient() && !room->GetOccupant())
            freeRooms.push_back(room);
    if (freeRooms.empty())
        return false;
    // Rooms that have not seen a patient give up yet come first.
    std::stable_partition(freeRooms.begin(), freeRooms.end(),
                          [this](const auto& room) { return !mGaveUpIn.count(room->GetNumber()); });
    // Seat considers only patients waiting at the desk, in the sense Watch uses, who have no room
    // yet.
    std::vector<std::shared_ptr<TInfirmaryPatient>> waiting;
    for (const auto& patient : world.mPatients)
        if (patient && patient->GetPatientState() == EPatientState::Reception && !patient->GetRoom() &&
            patient->GetReceptionSlot() && !patient->GetSecondaryFlag())
            waiting.push_back(patient);
    if (waiting.empty())
        return false;
    // Drops the patient on the front free room only. On success it marks her served exactly when
    // that room has already seen a give-up; operator[] creates her record if it is missing.
    const auto drop = [&](const std::shared_ptr<TInfirmaryPatient>& patient) {
        const auto& room = freeRooms.front();
        if (!TShiftPlayer::DragOntoRoom(driver, *patient, *room))
            return false;
        ++mDrops;
        mSeen[TPatientKey(patient)].mServed = mGaveUpIn.count(room->GetNumber()) > 0;
        return true;
    };
    // False while no room is known, so the first frames always drop.
    const bool everyRoomGaveUp = !mRooms.empty() && mGaveUpIn.size() == mRooms.size();
    // Drops the first waiting patient whose drag succeeds, and returns false if none does.
    if (mDroppedGiveUps > 0 || !everyRoomGaveUp) {
        for (const auto& patient : waiting)
            if (drop(patient))
                return true;
        return false;
    }
    // Once every room has seen a patient give up, the waiting patients are
    // held until one is about to give up at the desk. She is dropped on a
    // room once every paramedic is out, other waiting patients first, so
    // that no paramedic comes for her in time.
    std::shared_ptr<TInfirmaryPatient> last;
    // Picks the patient on her last heart (level 1 or less) with an active request and the least
    // service time left under 4 s. With 3.2 s and 1.5 s left, she is the 1.5 s one; a patient at
    // 4.5 s is never picked.
    float lastSeconds = kGiveUpLastSeconds;
    for (const auto& patient : waiting) {
        const auto patience = patient->GetPatience();
        const auto request = patient->GetCurrentRequest();
        if (!patience || patience->GetLevel() > 1 || !request || request->GetState() != TRequest::kActive)
            continue;
        if (request->GetServiceTimeLeft() < lastSeconds) {
            last = patient;
            lastSeconds = request->GetServiceTimeLeft();
        }
    }
    if (!last)
        return false;
    // A null paramedic counts as out, as does one that is reserved or walking.
    const bool paramedicsOut = std::all_of(world.mParamedics.begin(), world.mParamedics.end(), [](const auto& paramedic) {
        return !paramedic || paramedic->IsReserved() || paramedic->IsWalking();
    });
    if (paramedicsOut)
        return drop(last);
    // Others are sent only while more than one room is free, so a room stays open for the held
    // patient.
    for (const auto& patient : waiting)
        if (patient != last && freeRooms.size() > 1 && drop(patient))
            return true;
    return false;
}

std::string TGiveUpPlayer::Tally() const
{
    // Fields in order: all rooms, rooms with a give-up, rooms with a served patient, desk
    // give-ups, desk-dropped give-ups, stale rooms.
    return "rooms " + GiveUpRoomList(mRooms) + " gaveup-in " + GiveUpRoomList(mGaveUpIn) + " served-in " +
           GiveUpRoomList(mServedIn) + " desk " + std::to_string(mDeskGiveUps) + " desk-dropped " +
           std::to_string(mDroppedGiveUps) + " stale " + GiveUpRoomList(mStale);
}
