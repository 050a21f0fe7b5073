/*
 * Plays a particle burst at each tap. Tap asks a factory for a fresh system under one fixed id and
 * fires it at the tap point. Update and Draw then advance and render that one system. The default
 * factory creates systems through the resource manager held by the service registry.
 */
#include "Widgets/TapEffect.h"

#include "Base/Log.h"
#include "Base/ServiceRegistry.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"

namespace Vela {

namespace {

// Answers null when the registry has no resource-manager service or the service has no manager.
std::shared_ptr<KPE::kpeParticleSystem> FromResources(const std::string& id)
{
    const auto service = std::dynamic_pointer_cast<ResourceManagerService>(ServiceRegistry::GetResourceManager());
    return service && service->GetManager() ? service->GetManager()->CreateParticleSystem(id) : nullptr;
}

} // namespace

TapEffect::TapEffect() : TapEffect(&FromResources) {}

TapEffect::TapEffect(SystemFactory factory) : mFactory(std::move(factory)) {}

void TapEffect::Tap(float x, float y)
{
    // A failed or missing factory also clears mSystem, so an earlier burst stops drawing and
    // mLastTap keeps the previous point.
    mSystem = mFactory ? mFactory(kEffectId) : nullptr;
    if (!mSystem) {
        LOG_DEBUG("tap effect %s is not defined", kEffectId);
        return;
    }
    mLastTap = {x, y};
    mSystem->FireAt(x, y, 0.0f);
}

// Does nothing between a failed tap and the next successful one.
void TapEffect::Update(float seconds)
{
    if (mSystem)
        mSystem->Update(seconds);
}

void TapEffect::Draw(Graphics& graphics)
{
    if (mSystem)
        mSystem->Render(graphics);
}

} // namespace Vela
