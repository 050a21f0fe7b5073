/*
 * Runs one patient's stay: reception, a room, possible surgery, visitors, a pet, pairing with
 * another patient, and finally cure or removal. SetState stores the EPatientState and then runs
 * the entry work of the new state. The entry work for Moved, Healed and Paired runs only on a real
 * change, and Moved and Healed are passed on to a paired partner. Each animation clip is resolved
 * first to a mood child taken from the patience level, then to a pose child named after the room
 * type. The errand steps (picking up, entering and leaving the room, doors, vacating, releasing
 * the paramedic, cancelling requests) each run their own continuation when done, so they can be
 * chained one after another.
 */
#include "Game/TInfirmaryPatient.h"

#include "Base/Math/Random.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/IInfirmaryWard.h"
#include "Game/IWardParamedic.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Scene.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"
#include "World/TPatience.h"
#include "World/TReceptionSlot.h"

#include <algorithm>
#include <cstdio>

namespace {

// A patience level above this one earns the heart effect on cure; level 3 itself is the
// "Irritated" mood.
constexpr int kCautionLevel = 3;
const Vela::VelaVector2 kHeartCounterPoint{90.0f, 748.0f};
constexpr float kHeartEffectValue = 0.75f;
constexpr float kNeighbourEffectValue = 1.5f;

// Vela::Rand15's value scaled by 32766; for example, 16383 gives about 0.5.
float Rand15Share()
{
    return static_cast<float>(Vela::Rand15()) / 32766.0f;
}

} // namespace

// ---- creation ---------------------------------------------------------------

std::shared_ptr<TInfirmaryPatient> TInfirmaryPatient::Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip,
                                                             const std::shared_ptr<TInfirmaryPatientConfig>& config)
{
    auto patient = std::make_shared<TInfirmaryPatient>();
    if (!patient->InitPatient(patient, game, clip, config))
        return nullptr;
    return patient;
}

// The variable arguments are forwarded to TraceAt as a va_list, and va_end runs after that call
// has returned.
void TInfirmaryPatient::Trace(int level, const TCharacter* character, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    TraceAt(".\\Game\\TInfirmaryPatient", 46, level, character, format, args);
    va_end(args);
}

bool TInfirmaryPatient::InitPatient(const std::shared_ptr<TInfirmaryPatient>& self, const std::shared_ptr<IGame>& game,
                                    const ClipPtr& clip, const std::shared_ptr<TInfirmaryPatientConfig>& config)
{
    if (!config || !InitCustomer(self, game, clip, config))
        return false;
    Trace(0, this, "Created");
    mPatientState = EPatientState::Reception;
    mStayOver = false;
    // The patient works on a copy of the configured request list.
    mRequestList.assign(config->mRequests.begin(), config->mRequests.end());
    mTransportStarted = false;
    mInWheelchair = false;
    mReplacingRequest = false;
    mPatienceRaised = false;
    mCurrentRequest.reset();
    // First roam wait: 1 + 2 × the scaled random value, so 16383 gives about 2 seconds.
    mRoamTimer = 1.0f + 2.0f * Rand15Share();
    mCaught = false;
    const auto patience = GetPatience();
    // The meter's position is saved here so LeaveRoom can put the meter back after the room has
    // moved it.
    if (patience && patience->GetClip())
        mMeterHome = patience->GetClip()->GetPosition();
    mVisitorPending = false;
    mVisitorContinuation = nullptr;
    mHighlighted = false;
    if (patience)
        patience->SetLevelQuietly(kInitialPatience);

    if (!config->mPetTemplate.empty()) {
        const auto scene = GetGameScene(game);
        const auto petTemplate = scene ? scene->GetClip("_library." + config->mPetTemplate) : nullptr;
        // A missing pet template fails the whole patient. A pet that fails to build after that
        // leaves the patient without a pet instead.
        if (!petTemplate) {
            Trace(3, this, "No pet template \"_library.%s\" in the level.", config->mPetTemplate.c_str());
            return false;
        }
        const auto characters = scene->GetRoot() ? scene->GetRoot()->FindChild("Characters") : nullptr;
        const auto petClip = characters ? characters->AddChildCopy(petTemplate) : nullptr;
        if (petClip) {
            // The pet clip's name is the patient clip's name followed by "Pet".
            petClip->SetName(clip->GetName() + "Pet");
            mPet = TInfirmaryPet::Create(game, petClip);
        }
        // A pet that cannot be made leaves the patient without one, and no
        // stray clip behind.
        if (!mPet) {
            Trace(3, this, "Failed to create the pet \"%s\"; the patient has none.", config->mPetTemplate.c_str());
            if (petClip)
                characters->RemoveChild(petClip);
        } else {
            mPet->SetState(kStateNone, kStateNone);
        }
    }
    TCharacter::SetState(kStateIdle, kStateNone);
    // Restarts every image animation under the clip, so each new patient starts its animations
    // from the beginning.
    Vela::ForEachImageClip(clip, [](const ClipPtr& image) { Vela::RestartClipImageAnimation(image); });
    return true;
}

// Removes the pet's clip and frees any room the pet was visiting.
TInfirmaryPatient::~TInfirmaryPatient()
{
    DismissPet();
    Trace(0, this, "Destroyed");
}

// Null once no shared owner remains.
std::shared_ptr<TInfirmaryPatient> TInfirmaryPatient::Self() const
{
    return std::static_pointer_cast<TInfirmaryPatient>(mSelf.lock());
}

std::shared_ptr<IInfirmaryWard> TInfirmaryPatient::GetWorld() const
{
    return IInfirmaryWard::Of(GetOwner());
}

std::shared_ptr<TInfirmaryPatientConfig> TInfirmaryPatient::GetPatientConfig() const
{
    return std::static_pointer_cast<TInfirmaryPatientConfig>(GetConfig());
}

std::shared_ptr<TInfirmaryRequest> TInfirmaryPatient::GetEffectiveRequest() const
{
    // The pair's requests are the active partner's (it joined "PatientPair");
    // the passive one holds only a placeholder while paired.
    const auto partner = GetPairedPatient();
    if (partner && mPatientState == EPatientState::Paired)
        return partner->mCurrentRequest;
    return mCurrentRequest;
}

// Asking for the current value does nothing. Otherwise the pose is re-applied, which in Reception
// switches between the reception and pick poses.
void TInfirmaryPatient::SetHighlighted(bool highlighted)
{
    if (highlighted == mHighlighted)
        return;
    mHighlighted = highlighted;
    ApplyStatePose(mPatientState);
}

// ---- states -----------------------------------------------------------------

void TInfirmaryPatient::SetState(EPatientState state)
{
    // The new state is stored before the switch runs, so the entry work and a partner's echo of
    // this call both see it. When the partner is told Moved or Healed and tells this patient back,
    // this patient finds no change and the exchange stops.
    const EPatientState old = mPatientState;
    mPatientState = state;
    const bool changed = old != state;
    switch (state) {
    case EPatientState::Reception:
        // Without a reception slot the state is stored but nothing else is done.
        if (!GetReceptionSlot())
            return;
        ApplyStatePose(state);
        // The hit map is built only once, from the first reception animation.
        if (!HasHitMap() && !SetHitClip(GetCurrentAnimation()))
            Trace(3, this, "Failed to create hit map.");
        SetBoxHitTest(true);
        // A patient arriving with a request keeps it; otherwise a reception request is started
        // after kReceptionRequestDelay.
        if (!mCurrentRequest)
            NewRequest(kReception, kReceptionRequestDelay);
        return;
    case EPatientState::Surgery:
    case EPatientState::Visitor:
    case EPatientState::InRoom:
        ApplyStatePose(state);
        return;
    case EPatientState::Moved:
        if (changed)
            EnterMoved(old);
        return;
    case EPatientState::Healed:
        if (changed)
            EnterHealed(old);
        return;
    // HealPrepare, HealWait and Scream reach the default case: they are stored without a pose
    // change.
    case EPatientState::Roaming:
        if (!changed)
            return;
        if (const auto patience = GetPatience())
            patience->SetVisible(false);
        // Entering the roam state resets the roam timer, the roam target and the caught flag.
        mRoamTimer = 0.0f;
        mRoamTarget.reset();
        mCaught = false;
        return;
    case EPatientState::Paired:
        if (changed)
            EnterPaired();
        return;
    default:
        return;
    }
}

void TInfirmaryPatient::PropagateToPartner(EPatientState oldState, EPatientState state)
{
    const auto partner = GetPairedPatient();
    // A patient leaving the Paired state is the passive one of the pair, so it does not pass the
    // state on.
    if (!partner || oldState == EPatientState::Paired)
        return;
    if (partner->mCurrentRequest)
        partner->mCurrentRequest->SetVisible(false);
    partner->SetState(state);
}

// Order: tell the partner, notify the ward, finish any visitor, leave, hide the room's flowers,
// and then dismiss the pet.
void TInfirmaryPatient::EnterMoved(EPatientState oldState)
{
    const auto self = Self();
    PropagateToPartner(oldState, EPatientState::Moved);
    mStayOver = false;
    if (const auto ward = GetWorld())
        ward->OnPatientMoved(self);
    // A visitor still in the room goes home too, even before its time ran out.
    if (mVisitorPending || mVisitorContinuation)
        CompleteVisitorRequest();
    LeaveInfirmary(nullptr);
    if (const auto room = GetRoom())
        room->ShowFlowers(false);
    DismissPet();
}

void TInfirmaryPatient::EnterHealed(EPatientState oldState)
{
    const auto self = Self();
    const auto ward = GetWorld();
    const auto patience = GetPatience();
    // The heart effect only counts when patience is above kCautionLevel, so for example level 4
    // earns it and level 3 does not.
    if (ward && patience && patience->GetLevel() > kCautionLevel)
        ward->SpawnMovableEffect("HeartPointsParticle", self, kHeartCounterPoint, kHeartEffectValue);
    PropagateToPartner(oldState, EPatientState::Healed);
    const auto room = GetRoom();
    const auto game = GetOwner();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    // The love particle appears only for a pair that was cured together, 50 pixels right and down
    // from the room clip.
    if (oldState == EPatientState::Paired && room && room->GetClip() && screen)
        screen->SpawnParticle("PARTICLE_H_LOVE", room->GetClip()->GetWorldPosition() + Vela::VelaVector2{50.0f, 50.0f});
    mStayOver = false;
    // The patient's clip goes back to the layer it had before the room, and then stands at the
    // room's stand point.
    RestoreHomeLayer();
    if (room && room->GetStandClip())
        PlaceAtPoint(room->GetStandClip()->GetWorldPosition());
    else
        Trace(3, this, "Healed without a room to stand in.");
    ApplyStatePose(EPatientState::Healed);
    if (ward)
        ward->OnPatientHealed(self);
    PlaySound("SOUND_H_PATIENT_CURED");
    const auto animation = GetCurrentAnimation();
    // A joy clip of image variants shows its first one and chains the others.
    if (animation)
        Vela::StartChildImageCycle(animation);
    if (mCurrentRequest && room)
        room->HideRequest(mCurrentRequest);
    // The image keeps this call until its animation ends, and the patient keeps
    // the image (its clip): a weak hold, or a shift ended mid-cure never frees it.
    const std::weak_ptr<TInfirmaryPatient> weak = self;
    // Leaving runs HideFigure and LeaveLaundry through CallBoth.
    Function leave = [weak] {
        if (const auto patient = weak.lock())
            CallBoth([patient] { patient->HideFigure(); }, [patient] { patient->LeaveLaundry(); });
    };
    // Without an image clip the figure leaves after kCureAnimationTime instead.
    if (const auto image = Vela::FindImageClip(animation, true))
        Vela::PlayClipImageAnimation(image, std::move(leave));
    else
        Wait(kCureAnimationTime, std::move(leave));
    if (room)
        room->ShowFlowers(false);
    DismissPet();
}

void TInfirmaryPatient::EnterPaired()
{
    // The heart request replaces the current one. Its callbacks are cleared below, so cancelling
    // or finishing it has no effect on the patient.
    FinishAndRequest(kHeart, -1.0f);
    if (mCurrentRequest) {
        mCurrentRequest->SetOnCancelled(nullptr);
        mCurrentRequest->SetOnFinished(nullptr);
        mCurrentRequest->SetOnCompleted(nullptr);
    }
    if (const auto patience = GetPatience())
        patience->SetVisible(false);
    Wait(0.0f, nullptr);
}

void TInfirmaryPatient::ApplyStatePose(EPatientState state)
{
    int pose = kStateNone;
    switch (state) {
    case EPatientState::Reception:
        // Highlighted in reception means the pick pose. The first switch to it restarts the pose's
        // image animations and returns; later calls just set the pick pose again.
        if (!mHighlighted) {
            pose = kStateReception;
            break;
        }
        if (TCharacter::GetState() != kStatePick) {
            TCharacter::SetState(kStatePick, kStateNone);
            Vela::ForEachImageClip(GetCurrentAnimation(),
                                   [](const ClipPtr& image) { Vela::RestartClipImageAnimation(image); });
            return;
        }
        pose = kStatePick;
        break;
    case EPatientState::Surgery:
        // In surgery the pose depends on whether the patient sits in the wheelchair.
        pose = mInWheelchair ? kStateWheelchair : kStateRoom;
        break;
    case EPatientState::Visitor:
    case EPatientState::InRoom:
    case EPatientState::Roaming:
    case EPatientState::Paired:
        pose = kStateRoom;
        break;
    case EPatientState::Moved:
        // Moved keeps whatever pose it already has.
        return;
    case EPatientState::Healed:
        pose = kStateJoy;
        break;
    case EPatientState::HealPrepare:
    case EPatientState::Scream:
        pose = kStateSpecial;
        break;
    case EPatientState::HealWait:
        pose = kStateSpecialEnd;
        break;
    }
    TCharacter::SetState(pose, kStateNone);
}

// ---- clips --------------------------------------------------------------------

std::string TInfirmaryPatient::GetMoodName(int level)
{
    // Levels 0 to 2 give "Angry", 3 gives "Irritated", and 4 or 5 give "Normal". Any other level,
    // including -1 when there is no patience meter, gives an empty name, so no mood child is used.
    if (level >= 0 && level <= 2)
        return "Angry";
    if (level == 3)
        return "Irritated";
    if (level == 4 || level == 5)
        return "Normal";
    return std::string();
}

TInfirmaryPatient::ClipPtr TInfirmaryPatient::ResolveMoodClip(const ClipPtr& clip, int level) const
{
    // A negative level means the current patience level is used.
    if (level < 0) {
        const auto patience = GetPatience();
        level = patience ? patience->GetLevel() : -1;
    }
    const std::string mood = GetMoodName(level);
    if (!clip || mood.empty())
        return clip;
    const auto child = clip->FindChild(mood);
    // When the mood child is missing, the clip itself is used.
    return child ? child : clip;
}

TInfirmaryPatient::ClipPtr TInfirmaryPatient::ResolvePoseClip(const ClipPtr& clip) const
{
    const auto room = GetRoom();
    if (!clip || !room)
        return clip;
    const int type = room->GetRoomType();
    // Room types 0 to 8 name a child from kTypeNames. Without a room the clip is returned
    // unchanged; a room with any other type uses "Front".
    const char* name = (type >= 0 && type < 9) ? TInfirmaryRoomConfig::kTypeNames[type] : "Front";
    const auto child = clip->FindChild(name);
    return child ? child : clip;
}

TInfirmaryPatient::ClipPtr TInfirmaryPatient::ResolveAnimationClip(const ClipPtr& clip) const
{
    return ResolvePoseClip(ResolveMoodClip(clip, -1));
}

// Leaves one branch of the mood -> pose tree visible and names its innermost clip.
void TInfirmaryPatient::SelectAnimationBranch(const ClipPtr& clip, ClipPtr& chosen) const
{
    chosen = clip;
    if (!clip)
        return;
    const auto mood = ResolveMoodClip(clip, -1);
    // Siblings are hidden only when a mood child was chosen. The mood clip is made visible again
    // only when a pose child lies under it; otherwise the mood clip itself is the one passed on.
    if (mood != clip)
        for (const auto& child : clip->GetChildren())
            child->SetVisible(false);
    const auto pose = ResolvePoseClip(mood);
    if (pose != mood) {
        mood->SetVisible(true);
        for (const auto& child : mood->GetChildren())
            child->SetVisible(false);
    }
    chosen = pose;
}

void TInfirmaryPatient::ShowAnimationClip(const ClipPtr& clip)
{
    ClipPtr chosen;
    SelectAnimationBranch(clip, chosen);
    // Both the show and hide paths run the same branch selection, so each acts on the clip that
    // was chosen for the current mood and room.
    TCustomer::ShowAnimationClip(chosen);
}

void TInfirmaryPatient::HideAnimationClip(const ClipPtr& clip)
{
    ClipPtr chosen;
    SelectAnimationBranch(clip, chosen);
    TCustomer::HideAnimationClip(chosen);
}

// ---- end of stay ----------------------------------------------------------------

void TInfirmaryPatient::LeaveReception()
{
    // The room is freed and its doors closed before leaving, so another patient can be assigned to
    // it.
    if (const auto room = GetRoom()) {
        room->SetOccupant(nullptr);
        room->CloseDoors(nullptr);
    }
    // An open request is finished rather than cancelled before it is dropped.
    if (mCurrentRequest && !mCurrentRequest->IsOver())
        mCurrentRequest->Finish();
    mCurrentRequest.reset();
    mStayOver = true;
    TCustomer::LeaveReception();
}

void TInfirmaryPatient::LeaveLaundry()
{
    // The laundry-out request has no time limit (-1) and needs no service time. Cancelling it ends
    // the stay through LeaveReception, which is also what happens at once when the request cannot
    // be made.
    const auto request = CreateRequest(kLaundryOut, -1.0f);
    if (!request) {
        Trace(3, this, "Failed to create the laundry request; leaving at once.");
        LeaveReception();
        return;
    }
    mCurrentRequest = request;
    request->SetServiceTime(0.0f);
    const std::weak_ptr<TInfirmaryPatient> weak = Self();
    request->SetOnCancelled([weak](const std::shared_ptr<TRequest>&) {
        if (const auto patient = weak.lock())
            patient->LeaveReception();
    });
    const auto room = GetRoom();
    // Any water splash in the room is removed as the patient leaves.
    if (room && room->HasWaterSplash())
        room->RemoveWaterSplash();
    SetCurrentRequest(request);
}

void TInfirmaryPatient::HideFigure()
{
    if (const auto patience = GetPatience()) {
        patience->RestoreParent();
        patience->SetVisible(false);
    }
    // kStateNone hides the figure; the patience meter goes back to its own parent first.
    TCharacter::SetState(kStateNone, kStateNone);
}

void TInfirmaryPatient::DismissPet()
{
    if (!mPet)
        return;
    // The pet is taken out of mPet first, so anything reached from here sees the patient without a
    // pet.
    const auto pet = std::move(mPet);
    mPet.reset();
    // The pet is moved to -1000, -1000, away from every room, before its clip is removed.
    pet->PlaceAt(-1000.0f, -1000.0f);
    // The room the pet visits forgets it, so later pets may visit there.
    if (const auto ward = GetWorld())
        for (const auto& room : ward->CollectRoomItems(-1)) {
            if (!room || room->GetPet() != pet)
                continue;
            const auto host = room->GetPatient();
            const auto request = host ? host->GetEffectiveRequest() : nullptr;
            // A pet request of the patient being visited is finished, because the pet is leaving.
            if (request && request->GetType() == kPet)
                request->Finish();
            room->SetPet(nullptr);
        }
    if (const auto clip = pet->GetClip())
        if (const auto parent = clip->GetParent())
            parent->RemoveChild(clip);
}

// ---- places and steps -------------------------------------------------------------

void TInfirmaryPatient::SetReceptionSlot(const std::shared_ptr<TReceptionSlot>& slot)
{
    // -1 in the trace means no slot.
    Trace(0, this, "In reception at slot %d", slot ? slot->mNumber : -1);
    TCustomer::SetReceptionSlot(slot);
    if (slot)
        PlaceAtNode(slot->mSlotNode);
}

void TInfirmaryPatient::PickFromReception(const std::shared_ptr<TCharacter>& paramedic, Function continuation)
{
    Trace(0, this, "Picking from reception");
    if (const auto carrier = AsWardParamedic(paramedic))
        carrier->SetCarrying(true);
    TCharacter::SetState(kStateWheelchair, kStateNone);
    // The base call gets no continuation; this patient's own continuation runs after the base call
    // returns.
    TCustomer::PickFromReception(paramedic, nullptr);
    if (continuation)
        continuation();
}

void TInfirmaryPatient::AssignRoom(const std::shared_ptr<TInfirmaryRoom>& room)
{
    Trace(0, this, "Room \"%s\" assigned", room && room->GetClip() ? room->GetClip()->GetName().c_str() : "");
    const auto old = GetRoom();
    // The request is hidden in the old room and shown in the new one, but only when it is visible
    // there.
    if (mCurrentRequest && old && old != room)
        old->HideRequest(mCurrentRequest);
    mRoom = room;
    // The own pet lives by its patient's room: it rests and returns there.
    if (room && mPet)
        mPet->SetHome(room->GetVisitorNode());
    if (room && mCurrentRequest && mCurrentRequest->IsVisible())
        room->ShowRequest(mCurrentRequest, false);
}

// Does nothing when the patient has no clip or there is no layer; otherwise the clip is detached
// and added last under the layer.
void TInfirmaryPatient::MoveClipTo(const ClipPtr& layer)
{
    const auto clip = GetClip();
    if (!clip || !layer)
        return;
    if (const auto parent = clip->GetParent())
        parent->RemoveChild(clip);
    layer->AddChild(clip);
}

void TInfirmaryPatient::RestoreHomeLayer()
{
    // The saved layer is forgotten either way. If that layer no longer exists, the clip stays
    // where it is.
    const auto home = mHomeLayer.lock();
    mHomeLayer.reset();
    MoveClipTo(home);
}

void TInfirmaryPatient::EnterRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation)
{
    Trace(0, this, "Entering the room");
    const auto room = GetRoom();
    // The pet appears at the room's visitor node only when the patient comes straight from
    // reception.
    if (mPatientState == EPatientState::Reception && mPet && room) {
        mPet->SetState(kStateIdle, kStateNone);
        mPet->PlaceAtNode(room->GetVisitorNode());
    }
    if (const auto carrier = AsWardParamedic(paramedic))
        carrier->SetCarrying(false);
    // The current parent is saved before the move, so RestoreHomeLayer can undo it.
    if (GetClip())
        mHomeLayer = GetClip()->GetParent();
    if (room && room->GetPatientClip()) {
        MoveClipTo(room->GetPatientClip());
        PlaceAtPoint(room->GetPatientClip()->GetWorldPosition());
    }
    const auto patience = GetPatience();
    if (room && room->GetHealthClip() && patience) {
        patience->Reparent(room->GetHealthClip());
        patience->SetPosition(room->GetHealthClip()->GetWorldPosition());
    }
    const auto game = GetOwner();
    const auto tutorial = game ? game->GetTutorial() : nullptr;
    // A visible tutorial step whose action begins with "PatientTo" moves on once a patient enters
    // its room.
    if (tutorial && tutorial->IsStepActive() && !tutorial->IsCurrentStepHidden() &&
        tutorial->GetCurrentAction().compare(0, 9, "PatientTo") == 0)
        tutorial->NextStep(nullptr);
    // A room that already has flowers awards 1 flower point at the room's position.
    if (room && room->HasFlowers() && room->GetClip())
        if (const auto ward = GetWorld()) {
            const auto at = room->GetClip()->GetWorldPosition();
            ward->AwardFlowersPoints(1, at.x, at.y);
        }
    ApplyStatePose(EPatientState::InRoom);
    if (continuation)
        continuation();
}

void TInfirmaryPatient::LeaveRoom(const std::shared_ptr<TCharacter>& paramedic, Function continuation)
{
    Trace(0, this, "Leaving the room");
    if (const auto patience = GetPatience()) {
        // The meter goes back to its own parent and to the position saved in InitPatient.
        patience->RestoreParent();
        if (patience->GetClip())
            patience->GetClip()->SetPosition(mMeterHome.x, mMeterHome.y);
    }
    if (const auto carrier = AsWardParamedic(paramedic))
        carrier->SetCarrying(true);
    TCharacter::SetState(kStateWheelchair, kStateNone);
    RestoreHomeLayer();
    // A patient leaving its room after being cured or moved loses its pet at this point.
    if (mPatientState == EPatientState::Healed || mPatientState == EPatientState::Moved)
        DismissPet();
    if (continuation)
        continuation();
}

void TInfirmaryPatient::OpenDoors(Function continuation)
{
    MoveRoomDoors(false, true, std::move(continuation));
}

void TInfirmaryPatient::CloseDoors(Function continuation)
{
    MoveRoomDoors(false, false, std::move(continuation));
}

void TInfirmaryPatient::OpenSurgeryRoom(Function continuation)
{
    MoveRoomDoors(true, true, std::move(continuation));
}

void TInfirmaryPatient::CloseSurgeryRoom(Function continuation)
{
    MoveRoomDoors(true, false, std::move(continuation));
}

// Starts the doors with itself as the continuation, so that it runs again
// once they are there and then goes on.
void TInfirmaryPatient::MoveRoomDoors(bool surgeryRoom, bool open, Function continuation)
{
    // The patient's own room, or the ward's surgery room when asked for it.
    std::shared_ptr<TRoomBase> room = GetRoom();
    if (surgeryRoom) {
        const auto ward = GetWorld();
        room = ward ? ward->GetSurgeryRoom() : nullptr;
    }
    // The doors are started with `again` as their continuation, and `again` checks the doors once
    // more. For example, opening closed doors calls OpenDoors(again); when they report back open,
    // `again` finds them open and runs `continuation`. With no room, `continuation` runs at once.
    if (room && !(open ? room->AreDoorsOpen() : room->AreDoorsClosed())) {
        if (surgeryRoom)
            Trace(0, this, open ? "Opening surgery room" : "Closing surgery room");
        else
            Trace(0, this, open ? "Openning doors." : "Closing doors.");
        const auto self = Self();
        // `again` holds the patient strongly until the doors call back.
        auto again = [self, surgeryRoom, open, continuation] { self->MoveRoomDoors(surgeryRoom, open, continuation); };
        if (open)
            room->OpenDoors(std::move(again));
        else
            room->CloseDoors(std::move(again));
        return;
    }
    if (!surgeryRoom)
        Trace(0, this, open ? "Room doors are open." : "Room doors are closed.");
    if (continuation)
        continuation();
}

void TInfirmaryPatient::VacateRoom(const std::shared_ptr<TCharacter>&, Function continuation,
                                   const std::shared_ptr<TInfirmaryPatient>& patient)
{
    // Works on the patient passed in, not necessarily this one, and forgets that patient's room
    // after freeing it.
    if (const auto room = patient ? patient->GetRoom() : nullptr) {
        room->SetOccupant(nullptr);
        room->CloseDoors(nullptr);
        patient->mRoom.reset();
    }
    if (continuation)
        continuation();
}

void TInfirmaryPatient::ReleaseCharacter(const std::shared_ptr<TCharacter>& character, Function continuation)
{
    Trace(0, this, "Releasing character \"%s\"",
          character && character->GetClip() ? character->GetClip()->GetName().c_str() : "");
    // The escort is released only when it is the character being released. Any paramedic passed in
    // is then released as well, and the character is unreserved in every case.
    if (mEscort && mEscort == character) {
        if (const auto escort = AsWardParamedic(mEscort)) {
            escort->SetPatient(nullptr);
            escort->SetCarrying(false);
        }
        mEscort.reset();
    }
    if (const auto paramedic = AsWardParamedic(character)) {
        paramedic->SetPatient(nullptr);
        paramedic->SetCarrying(false);
    }
    if (character)
        character->SetReserved(false);
    if (continuation)
        continuation();
}

void TInfirmaryPatient::CancelRequest(Function continuation)
{
    // The continuation runs whether or not there was a request to cancel.
    if (mCurrentRequest)
        mCurrentRequest->Cancel();
    if (continuation)
        continuation();
}

void TInfirmaryPatient::CancelRequestOfType(int type, Function continuation)
{
    // Only a request of the given type is cancelled; the continuation runs either way.
    if (mCurrentRequest && mCurrentRequest->GetType() == type)
        mCurrentRequest->Cancel();
    if (continuation)
        continuation();
}

void TInfirmaryPatient::PlaySound(const char* sound) const
{
    const auto game = GetOwner();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (screen)
        screen->PlaySound(sound);
}

// Only drops references and pending calls; the pet is dropped without going through DismissPet.
void TInfirmaryPatient::DropCallbacks()
{
    TCustomer::DropCallbacks();
    mVisitorContinuation = nullptr;
    mSurgeryAbort = nullptr;
    mCurrentRequest.reset();
    mParkedRequest.reset();
    mEscort.reset();
    mPet.reset();
}
