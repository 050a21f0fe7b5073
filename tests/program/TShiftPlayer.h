// A scripted player for shifts on the ward, driven one frame at a time by the
// program driver. It looks at the running world the way a player looks at the
// screen (who waits at the desk, which rooms are free, which requests show,
// who wanders the corridor) and answers through the same input a player
// gives: it clicks a loitering stranger or a restless patient who has wandered
// off; it drags a waiting patient into a free room; and it plans a trip the
// way a player fills the cart: the items of as many shown requests as the
// cart has room for are fetched from their sources, then taken to the rooms,
// with the bags of laundry on the way and the requests answered at the door
// (visitors, pets, screams, patients ready to go). It gives the orders of one
// trip at a time and waits until the nurse has carried them out.
//
// A weak player (serveEvery > 1) serves only every n-th request it sees, so
// that a test can show that the stage's goal is not reached for free.
#pragma once

#include <functional>
#include <memory>
#include <map>
#include <string>

class TInfirmaryImpl;
class TInfirmaryPatient;
class TInfirmaryRoom;
class TProgramDriver;

class TShiftPlayer {
public:
    explicit TShiftPlayer(int serveEvery = 1) : mServeEvery(serveEvery < 1 ? 1 : serveEvery) {}

    // One look at the ward; queues the input of at most one order.
    void OnFrame(TProgramDriver& driver, TInfirmaryImpl& world);

    int Orders() const { return mOrders; }

    // Drags the patient from where she is drawn onto the room, as a player
    // drops her there; false when either cannot be pressed.
    static bool DragOntoRoom(TProgramDriver& driver, const TInfirmaryPatient& patient, TInfirmaryRoom& room);

    // The source spot that hands out the item a request of that type asks for; empty for none.
    static std::string SourceSpotFor(int requestType);

    // A player who lets some patients give up: their requests are passed
    // over (bags of laundry are still collected), and OnFrame seats nobody;
    // the caller seats the waiting patients itself.
    void NeglectPatients(std::function<bool(const TInfirmaryPatient&)> neglected)
    {
        mNeglected = std::move(neglected);
    }

private:
    bool NurseIsBusy(const TInfirmaryImpl& world) const;
    // Drops the counts of requests that no longer exist: a long endless run
    // would otherwise keep every ended request's memory alive through its
    // weak pointer.
    void ForgetEndedRequests();
    bool ServeARequest(TProgramDriver& driver, TInfirmaryImpl& world);
    bool SeatAWaitingPatient(TProgramDriver& driver, TInfirmaryImpl& world);
    bool CatchAWanderer(TProgramDriver& driver, TInfirmaryImpl& world);

    int mServeEvery;
    std::function<bool(const TInfirmaryPatient&)> mNeglected;
    int mSeen = 0;
    int mOrders = 0;
    // How many orders each request has had (a request passed over counts as
    // done). Held weakly and ordered by owner: an entry keeps its request's
    // control block, so no new request is made at that address while the entry
    // is there; once the request has ended its entry is dropped.
    static constexpr int kOrdersPerRequest = 3;
    static constexpr int kOrdersPerLaundry = 12;
    std::map<std::weak_ptr<const void>, int, std::owner_less<std::weak_ptr<const void>>> mOrdersFor;
};
