// A pet: it belongs to a patient (its home is the visitor spot of its owner's
// room) or just stands in the level. It rests, then wanders between the
// visitor spots of the patient rooms; at a room's "Def" spot it slips in when
// the room can be visited (doors not all closed, no other pet, a patient
// lying there whose running request, if any, is for a carried thing) and
// settles with that patient, or turns back and tries elsewhere. The nurse
// sends a settled pet home, where it rests for a while. It walks at 100
// pixels a second and is made with the "Intruder" character record.
#pragma once

#include "World/TCharacter.h"

#include <memory>
#include <string>
#include <vector>

class IInfirmaryPetRoom;

class TInfirmaryPet : public TCharacter {
public:
    static constexpr float kSpeed = 100.0f;

    static std::shared_ptr<TInfirmaryPet> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    ~TInfirmaryPet() override = default;
    void Update(float seconds) override;
    float GetWalkSpeed() const override { return kSpeed; }
    // False (logged) without the "Intruder" character record.
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);

    // The owner's room visitor node; the pet is drawn inside that room.
    void SetHome(const NodePtr& node);
    NodePtr GetHome() const { return mHome; }
    void SendHome();
    void SetSettled() { mSettled = true; }
    bool IsSettled() const { return mSettled; }
    bool IsInside() const { return mInside; }
    NodePtr GetTarget() const { return mTarget; }
    float GetIdleTimer() const { return mIdleTimer; }

    // True for an empty node, a "RoomNNDef" id and, unless defOnly, a "RoomNNVisitor" id.
    static bool IsRoomSpot(const NodePtr& node, bool defOnly);
    // The room of a room spot; empty for other nodes.
    std::shared_ptr<IInfirmaryPetRoom> RoomOfNode(const NodePtr& node) const;
    bool CanVisit(const NodePtr& node) const;
    // A visitor spot of an existing room other than avoid and home; empty when none.
    NodePtr PickSpot(const NodePtr& avoid, bool visitableOnly) const;
    bool OnWaypointReached(const NodePtr& reached, const NodePtr& next);

private:
    using TCharacter::Init;

    // Moves the pet's clip under another clip without moving it on screen.
    void MoveIntoClip(const ClipPtr& clip);
    void Forget();

    float mIdleTimer = 0.0f;
    NodePtr mHome;
    NodePtr mTarget;
    std::weak_ptr<IInfirmaryPetRoom> mRoom;
    bool mSettled = false;
    bool mInside = false;
};
