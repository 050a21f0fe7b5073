/*
 * Moves the helicopter through a sliding door built on its clip, starting closed. DeliverPatient
 * plays the arrival sound, opens the door and, once it is open, hands the door and the
 * continuation to ScheduleDeliveryAfterArrival, firing the teleport particle when the scene has
 * that clip. Create must be used, so that mSelf is set before any delivery; owner and self are
 * held weakly, so the helicopter keeps neither the game nor itself alive.
 */
#include "Game/TInfirmaryHelicopter.h"

#include "Base/Log.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Game/VehicleDelivery.h"
#include "Game/WardSound.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "World/TSlidingDoor.h"

namespace {

const char* const kTeleportClip = "_root.Teleport";

} // namespace

std::shared_ptr<TInfirmaryHelicopter> TInfirmaryHelicopter::Create(const std::shared_ptr<Vela::Clip>& clip,
                                                                   const std::shared_ptr<IGame>& game)
{
    auto helicopter = std::make_shared<TInfirmaryHelicopter>();
    helicopter->Init(helicopter, clip, game);
    return helicopter;
}

void TInfirmaryHelicopter::Init(const std::shared_ptr<TInfirmaryHelicopter>& self,
                                const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<IGame>& game)
{
    mSelf = self;
    mClip = clip;
    mOwner = game;
    mDoor = TSlidingDoor::Create(clip, game, TDoorBase::kClosed);
    // All three children are needed; a null clip also leaves mCanMove false, so the door is then
    // never opened.
    mCanMove = clip && clip->FindChild("Image") && clip->FindChild("Open") && clip->FindChild("Close");
    if (!mCanMove)
        LOG_WARNING("the helicopter has no \"Image\", \"Open\" or \"Close\"; patients arrive without it");
}

void TInfirmaryHelicopter::UpdateDoor(float seconds)
{
    mDoor->Update(seconds);
}

bool TInfirmaryHelicopter::HasTeleport() const
{
    // Each link of owner, screen and scene may be empty; any missing link answers false.
    const auto game = mOwner.lock();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    const auto scene = screen ? screen->GetScene() : nullptr;
    return scene && scene->GetClip(kTeleportClip);
}

void TInfirmaryHelicopter::DeliverPatient(std::function<void()> continuation)
{
    const auto game = mOwner.lock();
    // The sound plays even when the helicopter cannot move.
    PlayWardSound(game, HasTeleport() ? "SOUND_H_TELEPORT" : "SOUND_H_CHOPPER");
    if (!mCanMove) {
        // A helicopter that cannot move runs the continuation at once, inside this call.
        if (continuation)
            continuation();
        return;
    }
    // The door's callback holds the helicopter weakly: if it is freed before the door opens, the
    // delivery and the continuation are skipped.
    std::weak_ptr<TInfirmaryHelicopter> weak = mSelf;
    mDoor->Open([weak, continuation] {
        const auto self = weak.lock();
        if (!self)
            return;
        const auto owner = self->mOwner.lock();
        ScheduleDeliveryAfterArrival(owner, self->mDoor, continuation);
        const auto screen = owner ? owner->GetOwnerScreen() : nullptr;
        // The particle is fired only after the delivery is scheduled, and only while the screen
        // and the teleport clip both exist.
        if (screen && self->HasTeleport())
            screen->FireParticle(kTeleportClip);
    });
}
