/*
 * Builds the ward's air conditioner from the level scene and runs its breakdown cycle. Create
 * makes the object and calls Load, which finds the unit, overlay, lightning clip and fan rotator,
 * reads the settings variable and draws the first working time; any missing piece or a foreign
 * stage makes Create return empty. Update counts that time down, then damps the fan and keeps the
 * broken state shown, playing the breakdown sound once. Repair restarts the fan, draws a new
 * working time and hides the broken state.
 */
#include "Game/TInfirmaryAirConditioner.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Rotator.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"

#include <cmath>

std::shared_ptr<TInfirmaryAirConditioner> TInfirmaryAirConditioner::Create(const std::shared_ptr<IGame>& game)
{
    auto unit = std::make_shared<TInfirmaryAirConditioner>();
    // Load is handed the same shared pointer so it can keep a weak self reference; on failure the
    // object is dropped here.
    if (!unit->Load(unit, game))
        return nullptr;
    return unit;
}

bool TInfirmaryAirConditioner::Load(const std::shared_ptr<TInfirmaryAirConditioner>& self,
                                    const std::shared_ptr<IGame>& game)
{
    mSelf = self;
    mGame = game;
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    const auto scene = screen ? screen->GetScene() : nullptr;
    if (!scene || !scene->GetRoot())
        return false;
    mUnit = scene->GetRoot()->FindChild("AirConditioner");
    mHeatOverlay = scene->GetRoot()->FindChild("HeatOverlay");
    if (!mUnit || !mHeatOverlay) {
        LOG_INFO("no air conditioner on this level");
        return false;
    }
    // The overlay and the lightning stay hidden until a breakdown.
    mHeatOverlay->SetVisible(false);
    const auto animation = mUnit->FindChild("Animation");
    mLightning = mUnit->FindChild("Lightning");
    if (!mLightning || !animation) {
        LOG_ERROR("air conditioner without 'Lightning' or 'Animation'");
        return false;
    }
    mLightning->SetVisible(false);
    mFan = std::dynamic_pointer_cast<Vela::TRotator>(animation->GetModifier());
    if (!mFan) {
        LOG_ERROR("the air conditioner's 'Animation' has no rotator");
        return false;
    }
    // The rotator's speed at load counts as the normal speed: Update caps a working fan at it, and
    // Repair restarts from a share of it.
    mNormalSpeed = mFan->GetSpeed();
    if (!Vela::GetImageRenderable(animation->GetChildAt(0))) {
        LOG_ERROR("the air conditioner's 'Animation' holds no image");
        return false;
    }

    const std::string name = mUnit->GetName() + "Def";
    if (!screen->FindButton(name)) {
        LOG_ERROR("no button '%s' for the air conditioner", name.c_str());
        return false;
    }
    const auto settings = scene->GetVariable(name);
    if (!settings) {
        LOG_ERROR("no variable '%s' with the air conditioner's settings", name.c_str());
        return false;
    }
    // With the -1 defaults, missing working times fail the check below; a missing penalty stays
    // -1.
    settings->GetFloat("min_working_time", mMinWorkingTime, -1.0f);
    settings->GetFloat("max_working_time", mMaxWorkingTime, -1.0f);
    settings->GetFloat("penalty", mPenalty, -1.0f);
    std::string text;
    settings->GetString("type", text, "Normal");
    mMode = ParseMode(text);
    settings->GetString("group", text, "");
    // Example: group "01" gives mask 1, so the unit exists only when the scene's layer mask has
    // bit 0; an empty group gives every bit, so the unit exists on every stage.
    if ((ParseGroupMask(text) & scene->GetLayerMask()) == 0) {
        LOG_INFO("the air conditioner is not part of this stage");
        return false;
    }
    if (mMinWorkingTime < 0.0f || mMaxWorkingTime < 0.0f) {
        LOG_ERROR("air conditioner: 'min_working_time' and 'max_working_time' must be 0 or more");
        return false;
    }
    // This draws the first countdown to a breakdown.
    DrawWorkingTime();
    mBroken = false;
    mBreakdownSoundPlayed = false;
    return true;
}

void TInfirmaryAirConditioner::Update(float seconds)
{
    if (!mBroken) {
        mTimeToBreakdown -= seconds;
        // Damping is set once, on the frame the countdown drops below zero, and the fan then runs
        // down from it.
        if (mTimeToBreakdown < 0.0f) {
            mFan->SetDamping(kBreakdownDamping);
            mBroken = true;
        }
    }
    if (!mBroken) {
        // A fan spinning up after a repair is held at normal speed once it passes it, and its
        // damping is cleared. Example: normal 10, restarted at 6.5, it is set back to 10 when it
        // exceeds 10.
        if (std::fabs(mFan->GetSpeed()) > std::fabs(mNormalSpeed)) {
            mFan->SetSpeed(mNormalSpeed);
            mFan->SetDamping(0.0f);
        }
        return;
    }
    // The broken look is set on every broken frame, while the flag lets the sound play only once
    // per breakdown.
    ShowBroken(true);
    if (!mBreakdownSoundPlayed) {
        mBreakdownSoundPlayed = true;
        PlaySound("SOUND_H_AIR_COND_BROKEN");
    }
}

void TInfirmaryAirConditioner::Repair()
{
    if (!mBroken)
        return;
    // Example: with normal speed 10 the restart is 6.5; a fan still turning at 8 keeps 8, while
    // one slowed to 3 jumps to 6.5.
    const float restart = mNormalSpeed * kRepairSpeedShare;
    mFan->SetSpeed(std::fabs(mFan->GetSpeed()) > std::fabs(restart) ? mFan->GetSpeed() : restart);
    mFan->SetDamping(kRepairDamping);
    mBroken = false;
    mBreakdownSoundPlayed = false;
    PlaySound("SOUND_H_REQUEST_DONE");
    DrawWorkingTime();
    ShowBroken(false);
}

void TInfirmaryAirConditioner::DrawWorkingTime()
{
    // The share spreads the countdown between the two times; e.g. min 10, max 30 and share 0.5
    // give 20 seconds.
    const float share = static_cast<float>(Vela::Rand15()) / 32766.0f;
    mTimeToBreakdown = mMinWorkingTime + (mMaxWorkingTime - mMinWorkingTime) * share;
}

void TInfirmaryAirConditioner::ShowBroken(bool broken)
{
    mLightning->SetVisible(broken);
    mHeatOverlay->SetVisible(broken);
}

void TInfirmaryAirConditioner::PlaySound(const char* sound)
{
    // The game is held weakly; once it is gone, no sound plays.
    const auto game = mGame.lock();
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (screen)
        screen->PlaySound(sound);
}

int TInfirmaryAirConditioner::ParseMode(const std::string& text)
{
    if (text == "Cold")
        return kCold;
    if (text == "Hot")
        return kHot;
    // Any other text, including the default "Normal", gives kNormal.
    return kNormal;
}

std::string TInfirmaryAirConditioner::GetModeName(int mode)
{
    switch (mode) {
    case kNormal:
        return "Normal";
    case kCold:
        return "Cold";
    case kHot:
        return "Hot";
    default:
        // Unknown modes are named "Default", which ParseMode reads back as kNormal.
        return "Default";
    }
}

std::uint32_t TInfirmaryAirConditioner::ParseGroupMask(const std::string& text)
{
    std::uint32_t mask = 0;
    int bit = 0;
    bool anyDigit = false;
    // Example: "1 0-1" read backwards sets bit 0, skips the dash, leaves bit 1 clear, skips the
    // blank and sets bit 2, giving 5.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const char c = *it;
        if (c == ' ' || c == '-')
            continue;
        if (c != '0' && c != '1')
            return 0xFFFFFFFFu;
        anyDigit = true;
        // Digits past the 32nd are still checked as 0 or 1 but set no bit.
        if (bit >= 32)
            continue;
        if (c == '1')
            mask |= 1u << bit;
        ++bit;
    }
    // A text that is empty or all blanks and dashes gives every bit.
    return anyDigit ? mask : 0xFFFFFFFFu;
}
