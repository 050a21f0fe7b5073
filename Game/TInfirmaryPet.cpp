/*
 * Drives a pet that rests, then wanders between the visitor spots of the patient rooms and settles
 * with a patient it can reach. Update counts a rest timer down and starts walks. Each waypoint
 * reached goes through OnWaypointReached, which reparents the pet's clip into a room's visitor
 * clip on the way in and under the characters' clip on the way out, and claims the room's pet slot
 * at the end of a walk. Room spots are recognised by their ids alone, whose two digits select the
 * room from the ward. mInside, mTarget and mSettled carry the state between calls, and SendHome
 * undoes a settlement.
 */
#include "Game/TInfirmaryPet.h"

#include "Base/Log.h"
#include "Game/IInfirmaryPetRoom.h"
#include "Game/IInfirmaryWard.h"
#include "Game/StaffRecord.h"
#include "Game/WardRandom.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"

namespace {

bool PetSpotIdHas(const std::string& id, std::size_t length, const char* middle)
{
    // Only the length, the "Room" prefix and the tail from position 6 are checked. For example,
    // "Room07Def" has length 9 and tail "Def", and "Room07Visitor" has length 13 and tail
    // "Visitor".
    return id.size() == length && id.compare(0, 4, "Room") == 0 && id.compare(6, std::string::npos, middle) == 0;
}

// The room number in positions 4 and 5 of a room spot's id; -1 when they are no number.
int PetRoomNumberOf(const std::string& id)
{
    if (id.size() < 6 || id[4] < '0' || id[4] > '9' || id[5] < '0' || id[5] > '9')
        return -1;
    // For example, "Room07Def" gives 0 * 10 + 7 = 7.
    return (id[4] - '0') * 10 + (id[5] - '0');
}

} // namespace

std::shared_ptr<TInfirmaryPet> TInfirmaryPet::Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip)
{
    auto pet = std::make_shared<TInfirmaryPet>();
    // Null when Init fails.
    if (!pet->Init(pet, game, clip))
        return nullptr;
    return pet;
}

bool TInfirmaryPet::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                         const ClipPtr& clip)
{
    const auto record = FindStaffRecord(game, "Intruder", clip);
    if (!record || !TCharacter::Init(self, game, clip, record))
        return false;
    mIdleTimer = WardRandomSeconds(10.0f, 15.0f);
    mHome = nullptr;
    mTarget = nullptr;
    mRoom.reset();
    mSettled = false;
    mInside = false;
    SetState(kStateIdle, kStateNone);
    SetHitClip(GetCurrentAnimation());
    std::weak_ptr<TInfirmaryPet> weak = std::static_pointer_cast<TInfirmaryPet>(self);
    // The handler holds the pet weakly; once the pet is gone it returns true without calling into
    // it.
    SetWaypointHandler([weak](const std::shared_ptr<TCharacter>&, const NodePtr&, const NodePtr& reached,
                              const NodePtr& next) {
        const auto pet = weak.lock();
        return !pet || pet->OnWaypointReached(reached, next);
    });
    return true;
}

bool TInfirmaryPet::IsRoomSpot(const NodePtr& node, bool defOnly)
{
    // An empty node counts as a room spot, so at the end of a path, where there is no next node,
    // OnWaypointReached treats the next node as a "Def" spot.
    if (!node)
        return true;
    return PetSpotIdHas(node->mId, 9, "Def") || (!defOnly && PetSpotIdHas(node->mId, 13, "Visitor"));
}

std::shared_ptr<IInfirmaryPetRoom> TInfirmaryPet::RoomOfNode(const NodePtr& node) const
{
    if (!node || !IsRoomSpot(node, false))
        return nullptr;
    const auto ward = IInfirmaryWard::Of(GetOwner());
    // Ids with non-digits in positions 4 and 5 give -1, and then no room.
    const int number = PetRoomNumberOf(node->mId);
    return ward && number >= 0 ? ward->FindPetRoom(number) : nullptr;
}

bool TInfirmaryPet::CanVisit(const NodePtr& node) const
{
    if (!IsRoomSpot(node, false))
        return false;
    const auto room = RoomOfNode(node);
    // A room spot whose room the ward does not know is treated as visitable.
    if (!room)
        return true;
    return !room->AreDoorsClosed() && !room->GetPet() && room->CanPatientTakePet();
}

TCharacter::NodePtr TInfirmaryPet::PickSpot(const NodePtr& avoid, bool visitableOnly) const
{
    const ClipPtr clip = GetClip();
    const auto graph = GetFirstGraph(clip ? clip->GetScene() : nullptr);
    if (!graph)
        return nullptr;
    std::vector<NodePtr> spots;
    // Only visitor spots of rooms the ward knows qualify. Home and avoid are left out, so each
    // pick is a different spot.
    for (const NodePtr& node : graph->GetNodes())
        if (node && node != avoid && node != mHome && PetSpotIdHas(node->mId, 13, "Visitor") && RoomOfNode(node) &&
            (!visitableOnly || CanVisit(node)))
            spots.push_back(node);
    return PickRandomNode(spots);
}

void TInfirmaryPet::MoveIntoClip(const ClipPtr& target)
{
    const ClipPtr clip = GetClip();
    if (!clip || !target)
        return;
    const Vela::VelaVector2 position = clip->GetWorldPosition();
    // On failure the clip keeps its old parent and a warning is logged.
    if (!target->AddChild(clip)) {
        LOG_WARNING("pet \"%s\" cannot move under \"%s\"", clip->GetName().c_str(), target->GetName().c_str());
        return;
    }
    // The world position taken before reparenting is set again, so the pet does not jump on
    // screen.
    clip->SetWorldPosition(position.x, position.y);
}

void TInfirmaryPet::SetHome(const NodePtr& node)
{
    mHome = node;
    // A pet given a home starts inside its owner's room.
    mInside = true;
    if (const auto room = RoomOfNode(node))
        MoveIntoClip(room->GetVisitorClip());
}

void TInfirmaryPet::Forget()
{
    mInside = false;
    mRoom.reset();
}

void TInfirmaryPet::SendHome()
{
    // Does nothing for a pet without a target or one that is still walking.
    if (!mTarget || IsWalking())
        return;
    WalkTo(mHome, nullptr);
    // Freeing the target room's pet slot lets another pet settle there.
    if (const auto room = RoomOfNode(mTarget))
        room->SetPet(nullptr);
    mTarget = nullptr;
    mIdleTimer = WardRandomSeconds(20.0f, 35.0f);
    mSettled = false;
}

void TInfirmaryPet::Update(float seconds)
{
    TCharacter::Update(seconds);
    if (mSettled || IsWalking())
        return;
    mIdleTimer -= seconds;
    // Nothing happens before the timer runs out, and nothing without a clip or a home.
    if (mIdleTimer >= 0.0f || !GetClip() || !mHome)
        return;
    mIdleTimer = WardRandomSeconds(3.0f, 1.0f);
    // A pet without a target is first placed at its home, so such a round starts there. With a
    // target it picks another spot; when none is left, mTarget becomes empty and the next round
    // starts from home again.
    if (!mTarget) {
        const NodePtr spot = PickSpot(nullptr, false);
        if (!spot)
            return;
        PlaceAtNode(mHome);
        WalkTo(spot, nullptr);
        mTarget = spot;
        return;
    }
    mTarget = PickSpot(mTarget, false);
    if (mTarget)
        WalkTo(mTarget, nullptr);
}

bool TInfirmaryPet::OnWaypointReached(const NodePtr& reached, const NodePtr& next)
{
    const bool atDef = IsRoomSpot(reached, true);
    const bool nextDef = IsRoomSpot(next, true);
    // Leaving a room: the pet is inside, at a "Def" spot, and the next node is not a "Def" spot.
    if (mInside && atDef && !nextDef) {
        const auto scene = GetGameScene(GetOwner());
        MoveIntoClip(scene ? scene->GetClip("_root.Characters") : nullptr);
        Forget();
        return true;
    }
    if (!mInside && atDef) {
        const auto room = RoomOfNode(reached);
        // The pet enters only at the "Def" spot of the room it is heading for. A room that cannot
        // be visited now clears the pet's room and gives it a short rest.
        if (room && room == RoomOfNode(mTarget)) {
            if (!CanVisit(reached)) {
                Forget();
                mIdleTimer = WardRandomSeconds(4.0f, 1.0f);
                return false;
            }
            MoveIntoClip(room->GetVisitorClip());
            mInside = true;
            mRoom = room;
            return true;
        }
    }
    // At the end of a walk while inside, the pet takes the room's pet slot and settles. Update
    // then leaves it alone until SendHome.
    if (mInside && !next) {
        if (!CanVisit(reached)) {
            mIdleTimer = WardRandomSeconds(4.0f, 1.0f);
            return false;
        }
        if (const auto room = RoomOfNode(reached))
            room->SetPet(std::static_pointer_cast<TInfirmaryPet>(mSelf.lock()));
        mSettled = true;
    }
    return true;
}
