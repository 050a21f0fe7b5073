// The base of the level and clinic screens. It adds a particle manager that
// the screen's scene shares (particle clips of the scene and effects spawned
// by game code run in one manager) and that draws after the whole widget
// tree, so effects appear above the scene and every button; operations that
// play sounds and spawn particle effects; Escape opening the in-game menu when
// the menu manager allows it; and a save of the current profile when the
// screen goes away.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Engine/TMenuGame.h"

#include <memory>
#include <string>

namespace KPE {
class kpeParticleManager;
class kpeParticleSystem;
} // namespace KPE

class TGameBase : public TMenuGame {
public:
    static constexpr int kEscapeKey = 27;

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);
    ~TGameBase() override;

    void OnInit() override;
    void UpdateF(float dt) override;
    void Draw(Vela::Graphics& g) override;
    void DrawOverlay(Vela::Graphics& g) override;
    void OnKeyDown(int key) override;

    // The emitter of the particle clip at that full scene path ("_root..." or
    // "_library..."), else at that path below the root (the ward fires the
    // laundry machine's effect by its bare name); empty when neither holds one.
    static std::shared_ptr<KPE::kpeParticleSystem> FindSceneParticle(const std::shared_ptr<Vela::Scene>& scene,
                                                                     const std::string& name);

    virtual void PlaySound(const std::string& soundId);
    // Restarts, in place, the emitter found by FindSceneParticle; nothing when
    // there is none.
    virtual void FireParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name);
    virtual void FireParticle(const std::string& name);
    // Starts an effect at (x, y) in the manager. The effect is the emitter
    // found by FindSceneParticle, else a new system from the particle
    // resource of that id. A clip's
    // emitter is copied: the clip keeps running its own, and every spawn is an
    // effect of its own. Nothing happens (a warning is logged) when no effect
    // has that name, and nothing when the manager runs all the systems it can.
    virtual void SpawnParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name, float x, float y);
    virtual void SpawnParticle(const std::shared_ptr<Vela::Scene>& scene, const std::string& name,
                               const Vela::VelaVector2& position);
    virtual void SpawnParticle(const std::string& name, float x, float y);
    virtual void SpawnParticle(const std::string& name, const Vela::VelaVector2& position);

    const std::shared_ptr<KPE::kpeParticleManager>& GetParticleManager() const { return mParticleManager; }
    const std::string& GetResourceGroupName() const { return mResourceGroupName; }

protected:
    std::string mResourceGroupName;
    std::shared_ptr<KPE::kpeParticleManager> mParticleManager;
};
