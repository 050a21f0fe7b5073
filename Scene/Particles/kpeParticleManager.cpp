/*
 * Keeps up to kMaxSystems shared systems packed in slots [0, mCount), with every slot past mCount
 * empty. SpawnSystem fires a system and appends it. RemoveSlot closes gaps so spawn order and draw
 * order are kept. Update steps each system and drops the ones that are done.
 */
#include "Scene/Particles/kpeParticleManager.h"

#include "Base/Log.h"

namespace KPE {

// Releases only the manager's references; a spawner still holding a system keeps it alive.
kpeParticleManager::~kpeParticleManager() { KillAll(); }

std::shared_ptr<kpeParticleSystem> kpeParticleManager::SpawnSystem(std::shared_ptr<kpeParticleSystem> system, float x,
                                                                   float y)
{
    if (!system) {
        LOG_WARNING("No particle system to spawn");
        return nullptr;
    }
    if (mCount >= kMaxSystems) {
        LOG_WARNING("Particle system '%s' not spawned: %d effects run already", system->GetName().c_str(), mCount);
        return nullptr;
    }
    // Fired before it is stored; spawning the same system twice fires it again and fills two
    // slots.
    system->FireAt(x, y, 0.0f);
    mSlots[static_cast<size_t>(mCount)] = system;
    ++mCount;
    return system;
}

void kpeParticleManager::KillSystem(const std::shared_ptr<kpeParticleSystem>& system)
{
    for (int i = 0; i < mCount; ++i) {
        // Pointer identity: only the first matching slot is removed, and an unknown system changes
        // nothing.
        if (mSlots[static_cast<size_t>(i)] == system) {
            RemoveSlot(i);
            return;
        }
    }
}

void kpeParticleManager::RemoveSlot(int index)
{
    for (int j = index + 1; j < mCount; ++j)
        mSlots[static_cast<size_t>(j - 1)] = std::move(mSlots[static_cast<size_t>(j)]);
    --mCount;
    mSlots[static_cast<size_t>(mCount)].reset();
}

void kpeParticleManager::KillAll()
{
    for (int i = 0; i < mCount; ++i)
        mSlots[static_cast<size_t>(i)].reset();
    mCount = 0;
}

void kpeParticleManager::Update(float seconds)
{
    for (int i = 0; i < mCount;) {
        // Held for the pass: removing it from the table must not end its life mid-call.
        const std::shared_ptr<kpeParticleSystem> system = mSlots[static_cast<size_t>(i)];
        system->Update(seconds);
        if (system->IsFinished() && system->GetLiveCount() == 0 && !system->IsInfinite() && !system->IsPaused()) {
            RemoveSlot(i);
            // `i` is not advanced, because the next system has moved down into slot i.
            continue;
        }
        ++i;
    }
}

void kpeParticleManager::Render(Vela::Graphics& graphics)
{
    for (int i = 0; i < mCount; ++i)
        mSlots[static_cast<size_t>(i)]->Render(graphics);
}

} // namespace KPE
