// The ward's HUD texts and shop button, the victory particles of the summary,
// and the effects that fly a copy of a library clip across the ward (a healed
// patient's hearts to the heart counter, a healing effect to a neighbour's
// patience meter). Everything missing makes its step do nothing.
#include "Game/TInfirmaryImpl.h"

#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Game/TInfirmaryPatient.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/CommandManager.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "World/TPatience.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char kHudVictoryParticle[] = "PARTICLE_H_VICTORY";
// Three bursts over the summary: delay in seconds, then the position.
struct HudVictoryBurst {
    float delay;
    float x;
    float y;
};
const HudVictoryBurst kHudVictoryBursts[] = {{0.0f, 512.0f, 550.0f}, {0.8f, 100.0f, 350.0f}, {1.2f, 900.0f, 150.0f}};

// A flying copy appears this long after it is spawned, and is emptied this long after it is hidden.
constexpr float kHudEffectDelay = 0.2f;
// A healing effect leaves from above the healer's feet.
constexpr float kHudHealerRaise = 60.0f;
// Longest time the HUD shows (about 19 years): keeps the minutes inside an int.
constexpr float kHudLongestTime = 6.0e8f;

int HudProfileHearts(const std::shared_ptr<TApplication>& application)
{
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
    return profile ? profile->GetSpecialPointCount() : 0;
}

Vela::VelaVector2 HudWorldPositionOf(const std::shared_ptr<Vela::Clip>& clip)
{
    return clip ? clip->GetWorldPosition() : Vela::VelaVector2{0.0f, 0.0f};
}

} // namespace

void TInfirmaryImpl::UpdateHud()
{
    const auto owner = GetOwnerScreen();
    const auto scene = owner ? owner->GetScene() : nullptr;
    const auto application = owner ? owner->GetApplication() : nullptr;
    if (const auto root = scene ? scene->GetRoot() : nullptr) {
        Vela::SetClipTextWithShadowsUtf8(root->FindChild("HUD.PointCount"), std::to_string(GetTotalPoints()));
        // The endless shift's clock does not run down; it counts the time on duty.
        Vela::SetClipTextWithShadowsUtf8(root->FindChild("HUD.TimeLeft"),
                                         FormatTime(IsEndlessShift() ? mElapsedTime : mTimeLeft));
        Vela::SetClipTextWithShadowsUtf8(root->FindChild("HUD.HeartCount"),
                                         std::to_string(TGameProfile::AddCounts(HudProfileHearts(application), mHeartsEarned)));
    }
    const auto shop = owner ? owner->FindButton(std::string("ShopButton")) : nullptr;
    if (!shop)
        return;
    // Upgrade breaks belong to endless shifts; a career shift hides the button whoever showed it.
    if (!application || !application->IsEndlessMode()) {
        shop->SetVisible(false);
        return;
    }
    if (!shop->IsVisible())
        shop->SetVisible(true);
    const bool affordable = CanBuyUpgrade();
    if (shop->IsEnabled() != affordable)
        shop->SetEnabled(affordable);
}

std::string TInfirmaryImpl::FormatTime(float seconds)
{
    // Overtime (the ward empties after the clock ran out) shows 00:00, not a negative time.
    const float shown = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, kHudLongestTime);
    const int minutes = static_cast<int>(shown / 60.0f);
    const int secs = static_cast<int>(std::fmod(shown, 60.0f));
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", minutes, secs);
    return text;
}

void TInfirmaryImpl::PlayVictoryEffect(const std::shared_ptr<Vela::Scene>& scene)
{
    if (!mCommandManager || !scene)
        return;
    const std::weak_ptr<TGameBase> owner = GetOwnerScreen();
    const std::weak_ptr<Vela::Scene> weakScene = scene;
    for (const HudVictoryBurst& burst : kHudVictoryBursts) {
        mCommandManager->AddCommand(
            [owner, weakScene, burst] {
                const auto screen = owner.lock();
                const auto target = weakScene.lock();
                if (screen && target)
                    screen->SpawnParticle(target, kHudVictoryParticle, burst.x, burst.y);
            },
            0.0f, burst.delay);
    }
}

void TInfirmaryImpl::SpawnMovableEffect(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>& source,
                                        const Vela::VelaVector2& target, float value)
{
    if (!source)
        return;
    FlyMovableEffect(particle, HudWorldPositionOf(source->GetClip()), target, value, mMovableEffectCount);
}

void TInfirmaryImpl::SpawnMovableEffect2(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>& source,
                                         const std::shared_ptr<TInfirmaryPatient>& target, float value)
{
    if (!source || !target)
        return;
    // The meter's place when the effect starts; a patient without a meter gets no effect.
    const auto patience = target->GetPatience();
    const auto meter = patience ? patience->GetClip() : nullptr;
    if (!meter)
        return;
    Vela::VelaVector2 from{0.0f, 0.0f};
    if (const auto clip = source->GetClip()) {
        from = clip->GetWorldPosition();
        from.y -= kHudHealerRaise;
    }
    FlyMovableEffect(particle, from, meter->GetWorldPosition(), value, mMovableEffect2Count);
}

void TInfirmaryImpl::FlyMovableEffect(const std::string& templateName, const Vela::VelaVector2& from,
                                      const Vela::VelaVector2& to, float seconds, int& counter)
{
    const auto scene = GetScene();
    if (!scene || !mCommandManager)
        return;
    const auto source = scene->GetClip("_library." + templateName);
    const auto container = scene->GetRoot() ? scene->GetRoot()->FindChild("MovableEffects") : nullptr;
    if (!source || !container)
        return;
    const auto copy = container->AddChildCopy(source);
    if (!copy)
        return;
    copy->SetName("MovableEffect" + std::to_string(counter));
    ++counter;
    // Hidden until it starts to fly, so it never flashes where the template was laid out.
    copy->Show(false);
    const std::weak_ptr<TInfirmaryImpl> self = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    mCommandManager->AddCommand([copy] { copy->Show(true); }, 0.0f, kHudEffectDelay);
    mCommandManager->AddCommand(
        [self, copy, from, to, seconds] {
            if (const auto world = self.lock())
                world->ScheduleClipMove(copy, from, to, seconds);
        },
        0.0f, kHudEffectDelay);
    mCommandManager->AddCommand([copy] { copy->Show(false); }, 0.0f, seconds + kHudEffectDelay);
    // The emptied copy stays in the container; only its content goes.
    mCommandManager->AddCommand([copy] { copy->Clear(); }, 0.0f, seconds + 2.0f * kHudEffectDelay);
}
