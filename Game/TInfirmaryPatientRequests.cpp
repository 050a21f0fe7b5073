// The patient's requests: creation and callbacks, the patience step driven by
// each request's service countdown, neighbours' patience, the request
// sequencer, roaming, and leaving the ward.
#include "Base/Math/Random.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/IInfirmaryWard.h"
#include "Game/IWardParamedic.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/WardNodes.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"
#include "World/TPatience.h"
#include "World/TReceptionSlot.h"

#include <algorithm>
#include <cstdio>

namespace {

// This share of the service time remains when the room's alarm is on, or in Visitor state after
// the first serve; 0.5 halves it.
constexpr float kEpisodeServiceShare = 0.5f;
// These are patience levels added to each neighbour after a heal and taken from each after a
// scream; ChangeNeighboursPatience clamps the results to between 1 and the maximum.
constexpr int kHealNeighbourBonus = 5;
constexpr int kScreamNeighbourPenalty = -2;
constexpr float kPatienceEffectValue = 1.5f;

// A random node of that id among the nodes of the current layout; the next
// one instead when the pick is the node to avoid and there is another.
TCharacter::NodePtr PickPatientNode(const std::shared_ptr<IGame>& game, const std::string& id,
                                    const TCharacter::NodePtr& avoid)
{
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    if (!graph)
        return nullptr;
    const auto nodes = graph->GetNodesById(id, scene->GetLayerMask());
    if (nodes.empty())
        return nullptr;
    std::size_t index = static_cast<std::size_t>(Vela::Rand15()) % nodes.size();
    // For example, with three nodes and index 2 equal to avoid, the index becomes 0. With a single
    // node, the avoided node is returned anyway.
    if (avoid && nodes[index] == avoid && nodes.size() > 1)
        index = (index + 1) % nodes.size();
    return nodes[index];
}

// A "Paramedic" node on that floor (the first 7 characters of a node's name
// name its floor); any "Paramedic" node for an empty floor.
TCharacter::NodePtr PickParamedicNode(const std::shared_ptr<IGame>& game, const std::string& floor)
{
    const auto scene = GetGameScene(game);
    const auto graph = GetFirstGraph(scene);
    if (!graph)
        return nullptr;
    const auto nodes = WardNodesOnFloor(graph->GetNodesById("Paramedic", scene->GetLayerMask()), floor);
    if (nodes.empty())
        return nullptr;
    return nodes[static_cast<std::size_t>(Vela::Rand15()) % nodes.size()];
}

// Wraps a member callback so that the request never keeps its patient alive.
template <typename Member>
TRequest::RequestCallback BindPatient(const std::shared_ptr<TInfirmaryPatient>& patient, Member member)
{
    const std::weak_ptr<TInfirmaryPatient> weak = patient;
    return [weak, member](const std::shared_ptr<TRequest>& request) {
        // A callback that fires after the patient is gone does nothing.
        if (const auto locked = weak.lock())
            ((*locked).*member)(request);
    };
}

} // namespace

// ---- creating requests ------------------------------------------------------------

bool TInfirmaryPatient::IsTutorialStepShown() const
{
    const auto game = GetOwner();
    const auto tutorial = game ? game->GetTutorial() : nullptr;
    // A step counts only when it is active and not hidden. While one is shown, request delays
    // become zero and PatienceStep never lowers the level.
    return tutorial && tutorial->IsStepActive() && !tutorial->IsCurrentStepHidden();
}

float TInfirmaryPatient::ServiceTimeFactor() const
{
    const auto ward = GetWorld();
    // The ward's modifier is a percentage: 20 gives a factor of 1.2, -50 gives 0.5, and no ward
    // gives 1.
    return 1.0f + (ward ? ward->GetPatienceModifier() : 0.0f) / 100.0f;
}

std::shared_ptr<TInfirmaryRequest> TInfirmaryPatient::CreateRequest(int type, float delay)
{
    if (IsTutorialStepShown())
        delay = 0.0f;
    const auto self = Self();
    const auto request = TInfirmaryRequest::Create(GetOwner(), self, type, delay);
    if (!request)
        return nullptr;
    // Every lifecycle event is routed back to the patient. Completion goes to UpdateNeeds, which
    // ends episodes or else runs the patience step.
    request->SetOnActivated(BindPatient(self, &TInfirmaryPatient::OnNewRequest));
    request->SetOnShown(BindPatient(self, &TInfirmaryPatient::OnRequestShown));
    request->SetOnHidden(BindPatient(self, &TInfirmaryPatient::OnRequestHidden));
    request->SetOnCancelled(BindPatient(self, &TInfirmaryPatient::OnRequestCancelled));
    request->SetOnFinished(BindPatient(self, &TInfirmaryPatient::OnRequestFinished));
    request->SetOnCompleted(BindPatient(self, &TInfirmaryPatient::UpdateNeeds));
    // Reception requests stay hidden when activated; every other type is shown.
    request->SetShowOnActivate(type != kReception);
    request->SetHideOnEnd(true);
    const auto config = GetPatientConfig();
    // A heal starts with its fixed preparation time and a visitor request with none. Every other
    // type gets the patient's patience time scaled by the ward factor; for example, 10 s with a
    // modifier of 20 gives 12 s.
    if (type == kHeal)
        request->SetServiceTime(kHealPrepareTime);
    else if (type == kVisitor)
        request->SetServiceTime(0.0f);
    else
        request->SetServiceTime((config ? config->mPatience : 0.0f) * ServiceTimeFactor());
    return request;
}

void TInfirmaryPatient::SetCurrentRequest(const std::shared_ptr<TInfirmaryRequest>& request)
{
    // The request being put aside ends here, but it is replaced: its end
    // must not run the sequencer, which would put up yet another request
    // (and could call a visitor) only to be overwritten below.
    if (request != mCurrentRequest && mCurrentRequest && !mCurrentRequest->IsOver()) {
        // The previous flag value is restored, so a call nested inside FinishAndRequest or
        // RequeueAndRequest keeps their suppression in force.
        const bool replacing = mReplacingRequest;
        mReplacingRequest = true;
        mCurrentRequest->Finish();
        mReplacingRequest = replacing;
    }
    mCurrentRequest = request;
    const auto ward = GetWorld();
    if (ward && request && GetClip())
        ward->RegisterRequest(GetClip()->GetName(), request);
}

void TInfirmaryPatient::NewRequest(int type, float delay)
{
    SetCurrentRequest(CreateRequest(type, delay));
}

void TInfirmaryPatient::FinishAndRequest(int type, float delay)
{
    // The flag stays set while Finish runs its callbacks, so the sequencer loop does not start;
    // NewRequest runs only after the flag is cleared.
    mReplacingRequest = true;
    if (mCurrentRequest)
        mCurrentRequest->Finish();
    mReplacingRequest = false;
    NewRequest(type, delay);
}

void TInfirmaryPatient::RequeueAndRequest(int type, float delay)
{
    mReplacingRequest = true;
    // Only a request still running is interrupted; one already served or
    // finished does not come back.
    if (mCurrentRequest && !mCurrentRequest->IsOver()) {
        TRequestConfig record;
        // The interrupted request goes back to the front of the list with chance 1 and the same
        // type and delay. The sequencer therefore brings it back right after the new request.
        record.mRequestId = mCurrentRequest->GetType();
        record.mDelay = mCurrentRequest->GetDelay();
        record.mChance = 1.0f;
        mCurrentRequest->Finish();
        mRequestList.push_front(record);
    }
    mReplacingRequest = false;
    NewRequest(type, delay);
}

void TInfirmaryPatient::OnPetArrived(const std::shared_ptr<TCharacter>&)
{
    // A pet's arrival interrupts the current request, which is put back on the list, and raises a
    // pet request with a delay of -1.
    RequeueAndRequest(kPet, -1.0f);
}

// ---- request callbacks ----------------------------------------------------------------

void TInfirmaryPatient::LeaveBedFor(EPatientState state, int animationState)
{
    // The patient state is set first; then the figure leaves the bed, takes the animation state
    // and is moved to the room's Def node.
    SetState(state);
    LeaveRoom(nullptr, nullptr);
    TCharacter::SetState(animationState, kStateNone);
    if (const auto node = GetRoomDefNode())
        PlaceAt(node->mX, node->mY);
    else
        Trace(3, this, "No \"Def\" node for the patient's room; it stays where it is.");
}

void TInfirmaryPatient::OnNewRequest(const std::shared_ptr<TRequest>& request)
{
    const auto room = GetRoom();
    // Roaming, heal and scream episodes start only from the bed, and roaming also only when the
    // patient is not caught. Pet, bucket and ice-cream requests trigger their room effects
    // wherever the patient is.
    const bool inRoom = mPatientState == EPatientState::InRoom;
    switch (std::static_pointer_cast<TInfirmaryRequest>(request)->GetType()) {
    case kAdhd:
        if (!mCaught && inRoom)
            LeaveBedFor(EPatientState::Roaming, kStateIdle);
        return;
    case kHeal:
        if (inRoom)
            LeaveBedFor(EPatientState::HealPrepare, kStateSpecial);
        return;
    case kScream:
        if (!inRoom)
            return;
        LeaveBedFor(EPatientState::Scream, kStateSpecial);
        if (room)
            room->PlaySiren();
        return;
    case kPet: {
        const auto config = GetPatientConfig();
        // The siren sounds for a pet request only when the patient is allergic.
        if (config && config->mAllergic && room)
            room->PlaySiren();
        return;
    }
    case kBucket:
        if (room)
            room->CreateWaterSplash();
        return;
    case kIceCream:
        if (room)
            room->PlaySiren();
        return;
    default:
        return;
    }
}

void TInfirmaryPatient::OnRequestShown(const std::shared_ptr<TRequest>& request)
{
    const auto room = GetRoom();
    const auto shown = std::static_pointer_cast<TInfirmaryRequest>(request);
    // Heal requests are not shown here; UpdateNeeds shows them once preparation ends. The second
    // argument is true only for visitor requests.
    if (room && shown && shown->GetType() != kHeal)
        room->ShowRequest(shown, shown->GetType() == kVisitor);
}

void TInfirmaryPatient::OnRequestHidden(const std::shared_ptr<TRequest>& request)
{
    if (const auto room = GetRoom())
        room->HideRequest(std::static_pointer_cast<TInfirmaryRequest>(request));
}

void TInfirmaryPatient::OnRequestFinished(const std::shared_ptr<TRequest>&)
{
    // Only a patient in its bed moves on to the next request; patients in episodes schedule from
    // ReturnToBedAfterEpisode instead.
    if (mPatientState == EPatientState::InRoom)
        ScheduleStateChange();
}

void TInfirmaryPatient::ReturnToBedAfterEpisode()
{
    const auto self = Self();
    EnterRoom(nullptr, [self] {
        // InRoom is set before the sequencer runs, so the next request's callbacks see the patient
        // in bed.
        self->SetState(EPatientState::InRoom);
        self->ScheduleStateChange();
    });
}

void TInfirmaryPatient::OnRequestCancelled(const std::shared_ptr<TRequest>& request)
{
    const int type = std::static_pointer_cast<TInfirmaryRequest>(request)->GetType();
    // A cancelled heal plays the heal sound and raises each neighbour's patience before the
    // patient returns to bed; a cancelled scream only sends it back to bed.
    if (type == kHeal) {
        PlaySound("SOUND_H_UFO_HEALS");
        ChangeNeighboursPatience(kHealNeighbourBonus);
        ReturnToBedAfterEpisode();
        return;
    }
    if (type == kScream) {
        ReturnToBedAfterEpisode();
        return;
    }
    // Cancelling a request in Moved or Reception state changes nothing.
    if (mPatientState == EPatientState::Moved || mPatientState == EPatientState::Reception)
        return;
    if (const auto patience = GetPatience())
        patience->SetLevel(patience->GetLevel() + 1);
    ApplyStatePose(mPatientState);
    if (mPatientState == EPatientState::InRoom)
        ScheduleStateChange();
}

void TInfirmaryPatient::CompleteVisitorRequest()
{
    if (mVisitorContinuation) {
        // The continuation is moved out and cleared before it runs, so it runs at most once even
        // if it leads back here.
        const Function continuation = std::move(mVisitorContinuation);
        mVisitorContinuation = nullptr;
        continuation();
    }
    if (mCurrentRequest && mCurrentRequest->GetType() == kVisitor)
        mCurrentRequest->SetVisible(false);
    // Clearing this flag stops PatienceStep from charging patience in Visitor state.
    mVisitorPending = false;
    PlaySound("SOUND_H_REQUEST_DONE");
}

// ---- patience -------------------------------------------------------------------------

void TInfirmaryPatient::UpdateNeeds(const std::shared_ptr<TRequest>& request)
{
    const auto config = GetPatientConfig();
    const float patienceTime = config ? config->mPatience : 0.0f;
    const auto room = GetRoom();
    switch (mPatientState) {
    case EPatientState::Visitor:
        // The first completion in Visitor state (serve count 1) starts the wait for the visitor.
        // The countdown restarts with the full patience time, and later completions fall through
        // to PatienceStep.
        if (request->GetServeCount() != 1)
            break;
        mVisitorPending = true;
        request->SetServiceTime(patienceTime);
        request->Rearm();
        return;
    case EPatientState::HealPrepare: {
        // When preparation ends, the progress bar goes away and the heal request is shown with the
        // patience time as its countdown. The siren sounds and the patient moves to HealWait.
        if (room)
            room->ShowProgressBar(false);
        request->SetServiceTime(patienceTime);
        request->Rearm();
        const auto heal = std::static_pointer_cast<TInfirmaryRequest>(request);
        heal->SetVisible(true);
        if (room) {
            room->PlaySiren();
            room->ShowRequest(heal, false);
        }
        SetState(EPatientState::HealWait);
        TCharacter::SetState(kStateSpecialEnd, kStateNone);
        return;
    }
    case EPatientState::HealWait:
        // If the heal request runs out a second time, the episode ends with patience at 1, the
        // lowest level at which PatienceStep does not send the patient away.
        request->Rearm();
        request->Finish();
        if (const auto patience = GetPatience())
            patience->SetLevel(1);
        ReturnToBedAfterEpisode();
        return;
    case EPatientState::Scream:
        // A scream that runs out costs each neighbour two levels (never below 1), then the patient
        // goes back to bed.
        ChangeNeighboursPatience(kScreamNeighbourPenalty);
        request->Rearm();
        request->Finish();
        ReturnToBedAfterEpisode();
        return;
    default:
        break;
    }
    PatienceStep(request);
}

void TInfirmaryPatient::PatienceStep(const std::shared_ptr<TRequest>& request)
{
    const bool tutorial = IsTutorialStepShown();
    const int serves = request->GetServeCount();
    // A shown tutorial step makes every state count, although the level is not lowered below.
    bool applies = tutorial;
    switch (mPatientState) {
    case EPatientState::InRoom:
        applies = true;
        break;
    case EPatientState::Reception:
        // At the desk, patience drops only until the transport starts. In surgery it drops only in
        // a wheelchair, and with a visitor only after the first serve while the visitor is
        // awaited.
        applies = applies || !mTransportStarted;
        break;
    case EPatientState::Surgery:
        applies = applies || mInWheelchair;
        break;
    case EPatientState::Visitor:
        applies = applies || (serves > 1 && mVisitorPending);
        break;
    default:
        break;
    }
    // The request is rearmed whether or not patience applies.
    request->Rearm();
    const auto patience = GetPatience();
    if (!applies || !patience)
        return;
    if (!tutorial)
        patience->SetLevel(patience->GetLevel() - 1);
    // A level of zero or below sends the patient out in Moved state.
    if (patience->GetLevel() <= 0) {
        SetState(EPatientState::Moved);
        return;
    }
    const auto config = GetPatientConfig();
    // For example, a patience of 10 s, a penalty of 2 s, a maximum of 5 and level 3 give 10 − 2 ×
    // 2 = 6 s.
    float seconds = config->mPatience -
                    static_cast<float>(patience->GetMaxLevel() - patience->GetLevel()) * config->mPatiencePenalty;
    if (seconds <= 0.0f) {
        Trace(3, this,
              "Base patient patience is too low or patience penalty is to high. Resulting patience is %.2f, "
              "setting to one second.",
              seconds);
        seconds = 1.0f;
    }
    const auto room = GetRoom();
    // The time is halved under an active alarm or after a visitor's first serve, then scaled by
    // the ward factor. For example, 6 s halved with a factor of 1.2 gives 3.6 s.
    if ((room && room->IsAlarmActive()) || (mPatientState == EPatientState::Visitor && serves > 0))
        seconds *= kEpisodeServiceShare;
    request->SetServiceTime(seconds * ServiceTimeFactor());
    ApplyStatePose(mPatientState);
}

void TInfirmaryPatient::ChangeNeighboursPatience(int delta)
{
    const auto room = GetRoom();
    const auto ward = GetWorld();
    if (!room || !ward)
        return;
    const auto self = Self();
    // Every item the ward collects for this room's definition number counts, except this patient
    // and items without a patient or patience.
    for (const auto& other : ward->CollectRoomItems(room->GetDefinitionNumber())) {
        const auto neighbour = other ? other->GetPatient() : nullptr;
        const auto patience = neighbour ? neighbour->GetPatience() : nullptr;
        if (!patience || neighbour == self)
            continue;
        // The result is clamped between 1 and the maximum: +5 at level 4 of 5 gives 5, and −2 at
        // level 2 gives 1. When the clamp leaves the level unchanged, no effect or sound is
        // produced.
        const int level = std::max(1, std::min(patience->GetMaxLevel(), patience->GetLevel() + delta));
        if (level == patience->GetLevel())
            continue;
        if (delta > 0) {
            ward->SpawnMovableEffect2("HealingParticle", self, neighbour, kPatienceEffectValue);
        } else {
            PlaySound("SOUND_H_BRUNHILDA_SINGS");
            ward->SpawnMovableEffect2("BrunhildaParticle", self, neighbour, kPatienceEffectValue);
        }
        patience->SetLevel(level);
    }
}

TInfirmaryPatient::NodePtr TInfirmaryPatient::GetRoomDefNode() const
{
    const auto room = GetRoom();
    if (!room)
        return nullptr;
    char id[32];
    // The node id is built from the room number padded to two digits; room 3 gives "Room03Def".
    std::snprintf(id, sizeof(id), "Room%02dDef", room->GetNumber());
    return PickPatientNode(GetOwner(), id, nullptr);
}

TInfirmaryPatient::NodePtr TInfirmaryPatient::PickRoamNode(const NodePtr& avoid) const
{
    return PickPatientNode(GetOwner(), "ADHD", avoid);
}

// ---- the request sequencer --------------------------------------------------------------

void TInfirmaryPatient::ScheduleStateChange()
{
    // A request still running calls the sequencer when it ends; a retry
    // that comes due meanwhile (a pet's request came up while she waited
    // for a visitor) must not replace it.
    if (mCurrentRequest && !mCurrentRequest->IsOver())
        return;
    // Each pass pops one record, and a record that loses its chance roll is dropped for good. The
    // loop does not run while a request is being replaced, because that replacement supplies its
    // own request.
    while (!mReplacingRequest) {
        if (mRequestList.empty()) {
            const auto patience = GetPatience();
            // An empty list ends the stay after kEndOfStayDelay, as Healed if any patience is left
            // and otherwise as Moved.
            const EPatientState last =
                patience && patience->GetLevel() > 0 ? EPatientState::Healed : EPatientState::Moved;
            const auto self = Self();
            Wait(kEndOfStayDelay, [self, last] { self->SetState(last); });
            return;
        }
        const TRequestConfig record = mRequestList.front();
        mRequestList.pop_front();
        if (static_cast<float>(Vela::Rand15()) / 32766.0f > record.mChance)
            continue;
        if (record.mRequestId == kSurgery) {
            // Surgery is called at once and a surgery request is raised with no delay.
            CallToSurgery(nullptr, nullptr);
            NewRequest(kSurgery, 0.0f);
            return;
        }
        if (record.mRequestId == kVisitor) {
            // A visit that cannot happen at all (missing nodes) is skipped. When no visitor is
            // free, the record goes back on the list and the sequencer retries after
            // kEndOfStayDelay.
            mVisitImpossible = false;
            if (CallVisitor(nullptr)) {
                NewRequest(kVisitor, 0.0f);
                return;
            }
            if (mVisitImpossible)
                continue;
            mRequestList.push_front(record);
            const auto self = Self();
            Wait(kEndOfStayDelay, [self] { self->ScheduleStateChange(); });
            return;
        }
        NewRequest(record.mRequestId, record.mDelay);
        return;
    }
}

// ---- per frame and roaming ----------------------------------------------------------------

void TInfirmaryPatient::Update(float seconds)
{
    TCustomer::Update(seconds);
    if (mPet)
        mPet->Update(seconds);
    if (mPatientState != EPatientState::Roaming)
        return;
    // The roam timer runs only while the patient is standing and not caught. Below zero it is
    // reset to a value between 1 and about 3 seconds, and the next roam step starts.
    if (!IsWalking() && !mCaught)
        mRoamTimer -= seconds;
    if (mCaught || IsWalking() || !(mRoamTimer < 0.0f))
        return;
    mRoamTimer = static_cast<float>(Vela::Rand15()) / 32766.0f * 2.0f + 1.0f;
    RoamStep();
}

void TInfirmaryPatient::RoamStep()
{
    // The first step places the patient at its room's Def node and walks it to an ADHD node,
    // avoiding the Def node. Later steps avoid the previous target.
    if (!mRoamTarget) {
        if (!HasHitMap() && !SetHitClip(GetCurrentAnimation()))
            Trace(3, this, "Failed to create hit map.");
        const auto definition = GetRoomDefNode();
        const auto target = PickRoamNode(definition);
        if (!target) {
            Trace(3, this, "Failed to locate any graph node with ID \"ADHD\".");
            // Without a usable ADHD node, roaming ends as if the patient had been brought back.
            OnReturnedToRoom();
            return;
        }
        if (definition)
            PlaceAtNode(definition);
        WalkTo(target, nullptr);
        mRoamTarget = target;
        return;
    }
    const auto next = PickRoamNode(mRoamTarget);
    if (!next) {
        Trace(3, this, "Failed to locate graph node with ID \"ADHD\". Probably only one \"ADHD\" node is in the graph.");
        OnReturnedToRoom();
        return;
    }
    mRoamTarget = next;
    WalkTo(next, nullptr);
}

void TInfirmaryPatient::ReturnToRoom()
{
    // Only a roaming patient that has stopped walking can be led back; clearing the target below
    // makes repeat calls do nothing.
    if (!mRoamTarget || IsWalking())
        return;
    const auto self = Self();
    WalkTo(GetRoomDefNode(), [self] { self->OnReturnedToRoom(); });
    mRoamTarget.reset();
    ClearHitMaps();
    mCaught = false;
}

void TInfirmaryPatient::OnReturnedToRoom()
{
    TCharacter::SetState(kStateNone, kStateNone);
    SetState(EPatientState::InRoom);
    if (const auto patience = GetPatience())
        patience->SetVisible(true);
    EnterRoom(Self(), nullptr);
    mCaught = false;
    const auto room = GetRoom();
    if (room && room->GetPatientClip())
        PlaceAtPoint(room->GetPatientClip()->GetWorldPosition());
    // The cancel callback then finds the patient already InRoom, so it regains a level and the
    // sequencer runs.
    if (mCurrentRequest)
        mCurrentRequest->Cancel();
}

// ---- leaving the ward ----------------------------------------------------------------------

void TInfirmaryPatient::LeaveInfirmary(const std::shared_ptr<TCharacter>& paramedic)
{
    const auto self = Self();
    // A patient still at the desk leaves from there: its room was only
    // assigned, the transport into it never began.
    if (GetRoom() && !mTransportStarted && GetReceptionSlot())
        GiveUpAssignedRoom();
    auto carrier = paramedic;
    if (!carrier) {
        Trace(0, this, "Leaving from infirmary");
        // Without an escort, the ward is asked for a paramedic, which re-enters this method; an
        // existing escort carries the patient instead.
        if (!mEscort) {
            const auto ward = GetWorld();
            if (!ward) {
                Trace(3, this, "No ward to send a paramedic; leaving at once.");
                HideFigure();
                LeaveReception();
                return;
            }
            ward->RequestParamedic([self](const std::shared_ptr<TCharacter>& next) { self->LeaveInfirmary(next); });
            return;
        }
        carrier = mEscort;
    }
    carrier->SetReserved(true);
    if (const auto escort = AsWardParamedic(carrier))
        escort->SetPatient(self);

    const auto game = GetOwner();
    const NodePtr entrance = PickPatientNode(game, "Entrance", nullptr);
    // An escort leads the patient out directly, even when there is no entrance node.
    if (mEscort && carrier == mEscort) {
        if (!entrance)
            Trace(3, this, "No \"Entrance\" node; the escort is released where it is.");
        LeaveWithEscort(carrier, entrance);
        return;
    }
    const auto room = GetRoom();
    const NodePtr definition = room ? GetRoomDefNode() : nullptr;
    const float delay = AsWardParamedic(carrier) ? AsWardParamedic(carrier)->GetDelay() : 0.0f;

    // When leaving from a room, the paramedic comes from a Paramedic node on the room's floor,
    // fetches the patient at the Def node and walks out with it.
    if (room) {
        const NodePtr roomFloorNode =
            PickParamedicNode(game, definition ? WardNodeFloor(*definition) : std::string());
        if (mCurrentRequest)
            room->HideRequest(mCurrentRequest);
        if (!entrance || !definition || !roomFloorNode) {
            Trace(3, this, "Missing \"Entrance\", \"Def\" or \"Paramedic\" node; the patient leaves without a walk.");
            // The room ends as the walk would leave it: the request over, the
            // figure out of the bed and its bag of laundry there, whose
            // collection frees the room.
            ReleaseCharacter(carrier, nullptr);
            CancelRequest(nullptr);
            LeaveRoom(nullptr, nullptr);
            HideFigure();
            LeaveLaundry();
            return;
        }
        CancelRequest([self, carrier, roomFloorNode, definition, entrance, delay] {
            self->PlaceCharacterAt(carrier, roomFloorNode, [self, carrier, definition, entrance, delay] {
                self->Wait(delay, [self, carrier, definition, entrance] {
                    self->MoveCharacterTo(carrier, definition, [self, carrier, entrance] {
                        self->OpenDoors([self, carrier, entrance] {
                            self->LeaveRoom(carrier, [self, carrier, entrance] {
                                // Leaving the laundry and walking to the entrance are both started
                                // here; only the paramedic is released at the end.
                                CallBoth([self] { self->LeaveLaundry(); },
                                         [self, carrier, entrance] {
                                             self->MoveCharacterTo(carrier, entrance, [self, carrier] {
                                                 self->ReleaseCharacter(carrier, nullptr);
                                             });
                                         });
                            });
                        });
                    });
                });
            });
        });
        return;
    }

    // When leaving from the desk, the paramedic comes from a ground-floor node, picks the patient
    // up and walks to the entrance. The reception place is given up last, after the paramedic is
    // released.
    const auto slot = GetReceptionSlot();
    const NodePtr groundNode = PickParamedicNode(game, kWardGroundFloor);
    if (!entrance || !groundNode || !slot || !slot->mSlotNode) {
        Trace(3, this, "Missing \"Entrance\" or ground-floor \"Paramedic\" node, or no desk; the patient leaves without a walk.");
        ReleaseCharacter(carrier, nullptr);
        HideFigure();
        LeaveReception();
        return;
    }
    const NodePtr deskNode = slot->mSlotNode;
    RunWhenReleased([self, carrier, groundNode, deskNode, entrance, delay] {
        self->PlaceCharacterAt(carrier, groundNode, [self, carrier, deskNode, entrance, delay] {
            self->Wait(delay, [self, carrier, deskNode, entrance] {
                self->MoveCharacterTo(carrier, deskNode, [self, carrier, entrance] {
                    self->PickFromReception(carrier, [self, carrier, entrance] {
                        self->MoveCharacterTo(carrier, entrance, [self, carrier] {
                            self->ReleaseCharacter(carrier, [self] { self->LeaveReception(); });
                        });
                    });
                });
            });
        });
    });
}
