// The surgery errand: a paramedic wheels the patient from its bed to the
// surgery room while a doctor walks there; the doctor operates; both go back,
// the patient waiting on the way until the laundry left on its bed has been
// taken. Two joins wait for both branches: before the operation, and before
// the patient counts as back in bed.
#include "Base/Math/Random.h"
#include "Engine/IGame.h"
#include "Game/IInfirmaryWard.h"
#include "Game/IWardDoctor.h"
#include "Game/IWardParamedic.h"
#include "Game/IWardSurgeryRoom.h"
#include "Game/JoinCall.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/WardNodes.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"
#include "World/TPatience.h"

namespace {

using SurgeryNodes = std::vector<TCharacter::NodePtr>;
// Nodes whose names share their first seven characters count as lying on the same floor;
// SurgeryNodesOnFloor compares that prefix.
constexpr std::size_t kSurgeryFloorLength = 7;

// Returns the nodes with the given id in the first graph of the game scene, limited to the scene's
// layer mask. Without a graph the list is empty, so callers test for emptiness rather than null.
SurgeryNodes SurgeryNodesById(const std::shared_ptr<IGame>& game, const std::string& id)
{
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    return graph ? graph->GetNodesById(id, scene->GetLayerMask()) : SurgeryNodes();
}

TCharacter::NodePtr PickSurgeryNode(const SurgeryNodes& nodes)
{
    if (nodes.empty())
        return nullptr;
    // Each call draws again, so two picks from the same list may differ. The remainder of the draw
    // by the size gives the index: a draw of 10 among 4 nodes picks index 2.
    return nodes[static_cast<std::size_t>(Vela::Rand15()) % nodes.size()];
}

// The nodes on the floor of `onFloorOf`; all of them when none is there.
SurgeryNodes SurgeryNodesOnFloor(const SurgeryNodes& nodes, const TCharacter::NodePtr& onFloorOf)
{
    // With no reference node the prefix is empty, and comparing zero characters matches every
    // name, so every node is kept. A reference name shorter than seven characters is used whole.
    const std::string floor = onFloorOf ? onFloorOf->mName.substr(0, kSurgeryFloorLength) : std::string();
    SurgeryNodes kept;
    for (const auto& node : nodes)
        if (node->mName.compare(0, floor.size(), floor) == 0)
            kept.push_back(node);
    // Falling back to the full list means a non-empty input never gives an empty result, so later
    // picks from it stay non-null.
    return kept.empty() ? nodes : kept;
}

// Where a returning patient waits: the first "Wait" node on the way from its
// door to the surgery room, else the node before the last, else the door.
TCharacter::NodePtr FindWaitSpot(const std::shared_ptr<IGame>& game, const TCharacter::NodePtr& door,
                                 const TCharacter::NodePtr& surgery)
{
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    if (!graph)
        return door;
    const auto path = graph->GetPath(door, surgery, scene->GetLayerMask());
    for (const auto& node : path)
        if (node->mId == "Wait")
            return node;
    // With no "Wait" node on the path, the second-to-last node is the one just before the surgery
    // end. A path of zero or one node leaves the door.
    if (path.size() > 1)
        return path[path.size() - 2];
    return door;
}

std::shared_ptr<IWardSurgeryRoom> SurgeryRoomOf(const std::shared_ptr<IInfirmaryWard>& ward)
{
    // Null both without a ward and when its surgery room is not an IWardSurgeryRoom.
    return ward ? std::dynamic_pointer_cast<IWardSurgeryRoom>(ward->GetSurgeryRoom()) : nullptr;
}

} // namespace

void TInfirmaryPatient::AbandonSurgery(const std::shared_ptr<TCharacter>& paramedic,
                                       const std::shared_ptr<TCharacter>& doctor, const char* reason)
{
    Trace(3, this, "Surgery abandoned: %s", reason);
    // Both helpers are released in every case. Only a patient still in the Surgery state is sent
    // back to its room and has its surgery request cancelled, so a call after the state has moved
    // on leaves the state alone.
    ReleaseCharacter(paramedic, nullptr);
    ReleaseCharacter(doctor, nullptr);
    if (mPatientState != EPatientState::Surgery)
        return;
    SetState(EPatientState::InRoom);
    CancelRequestOfType(kSurgery, nullptr);
}

void TInfirmaryPatient::CallToSurgery(const std::shared_ptr<TCharacter>& paramedic,
                                      const std::shared_ptr<TCharacter>& doctor)
{
    const auto self = Self();
    const auto ward = GetWorld();
    if (IsLeaving()) {
        // A queued call of a patient that has gone keeps nobody.
        ReleaseCharacter(paramedic, nullptr);
        ReleaseCharacter(doctor, nullptr);
        return;
    }
    // The call is built in steps. With no paramedic, the patient enters the Surgery state and asks
    // the ward for one, and the callback re-enters this method with it. With a paramedic but no
    // doctor, the same happens for the doctor. Only a call that carries both goes on to build the
    // sequence.
    if (!paramedic) {
        SetState(EPatientState::Surgery);
        Trace(0, this, "Calling patient to surgery");
        if (ward)
            ward->RequestParamedic([self, doctor](const std::shared_ptr<TCharacter>& next) {
                self->CallToSurgery(next, doctor);
            });
        return;
    }
    // The paramedic is reserved before the doctor is asked for, so it is held for this errand
    // while the doctor is awaited.
    paramedic->SetReserved(true);
    if (!doctor) {
        if (ward)
            ward->RequestDoctor([self, paramedic](const std::shared_ptr<TCharacter>& next) {
                self->CallToSurgery(paramedic, next);
            });
        return;
    }
    doctor->SetReserved(true);

    const auto game = GetOwner();
    const auto room = GetRoom();
    const SurgeryNodes paramedicNodes = SurgeryNodesById(game, "Paramedic");
    // The patient's door nodes have an id made of its room clip's name followed by "Def". Without
    // a room or clip the list stays empty, and the surgery is abandoned below.
    const SurgeryNodes doors = room && room->GetClip() ? SurgeryNodesById(game, room->GetClip()->GetName() + "Def")
                                                       : SurgeryNodes();
    const SurgeryNodes surgeryNodes = SurgeryNodesById(game, "Surgery");
    SurgeryNodes workSpots = SurgeryNodesById(game, "SurgeryVisitor");
    // Falling back to the surgery nodes keeps doctorWork non-null once surgeryNodes has passed the
    // check below.
    if (workSpots.empty())
        workSpots = surgeryNodes;
    const auto interior = FindWardClip(game, "SurgeryRoom.Interior");
    // Everything up to here only reads. The checks come before mEscort and the paramedic's patient
    // are set, so an abandoned surgery sets neither.
    if (paramedicNodes.empty() || doors.empty() || surgeryNodes.empty())
        return AbandonSurgery(paramedic, doctor, "no \"Paramedic\", \"Def\" or \"Surgery\" node");
    if (!SurgeryRoomOf(ward) || !interior)
        return AbandonSurgery(paramedic, doctor, "no surgery room with an \"Interior\"");

    mEscort = paramedic;
    if (const auto carrier = AsWardParamedic(paramedic))
        carrier->SetPatient(self);
    // The paramedic's start and return spots lie on the floor of a random door. Its spot away from
    // the table, and the doctor's start and end spots, lie on the floor of a random surgery node.
    const SurgeryNodes roomParamedics = SurgeryNodesOnFloor(paramedicNodes, PickSurgeryNode(doors));
    const SurgeryNodes surgeryParamedics = SurgeryNodesOnFloor(paramedicNodes, PickSurgeryNode(surgeryNodes));
    const NodePtr returnDoor = PickSurgeryNode(doors);
    const NodePtr waitSpot = FindWaitSpot(game, returnDoor, PickSurgeryNode(surgeryNodes));
    // The doctor's clip parent before the errand. He is moved back under it when he leaves the
    // interior layer; it is null when he has no clip.
    const ClipPtr doctorHome = doctor->GetClip() ? doctor->GetClip()->GetParent() : nullptr;
    const auto carrier = AsWardParamedic(paramedic);
    // Without a paramedic or doctor of the ward types, the start delay and the operation time are
    // zero.
    const float delay = carrier ? carrier->GetDelay() : 0.0f;
    const auto surgeon = std::dynamic_pointer_cast<IWardDoctor>(doctor);
    const float surgeryTime = surgeon ? surgeon->GetSurgeryTime() : 0.0f;

    // Random picks are made now, while the sequence is built.
    const NodePtr paramedicStart = PickSurgeryNode(roomParamedics);
    const NodePtr fetchDoor = PickSurgeryNode(doors);
    const NodePtr paramedicAtSurgery = PickSurgeryNode(surgeryNodes);
    const NodePtr paramedicAway = PickSurgeryNode(surgeryParamedics);
    const NodePtr doctorStart = PickSurgeryNode(surgeryParamedics);
    const NodePtr doctorAtDoor = PickSurgeryNode(surgeryNodes);
    const NodePtr doctorWork = PickSurgeryNode(workSpots);
    const NodePtr doctorDone = PickSurgeryNode(surgeryNodes);
    const NodePtr doctorOut = PickSurgeryNode(surgeryNodes);
    const NodePtr doctorAway = PickSurgeryNode(surgeryParamedics);
    const NodePtr paramedicBack = PickSurgeryNode(roomParamedics);

    // Back in bed once the doctor has gone and the patient lies in its room.
    // A patient that left meanwhile is not put back.
    const auto backInBed = JoinCall::Create([self] {
        // Once the patient is back in bed there is nothing left for LeaveWithEscort to abort.
        self->mSurgeryAbort = nullptr;
        CallBoth(
            [self] {
                if (self->GetPatientState() == EPatientState::Surgery)
                    self->SetState(EPatientState::InRoom);
            },
            [self] { self->CancelRequest(nullptr); });
    });
    // The doctor's arm adds nothing of its own; it is passed as the continuation of his final
    // release in doctorReturn.
    const auto doctorGone = backInBed->WrapFirst(nullptr);
    // The patient's arm also sends the paramedic to a paramedic node on the patient's floor and
    // releases it there. It is reached from EnterRoom at the end of patientReturn.
    const auto patientInBed = backInBed->WrapSecond([self, paramedic, paramedicBack] {
        self->RecallCharacter(paramedic, paramedicBack, [self, paramedic] { self->ReleaseCharacter(paramedic, nullptr); });
    });
    // The doctor's way back: to a surgery node, back under his home clip, the surgery room closed
    // behind him, then recalled to a paramedic node on the surgery floor and released into the
    // doctorGone arm.
    const Function doctorReturn = [=] {
        self->MoveCharacterTo(doctor, doctorOut, [=] {
            self->MoveCharacterToLayer(doctor, doctorHome, [=] {
                self->CloseSurgeryRoom([=] {
                    self->RecallCharacter(doctor, doctorAway,
                                          [=] { self->ReleaseCharacter(doctor, doctorGone); });
                });
            });
        });
    };
    // The patient's way back: out of the surgery room, to the wait spot, held there until the
    // laundry request is over, on to the door, and into the room, which completes the patientInBed
    // arm.
    const Function patientReturn = [=] {
        self->LeaveSurgeryRoom(paramedic, [=] {
            self->MoveCharacterTo(paramedic, waitSpot, [=] {
                self->WaitForLaundry([=] {
                    self->MoveCharacterTo(paramedic, returnDoor, [=] {
                        self->OpenDoors([=] { self->EnterRoom(paramedic, patientInBed); });
                    });
                });
            });
        });
    };
    // The operation, once the doctor stands at work and the patient is inside.
    const auto operating = std::make_shared<bool>(false);
    // The flag is shared between this join and mSurgeryAbort. Once the operation has begun the
    // abort does nothing, because the doctor's return is then part of the sequence.
    const auto operate = JoinCall::Create([=] {
        *operating = true;
        self->CloseSurgeryRoom([=] {
            self->StartSurgery([=] {
                self->Wait(surgeryTime, [=] {
                    self->MoveCharacterTo(doctor, doctorDone, [=] {
                        self->HideSurgeryProgress([=] {
                            // Both return branches start together once the room is open again, and
                            // from here on the backInBed join takes over.
                            self->OpenSurgeryRoom([=] { CallBoth(doctorReturn, patientReturn); });
                        });
                    });
                });
            });
        });
    });
    const auto doctorAtWork = operate->WrapFirst(nullptr);
    // The patient's arm first enters the room, which moves the meter onto the health clip and sets
    // the occupant. It then walks the paramedic away from the table without waiting for that walk.
    const auto patientInside = operate->WrapSecond([=] {
        self->EnterSurgeryRoom(paramedic, [=] { self->MoveCharacterTo(paramedic, paramedicAway, nullptr); });
    });
    // The doctor goes from a paramedic node on the surgery floor to the surgery room door, opens
    // it and passes into the interior layer. Reaching his work spot completes the doctorAtWork
    // arm.
    const Function doctorBranch = [=] {
        self->PlaceCharacterAt(doctor, doctorStart, [=] {
            self->MoveCharacterTo(doctor, doctorAtDoor, [=] {
                self->OpenSurgeryRoom([=] {
                    self->MoveCharacterToLayer(doctor, interior,
                                               [=] { self->MoveCharacterTo(doctor, doctorWork, doctorAtWork); });
                });
            });
        });
    };
    // The paramedic waits its delay and fetches the patient at its door. It parks the patient's
    // request behind a laundry request and wheels the patient to the surgery room, which completes
    // the patientInside arm.
    const Function paramedicBranch = [=] {
        self->PlaceCharacterAt(paramedic, paramedicStart, [=] {
            self->Wait(delay, [=] {
                self->MoveCharacterTo(paramedic, fetchDoor, [=] {
                    self->OpenDoors([=] {
                        CallBoth([self] { self->ParkRequestForLaundry(); },
                                 [=] {
                                     self->LeaveRoom(paramedic, [=] {
                                         self->MoveCharacterTo(paramedic, paramedicAtSurgery, patientInside);
                                     });
                                 });
                    });
                });
            });
        });
    };
    // Before the operation a patient taken away leaves the doctor waiting at
    // the table for good: he is sent back instead.
    mSurgeryAbort = [=] {
        if (*operating)
            return;
        // The doctor is released with no continuation, so the doctorGone arm is not completed on
        // this path.
        self->MoveCharacterToLayer(doctor, doctorHome, [=] {
            self->RecallCharacter(doctor, doctorAway, [=] { self->ReleaseCharacter(doctor, nullptr); });
        });
    };
    // Both branches start now; the operation waits for whichever of the two finishes later.
    CallBoth(doctorBranch, paramedicBranch);
}

void TInfirmaryPatient::EnterSurgeryRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation)
{
    Trace(0, this, "Entering the surgery room");
    // The paramedic stops carrying, the surgery room records the patient as its occupant, and the
    // meter is moved under the room's health clip at that clip's world position; the continuation
    // then runs at once.
    if (const auto carrier = AsWardParamedic(paramedic))
        carrier->SetCarrying(false);
    const auto ward = GetWorld();
    if (const auto room = ward ? ward->GetSurgeryRoom() : nullptr)
        room->SetOccupant(Self());
    const auto surgery = SurgeryRoomOf(ward);
    const auto health = surgery ? surgery->GetHealthClip() : nullptr;
    const auto patience = GetPatience();
    // Without a health clip or a meter, the meter stays where it is.
    if (health && patience) {
        patience->Reparent(health);
        patience->SetPosition(health->GetWorldPosition());
    }
    if (continuation)
        continuation();
}

void TInfirmaryPatient::LeaveSurgeryRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation)
{
    Trace(0, this, "Leaving the surgery room");
    if (const auto patience = GetPatience()) {
        // Undoes EnterSurgeryRoom: the meter gets its parent back, and its clip returns to
        // mMeterHome.
        patience->RestoreParent();
        if (patience->GetClip())
            patience->GetClip()->SetPosition(mMeterHome.x, mMeterHome.y);
    }
    const auto carrier = AsWardParamedic(paramedic);
    if (carrier)
        carrier->SetCarrying(true);
    const auto ward = GetWorld();
    if (const auto room = ward ? ward->GetSurgeryRoom() : nullptr)
        room->SetOccupant(nullptr);
    // The paramedic is bound to the patient again for the way back, after the surgery room's
    // occupant has been cleared.
    if (carrier)
        carrier->SetPatient(Self());
    if (continuation)
        continuation();
}

void TInfirmaryPatient::StartSurgery(Function continuation)
{
    // The continuation runs even without a surgery room, so the operation sequence does not stall
    // here.
    if (const auto surgery = SurgeryRoomOf(GetWorld()))
        surgery->StartSurgery();
    if (continuation)
        continuation();
}

void TInfirmaryPatient::HideSurgeryProgress(Function continuation)
{
    if (const auto surgery = SurgeryRoomOf(GetWorld()))
        surgery->HideProgressBar();
    if (continuation)
        continuation();
}

void TInfirmaryPatient::ParkRequestForLaundry()
{
    // The running request, if any, is hidden and kept aside while the laundry left on the bed
    // waits to be taken.
    mParkedRequest = mCurrentRequest;
    if (mParkedRequest)
        mParkedRequest->SetVisible(false);
    const auto laundry = CreateRequest(kLaundry, -1.0f);
    if (!laundry)
        return;
    mCurrentRequest = laundry;
    const std::weak_ptr<TInfirmaryPatient> weak = Self();
    const auto parked = mParkedRequest;
    // Cancelling the laundry brings back the request parked now. The weak pointer keeps the
    // callback from holding the patient alive.
    laundry->SetOnCancelled([weak, parked](const std::shared_ptr<TRequest>&) {
        if (const auto patient = weak.lock())
            patient->RestoreParkedRequest(parked);
    });
    SetCurrentRequest(laundry);
}

void TInfirmaryPatient::RestoreParkedRequest(const std::shared_ptr<TInfirmaryRequest>& request)
{
    // The wheelchair flag is cleared in every case. The request comes back only while it is still
    // the parked one, so a callback that arrives after LeaveWithEscort has finished it, or after a
    // later parking, changes nothing else.
    mInWheelchair = false;
    if (!request || mParkedRequest != request)
        return;
    mParkedRequest.reset();
    mCurrentRequest = request;
    request->SetVisible(true);
}

void TInfirmaryPatient::WaitForLaundry(Function continuation)
{
    // With no laundry request running, the laundry is already gone, so the way back continues at
    // once.
    if (!mCurrentRequest || mCurrentRequest->GetType() != kLaundry) {
        if (continuation)
            continuation();
        return;
    }
    mInWheelchair = true;
    const std::weak_ptr<TInfirmaryPatient> weak = Self();
    // The cancel handler set by ParkRequestForLaundry is kept and called from the new one, so the
    // parked request is still restored. The continuation resumes the way back from the wait spot.
    const auto previous = mCurrentRequest->GetOnCancelled();
    mCurrentRequest->SetOnCancelled([weak, previous, continuation](const std::shared_ptr<TRequest>& request) {
        CallAllThree([previous, request] { if (previous) previous(request); }, continuation, [weak] {
            if (const auto patient = weak.lock())
                patient->ClearWheelchairFlag();
        });
    });
}

// The escort wheeling the patient takes it out; the stay ends when it has
// been released at the entrance and the patient's request has ended.
void TInfirmaryPatient::LeaveWithEscort(const std::shared_ptr<TCharacter>& escort, const NodePtr& entrance)
{
    const auto self = Self();
    // LeaveReception runs only after both arms: the escort released at the entrance, and the room
    // vacated.
    const auto leave = JoinCall::Create([self] { self->LeaveReception(); });
    const auto released = leave->WrapFirst([self, escort] { self->ReleaseCharacter(escort, nullptr); });
    const auto vacated = leave->WrapSecond(nullptr);
    // The flag is set only for the length of this call, around the request changes below.
    mReplacingRequest = true;
    if (mParkedRequest) {
        // The finish handler is cleared first, so finishing the parked request does not run it.
        mParkedRequest->SetOnFinished(nullptr);
        mParkedRequest->Finish();
        mParkedRequest.reset();
    }
    // A request that is still running delays vacating the room until the request is cancelled;
    // otherwise the room is vacated now.
    if (mCurrentRequest && !mCurrentRequest->IsOver())
        mCurrentRequest->SetOnCancelled([self, vacated](const std::shared_ptr<TRequest>&) {
            VacateRoom(nullptr, vacated, self);
        });
    else
        VacateRoom(nullptr, vacated, self);
    DismissPet();
    if (mSurgeryAbort) {
        // The handler is moved out and cleared before it runs, so it runs at most once. The
        // explicit reset is needed because a moved-from function object is left in an unspecified
        // state.
        const Function abort = std::move(mSurgeryAbort);
        mSurgeryAbort = nullptr;
        abort();
    }
    // Without an entrance, the escort is released where it stands.
    if (entrance)
        MoveCharacterTo(escort, entrance, released);
    else
        released();
    mReplacingRequest = false;
}
