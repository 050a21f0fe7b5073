/*
 * Builds a ward room from its record and keeps its layer clips in step with the game. Load finds
 * the room clip, the doors, the bubble and item layers, the two bars and the masks. SetOccupant,
 * SetLit and SetHighlighted all lead to RefreshMasks. ShowRequest and HideRequest put the
 * request's bubble and item clip into the layers. Each frame, Update fills the service and alarm
 * bars from the shown request's time and reveals a deferred bubble once the service bar counts as
 * done. Pairs are linked on both sides through weak pointers, and hit tests reach across to the
 * pair.
 */
#include "Game/TInfirmaryRoom.h"

#include "Base/Log.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Engine/TTutorial.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPet.h"
#include "Game/TInfirmaryProgressBar.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Game/WardNodes.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"
#include "World/TItem.h"
#include "World/TSlidingDoor.h"

#include <cmath>
#include <cstdio>

namespace {

// Request type ids compared with the shown request's type. Laundry hand-in always gets its own
// particle, and Heal and Scream keep the alarm counting.
constexpr int kLaundryOutType = 8;
constexpr int kHealType = 14;
constexpr int kScreamType = 15;

// A zero-padded two-digit name: 3 with "Over" gives "Room03Over". snprintf truncates at 32 bytes
// rather than overrunning.
std::string RoomNumberName(int number, const char* suffix)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Room%02d%s", number, suffix);
    return text;
}

void ShowIfPresent(const std::shared_ptr<Vela::Clip>& clip, bool visible)
{
    if (clip)
        clip->SetVisible(visible);
}

} // namespace

std::shared_ptr<TInfirmaryRoom> TInfirmaryRoom::Create(const std::shared_ptr<IGame>& game,
                                                       const std::shared_ptr<TInfirmaryRoomConfig>& config)
{
    auto room = std::make_shared<TInfirmaryRoom>();
    if (!room->Load(room, game, config))
        return nullptr;
    return room;
}

bool TInfirmaryRoom::Load(const std::shared_ptr<TInfirmaryRoom>& self, const std::shared_ptr<IGame>& game,
                          const std::shared_ptr<TInfirmaryRoomConfig>& config)
{
    // A missing record or clip makes Create return empty, and the room is never initialised.
    if (!config) {
        LOG_ERROR("room without a record");
        return false;
    }
    const auto clip = FindWardClip(game, config->mClip);
    if (!clip) {
        LOG_ERROR("room '%s': no clip '%s' in the level scene", config->mName.c_str(), config->mClip.c_str());
        return false;
    }
    // Init comes first so the room holds its clip and record before GetNumber below, which reads
    // GetClip.
    Init(self, game, clip, config);

    // Looked up as the record's name plus "Def" or "Visitor"; either may be null. The Def node
    // drives GetDefinitionNumber and the tutorial check.
    mDefinitionNode = FindWardNode(game, config->mName + "Def");
    mVisitorNode = FindWardNode(game, config->mName + "Visitor");

    for (const char* doorName : {"LeftDoor", "RightDoor"})
        if (const auto doorClip = FindLayerClip(doorName))
            AddDoor(TSlidingDoor::Create(doorClip, game, TDoorBase::kClosed), 0);

    mRequestClip = FindLayerClip("Request");
    // Every bubble-layer child except "Background" is hidden and remembered. The list is cleared
    // first so that a second Load keeps no stale entries.
    mHiddenRequestChildren.clear();
    if (mRequestClip)
        for (const auto& child : mRequestClip->GetChildren())
            if (child->GetName() != "Background") {
                child->SetVisible(false);
                mHiddenRequestChildren.push_back(child);
            }

    mPatientClip = FindLayerClip("Patient");
    mStandClip = FindLayerClip("Stand");
    // Fallbacks: the stand is the room clip itself, and the visitor shares the patient layer.
    if (!mStandClip)
        mStandClip = clip;
    mVisitorClip = FindLayerClip("Visitor");
    if (!mVisitorClip)
        mVisitorClip = mPatientClip;
    mHealthClip = FindLayerClip("Health");
    mItemClip = FindLayerClip("Item");
    mRequestPending = false;

    // Both bars start hidden. Create gives null when a layer or its children are missing, and
    // every later use checks for that.
    mProgressBar = TInfirmaryProgressBar::Create(game, FindLayerClip("ProgressBar"));
    if (mProgressBar)
        mProgressBar->SetVisible(false);
    mAlarmBar = TInfirmaryProgressBar::Create(game, FindLayerClip("AlarmProgressBar"));
    if (mAlarmBar)
        mAlarmBar->SetVisible(false);

    const int number = GetNumber();
    // The highlight overlay lives outside the room clip and is found by number: room 7 looks for
    // "Room07Over". A clip name without digits gives -1 and no overlay.
    mOverObject = number >= 0 ? FindWardClip(game, RoomNumberName(number, "Over")) : nullptr;
    ShowIfPresent(mOverObject, false);

    mDarkMask = FindLayerClip("DarkMask");
    mBrightMask = FindLayerClip("BrightMask");
    mFlowers = false;
    mHighlighted = false;
    mLit = false;
    // The flags are set before RefreshMasks, so an empty room starts with the dark mask shown and
    // the overlay hidden.
    RefreshMasks();
    return true;
}

void TInfirmaryRoom::SetOccupant(const std::shared_ptr<void>& occupant)
{
    const auto patient = mPatient.lock();
    // The remembered patient is dropped on a null occupant or on any other object. Raw addresses
    // are compared so that a void occupant can be matched against the typed patient.
    if (!occupant || occupant.get() != static_cast<void*>(patient.get()))
        mPatient.reset();
    TRoomBase::SetOccupant(occupant);
    // Runs after the base has stored the occupant, because RefreshMasks reads GetOccupant.
    RefreshMasks();
}

void TInfirmaryRoom::SetPatient(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    // A null patient clears both the occupant and the remembered patient.
    SetOccupant(patient);
    mPatient = patient;
}

std::shared_ptr<TInfirmaryPatient> TInfirmaryRoom::GetPatient() const
{
    return mPatient.lock();
}

void TInfirmaryRoom::RefreshMasks()
{
    // Masks cover only an empty room: unlit shows dark, lit shows bright, and an occupied room
    // shows neither. The overlay follows only the highlight.
    const bool empty = GetOccupant() == nullptr;
    ShowIfPresent(mDarkMask, empty && !mLit);
    ShowIfPresent(mBrightMask, empty && mLit);
    ShowIfPresent(mOverObject, mHighlighted);
}

bool TInfirmaryRoom::HitTestLocal(int x, int y)
{
    const auto config = GetRoomConfig();
    // A half-open box: with Width 100, x from 0 to 99 hits and 100 does not. Without a record
    // nothing hits.
    return config && x >= 0 && y >= 0 && x < config->mWidth && y < config->mHeight;
}

bool TInfirmaryRoom::HitTestFullLocal(int x, int y)
{
    if (HitTestLocal(x, y))
        return true;
    const auto pair = GetPairRoom();
    if (!pair || !pair->GetClip() || !GetClip())
        return false;
    // Moves the point into the pair's local space by the offset between the two clips' world
    // positions. With the pair 120 to the right, x 130 becomes 10. The offset is truncated to int.
    const auto offset = pair->GetClip()->GetWorldPosition() - GetClip()->GetWorldPosition();
    return pair->HitTestLocal(x - static_cast<int>(offset.x), y - static_cast<int>(offset.y));
}

void TInfirmaryRoom::SetPairRoom(const std::shared_ptr<TInfirmaryRoom>& room)
{
    // The old pair's back link is cleared too, or it would still hit-test as this room's half.
    if (const auto old = GetPairRoom())
        old->mPairRoom.reset();
    mPairRoom.reset();
    if (!room)
        return;
    mPairRoom = room;
    // The back link comes from the room's weak self pointer, because this method only has the raw
    // this. If that pointer has expired, the back link is empty.
    room->mPairRoom = std::static_pointer_cast<TInfirmaryRoom>(mSelf.lock());
}

void TInfirmaryRoom::ShowProgressBar(bool show)
{
    if (!mProgressBar)
        return;
    mProgressBar->SetVisible(show);
    // Any show or hide resets the fill to 0; Update refills it from the shown request.
    mProgressBar->SetValue(0.0f);
}

bool TInfirmaryRoom::IsProgressBarActive() const
{
    return mProgressBar && mProgressBar->IsVisible();
}

void TInfirmaryRoom::SetLit(bool lit)
{
    mLit = lit;
    RefreshMasks();
}

void TInfirmaryRoom::SetHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    RefreshMasks();
}

void TInfirmaryRoom::SetPet(const std::shared_ptr<TCharacter>& pet)
{
    mPet = pet;
    // A null pet clears the room's pet without telling anyone.
    if (!pet)
        return;
    const auto patient = GetPatient();
    if (patient && patient->GetOwnPet() != pet)
        patient->OnPetArrived(pet);
}

bool TInfirmaryRoom::CanPatientTakePet() const
{
    const auto patient = GetPatient();
    // Only an in-room patient can take a pet. No request, or a finished one, leaves it free;
    // otherwise the item's second flag decides.
    if (!patient || patient->GetPatientState() != EPatientState::InRoom)
        return false;
    const auto request = patient->GetEffectiveRequest();
    if (!request || request->IsOver())
        return true;
    const auto item = request->GetItem();
    return item && item->IsSecondFlagSet();
}

void TInfirmaryRoom::PlaySiren()
{
    // The alarm bar is shown only here, and HideRequest hides it again.
    if (mAlarmBar)
        mAlarmBar->SetVisible(true);
    PlaySound("SOUND_H_SIREN");
}

bool TInfirmaryRoom::IsAlarmActive() const
{
    return mAlarmBar && mAlarmBar->IsVisible();
}

void TInfirmaryRoom::ShowFlowers(bool show)
{
    mFlowers = show;
    ShowIfPresent(FindLayerClip("Flowers"), show);
}

void TInfirmaryRoom::CreateWaterSplash()
{
    const auto game = GetOwner();
    const auto scene = GetGameScene(game);
    const auto parent = FindWardClip(game, "WaterSplash");
    const auto splash = scene ? scene->GetClip("_library.WaterSlpash") : nullptr;
    if (!parent || !splash)
        return;
    // A splash left from an earlier request would stay on the floor for good.
    if (HasWaterSplash())
        RemoveWaterSplash();
    // Named after the room's own number (room 4 gives "Room04Def"). The splash is placed at the
    // first of the ward nodes with that id.
    const std::string definitionId = RoomNumberName(GetNumber(), "Def");
    const auto nodes = FindAllWardNodes(game, definitionId);
    if (nodes.empty()) {
        LOG_WARNING("no node '%s' to put the water splash on", definitionId.c_str());
        return;
    }
    const auto copy = splash->Duplicate();
    copy->SetName(definitionId + "WaterSplash");
    // If the parent refuses the copy, no splash is remembered and HasWaterSplash stays false.
    if (!parent->AddChild(copy))
        return;
    copy->SetWorldPosition(nodes.front()->mX, nodes.front()->mY);
    mWaterSplash = copy;
}

void TInfirmaryRoom::RemoveWaterSplash()
{
    if (!mWaterSplash)
        return;
    // Detached from whatever parent it has now, then forgotten; a splash without a parent is just
    // forgotten.
    if (const auto parent = mWaterSplash->GetParent())
        parent->RemoveChild(mWaterSplash);
    mWaterSplash.reset();
}

void TInfirmaryRoom::ShowRequest(const std::shared_ptr<TInfirmaryRequest>& request, bool deferred)
{
    if (!request)
        return;
    // Showing the same visible request again does nothing, so particles and sounds do not repeat.
    if (GetShownRequest() == request && request->IsVisible())
        return;
    mShownRequest = request;
    // When deferred, the request is remembered but its bubble waits for ShowPendingRequest. Update
    // calls that once the service bar reaches kServiceDone.
    mRequestPending = deferred;
    const auto item = request->GetItem();
    const auto bubble = item ? item->GetRequestClip() : nullptr;
    if (!deferred && bubble && mRequestClip) {
        mRequestClip->AddChildCopy(bubble);
        EndTutorialStepOnBubble();
    }
    // FireRequestParticle builds its path from the request layer's parent, so nothing fires
    // without one.
    if (!mRequestClip || !mRequestClip->GetParent())
        return;
    // The laundry hand-in gets its particle and sound even when deferred. Other requests get them
    // here only when shown at once; deferred ones get them in ShowPendingRequest.
    if (request->GetType() == kLaundryOutType) {
        FireRequestParticle("NewLaundryParticle");
        PlaySound("SOUND_H_NEW_REQUEST");
    } else if (!deferred) {
        FireRequestParticle("NewRequestParticle");
        PlaySound("SOUND_H_NEW_REQUEST");
    }
    // The alarm starts at the share already passed: 10 s of service with 4 s left gives 0.6. With
    // a zero service time the bar is left alone instead of dividing by zero.
    if (mAlarmBar && request->GetServiceTime() != 0.0f)
        mAlarmBar->SetValue(1.0f - request->GetServiceTimeLeft() / request->GetServiceTime());
    // Items with the first flag also put their own clip in the item layer, and HideRequest removes
    // it.
    if (item && item->IsFirstFlagSet() && item->GetItemClip() && mItemClip)
        mItemClip->AddChildCopy(item->GetItemClip());
}

void TInfirmaryRoom::HideRequest(const std::shared_ptr<TInfirmaryRequest>& request)
{
    const auto item = request ? request->GetItem() : nullptr;
    if (item && item->GetRequestClip() && mRequestClip)
        mRequestClip->RemoveChildByName(item->GetRequestClip()->GetName());
    if (item && item->IsFirstFlagSet() && item->GetItemClip() && mItemClip)
        mItemClip->RemoveChildByName(item->GetItemClip()->GetName());
    if (mAlarmBar)
        mAlarmBar->SetVisible(false);
    mShownRequest.reset();
}

void TInfirmaryRoom::EndTutorialStepOnBubble()
{
    const auto game = GetOwner();
    const auto tutorial = game ? game->GetTutorial() : nullptr;
    // NextStep fires only on an exact action match, so a room without a Def node never ends a
    // step.
    if (tutorial && mDefinitionNode && tutorial->GetCurrentAction() == kTutorialBubbleAction + mDefinitionNode->mId)
        tutorial->NextStep(nullptr);
}

void TInfirmaryRoom::ShowPendingRequest()
{
    const auto request = GetShownRequest();
    if (!request || !mRequestPending)
        return;
    // Cleared before anything else, so later frames do not show the bubble a second time.
    mRequestPending = false;
    const auto item = request->GetItem();
    if (item && item->GetRequestClip() && mRequestClip) {
        mRequestClip->AddChildCopy(item->GetRequestClip());
        EndTutorialStepOnBubble();
    }
    if (!mRequestClip || !mRequestClip->GetParent())
        return;
    FireRequestParticle("NewRequestParticle");
    PlaySound("SOUND_H_NEW_REQUEST");
    // The service bar is hidden once the deferred bubble is out.
    if (mProgressBar)
        mProgressBar->SetVisible(false);
}

void TInfirmaryRoom::Update(float seconds)
{
    TRoomBase::Update(seconds);
    if (mProgressBar) {
        // The service bar is refilled every frame, even while hidden. Only a visible bar at 0.99
        // or more releases a deferred bubble.
        mProgressBar->SetValue(ShownRequestValue(false));
        if (mProgressBar->IsVisible() && mProgressBar->GetValue() >= kServiceDone && mRequestPending)
            ShowPendingRequest();
    }
    if (mAlarmBar)
        mAlarmBar->SetValue(ShownRequestValue(true));
}

// The share of the shown request's service time that has passed. For the
// alarm bar a served request counts as full, except Heal and Scream, whose
// alarm keeps counting.
float TInfirmaryRoom::ShownRequestValue(bool alarm) const
{
    const auto request = GetShownRequest();
    // No shown request, or a zero service time, gives 0 instead of dividing by zero.
    if (!request || request->GetServiceTime() == 0.0f)
        return 0.0f;
    // For example, 20 s of service with 5 s left gives 0.75.
    const float passed = 1.0f - request->GetServiceTimeLeft() / request->GetServiceTime();
    if (!alarm)
        return passed;
    const int type = request->GetType();
    if (type == kHealType || type == kScreamType || request->GetServeCount() == 0)
        return passed;
    return 1.0f;
}

void TInfirmaryRoom::FireRequestParticle(const char* particle)
{
    const auto game = GetOwner();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (screen)
        screen->FireParticle(mRequestClip->GetParent()->GetFullPath() + ".RequestParticle." + particle);
}

void TInfirmaryRoom::PlaySound(const char* sound)
{
    const auto game = GetOwner();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (screen)
        screen->PlaySound(sound);
}

int TInfirmaryRoom::GetNumber() const
{
    const auto clip = GetClip();
    // Reads two digits after the four-letter prefix: "Room12" gives 12.
    return clip ? ReadTwoDigits(clip->GetName(), 4) : -1;
}

int TInfirmaryRoom::GetDefinitionNumber() const
{
    // Reads the digits at offset 5 of the node's name.
    return mDefinitionNode ? ReadTwoDigits(mDefinitionNode->mName, 5) : -1;
}

int TInfirmaryRoom::GetRoomType() const
{
    const auto config = GetRoomConfig();
    // Without a record the type is 0, the first pose name.
    return config ? config->mType : 0;
}

std::shared_ptr<TInfirmaryRoomConfig> TInfirmaryRoom::GetRoomConfig() const
{
    // A static cast that relies on Load having passed a TInfirmaryRoomConfig to Init.
    return std::static_pointer_cast<TInfirmaryRoomConfig>(GetConfig());
}
