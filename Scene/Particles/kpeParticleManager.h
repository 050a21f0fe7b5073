// Runs the fire-and-forget particle effects of a screen: up to 100 systems,
// updated and drawn in spawn order (later spawns draw on top). A system that
// has finished, has no live particles left, is not infinite and not paused is
// dropped in the update that finds it so, before the next draw. The manager
// shares each system with whoever spawned it.
#pragma once

#include "Scene/Particles/kpeParticleSystem.h"

#include <array>
#include <memory>

namespace Vela {
class Graphics;
}

namespace KPE {

class kpeParticleManager {
public:
    static constexpr int kMaxSystems = 100;

    kpeParticleManager() = default;
    virtual ~kpeParticleManager();
    kpeParticleManager(const kpeParticleManager&) = delete;
    kpeParticleManager& operator=(const kpeParticleManager&) = delete;

    // Fires the system at (x, y) and keeps it; the same pointer comes back, or an
    // empty one (and nothing changes) when 100 systems run or there is no system.
    std::shared_ptr<kpeParticleSystem> SpawnSystem(std::shared_ptr<kpeParticleSystem> system, float x, float y);
    // Drops the system's first slot, keeping the order of the others.
    void KillSystem(const std::shared_ptr<kpeParticleSystem>& system);
    void KillAll();
    void Update(float seconds);
    virtual void Render(Vela::Graphics& graphics);

    int GetCount() const { return mCount; }
    // The system in a used slot, in spawn order.
    const std::shared_ptr<kpeParticleSystem>& GetSystem(int index) const { return mSlots[static_cast<size_t>(index)]; }

private:
    // Later slots move down by one; the freed last slot is emptied.
    void RemoveSlot(int index);

    std::array<std::shared_ptr<kpeParticleSystem>, kMaxSystems> mSlots;
    int mCount = 0;
};

} // namespace KPE
