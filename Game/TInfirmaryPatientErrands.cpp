// The patient's errands with staff: the transport from the reception desk
// into its room, the visit, and a pair's new request list.
#include "Base/Math/Random.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TCustomerConfig.h"
#include "Engine/IGame.h"
#include "Game/IInfirmaryWard.h"
#include "Game/IWardParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"
#include "World/TReceptionSlot.h"

#include <algorithm>

namespace {

using ErrandNodes = std::vector<TCharacter::NodePtr>;
// OnFloorOf takes this many leading characters of the reference node's name as the floor prefix; a
// shorter name becomes the whole prefix, because substr stops at the end of the string.
constexpr std::size_t kErrandFloorLength = 7;
// A visit lasts this long plus a random share of kVisitSpread, so roughly between 4 and 12
// seconds.
constexpr float kShortestVisit = 4.0f;
constexpr float kVisitSpread = 8.0f;

// Returns the nodes with that id that are enabled by the scene's current layer mask, or an empty
// list when the scene has no graph.
ErrandNodes ErrandNodesById(const std::shared_ptr<IGame>& game, const std::string& id)
{
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    return graph ? graph->GetNodesById(id, scene->GetLayerMask()) : ErrandNodes();
}

// Empty for an empty list: the callers check before building a sequence.
TCharacter::NodePtr AnyOf(const ErrandNodes& nodes)
{
    if (nodes.empty())
        return nullptr;
    // The pick is Rand15 modulo the count; for example, three nodes and a draw of 10 give index 1.
    return nodes[static_cast<std::size_t>(Vela::Rand15()) % nodes.size()];
}

// The nodes on the floor of `onFloorOf` (the first characters of a node's
// name name its floor); all of them when none is on that floor.
ErrandNodes OnFloorOf(const ErrandNodes& nodes, const TCharacter::NodePtr& onFloorOf)
{
    if (!onFloorOf)
        return nodes;
    const std::string floor = onFloorOf->mName.substr(0, kErrandFloorLength);
    ErrandNodes kept;
    for (const auto& node : nodes)
        if (node->mName.compare(0, floor.size(), floor) == 0)
            kept.push_back(node);
    // Falling back to the full list means a misnamed floor still yields a node, though it may be
    // on another floor.
    return kept.empty() ? nodes : kept;
}

std::string RoomNodeId(const std::shared_ptr<TInfirmaryRoom>& room, const char* suffix)
{
    // Room node ids are the room clip's name followed by a suffix such as "Def" or "Visitor"; with
    // no room or no clip the id is empty.
    return room && room->GetClip() ? room->GetClip()->GetName() + suffix : std::string();
}

} // namespace

void TInfirmaryPatient::MoveToWaitPoint()
{
    // After the base class has placed the patient at its wait point, the current request is made
    // visible again. Passing null makes TransportToRoom ask the ward for a paramedic instead of
    // starting the walk.
    TCustomer::MoveToWaitPoint();
    if (mCurrentRequest)
        mCurrentRequest->SetVisible(true);
    TransportToRoom(nullptr);
}

// The transport cannot run: the paramedic goes back to work and the patient
// stays at the desk, its room no longer assigned, so that the player can drop
// it again.
void TInfirmaryPatient::AbandonTransport(const std::shared_ptr<TCharacter>& paramedic, const char* reason)
{
    Trace(3, this, "Transport abandoned: %s", reason);
    // Cleared so that PatienceStep charges patience at the desk again and LeaveInfirmary treats
    // the patient as still waiting there.
    mTransportStarted = false;
    ReleaseCharacter(paramedic, nullptr);
    GiveUpAssignedRoom();
}

void TInfirmaryPatient::GiveUpAssignedRoom()
{
    const auto room = GetRoom();
    // The member is dropped before the room is touched, so GetRoom returns null from here on; the
    // local copy keeps the room available for the cleanup below.
    mRoom.reset();
    if (!room)
        return;
    if (mCurrentRequest)
        room->HideRequest(mCurrentRequest);
    // The drop took the room at once; another patient may be in it by now.
    if (room->GetOccupant() == std::static_pointer_cast<void>(Self()))
        room->SetOccupant(nullptr);
}

void TInfirmaryPatient::TransportToRoom(const std::shared_ptr<TCharacter>& paramedic)
{
    // Every continuation below captures this strong pointer, so the patient stays alive until the
    // whole sequence has run.
    const auto self = Self();
    if (IsLeaving()) {
        Trace(0, this, "Leaving; no transport.");
        return;
    }
    if (!paramedic) {
        Trace(0, this, "Transporting patient to room");
        if (const auto ward = GetWorld())
            ward->RequestParamedic([self](const std::shared_ptr<TCharacter>& next) { self->TransportToRoom(next); });
        return;
    }
    // The paramedic is reserved before any check can fail; AbandonTransport releases it again.
    paramedic->SetReserved(true);
    if (const auto carrier = AsWardParamedic(paramedic))
        carrier->SetPatient(self);
    // Set before the node checks; from here on PatienceStep no longer charges patience in
    // Reception state unless a tutorial step is shown.
    mTransportStarted = true;

    const auto game = GetOwner();
    const auto slot = GetReceptionSlot();
    const auto room = GetRoom();
    const ErrandNodes paramedicNodes = ErrandNodesById(game, "Paramedic");
    // This is the Def node of the assigned room. When none is found, the check below abandons the
    // transport.
    const auto definition = AnyOf(ErrandNodesById(game, RoomNodeId(room, "Def")));
    if (!slot || !slot->mSlotNode)
        return AbandonTransport(paramedic, "the patient holds no place at a desk");
    if (paramedicNodes.empty() || !definition)
        return AbandonTransport(paramedic, "no \"Paramedic\" node or no \"Def\" node for the room");

    // The paramedic appears on the desk's floor and is later sent to a Paramedic node on the
    // room's floor; each pick falls back to any floor.
    const auto deskParamedic = AnyOf(OnFloorOf(paramedicNodes, slot->mSlotNode));
    const auto roomParamedic = AnyOf(OnFloorOf(paramedicNodes, definition));
    // A slot without its own wait node uses the desk node itself.
    const NodePtr waitNode = slot->mWaitNode ? slot->mWaitNode : slot->mSlotNode;
    const auto carrier = AsWardParamedic(paramedic);
    const float delay = carrier ? carrier->GetDelay() : 0.0f;

    // Each step starts the next from its continuation. The paramedic appears, the patient is
    // placed at the wait node, the carrier's delay passes, and the paramedic walks over and picks
    // the patient up. It then carries the patient to the Def node, the doors open, both enter, the
    // current request is cancelled, and the paramedic walks away and is released.
    PlaceCharacterAt(paramedic, deskParamedic, [=] {
        self->PlaceCharacterAt(self, waitNode, [=] {
            self->Wait(delay, [=] {
                self->MoveCharacterTo(paramedic, waitNode, [=] {
                    self->PickFromReception(paramedic, [=] {
                        self->MoveCharacterTo(paramedic, definition, [=] {
                            self->OpenDoors([=] {
                                self->EnterRoom(paramedic, [=] {
                                    self->CancelRequest([=] {
                                        self->RecallCharacter(paramedic, roomParamedic, [=] {
                                            self->ReleaseCharacter(paramedic, [self] {
                                                // Only at the very end of the walk is the patient
                                                // put in InRoom and the sequencer run for the first
                                                // request of its stay.
                                                CallBoth([self] { self->SetState(EPatientState::InRoom); },
                                                         [self] { self->ScheduleStateChange(); });
                                            });
                                        });
                                    });
                                });
                            });
                        });
                    });
                });
            });
        });
    });
}

bool TInfirmaryPatient::CallVisitor(const std::shared_ptr<TCharacter>& visitor)
{
    const auto self = Self();
    if (!visitor) {
        Trace(0, this, "Calling for visitor");
        const auto ward = GetWorld();
        bool started = false;
        const bool answered =
            ward && ward->CallVisitor([self, &started](const std::shared_ptr<TCharacter>& next) {
                started = self->CallVisitor(next);
                return started;
            });
        // The patient enters Visitor state only when the ward answered and a visitor actually set
        // off. A false result makes ScheduleStateChange retry or skip the visit.
        if (answered && started)
            SetState(EPatientState::Visitor);
        return answered && started;
    }
    if (IsLeaving()) {
        // A leaving patient turns the visitor away unreserved, without starting any walk.
        visitor->SetReserved(false);
        return false;
    }
    visitor->SetReserved(true);
    const auto game = GetOwner();
    const auto room = GetRoom();
    const ErrandNodes entrances = ErrandNodesById(game, "Entrance");
    const auto definition = AnyOf(ErrandNodesById(game, RoomNodeId(room, "Def")));
    if (entrances.empty() || !definition || !room) {
        Trace(3, this, "No visit: no \"Entrance\" node or no \"Def\" node for the room.");
        ReleaseCharacter(visitor, nullptr);
        // Tells ScheduleStateChange to drop this visitor record rather than retry it.
        mVisitImpossible = true;
        return false;
    }
    const ErrandNodes spots = ErrandNodesById(game, RoomNodeId(room, "Visitor"));
    // The arrival and departure spots are drawn separately, so the visitor may leave from a
    // different Visitor node; with no Visitor nodes it stands at the Def node.
    const auto spotIn = spots.empty() ? definition : AnyOf(spots);
    const auto spotOut = spots.empty() ? definition : AnyOf(spots);
    const auto entrance = AnyOf(entrances);
    // The way out may use a different entrance than the one the visitor came in by.
    const auto way = AnyOf(entrances);
    // For example, a draw of 16383 gives about 0.5 × 8 + 4 = 8 seconds.
    const float length = static_cast<float>(Vela::Rand15()) / 32766.0f * kVisitSpread + kShortestVisit;
    // This is the visitor's own parent clip; the way out moves the visitor back under it, undoing
    // the move to the room's visitor layer.
    const ClipPtr home = visitor->GetClip() ? visitor->GetClip()->GetParent() : nullptr;
    const ClipPtr visitorLayer = room->GetVisitorClip();

    // The way out, run once when the visit ends. A patient that is no longer
    // visited (it ran out of patience meanwhile) is not put back to bed.
    mVisitorContinuation = [=] {
        self->OpenDoors([=] {
            self->MoveCharacterTo(visitor, spotOut, [=] {
                self->MoveCharacterToLayer(visitor, home, [=] {
                    self->RecallCharacter(visitor, way, [=] {
                        self->ReleaseCharacter(visitor, [self] {
                            if (self->GetPatientState() != EPatientState::Visitor)
                                return;
                            CallBoth([self] { self->SetState(EPatientState::InRoom); },
                                     [self] { self->CancelRequestOfType(kVisitor, nullptr); });
                        });
                    });
                });
            });
        });
    };
    // The way in ends with the doors closed and the request's countdown set to the visit length.
    // The stored way out runs later, from CompleteVisitorRequest.
    PlaceCharacterAt(visitor, entrance, [=] {
        self->MoveCharacterTo(visitor, definition, [=] {
            self->MoveCharacterToLayer(visitor, visitorLayer, [=] {
                self->MoveCharacterTo(visitor, spotIn, [=] {
                    self->CloseDoors([=] { self->ShowRequestProgress(length, nullptr); });
                });
            });
        });
    });
    return true;
}

void TInfirmaryPatient::JoinPair(const std::string& recordName)
{
    const auto game = GetOwner();
    const auto levelConfig = game ? game->GetConfig() : nullptr;
    const auto record = levelConfig ? levelConfig->FindCustomerConfig(recordName) : nullptr;
    if (!record) {
        Trace(2, this, "No customer record \"%s\" for the pair.", recordName.c_str());
        return;
    }
    const bool wasEmpty = mRequestList.empty();
    // The record's request list replaces the patient's own, so any requests left on the previous
    // list are lost.
    mRequestList.assign(record->mRequests.begin(), record->mRequests.end());
    if (mCurrentRequest)
        mCurrentRequest->Finish();
    Wait(0.0f, nullptr);
    // The sequencer is started here only if the list was empty before and still holds the whole
    // record, meaning Finish did not already take a request from it.
    if (wasEmpty && mRequestList.size() == record->mRequests.size())
        ScheduleStateChange();
}

void TInfirmaryPatient::RecallCharacter(const std::shared_ptr<TCharacter>& character, const NodePtr& node,
                                        Function continuation)
{
    Trace(0, this, "Recalling character \"%s\"",
          character && character->GetClip() ? character->GetClip()->GetName().c_str() : "");
    if (!character || !node) {
        // Nowhere to send it: the sequence goes on rather than keeping the character.
        Trace(3, this, "No node to recall the character to.");
        if (continuation)
            continuation();
        return;
    }
    // WalkTo carries the continuation, so the next step of the sequence starts when the character
    // arrives.
    character->WalkTo(node, std::move(continuation));
}

void TInfirmaryPatient::MoveCharacterToLayer(const std::shared_ptr<TCharacter>& character, const ClipPtr& layer,
                                             Function continuation)
{
    const auto clip = character ? character->GetClip() : nullptr;
    if (clip && layer) {
        // The world position is read before reparenting and restored afterwards, so the character
        // keeps its place on screen when its parent changes.
        const auto at = clip->GetWorldPosition();
        if (const auto parent = clip->GetParent())
            parent->RemoveChild(clip);
        layer->AddChild(clip);
        clip->SetWorldPosition(at.x, at.y);
    } else {
        Trace(3, this, "No layer to move the character to.");
    }
    // The continuation runs in either case, so a missing layer never stalls a sequence.
    if (continuation)
        continuation();
}

void TInfirmaryPatient::ShowRequestProgress(float seconds, Function continuation)
{
    const auto room = GetRoom();
    if (mCurrentRequest && room) {
        // The request's countdown doubles as the visit timer; when it completes, control reaches
        // UpdateNeeds.
        mCurrentRequest->SetServiceTime(seconds);
        room->ShowProgressBar(true);
    }
    if (continuation)
        continuation();
}
