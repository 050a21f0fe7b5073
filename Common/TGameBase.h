// The base of the level and clinic screens. It adds a particle manager that
// the screen's scene shares (particle clips of the scene and effects spawned
// by game code run in one manager) and that draws after the whole widget
// tree, so effects appear above the scene and every button; operations that
// play sounds and spawn particle effects; Escape opening the in-game menu when
// the menu manager allows it; and a save of the current profile when the
// screen goes away.
#pragma once

#include "Common/TMenuGame.h"
#include "Framework/VelaVector2.h"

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
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnKeyDown(int key) override;

    virtual void PlaySound(const std::string& soundId);
    // Starts a new run, at (x, y), of a system from the particle resource of
    // that id. Nothing happens (a warning is logged) for an unknown id, and
    // nothing when the manager already runs all the systems it can.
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
