#include "TShiftPlayer.h"

#include "DrawnFigure.h"
#include "TProgramDriver.h"

#include "World/TRequest.h"
#include "Scene/Clip.h"
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryImpl.h"
#include "World/TItem.h"
#include "Scene/Graph.h"
#include "Game/TInfirmaryCart.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryItemType.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"

#include <cstdio>
#include <algorithm>
#include <iterator>
#include <vector>
#include <map>

namespace {

// A point where the room takes a dropped patient, searched around its clip.
bool FindRoomDropPoint(TInfirmaryRoom& room, int& x, int& y)
{
    const auto clip = room.GetClip();
    if (!clip)
        return false;
    const Vela::VelaVector2 at = clip->GetWorldPosition();
    for (int dy = -160; dy <= 160; dy += 8)
        for (int dx = -160; dx <= 160; dx += 8) {
            const int px = static_cast<int>(at.x) + dx;
            const int py = static_cast<int>(at.y) + dy;
            if (room.HitTest(px, py)) {
                x = px;
                y = py;
                return true;
            }
        }
    return false;
}

std::string RoomSpot(int number)
{
    char name[16];
    std::snprintf(name, sizeof(name), "Room%02dDef", number);
    return name;
}

} // namespace

std::string TShiftPlayer::SourceSpotFor(int requestType)
{
    static const std::map<std::string, std::string> kSources = {
        {"Medicine", "PharmacyDef"}, {"Syringe", "SyringeDef"},         {"Clothes", "ClothesDef"},
        {"Chart", "ChartDef"},       {"Flowers", "FlowerBasketDef"},    {"Pills", "PillsDef"},
        {"FirstAidKit", "FirstAidKitDef"}, {"Bucket", "MopDef"},        {"IceCream", "IceCreamDef"},
        {"Laundry", "LaundryDef"}};
    const TInfirmaryItemType* type = FindItemTypeById(requestType);
    if (!type)
        return std::string();
    const auto found = kSources.find(type->mName);
    return found == kSources.end() ? std::string() : found->second;
}

bool TShiftPlayer::NurseIsBusy(const TInfirmaryImpl& world) const
{
    return !world.mActionQueue.empty() || (world.mNurse && world.mNurse->IsWalking());
}

void TShiftPlayer::OnFrame(TProgramDriver& driver, TInfirmaryImpl& world)
{
    ForgetEndedRequests();
    if (world.GetState() != EInfirmaryState::kPlay || driver.HasPendingInput() || world.mGrabbedPatient)
        return;
    // A patient waiting at the desk while a room is free is seated at once (a
    // paramedic takes it there, the nurse goes on): it loses patience at the
    // desk and brings nothing.
    if ((!mNeglected && SeatAWaitingPatient(driver, world)) || NurseIsBusy(world))
        return;
    if (CatchAWanderer(driver, world))
        return;
    ServeARequest(driver, world);
}

void TShiftPlayer::ForgetEndedRequests()
{
    for (auto entry = mOrdersFor.begin(); entry != mOrdersFor.end();)
        entry = entry->first.expired() ? mOrdersFor.erase(entry) : std::next(entry);
}

namespace {

// The x of the node the spot sends the nurse to; 0 when there is none.
float SpotX(const TInfirmaryImpl& world, const std::string& spot)
{
    const auto node = world.FindSceneObjectImpl(spot);
    return node ? node->mX : 0.0f;
}

int FreeCartSlots(const TInfirmaryNurse& nurse)
{
    int free = 0;
    for (const auto& cart : nurse.GetCarts())
        if (cart)
            for (const auto& slot : cart->GetSlots())
                free += slot && !slot->mItem ? 1 : 0;
    return free;
}

} // namespace

// One trip, the way a player fills the cart: the items of up to as many
// shown requests as the cart has free slots (and those it already carries)
// are fetched from their sources along the corridor, then taken to the
// rooms; bags of laundry on the way are collected and taken to the machine
// at the end. Visitors waiting at a door are let in on the way.
bool TShiftPlayer::ServeARequest(TProgramDriver& driver, TInfirmaryImpl& world)
{
    const auto& nurse = world.mNurse;
    if (!nurse)
        return false;
    int freeSlots = FreeCartSlots(*nurse);
    std::map<int, int> carried;
    for (const auto& cart : nurse->GetCarts())
        if (cart)
            for (const auto& slot : cart->GetSlots())
                if (slot && slot->mItem)
                    ++carried[slot->mItem->GetType()];
    // Items in the cart that no shown request asks for (their patient was
    // served otherwise, or has gone) only take room: when nothing carried is
    // of use, the cart is emptied at the trash on the way.
    bool carriesUseful = false;
    bool carriesItems = false;
    for (const auto& [type, count] : carried) {
        if (count <= 0 || type == TInfirmaryPatient::kLaundry || type == TInfirmaryPatient::kLaundryOut)
            continue;
        carriesItems = true;
        for (const auto& patient : world.mPatients) {
            const auto request = patient && patient->GetRoom() ? patient->GetEffectiveRequest() : nullptr;
            if (request && request->GetState() == TRequest::kActive && request->GetType() == type)
                carriesUseful = true;
        }
    }
    const bool emptyFirst = carriesItems && !carriesUseful;
    if (emptyFirst) {
        for (auto& [type, count] : carried)
            if (type != TInfirmaryPatient::kLaundry && type != TInfirmaryPatient::kLaundryOut) {
                freeSlots += count;
                count = 0;
            }
    }
    std::vector<std::string> pickups;
    std::vector<std::string> deliveries;
    std::vector<std::string> laundryRooms;
    bool cartBlocked = false;
    for (const auto& patient : world.mPatients) {
        const auto room = patient ? patient->GetRoom() : nullptr;
        const auto request = patient ? patient->GetEffectiveRequest() : nullptr;
        if (!room || !request || request->GetState() != TRequest::kActive)
            continue;
        const int type = request->GetType();
        // A patient who has gone leaves a bag of laundry, and so does one
        // wheeled to surgery: the nurse collects it from the room and takes it
        // to the laundry machine.
        const bool laundry = type == TInfirmaryPatient::kLaundryOut || type == TInfirmaryPatient::kLaundry;
        // Requests the nurse answers at the door without an item: a visitor
        // waiting to be let in, a pet to send out, a scream to calm, a healed
        // patient waiting to be seen off.
        const bool visitor = (type == TInfirmaryPatient::kVisitor && patient->IsVisitorPending()) ||
                             type == TInfirmaryPatient::kPet || type == TInfirmaryPatient::kScream ||
                             (type == TInfirmaryPatient::kHeal &&
                              patient->GetPatientState() == EPatientState::HealWait);
        if (type == TInfirmaryPatient::kVisitor && !visitor)
            continue;
        if (!laundry && mNeglected && mNeglected(*patient))
            continue;
        const std::string source = laundry || visitor ? std::string() : SourceSpotFor(type);
        if (!laundry && !visitor && source.empty())
            continue;
        auto found = mOrdersFor.find(request);
        if (found == mOrdersFor.end()) {
            // A request seen for the first time: the weak player passes over
            // every other one (bags of laundry are always collected).
            const bool skipped = !laundry && mSeen++ % mServeEvery != 0;
            found = mOrdersFor.emplace(request, skipped ? kOrdersPerRequest : 0).first;
        }
        // An order that did not serve the request (it changed on the way, or
        // the cart had no room) is given again, a few times at most.
        // A bag of laundry is tried for longer: the shift ends only when every one has been taken.
        if (found->second >= (laundry ? kOrdersPerLaundry : kOrdersPerRequest))
            continue;
        const std::string roomSpot = RoomSpot(room->GetNumber());
        if (visitor) {
            ++found->second;
            deliveries.push_back(roomSpot);
            continue;
        }
        if (!laundry && carried[type] > 0) {
            --carried[type];
            ++found->second;
            deliveries.push_back(roomSpot);
            continue;
        }
        if (freeSlots <= 0) {
            cartBlocked = true;
            continue;
        }
        --freeSlots;
        ++found->second;
        if (laundry) {
            laundryRooms.push_back(roomSpot);
        } else {
            pickups.push_back(source);
            deliveries.push_back(roomSpot);
        }
    }
    if (pickups.empty() && deliveries.empty() && laundryRooms.empty()) {
        if (!cartBlocked)
            return false;
        // A full cart that serves nobody is emptied first: bags at the
        // laundry machine, items in the trash.
        const bool bags = nurse->CartHasItem(TInfirmaryPatient::kLaundry) ||
                          nurse->CartHasItem(TInfirmaryPatient::kLaundryOut);
        ++mOrders;
        driver.ClickButton(bags ? "LaundryDef" : "TrashDef");
        return true;
    }
    // Along the corridor: the sources from left to right, then the rooms
    // (and bags) from right to left, then the laundry machine.
    const auto byX = [&world](const std::string& a, const std::string& b) {
        return SpotX(world, a) < SpotX(world, b);
    };
    std::stable_sort(pickups.begin(), pickups.end(), byX);
    std::vector<std::string> rooms = deliveries;
    rooms.insert(rooms.end(), laundryRooms.begin(), laundryRooms.end());
    std::stable_sort(rooms.begin(), rooms.end(), [&byX](const std::string& a, const std::string& b) { return byX(b, a); });
    if (emptyFirst && (!pickups.empty() || !laundryRooms.empty())) {
        driver.ClickButton("TrashDef");
        ++mOrders;
    }
    for (const auto& spot : pickups)
        driver.ClickButton(spot);
    for (const auto& spot : rooms)
        driver.ClickButton(spot);
    if (!laundryRooms.empty())
        driver.ClickButton("LaundryDef");
    mOrders += static_cast<int>(pickups.size() + rooms.size());
    return true;
}

// A stranger loitering in the corridor, or a restless patient who has
// wandered off, is clicked: the nurse walks there and sees them out or back.
bool TShiftPlayer::CatchAWanderer(TProgramDriver& driver, TInfirmaryImpl& world)
{
    if (world.mClickedIntruder || world.mCaughtRoamingPatient)
        return false;
    const auto click = [this, &driver](const TCharacter& character) {
        int x = 0;
        int y = 0;
        if (!FindDrawnCentre(character, x, y))
            return false;
        ++mOrders;
        driver.DragPointer(x, y, x, y);
        return true;
    };
    for (const auto& intruder : world.mIntruders)
        if (intruder && !intruder->IsWalking() && intruder->GetTarget() && click(*intruder))
            return true;
    for (const auto& patient : world.mPatients)
        if (patient && !patient->IsWalking() && patient->GetRoamTarget() && click(*patient))
            return true;
    return false;
}

namespace {

// How well the room suits a patient of that kind: on a ward with departments
// a player seats patients of one kind side by side, for the department's
// combo (each room of the department holding the kind counts for, each
// holding another kind against); a room of no department counts nothing.
int RoomSuits(const TInfirmaryImpl& world, int roomNumber, const std::string& kind)
{
    int score = 0;
    for (const auto& department : world.mDepartments) {
        if (!department || !department->ContainsRoom(roomNumber))
            continue;
        for (const auto& slot : department->GetSlots()) {
            if (!slot || slot->mRoomNumber == roomNumber || slot->mPatientId.empty())
                continue;
            score += slot->mPatientId == kind ? 1 : -1;
        }
    }
    return score;
}

} // namespace

bool TShiftPlayer::SeatAWaitingPatient(TProgramDriver& driver, TInfirmaryImpl& world)
{
    std::vector<std::shared_ptr<TInfirmaryRoom>> freeRooms;
    for (const auto& entry : world.mRooms)
        if (entry.second && !entry.second->GetPatient() && !entry.second->GetOccupant())
            freeRooms.push_back(entry.second);
    if (freeRooms.empty())
        return false;
    for (const auto& patient : world.mPatients) {
        if (!patient || patient->GetPatientState() != EPatientState::Reception || patient->GetRoom())
            continue;
        const auto record = patient->GetPatientConfig();
        const std::string kind = record ? record->mId : std::string();
        std::shared_ptr<TInfirmaryRoom> best;
        int bestScore = 0;
        for (const auto& room : freeRooms) {
            const int score = RoomSuits(world, room->GetNumber(), kind);
            if (!best || score > bestScore) {
                best = room;
                bestScore = score;
            }
        }
        if (!DragOntoRoom(driver, *patient, *best))
            continue;
        ++mOrders;
        return true;
    }
    return false;
}

bool TShiftPlayer::DragOntoRoom(TProgramDriver& driver, const TInfirmaryPatient& patient, TInfirmaryRoom& room)
{
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    if (!FindDrawnCentre(patient, fromX, fromY) || !FindRoomDropPoint(room, toX, toY))
        return false;
    driver.DragPointer(fromX, fromY, toX, toY);
    return true;
}
