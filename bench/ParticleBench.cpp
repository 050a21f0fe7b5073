// Cost of the particle engine per frame: 100 systems of about 200 live
// particles each, stepped once (1/30 s) and drawn as one batch each. Drawing
// goes to the null renderer, so the figures are the engine's own work: the
// fixed steps and the building of every particle's batch entry.
#include "Renderer/Graphics.h"
#include "Renderer/NullImage.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Scene/Particles/kpeParticleDescription.h"
#include "Scene/Particles/kpeParticleManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// 100 particles a second living 2 s: 200 live once warmed up.
const char kFountain[] = "nEmission = 100\nfLifetime = -1\nfParticleLifeMin = 2\nfParticleLifeMax = 2\n"
                         "fSpread = 1\nfSpeedMin = 1\nfSpeedMax = 2\nfGravityMin = 20\nfGravityMax = 30\n"
                         "fRadialAccelMin = 1\nfRadialAccelMax = 2\nfSizeStart = 0.5\nfSizeEnd = 1\nfSpinEnd = 2\n"
                         "m_colors[0] = 1 1 0 1\nm_colors[1] = 1 0 0 0.5\nm_colors[2] = 0 0 0 0\n"
                         "m_colorsActive = 3\nmbAdditiveBlend = 1\n";

struct Effects {
    Effects()
    {
        renderer = std::make_shared<Vela::NullRenderer>();
        Vela::RendererAccess::SetProvider([r = renderer] { return std::shared_ptr<Vela::Renderer>(r); });
        KPE::TKpeParticleSystemInfo info;
        std::string reason;
        KPE::kpeParticleDescription::Parse(kFountain, info, reason);
        for (int i = 0; i < KPE::kpeParticleManager::kMaxSystems; ++i) {
            auto system = std::make_shared<KPE::kpeParticleSystem>();
            system->SetInfo(info);
            system->SetTexture(sprite);
            manager.SpawnSystem(system, static_cast<float>(i % 10) * 100.0f, static_cast<float>(i / 10) * 70.0f);
        }
        manager.Update(3.0f);
    }
    ~Effects() { Vela::RendererAccess::SetProvider(nullptr); }

    std::shared_ptr<Vela::NullRenderer> renderer;
    std::shared_ptr<Vela::NullImage> sprite = std::make_shared<Vela::NullImage>();
    KPE::kpeParticleManager manager;
    Vela::Graphics graphics;
};

void BM_ParticleFrame(benchmark::State& state)
{
    Effects effects;
    for (auto _ : state) {
        effects.manager.Update(KPE::kpeParticleSystem::kStep);
        effects.manager.Render(effects.graphics);
    }
    state.counters["live"] = static_cast<double>(effects.manager.GetSystem(0)->GetLiveCount());
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticleUpdate(benchmark::State& state)
{
    Effects effects;
    for (auto _ : state)
        effects.manager.Update(KPE::kpeParticleSystem::kStep);
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticleRender(benchmark::State& state)
{
    Effects effects;
    for (auto _ : state)
        effects.manager.Render(effects.graphics);
}
BENCHMARK(BM_ParticleRender)->Unit(benchmark::kMicrosecond);

} // namespace
