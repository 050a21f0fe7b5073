// Frames of textured 32 x 32 sprites at 1024 x 768 on Mesa's software
// rasteriser: through the drawing context and the OpenGL renderer (one draw
// call per sprite, and the batch call), against SDL's own batching 2-D
// renderer on an OpenGL context of the same kind drawing the same sprites from
// the same texture. The SDL figure is measured first; the others report their
// speed relative to it ("vs_sdl" above 1 means faster than SDL). Also the
// frame time of a full-screen back render target scaled into the window.
//
// Headless by default (SDL_VIDEODRIVER=offscreen unless set); vertical sync off.
#include "Framework/Random.h"
#include "Platform/Window.h"
#include "Renderer/Renderer/Graphics.h"
#include "Renderer/Renderer/OpenGl/GlImage.h"
#include "Renderer/Renderer/OpenGl/GlWinRenderer.h"
#include "Renderer/Renderer/OsData.h"
#include "Renderer/Renderer/RendererAccess.h"

#include <SDL2/SDL.h>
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

// Seconds per frame of the SDL renderer, by sprite count, for the ratios.
std::map<int, double>& SdlFrameSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

double SecondsPerFrame(benchmark::State& state, double total)
{
    return state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
}

struct SpritePositions {
    explicit SpritePositions(int count)
    {
        SeedRand15(7);
        for (int i = 0; i < count; ++i) {
            x.push_back(static_cast<float>(Rand15() % (kWidth - kSprite)));
            y.push_back(static_cast<float>(Rand15() % (kHeight - kSprite)));
        }
    }
    std::vector<float> x;
    std::vector<float> y;
};

std::vector<std::uint32_t> SpritePixels()
{
    std::vector<std::uint32_t> pixels(kSprite * kSprite);
    for (int r = 0; r < kSprite; ++r)
        for (int c = 0; c < kSprite; ++c)
            pixels[r * kSprite + c] = ((r / 4 + c / 4) & 1) ? 0xFFE04020u : 0x8020A0E0u;
    return pixels;
}

void UseHeadlessVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

void Report(benchmark::State& state, int sprites, double secondsPerFrame)
{
    state.counters["sprites/s"] =
        benchmark::Counter(static_cast<double>(sprites) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    const auto sdl = SdlFrameSeconds().find(sprites);
    if (sdl != SdlFrameSeconds().end() && secondsPerFrame > 0.0)
        state.counters["vs_sdl"] = sdl->second / secondsPerFrame;
}

void BM_SdlRendererSprites(benchmark::State& state)
{
    UseHeadlessVideo();
    const int sprites = static_cast<int>(state.range(0));
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = SDL_CreateWindow("sdl sprites", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        return;
    }
    std::vector<std::uint32_t> pixels = SpritePixels();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSprite, kSprite);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kSprite * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SpritePositions positions(sprites);
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < sprites; ++i) {
            const SDL_FRect where{positions.x[i], positions.y[i], kSprite, kSprite};
            SDL_RenderCopyF(renderer, texture, nullptr, &where);
        }
        SDL_RenderPresent(renderer);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SdlFrameSeconds()[sprites] = SecondsPerFrame(state, total);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    Report(state, sprites, 0.0);
}

// A window with the OpenGL renderer started on it and installed as the process's renderer.
struct GlScene {
    GlScene()
    {
        UseHeadlessVideo();
        Platform::WindowDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.openGl = true;
        window = Platform::CreateWindow(desc, nullptr);
        RendererAccess::SetProvider([r = renderer] { return std::shared_ptr<Renderer>(r); });
        RendererAccess::SetGameSize(kWidth, kHeight);
        OsWinData record;
        record.mWindow = window;
        started = window && renderer->Init(&record, kWidth, kHeight);
        if (!started)
            return;
        renderer->SetViewport(0, 0, kWidth, kHeight);
        renderer->SetVSync(false);
        sprite = renderer->CreateImage();
        const std::vector<std::uint32_t> pixels = SpritePixels();
        sprite->CreateFromPixels(pixels.data(), kSprite, kSprite);
    }
    ~GlScene()
    {
        sprite.reset();
        renderer->Shutdown();
        RendererAccess::SetProvider(nullptr);
        Platform::DestroyWindow(window);
    }

    Platform::HWND window = nullptr;
    std::shared_ptr<GlWinRenderer> renderer = std::make_shared<GlWinRenderer>();
    std::shared_ptr<Image> sprite;
    bool started = false;
};

template <class DrawSprites>
void RunGlSprites(benchmark::State& state, DrawSprites&& draw)
{
    const int sprites = static_cast<int>(state.range(0));
    GlScene scene;
    if (!scene.started) {
        state.SkipWithError("the OpenGL renderer did not start");
        return;
    }
    const SpritePositions positions(sprites);
    Graphics graphics;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.renderer->BeginFrame();
        draw(graphics, *scene.sprite, positions);
        scene.renderer->EndFrame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, sprites, SecondsPerFrame(state, total));
}

void BM_GlSpritesOneCallEach(benchmark::State& state)
{
    RunGlSprites(state, [](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
        for (size_t i = 0; i < positions.x.size(); ++i)
            graphics.DrawImage(&sprite, positions.x[i], positions.y[i]);
    });
}

void BM_GlSpritesOneBatch(benchmark::State& state)
{
    std::vector<ImageBatchEntry> entries;
    RunGlSprites(state, [&entries](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
        entries.resize(positions.x.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i] = ImageBatchEntry();
            entries[i].x = positions.x[i];
            entries[i].y = positions.y[i];
            entries[i].w = kSprite;
            entries[i].h = kSprite;
        }
        graphics.DrawImageBatch(&sprite, entries.data(), static_cast<int>(entries.size()));
    });
}

void BM_GlBackTargetScaledIntoWindow(benchmark::State& state)
{
    GlScene scene;
    if (!scene.started) {
        state.SkipWithError("the OpenGL renderer did not start");
        return;
    }
    const std::shared_ptr<Image> target = scene.renderer->CreateImage();
    if (!target->CreateRenderTarget(kWidth, kHeight)) {
        state.SkipWithError("no render target");
        return;
    }
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kBlending;
    params.width = kWidth;
    params.height = kHeight;
    params.blending = 0;
    for (auto _ : state) {
        scene.renderer->SetRenderTarget(target.get());
        scene.renderer->BeginFrame();
        scene.renderer->FillRect(100, 100, 200, 200, 0xFFFF8000);
        scene.renderer->EndFrame();
        scene.renderer->SetRenderTarget(nullptr);
        scene.renderer->BeginFrame();
        scene.renderer->SetForceLinearFilter(true);
        scene.renderer->DrawImageEx(target.get(), 0, 0, &params);
        scene.renderer->EndFrame();
    }
}

} // namespace

// The SDL runs come first so that the OpenGL runs can report their ratio.
BENCHMARK(BM_SdlRendererSprites)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlSpritesOneCallEach)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlSpritesOneBatch)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlBackTargetScaledIntoWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
