// A neglectful scripted player for the "stages-<ward>-neglect-<stage>"
// scripts: it lets patients give up, and watches what the ward does then.
//
// Waiting patients are dropped on free rooms at once, rooms that have not
// yet seen a patient give up first; a patient dropped on such a room is left
// alone until she gives up there. A patient dropped on a room after someone
// gave up in it is served (TShiftPlayer's trips). Bags of laundry are always
// collected, wanderers caught. Once every room has seen a patient give up,
// and until one has given up at the desk after being dropped on a room, the
// waiting patients are held at the desk; the one about to give up there is
// dropped on a room while every paramedic is out (the others are dropped
// first to send them out), so that no paramedic comes for her in time.
//
// Transcript lines, as they happen:
//   giveup: room N | desk | desk-dropped N     (where a patient gave up)
//   served: room N                             (a patient dropped after a give-up there was served)
//   stale-room: N                              (the room stays taken by a patient who has left the ward)
// and Tally() for the end of the shift.
#pragma once

#include "TShiftPlayer.h"

#include "Game/TInfirmaryPatient.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class TInfirmaryImpl;
class TInfirmaryPatient;
class TProgramDriver;
class TInfirmaryRequest;

class TGiveUpPlayer {
public:
    TGiveUpPlayer();

    // One look at the ward; queues the input of at most one order.
    void OnFrame(TProgramDriver& driver, TInfirmaryImpl& world);

    int Orders() const { return mServing.Orders() + mDrops; }

    // "rooms N gaveup-rooms N served-rooms N desk N desk-dropped N stale N"
    std::string Tally() const;

private:
    struct TSeen {
        EPatientState mState = EPatientState::Reception;
        int mRoom = -1;
        bool mAtDesk = false;
        bool mServed = false; // dropped on a room after a give-up there
        std::shared_ptr<TInfirmaryRequest> mRequest;
    };
    using TPatientKey = std::weak_ptr<const void>;

    void Watch(TProgramDriver& driver, const TInfirmaryImpl& world);
    bool Seat(TProgramDriver& driver, TInfirmaryImpl& world);
    bool IsServed(const TInfirmaryPatient& patient) const;

    TShiftPlayer mServing;
    int mDrops = 0;
    std::map<TPatientKey, TSeen, std::owner_less<TPatientKey>> mSeen;
    std::set<int> mRooms;
    std::set<int> mGaveUpIn;
    std::set<int> mServedIn;
    std::set<int> mStale;
    int mDeskGiveUps = 0;
    int mDroppedGiveUps = 0;
};
