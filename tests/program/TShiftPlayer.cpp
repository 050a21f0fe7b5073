#include "TShiftPlayer.h"

#include "TProgramDriver.h"

#include "Common/World/TRequest.h"
#include "Framework/Scene/Clip.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryItemType.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"

#include <cstdio>
#include <iterator>
#include <map>

namespace {

// A point of the character's hit area near its clip's position, searched on a
// coarse grid above the position (a character's clip stands on its feet). The
// first row is one pixel above the feet: the null renderer knows no image
// sizes, and a character's hit area there is the single pixel above its feet.
bool FindHitPoint(const TCharacter& character, int& x, int& y)
{
    const auto clip = character.GetClip();
    if (!clip)
        return false;
    const Vela::VelaVector2 at = clip->GetWorldPosition();
    for (int dy = 1; dy <= 160; dy += 8)
        for (int dx = -40; dx <= 40; dx += 8) {
            const int px = static_cast<int>(at.x) + dx;
            const int py = static_cast<int>(at.y) - dy;
            if (character.HitTest(px, py)) {
                x = px;
                y = py;
                return true;
            }
        }
    return false;
}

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
    if (world.GetState() != EInfirmaryState::kPlay || driver.HasPendingInput() || NurseIsBusy(world) ||
        world.mGrabbedPatient)
        return;
    if (ServeARequest(driver, world))
        return;
    SeatAWaitingPatient(driver, world);
}

void TShiftPlayer::ForgetEndedRequests()
{
    for (auto entry = mOrdersFor.begin(); entry != mOrdersFor.end();)
        entry = entry->first.expired() ? mOrdersFor.erase(entry) : std::next(entry);
}

bool TShiftPlayer::ServeARequest(TProgramDriver& driver, TInfirmaryImpl& world)
{
    for (const auto& patient : world.mPatients) {
        const auto room = patient ? patient->GetRoom() : nullptr;
        const auto request = patient ? patient->GetEffectiveRequest() : nullptr;
        if (!room || !request || request->GetState() != TRequest::kActive)
            continue;
        // A patient who has gone leaves a bag of laundry: the nurse collects it
        // from the room and takes it to the laundry machine.
        // The laundry a patient leaves on its bed when wheeled to surgery is
        // collected the same way.
        const bool laundry = request->GetType() == TInfirmaryPatient::kLaundryOut ||
                             request->GetType() == TInfirmaryPatient::kLaundry;
        const std::string source = laundry ? "LaundryDef" : SourceSpotFor(request->GetType());
        int& orders = mOrdersFor[request];
        if (source.empty() || orders >= kOrdersPerRequest)
            continue;
        if (!laundry && orders == 0 && mSeen++ % mServeEvery != 0) {
            orders = kOrdersPerRequest;
            continue;
        }
        // An order that did not serve the request (it changed on the way, or
        // the cart had no room) is given again, a few times at most.
        ++orders;
        ++mOrders;
        const std::string roomSpot = RoomSpot(room->GetNumber());
        const auto& nurse = world.mNurse;
        if (!laundry && nurse && nurse->CartHasItem(request->GetType())) {
            driver.ClickButton(roomSpot);
            return true;
        }
        if (nurse && !nurse->CartHasFreeSlot()) {
            // A full cart is emptied first: bags at the laundry machine, items in the trash.
            const bool bags = nurse->CartHasItem(TInfirmaryPatient::kLaundry) ||
                              nurse->CartHasItem(TInfirmaryPatient::kLaundryOut);
            driver.ClickButton(bags ? "LaundryDef" : "TrashDef");
            return true;
        }
        if (laundry) {
            driver.ClickButton(roomSpot);
            driver.ClickButton(source);
            return true;
        }
        driver.ClickButton(source);
        driver.ClickButton(roomSpot);
        return true;
    }
    return false;
}

bool TShiftPlayer::SeatAWaitingPatient(TProgramDriver& driver, TInfirmaryImpl& world)
{
    std::shared_ptr<TInfirmaryRoom> freeRoom;
    for (const auto& entry : world.mRooms)
        if (entry.second && !entry.second->GetPatient() && !entry.second->GetOccupant()) {
            freeRoom = entry.second;
            break;
        }
    if (!freeRoom)
        return false;
    for (const auto& patient : world.mPatients) {
        if (!patient || patient->GetPatientState() != EPatientState::Reception || patient->GetRoom())
            continue;
        int fromX = 0;
        int fromY = 0;
        int toX = 0;
        int toY = 0;
        if (!FindHitPoint(*patient, fromX, fromY) || !FindRoomDropPoint(*freeRoom, toX, toY))
            continue;
        ++mOrders;
        driver.DragPointer(fromX, fromY, toX, toY);
        return true;
    }
    return false;
}
