// A scripted player for shifts on the ward, driven one frame at a time by the
// program driver. It looks at the running world the way a player looks at the
// screen (who waits at the desk, which rooms are free, which requests show)
// and answers through the same input a player gives: it drags a waiting
// patient into a free room, and serves a shown request by clicking the item's
// source and then the patient's room. It gives one order at a time and waits
// until the nurse has carried it out.
//
// A weak player (serveEvery > 1) serves only every n-th request it sees, so
// that a test can show that the stage's goal is not reached for free.
#pragma once

#include <memory>
#include <set>
#include <string>

class TInfirmaryImpl;
class TInfirmaryPatient;
class TProgramDriver;

class TShiftPlayer {
public:
    explicit TShiftPlayer(int serveEvery = 1) : mServeEvery(serveEvery < 1 ? 1 : serveEvery) {}

    // One look at the ward; queues the input of at most one order.
    void OnFrame(TProgramDriver& driver, TInfirmaryImpl& world);

    int Orders() const { return mOrders; }

    // The source spot that hands out the item a request of that type asks for; empty for none.
    static std::string SourceSpotFor(int requestType);

private:
    bool NurseIsBusy(const TInfirmaryImpl& world) const;
    bool ServeARequest(TProgramDriver& driver, TInfirmaryImpl& world);
    bool SeatAWaitingPatient(TProgramDriver& driver, TInfirmaryImpl& world);

    int mServeEvery;
    int mSeen = 0;
    int mOrders = 0;
    // Requests already answered or passed over (by address), so each is looked at once.
    std::set<const void*> mHandled;
};
