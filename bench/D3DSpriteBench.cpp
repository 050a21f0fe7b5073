// The sprite frames of GlSpriteBench drawn side by side through the OpenGL
// renderer and the Direct3D 9 renderer (the platform's stand-in on the same
// OpenGL driver): textured 32 x 32 sprites at 1024 x 768, one draw call per
// sprite and one batch call. The OpenGL run of each case comes first; the
// Direct3D run reports "vs_gl" (above 1 means faster than OpenGL).
//
// Headless by default (SDL_VIDEODRIVER=offscreen unless set); vertical sync off.
#include "Base/Math/Random.h"
#include "Platform/Window.h"
#include "Renderer/DirectX/D3DRenderer.h"
#include "Renderer/DirectX/RendererModule.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Renderer/OpenGl/GlWinRenderer.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererAccess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace Vela;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprite = 32;

enum Kind { kOpenGl = 0, kDirect3D9 = 1 };
enum Mode { kOneCallEach = 0, kOneBatch = 1 };

// Seconds per OpenGL frame, by mode and sprite count.
std::map<std::pair<int, int>, double>& GlFrameSeconds()
{
    // A function-local static, so it exists before any case runs; it only works because each
    // OpenGL case is registered below ahead of its Direct3D twin with the same mode and sprite
    // count.
    static std::map<std::pair<int, int>, double> seconds;
    return seconds;
}

struct Scene {
    explicit Scene(Kind kind)
    {
        // The 0 keeps an SDL_VIDEODRIVER that is already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        renderer = kind == kOpenGl ? std::shared_ptr<Renderer>(std::make_shared<GlWinRenderer>()) : CreateD3D9Renderer();
        Platform::WindowDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.openGl = true;
        window = Platform::CreateWindow(desc, nullptr);
        RendererAccess::SetProvider([r = renderer] { return r; });
        RendererAccess::SetGameSize(kWidth, kHeight);
        OsWinData record;
        record.mWindow = window;
        // False if the renderer was not made, the window was not made, or Init failed; the
        // destructor still runs and calls Shutdown only when there is a renderer.
        started = renderer && window && renderer->Init(&record, kWidth, kHeight);
        if (!started)
            return;
        renderer->SetViewport(0, 0, kWidth, kHeight);
        renderer->SetVSync(false);
        sprite = renderer->CreateImage();
        std::vector<std::uint32_t> pixels(kSprite * kSprite);
        // Texel (0, 4) gives 0 + 1 = 1, odd, so it takes the first colour; the two colours
        // alternate in 4 x 4 squares.
        for (int r = 0; r < kSprite; ++r)
            for (int c = 0; c < kSprite; ++c)
                pixels[r * kSprite + c] = ((r / 4 + c / 4) & 1) ? 0xFFE04020u : 0x8020A0E0u;
        sprite->CreateFromPixels(pixels.data(), kSprite, kSprite);
    }
    ~Scene()
    {
        // The image goes before the renderer shuts down, and the provider is cleared before the
        // window is destroyed.
        sprite.reset();
        if (renderer)
            renderer->Shutdown();
        RendererAccess::SetProvider(nullptr);
        Platform::DestroyWindow(window);
    }

    Platform::HWND window = nullptr;
    std::shared_ptr<Renderer> renderer;
    std::shared_ptr<Image> sprite;
    bool started = false;
};

void BM_Sprites(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const auto mode = static_cast<Mode>(state.range(1));
    const int sprites = static_cast<int>(state.range(2));
    Scene scene(kind);
    if (!scene.started) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    // Same seed every case, so both renderers draw the same positions for the same sprite count.
    SeedRand15(7);
    std::vector<ImageBatchEntry> entries(static_cast<size_t>(sprites));
    for (ImageBatchEntry& entry : entries) {
        // Rand15() % 992 gives 0 to 991, so a 32-pixel sprite ends at 1023 at most and stays
        // inside the 1024-wide window; rows use 768 - 32 the same way.
        entry.x = static_cast<float>(Rand15() % (kWidth - kSprite));
        entry.y = static_cast<float>(Rand15() % (kHeight - kSprite));
        entry.w = kSprite;
        entry.h = kSprite;
    }
    Graphics graphics;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.renderer->BeginFrame();
        // The batch uses each entry's size; one call per sprite passes only the entry's position.
        if (mode == kOneBatch) {
            graphics.DrawImageBatch(scene.sprite.get(), entries.data(), sprites);
        } else {
            for (const ImageBatchEntry& entry : entries)
                graphics.DrawImage(scene.sprite.get(), entry.x, entry.y);
        }
        scene.renderer->EndFrame();
        // Only BeginFrame through EndFrame is summed; scene setup and position picking are outside
        // the timing.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Guards the division when no iteration ran.
    const double perFrame = state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
    // A rate counter, so the sprites drawn over all iterations are divided by the run's time.
    state.counters["sprites/s"] = benchmark::Counter(static_cast<double>(sprites) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    const std::pair<int, int> key(mode, sprites);
    if (kind == kOpenGl) {
        // The OpenGL case records its frame time and reports no ratio of its own.
        GlFrameSeconds()[key] = perFrame;
        return;
    }
    const auto gl = GlFrameSeconds().find(key);
    // OpenGL seconds over Direct3D seconds: 2.0 ms against 1.6 ms gives 1.25. The counter is left
    // out when no OpenGL case with this key ran first or the frame time is zero.
    if (gl != GlFrameSeconds().end() && perFrame > 0.0)
        state.counters["vs_gl"] = gl->second / perFrame;
}

} // namespace

// Arguments: renderer (0 OpenGL, 1 Direct3D 9), mode (0 one call per sprite, 1 one batch), sprites.
BENCHMARK(BM_Sprites)
    ->ArgNames({"dx9", "batch", "sprites"})
    ->Args({0, 0, 1000})
    ->Args({1, 0, 1000})
    ->Args({0, 1, 1000})
    ->Args({1, 1, 1000})
    ->Args({0, 1, 5000})
    ->Args({1, 1, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
