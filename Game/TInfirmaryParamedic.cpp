/*
 * Runs a paramedic who wheels a patient in its wheelchair, with the patient's errands driving it.
 * SetPatient and SetCarrying are the hooks those errands call. While carrying, Update keeps the
 * patient on the wheelchair seat and facing the same way, and hides both the patient and the
 * wheelchair while in the elevator. OnAnimationChanged turns the wheelchair to match the
 * paramedic's state and direction. Walking speed and animation variants depend on the
 * air-conditioner flags set from outside.
 */
#include "Game/TInfirmaryParamedic.h"

#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TConfig.h"
#include "Engine/Config/TItemConfig.h"
#include "Engine/IGame.h"
#include "Game/AirConditionerMode.h"
#include "Game/StaffRecord.h"
#include "Game/TInfirmaryWheelchair.h"
#include "Scene/Clip.h"
#include "World/CharacterAnimation.h"

std::shared_ptr<TInfirmaryParamedic> TInfirmaryParamedic::Create(const std::shared_ptr<IGame>& game,
                                                                 const ClipPtr& clip)
{
    auto paramedic = std::make_shared<TInfirmaryParamedic>();
    // Init needs the shared pointer itself, so the object is made first and null is returned when
    // Init fails.
    if (!paramedic->Init(paramedic, game, clip))
        return nullptr;
    return paramedic;
}

bool TInfirmaryParamedic::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                               const ClipPtr& clip)
{
    const auto record = FindStaffRecord(game, "Paramedic", clip);
    if (!record)
        return false;
    if (!TCharacter::Init(self, game, clip, record))
        return false;
    mCarrying = false;
    mAirConditionerWorking = true;
    mAirConditionerMode = 0;
    // The wheelchair is built from the clip's "Wheelchair" child, or from a null clip when there
    // is no such child.
    mWheelchair = TInfirmaryWheelchair::Create(game, clip ? clip->FindChild("Wheelchair") : nullptr);
    SetState(kStateIdle, kStateNone);
    return true;
}

float TInfirmaryParamedic::GetWalkSpeed() const
{
    const float speed = TCharacter::GetWalkSpeed();
    // Half speed while the air conditioner is broken: a base speed of 80 gives 40.
    return mAirConditionerWorking ? speed : speed * 0.5f;
}

void TInfirmaryParamedic::Update(float seconds)
{
    TCharacter::Update(seconds);
    // A patient that is set but not being carried is left alone.
    const auto patient = mCarrying ? GetPatient() : nullptr;
    const bool riding = IsInElevator();
    if (patient)
        if (const ClipPtr clip = patient->GetClip(); clip && clip->IsVisible() == riding)
            clip->Show(!riding);
    if (mWheelchair && mWheelchair->GetClip())
        mWheelchair->GetClip()->Show(!riding);
    // This runs after the base update has moved the paramedic, so the seat position is this
    // frame's.
    if (patient && mWheelchair) {
        patient->PlaceAtPoint(mWheelchair->GetSeatPosition());
        patient->SetDirection(GetDirection());
    }
}

void TInfirmaryParamedic::SetCarrying(bool carrying)
{
    // The flag is stored even when there is no patient or wheelchair, so Update still honours it
    // later.
    mCarrying = carrying;
    const auto patient = GetPatient();
    if (!patient || !mWheelchair)
        return;
    if (carrying) {
        patient->SetState(kStateWheelchair, kStateNone);
        patient->PlaceAtPoint(mWheelchair->GetSeatPosition());
    } else {
        // On release the patient's state is cleared to kStateNone; the patient's own errands
        // choose its next pose.
        patient->SetState(kStateNone, kStateNone);
    }
}

float TInfirmaryParamedic::GetDelay() const
{
    const auto game = GetOwner();
    const auto config = game ? game->GetConfig() : nullptr;
    const auto record = config ? config->FindItemConfig("ParamedicDelay") : nullptr;
    // The upgrade factor is doubled: a factor of 1.5 gives a 3 second delay.
    return record ? 2.0f * record->GetUpgradeFactor() : 0.0f;
}

void TInfirmaryParamedic::SetAirConditionerState(bool working)
{
    mAirConditionerWorking = working;
    // Unlike the nurse, the paramedic switches at once by re-showing the current animation, even
    // in the middle of it.
    ShowAnimationClip(GetCurrentAnimation());
}

TCharacter::ClipPtr TInfirmaryParamedic::SelectAnimationVariant(const ClipPtr& clip, int mode) const
{
    return SelectAirConditionerVariant(clip, mode);
}

void TInfirmaryParamedic::ShowAnimationClip(const ClipPtr& clip)
{
    ShowAirConditionerVariant(clip, SelectAnimationVariant(clip, mAirConditionerWorking ? 0 : mAirConditionerMode),
                              true);
}

void TInfirmaryParamedic::OnAnimationChanged()
{
    if (!mWheelchair)
        return;
    const int direction = GetDirection();
    const bool left = (direction & kDirectionLeft) != 0;
    const bool right = (direction & kDirectionRight) != 0;
    int mode = TInfirmaryWheelchair::kHidden;
    // A standing paramedic shows a standing wheelchair only outside the elevator. A walking one
    // shows a rolling wheelchair, elevator or not. If neither left nor right is set, and in every
    // other state, the wheelchair is hidden.
    if (!IsInElevator() && GetState() == kStateIdle)
        mode = left ? TInfirmaryWheelchair::kStandingLeft
                    : right ? TInfirmaryWheelchair::kStandingRight : TInfirmaryWheelchair::kHidden;
    else if (GetState() == kStateWalk)
        mode = left ? TInfirmaryWheelchair::kRollingLeft
                    : right ? TInfirmaryWheelchair::kRollingRight : TInfirmaryWheelchair::kHidden;
    mWheelchair->SetMode(mode);
}
