// Cost of submitting textured quads through the drawing context to a device:
// state set-up, vertex building, batching and software clipping, measured on
// the recording test renderer (which keeps every device draw in memory; the
// record is emptied every few thousand draws).
//
// The benchmarks do not link the test support library, so its two sources are
// compiled in here.
#include "../tests/Support/RecordingRenderer.cpp"
#include "../tests/Support/TestImage.cpp"

#include "Renderer/Renderer/Graphics.h"
#include "Renderer/Renderer/RendererAccess.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Vela;

struct Scene {
    Scene()
    {
        renderer->Init(nullptr, 1024, 768);
        RendererAccess::SetProvider([r = renderer] { return std::shared_ptr<Renderer>(r); });
        const std::vector<std::uint32_t> pixels(64 * 64, 0xFFFFFFFF);
        image.CreateFromPixels(pixels.data(), 64, 64);
        image.UpdateUVs();
        graphics.SetTranslation(3, 4);
        graphics.SetColor(Color(200, 100, 50, 255));
    }
    ~Scene() { RendererAccess::SetProvider(nullptr); }

    // Keeps the record small enough that its growth does not dominate.
    void Drain()
    {
        if (renderer->draws.size() >= 4096)
            renderer->Clear();
    }

    std::shared_ptr<TestSupport::RecordingRenderer> renderer = std::make_shared<TestSupport::RecordingRenderer>();
    TestSupport::TestImage image;
    Graphics graphics;
};

void BM_DrawImage(benchmark::State& state)
{
    Scene scene;
    if (state.range(0))
        scene.graphics.SetClipRect(100, 100, 400, 300);
    int64_t quads = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(quads % 600);
        scene.graphics.DrawImage(&scene.image, x, 120.0f);
        scene.Drain();
        ++quads;
    }
    state.SetItemsProcessed(quads);
}
BENCHMARK(BM_DrawImage)->Arg(0)->Arg(1)->ArgName("clipped");

void BM_DrawImageTransformed(benchmark::State& state)
{
    Scene scene;
    const Matrix3 turn = Matrix3::MakeRotationDegrees(30.0f);
    int64_t quads = 0;
    for (auto _ : state) {
        scene.graphics.DrawImageTransformed(&scene.image, turn, static_cast<float>(quads % 600), 200.0f);
        scene.Drain();
        ++quads;
    }
    state.SetItemsProcessed(quads);
}
BENCHMARK(BM_DrawImageTransformed);

void BM_DrawImageBatch(benchmark::State& state)
{
    Scene scene;
    const int count = static_cast<int>(state.range(0));
    std::vector<ImageBatchEntry> entries(static_cast<size_t>(count));
    int64_t quads = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            entries[i].x = static_cast<float>(i % 60) * 16.0f;
            entries[i].y = static_cast<float>(i / 60) * 16.0f;
            entries[i].w = entries[i].h = 14.0f;
        }
        scene.graphics.DrawImageBatch(&scene.image, entries.data(), count);
        quads += count;
        scene.Drain();
    }
    state.SetItemsProcessed(quads);
}
BENCHMARK(BM_DrawImageBatch)->Arg(16)->Arg(191)->Arg(400);

} // namespace
