/*
 * Adds particle effects, sounds, Escape handling and a profile save on destruction to a game
 * screen. OnInit creates a particle manager and hands it to the scene, UpdateF advances it each
 * frame, and Draw defers an overlay pass in which DrawOverlay renders it. FindSceneParticle
 * resolves a name first through the scene's clip lookup, then as a child path below the root clip.
 * FireParticle restarts that emitter in place, while SpawnParticle copies it, or falls back to a
 * particle resource, and gives the result to the manager at a position.
 */
#include "Engine/TGameBase.h"

#include "App/System.h"
#include "Base/Log.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"
#include "Scene/Scene.h"

namespace {

std::shared_ptr<KPE::kpeParticleSystem> CreateResourceParticleSystem(const std::string& id)
{
    // Null when the registered resource manager is not the resource-manager service or holds no
    // manager, so SpawnParticle then logs a warning and spawns nothing.
    const auto service = std::dynamic_pointer_cast<Vela::ResourceManagerService>(Vela::System::GetResourceManager());
    if (!service || !service->GetManager())
        return nullptr;
    return service->GetManager()->CreateParticleSystem(id);
}

std::shared_ptr<KPE::kpeParticleSystem> SystemOf(const std::shared_ptr<Vela::TClipContent>& content)
{
    // Content that is not a particle controller yields no system, so a clip of another kind counts
    // as holding no particle.
    const auto controller = std::dynamic_pointer_cast<Vela::TParticleControler>(content);
    return controller ? controller->GetSystem() : nullptr;
}

} // namespace

std::shared_ptr<KPE::kpeParticleSystem> TGameBase::FindSceneParticle(const std::shared_ptr<Vela::Scene>& scene,
                                                                     const std::string& name)
{
    if (!scene)
        return nullptr;
    // The scene's own lookup of the name wins; only when it finds no particle system is the same
    // string tried as a child path below the root clip.
    if (auto system = SystemOf(scene->GetClipContent(name)))
        return system;
    const auto& root = scene->GetRoot();
    const auto clip = root ? root->FindChild(name) : nullptr;
    return clip ? SystemOf(clip->GetContent()) : nullptr;
}

std::shared_ptr<TMenuBase> TGameBase::Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout)
{
    auto menu = std::make_shared<TGameBase>();
    // The recreate function captures the layout by value and builds a fresh game screen with that
    // layout for whichever application it is given.
    menu->Init(menu, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return TGameBase::Create(app, layout);
    });
    return menu;
}

TGameBase::~TGameBase()
{
    // At shutdown the application (or its profiles) may already be gone; then
    // there is nothing left to save into.
    const auto application = GetApplication();
    if (!application)
        return;
    if (const auto profiles = application->GetGameProfileManager())
        profiles->Save();
}

void TGameBase::OnInit()
{
    TMenuGame::OnInit();
    mParticleManager = std::make_shared<KPE::kpeParticleManager>();
    if (mScene)
        mScene->SetParticleManager(mParticleManager);
}

void TGameBase::UpdateF(float dt)
{
    TMenuGame::UpdateF(dt);
    if (mParticleManager)
        mParticleManager->Update(dt);
    // Marked dirty on every frame, so running particles are redrawn even when nothing else on the
    // screen changes.
    MarkDirty();
}

void TGameBase::Draw(Vela::Graphics& g)
{
    TMenuGame::Draw(g);
    // The particles are not rendered here; DrawOverlay runs later through the deferred pass, so
    // they appear over what is drawn after this screen.
    DeferOverlay(0);
}

void TGameBase::DrawOverlay(Vela::Graphics& g)
{
    if (mParticleManager)
        mParticleManager->Render(g);
}

void TGameBase::OnKeyDown(int key)
{
    if (key != kEscapeKey)
        return;
    const auto menus = GetMenuManager();
    // The in-game dialog opens only when a menu manager exists and reports Escape as enabled;
    // otherwise Escape is ignored.
    if (menus && menus->IsEscapeKeyEnabled())
        menus->ShowDialog(kMenuIdInGame);
}

void TGameBase::PlaySound(const std::string& soundId)
{
    if (const auto application = GetApplication())
        application->PlaySampleSimple(soundId);
}

void TGameBase::FireParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name)
{
    const auto system = FindSceneParticle(scene, name);
    if (!system) {
        // Layouts may leave an effect out; the caller goes on without it.
        LOG_DEBUG("no particle clip '%s' to fire", name.c_str());
        return;
    }
    system->Fire();
}

void TGameBase::FireParticle(const std::string& name) { FireParticle(mScene, name); }

void TGameBase::SpawnParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name, float x, float y)
{
    // Without a manager nothing is spawned, and no warning is logged.
    if (!mParticleManager)
        return;
    const auto placed = FindSceneParticle(scene, name);
    // A found clip emitter is copied, so the spawn runs apart from the clip's own; without a clip,
    // the name is used as a particle resource id.
    const auto system = placed ? std::make_shared<KPE::kpeParticleSystem>(*placed) : CreateResourceParticleSystem(name);
    if (!system) {
        LOG_WARNING("no particle effect '%s' to spawn", name.c_str());
        return;
    }
    mParticleManager->SpawnSystem(system, x, y);
}

void TGameBase::SpawnParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name,
                              const Vela::VelaVector2& position)
{
    SpawnParticle(scene, name, position.x, position.y);
}

void TGameBase::SpawnParticle(const std::string& name, float x, float y) { SpawnParticle(mScene, name, x, y); }

void TGameBase::SpawnParticle(const std::string& name, const Vela::VelaVector2& position)
{
    SpawnParticle(mScene, name, position.x, position.y);
}
