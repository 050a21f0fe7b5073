/*
 * Runs the surgery room. Create finds the "SurgeryRoom" record, and Init adds closed sliding
 * doors, a locked curtain, the sign, the health clip and a hidden bar. StartSurgery sets a timer
 * from the first doctor, and Update counts it down into the bar. The door callbacks keep the
 * curtain locked while the room is empty and play each curtain sound once per opening or closing.
 */
#include "Game/TInfirmarySurgeryRoom.h"

#include "Base/Log.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TRoomConfig.h"
#include "Engine/IGame.h"
#include "Game/IInfirmaryWard.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryProgressBar.h"
#include "Game/WardSound.h"
#include "Scene/Clip.h"
#include "World/TSlidingDoor.h"

#include <algorithm>

std::shared_ptr<TInfirmarySurgeryRoom> TInfirmarySurgeryRoom::Create(const std::shared_ptr<IGame>& game,
                                                                     const std::shared_ptr<Vela::Clip>& clip)
{
    const auto config = game ? game->GetConfig() : nullptr;
    auto room = std::make_shared<TInfirmarySurgeryRoom>();
    // Create never fails; a missing game or record passes a null config to Init.
    room->Init(room, game, clip, config ? config->FindRoomConfig("SurgeryRoom") : nullptr);
    return room;
}

void TInfirmarySurgeryRoom::Init(const std::shared_ptr<TRoomBase>& self, const std::shared_ptr<IGame>& owner,
                                 const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<TRoomConfig>& config)
{
    TRoomBase::Init(self, owner, clip, config);
    for (const char* name : {"LeftDoor", "RightDoor"})
        if (const auto doorClip = FindLayerClip(name))
            AddDoor(TSlidingDoor::Create(doorClip, owner, TDoorBase::kClosed), 0);
    if (const auto curtainClip = FindLayerClip("Curtain")) {
        const auto curtain = TSlidingDoor::Create(curtainClip, owner, TDoorBase::kOpen);
        curtain->Lock();
        // The curtain starts open and locked and is added with 1 rather than the doors' 0.
        // UpdateCurtainLock unlocks it only while someone is inside.
        AddDoor(curtain, 1);
    }
    mSignClip = FindLayerClip("Sign");
    const auto parent = clip ? clip->GetParent() : nullptr;
    // The health clip sits beside the room clip, not inside it.
    mHealthClip = parent ? parent->FindChild("SurgeryRoomHealth.Health") : nullptr;
    // -1 marks that no surgery is running, and Update skips the timer until StartSurgery sets a
    // length.
    mSurgeryLength = -1.0f;
    mSurgeryTimeLeft = -1.0f;
    mCurtainHidePlayed = false;
    mCurtainShowPlayed = false;
    mProgressBar = nullptr;
    if (const auto barClip = FindLayerClip("ProgressBar")) {
        mProgressBar = TInfirmaryProgressBar::Create(owner, barClip);
        if (mProgressBar)
            mProgressBar->SetVisible(false);
    }
}

void TInfirmarySurgeryRoom::StartSurgery()
{
    const auto ward = IInfirmaryWard::Of(GetOwner());
    const auto doctor = ward ? ward->GetDoctor(0) : nullptr;
    // The length comes from doctor 0, or from the base time when there is no ward or doctor.
    mSurgeryLength = doctor ? doctor->GetSurgeryTime() : TInfirmaryDoctor::kBaseSurgeryTime;
    mSurgeryTimeLeft = mSurgeryLength;
    if (mProgressBar) {
        mProgressBar->SetVisible(true);
        mProgressBar->SetValue(0.0f);
    }
}

std::shared_ptr<Vela::Clip> TInfirmarySurgeryRoom::GetInteriorClip() const
{
    const auto clip = GetClip();
    auto interior = clip ? clip->FindChild("Interior") : nullptr;
    if (!interior)
        LOG_WARNING("the surgery room has no \"Interior\" clip; the doctor stays in his own layer");
    return interior;
}

void TInfirmarySurgeryRoom::HideProgressBar()
{
    if (mProgressBar)
        mProgressBar->SetVisible(false);
}

void TInfirmarySurgeryRoom::Update(float seconds)
{
    TRoomBase::Update(seconds);
    const bool occupied = GetOccupant() != nullptr;
    if (mSignClip)
        mSignClip->Show(AreDoorsClosed() && !occupied);
    if (!occupied || mSurgeryLength <= 0.0f)
        return;
    // Clamped to the range 0 to the length: 0.3 s left minus a 0.5 s frame gives 0, not -0.2.
    mSurgeryTimeLeft = std::min(std::max(mSurgeryTimeLeft - seconds, 0.0f), mSurgeryLength);
    if (!mProgressBar)
        return;
    mProgressBar->SetValue(1.0f - mSurgeryTimeLeft / mSurgeryLength);
    // The clamp makes an exact 0 reachable, and the bar's icon then pauses.
    if (mSurgeryTimeLeft == 0.0f)
        mProgressBar->Stop();
}

std::shared_ptr<TDoorBase> TInfirmarySurgeryRoom::UpdateCurtainLock()
{
    const auto curtain = FindDoor("Curtain");
    if (!curtain)
        return nullptr;
    if (GetOccupant()) {
        curtain->Unlock();
        return curtain;
    }
    curtain->Lock();
    return nullptr;
}

void TInfirmarySurgeryRoom::OnDoorsOpening()
{
    // Each sound plays once until the opposite movement resets its flag, and never while the room
    // is empty, because UpdateCurtainLock then returns null.
    if (!UpdateCurtainLock() || mCurtainHidePlayed)
        return;
    PlayWardSound(GetOwner(), "SOUND_H_CURTAIN_HIDE");
    mCurtainHidePlayed = true;
    mCurtainShowPlayed = false;
}

void TInfirmarySurgeryRoom::OnDoorsClosing()
{
    if (!UpdateCurtainLock() || mCurtainShowPlayed)
        return;
    PlayWardSound(GetOwner(), "SOUND_H_CURTAIN_SHOW");
    mCurtainShowPlayed = true;
    mCurtainHidePlayed = false;
}

void TInfirmarySurgeryRoom::OnDoorsOpened()
{
    // Once the doors have settled, the lock is only re-applied, with no sound.
    UpdateCurtainLock();
}

void TInfirmarySurgeryRoom::OnDoorsClosed()
{
    UpdateCurtainLock();
}
