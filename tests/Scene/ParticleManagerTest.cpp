// The particle manager: at most 100 systems, spawned and fired at a place,
// updated and dropped once played out, killed on request, and drawn in spawn
// order as one batch each.
#include "Support/InstalledRenderer.h"
#include "Support/ParticleTestHost.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"

#include "Renderer/Graphics.h"
#include "Scene/Particles/kpeParticleManager.h"

#include <gtest/gtest.h>

#include <memory>

using KPE::kpeParticleManager;
using KPE::kpeParticleSystem;
using TestSupport::ParticleInfo;

namespace {

// The fixed time step of one update. The tests count updates in these units.
const float kStep = kpeParticleSystem::kStep;

// Emits for `lifetime` seconds; each particle lives `life` seconds.
std::shared_ptr<kpeParticleSystem> Effect(float lifetime, float life)
{
    // Emits 30 particles a second, each of size 1. The system is not fired here; SpawnSystem fires
    // it. std::to_string writes 0.1 as "0.100000".
    auto system = std::make_shared<kpeParticleSystem>();
    system->SetInfo(ParticleInfo("nEmission = 30\nfSizeStart = 1\nfSizeEnd = 1\nfLifetime = " +
                                 std::to_string(lifetime) + "\nfParticleLifeMin = " + std::to_string(life) +
                                 "\nfParticleLifeMax = " + std::to_string(life) + "\n"));
    return system;
}

} // namespace

TEST(ParticleManagerTest, SpawnFiresAtThePlaceAndReturnsTheSameSystem)
{
    kpeParticleManager manager;
    auto system = Effect(1.0f, 1.0f);
    EXPECT_EQ(manager.SpawnSystem(system, 40.0f, 50.0f), system);
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_FALSE(system->IsFinished());
    EXPECT_EQ(system->GetTransform().GetTranslation().x, 40.0f);
    EXPECT_EQ(system->GetTransform().GetTranslation().y, 50.0f);
    // A null system is refused with null and is not counted.
    EXPECT_EQ(manager.SpawnSystem(nullptr, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST(ParticleManagerTest, TheHundredAndFirstSpawnIsRefused)
{
    kpeParticleManager manager;
    for (int i = 0; i < kpeParticleManager::kMaxSystems; ++i)
        ASSERT_NE(manager.SpawnSystem(Effect(1.0f, 1.0f), 0.0f, 0.0f), nullptr);
    auto extra = Effect(1.0f, 1.0f);
    EXPECT_EQ(manager.SpawnSystem(extra, 5.0f, 5.0f), nullptr);
    EXPECT_EQ(manager.GetCount(), kpeParticleManager::kMaxSystems);
    // The refused system was never fired, and the manager kept no reference to it: use_count is 1.
    EXPECT_TRUE(extra->IsFinished()) << "a refused system is not fired";
    EXPECT_EQ(extra.use_count(), 1);
}

TEST(ParticleManagerTest, PlayedOutSystemsAreDroppedAndTheRestStillUpdate)
{
    kpeParticleManager manager;
    auto shortOne = manager.SpawnSystem(Effect(0.1f, 0.1f), 0.0f, 0.0f);
    auto longOne = manager.SpawnSystem(Effect(5.0f, 1.0f), 0.0f, 0.0f);
    auto lingering = manager.SpawnSystem(Effect(0.1f, 2.0f), 0.0f, 0.0f);
    int steps = 0;
    // Steps until one system is dropped, capped at 100. The short one stops emitting after 0.1 s
    // but is dropped only when its last particle is gone, so it must never be seen finished and
    // empty while still held.
    for (; manager.GetCount() == 3 && steps < 100; ++steps) {
        EXPECT_FALSE(shortOne->IsFinished() && shortOne->GetLiveCount() == 0) << "kept after playing out";
        manager.Update(kStep);
    }
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_TRUE(shortOne->IsFinished());
    EXPECT_EQ(shortOne->GetLiveCount(), 0);
    EXPECT_GT(steps, 3) << "finished after 3 steps, its particles played on after that";
    EXPECT_EQ(manager.GetSystem(0), longOne);
    EXPECT_EQ(manager.GetSystem(1), lingering);
    // longOne's age equals every step taken, so removing the short system in a step did not skip
    // the system after it.
    EXPECT_NEAR(longOne->GetAge(), static_cast<float>(steps) * kStep, 1e-5f)
        << "the system after the dropped one was updated in the same update";
    // 3 s takes lingering past its 2 s particle life, while longOne's 5 s of emission keeps it.
    manager.Update(3.0f);
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetSystem(0), longOne);
}

TEST(ParticleManagerTest, InfinitePausedAndContinuousSystemsStay)
{
    kpeParticleManager manager;
    auto infinite = Effect(0.1f, 0.1f);
    infinite->SetInfinite(true);
    manager.SpawnSystem(infinite, 0.0f, 0.0f);
    auto paused = manager.SpawnSystem(Effect(0.1f, 0.1f), 0.0f, 0.0f);
    auto continuous = manager.SpawnSystem(Effect(-1.0f, 0.1f), 0.0f, 0.0f);
    // The infinite system expires but is kept, the paused one does not age, and the one with
    // negative lifetime never ends. After unpausing and 1 s more, the paused system plays out, so
    // the continuous one moves to index 1.
    manager.Update(0.05f);
    paused->SetPaused(true);
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetCount(), 3);
    EXPECT_TRUE(infinite->IsExpired());

    infinite->Fire();
    manager.Update(kStep);
    EXPECT_GT(infinite->GetLiveCount(), 0) << "an expired infinite system can be fired again";

    paused->SetPaused(false);
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetSystem(1), continuous);
}

TEST(ParticleManagerTest, KillSystemKeepsTheOrderAndIgnoresStrangers)
{
    kpeParticleManager manager;
    std::shared_ptr<kpeParticleSystem> systems[4];
    for (auto& system : systems)
        system = manager.SpawnSystem(Effect(1.0f, 1.0f), 0.0f, 0.0f);
    // A system the manager does not hold, and null, are both ignored.
    manager.KillSystem(Effect(1.0f, 1.0f));
    manager.KillSystem(nullptr);
    EXPECT_EQ(manager.GetCount(), 4);
    manager.KillSystem(systems[1]);
    ASSERT_EQ(manager.GetCount(), 3);
    EXPECT_EQ(manager.GetSystem(0), systems[0]);
    EXPECT_EQ(manager.GetSystem(1), systems[2]);
    EXPECT_EQ(manager.GetSystem(2), systems[3]);
    // Killing keeps the others in spawn order and releases the manager's reference. A killed
    // system can be spawned again.
    EXPECT_EQ(systems[1].use_count(), 1) << "the manager let go of it";
    manager.KillAll();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(systems[3].use_count(), 1);
    EXPECT_NE(manager.SpawnSystem(systems[3], 0.0f, 0.0f), nullptr);
}

TEST(ParticleManagerTest, RenderDrawsEachSystemAsOneBatchInSpawnOrder)
{
    TestSupport::InstalledRenderer<TestSupport::RecordingRenderer> renderer;
    renderer->Init(nullptr, 1024, 768);
    auto sprite = std::make_shared<TestSupport::TestImage>();
    // A 2x2 image of zeroed pixels, enough to make each system textured.
    const std::uint32_t pixels[4] = {};
    sprite->CreateFromPixels(pixels, 2, 2);
    auto other = std::make_shared<TestSupport::TestImage>();
    other->CreateFromPixels(pixels, 2, 2);

    kpeParticleManager manager;
    auto first = Effect(1.0f, 1.0f);
    first->SetTexture(sprite);
    auto second = Effect(1.0f, 1.0f);
    second->SetTexture(other);
    manager.SpawnSystem(first, 100.0f, 100.0f);
    manager.SpawnSystem(second, 200.0f, 200.0f);
    manager.SpawnSystem(Effect(1.0f, 1.0f), 300.0f, 300.0f);
    // Six steps give the two textured systems live particles. Render must issue one
    // QuadBatchMatrix call per textured system, each covering that system's live count, in spawn
    // order, so the later spawn is drawn last and on top.
    for (int i = 0; i < 6; ++i)
        manager.Update(kStep);
    renderer->Clear();
    Vela::Graphics graphics;
    manager.Render(graphics);
    std::vector<TestSupport::RecordingRenderer::PrimCall> batches;
    for (const auto& prim : renderer->prims) {
        if (prim.prim == TestSupport::RecordingRenderer::Prim::QuadBatchMatrix)
            batches.push_back(prim);
    }
    ASSERT_EQ(batches.size(), 2u) << "the untextured system draws nothing";
    EXPECT_EQ(batches[0].count, first->GetLiveCount());
    EXPECT_EQ(batches[1].count, second->GetLiveCount());
    ASSERT_FALSE(renderer->draws.empty());
    EXPECT_EQ(renderer->draws.front().texture, sprite.get());
    EXPECT_EQ(renderer->draws.back().texture, other.get()) << "the later spawn draws on top";
}
