// Frames of textured 32 x 32 (and 48 x 32) sprites at 1024 x 768 on Mesa's software
// rasteriser, paired in one process: SDL's own batching 2-D renderer on one
// OpenGL window against the drawing context and the OpenGL renderer on
// another, drawing the same sprites from the same texture. Every iteration
// draws one finished frame (glFinish after the present) on each side in turn,
// after a warm-up of both, so that both meet the same machine load.
//
// Counters: the milliseconds of wall time and of main-thread CPU per frame of
// each side, and their ratios: "fps_vs_sdl" is SDL's wall time over ours
// (above 1: more finished frames per second than SDL), "cpu_vs_sdl" SDL's
// main-thread CPU over ours (above 1: less main-thread CPU per frame than
// SDL). Our side draws one call per sprite or one batch call, in opaque white
// (SDL's texture is unmodulated); each comparison checks that both sides show
// the same texel of the top sprite before it reports.
//
// Also, paired the same way: one frame of sprites drawn straight into the
// window against the same frame drawn into a full-window back render target
// that is then copied 1:1 into the window ("target_vs_direct" is the wall time
// of the second over the first).
//
// Headless by default (SDL_VIDEODRIVER=offscreen unless set); vertical sync off.
#include "Framework/Random.h"
#include "Platform/Window.h"
#include "Renderer/Renderer/FrameScope.h"
#include "Renderer/Renderer/Graphics.h"
#include "Renderer/Renderer/OpenGl/GlImage.h"
#include "Renderer/Renderer/OpenGl/GlWinRenderer.h"
#include "Renderer/Renderer/OsData.h"
#include "Renderer/Renderer/RendererAccess.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace Vela;

constexpr int kSpriteBenchWidth = 1024;
constexpr int kSpriteBenchHeight = 768;
// Sprites are this tall, and as wide as the comparison says (square by default).
constexpr int kSprite = 32;
constexpr int kWarmFrames = 10;

struct SpritePositions {
    SpritePositions(int count, int width)
    {
        SeedRand15(7);
        for (int i = 0; i < count; ++i) {
            x.push_back(static_cast<float>(Rand15() % (kSpriteBenchWidth - width)));
            y.push_back(static_cast<float>(Rand15() % (kSpriteBenchHeight - kSprite)));
        }
    }
    std::vector<float> x;
    std::vector<float> y;
};

std::vector<std::uint32_t> SpritePixels(int width)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * kSprite);
    for (int r = 0; r < kSprite; ++r)
        for (int c = 0; c < width; ++c)
            pixels[static_cast<std::size_t>(r * width + c)] = ((r / 4 + c / 4) & 1) ? 0xFFE04020u : 0x8020A0E0u;
    return pixels;
}

void UseHeadlessVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall and main-thread CPU seconds summed over the frames of one side.
struct SideTimes {
    template <class Frame>
    void Measure(Frame&& frame)
    {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        frame();
        cpu += ThreadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        ++frames;
    }
    double WallMs() const { return frames ? wall * 1e3 / frames : 0.0; }
    double CpuMs() const { return frames ? cpu * 1e3 / frames : 0.0; }

    double wall = 0.0;
    double cpu = 0.0;
    int frames = 0;
};

// Runs both frames warmed up and then one after the other each iteration.
template <class FrameA, class FrameB>
void RunPaired(benchmark::State& state, SideTimes& a, SideTimes& b, FrameA&& frameA, FrameB&& frameB)
{
    for (int i = 0; i < kWarmFrames; ++i) {
        frameA();
        frameB();
    }
    for (auto _ : state) {
        a.Measure(frameA);
        b.Measure(frameB);
    }
}

// SDL's renderer on an OpenGL window of its own.
struct SdlScene {
    explicit SdlScene(int spriteWidth) : width(spriteWidth)
    {
        UseHeadlessVideo();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        window = SDL_CreateWindow("sdl sprites", 0, 0, kSpriteBenchWidth, kSpriteBenchHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!renderer)
            return;
        const std::vector<std::uint32_t> pixels = SpritePixels(width);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, kSprite);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    ~SdlScene()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }

    void DrawFrame(const SpritePositions& positions)
    {
        DrawSprites(positions);
        SDL_RenderPresent(renderer);
        // SDL's renderer leaves its own context current.
        glFinish();
    }

    // A pixel of the frame drawn before it is presented, so that the drawing is used.
    std::uint32_t Probe(const SpritePositions& positions, int x, int y)
    {
        DrawSprites(positions);
        std::uint32_t pixel = 0;
        const SDL_Rect where{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &where, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(renderer);
        return pixel;
    }

    void DrawSprites(const SpritePositions& positions)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (size_t i = 0; i < positions.x.size(); ++i) {
            const SDL_FRect where{positions.x[i], positions.y[i], static_cast<float>(width), kSprite};
            SDL_RenderCopyF(renderer, texture, nullptr, &where);
        }
    }

    int width;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

// A window with the OpenGL renderer started on it and installed as the process's renderer.
struct GlScene {
    explicit GlScene(int spriteWidth = kSprite)
    {
        UseHeadlessVideo();
        Platform::WindowDesc desc;
        desc.width = kSpriteBenchWidth;
        desc.height = kSpriteBenchHeight;
        desc.openGl = true;
        window = Platform::CreateWindow(desc, nullptr);
        RendererAccess::SetProvider([r = renderer] { return std::shared_ptr<Renderer>(r); });
        RendererAccess::SetGameSize(kSpriteBenchWidth, kSpriteBenchHeight);
        OsWinData record;
        record.mWindow = window;
        started = window && renderer->Init(&record, kSpriteBenchWidth, kSpriteBenchHeight);
        if (!started)
            return;
        // The renderer made its context current on its window: keep both for switching back.
        sdlWindow = SDL_GL_GetCurrentWindow();
        context = SDL_GL_GetCurrentContext();
        renderer->SetViewport(0, 0, kSpriteBenchWidth, kSpriteBenchHeight);
        renderer->SetVSync(false);
        sprite = renderer->CreateImage();
        const std::vector<std::uint32_t> pixels = SpritePixels(spriteWidth);
        sprite->CreateFromPixels(pixels.data(), spriteWidth, kSprite);
    }
    ~GlScene()
    {
        MakeCurrent();
        sprite.reset();
        renderer->Shutdown();
        RendererAccess::SetProvider(nullptr);
        Platform::DestroyWindow(window);
    }

    void MakeCurrent()
    {
        if (SDL_GL_GetCurrentContext() != context)
            SDL_GL_MakeCurrent(sdlWindow, context);
    }

    // One finished frame of what `draw` draws, framed as the game frames its own.
    template <class Draw>
    void DrawFrame(Draw&& draw)
    {
        MakeCurrent();
        FrameScope frame(*renderer);
        draw();
        frame.End();
        glFinish();
    }

    // A pixel of what `draw` draws, read before the frame ends.
    template <class Draw>
    std::uint32_t Probe(Draw&& draw, int x, int y)
    {
        MakeCurrent();
        std::uint32_t pixel = 0;
        FrameScope frame(*renderer);
        draw();
        renderer->ReadFramePixels(x, y, 1, 1, &pixel);
        return pixel;
    }

    Platform::HWND window = nullptr;
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext context = nullptr;
    std::shared_ptr<GlWinRenderer> renderer = std::make_shared<GlWinRenderer>();
    std::shared_ptr<Image> sprite;
    bool started = false;
};

void ReportPair(benchmark::State& state, const char* aName, const SideTimes& a, const char* bName,
                const SideTimes& b)
{
    state.counters[std::string(aName) + "_ms"] = a.WallMs();
    state.counters[std::string(aName) + "_cpu_ms"] = a.CpuMs();
    state.counters[std::string(bName) + "_ms"] = b.WallMs();
    state.counters[std::string(bName) + "_cpu_ms"] = b.CpuMs();
}

template <class DrawSprites>
void RunSpritesAgainstSdl(benchmark::State& state, DrawSprites&& drawSprites)
{
    const int count = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    SdlScene sdl(width);
    if (!sdl.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    GlScene gl(width);
    if (!gl.started) {
        state.SkipWithError("the OpenGL renderer did not start");
        return;
    }
    const SpritePositions positions(count, width);
    // SDL draws its texture unmodulated: ours is modulated by opaque white, the same picture.
    Graphics graphics;
    graphics.SetColor(Color(0xFFFFFFFFu));
    SideTimes sdlTimes;
    SideTimes glTimes;
    const auto draw = [&] { drawSprites(graphics, *gl.sprite, positions); };
    RunPaired(
        state, sdlTimes, glTimes, [&] { sdl.DrawFrame(positions); }, [&] { gl.DrawFrame(draw); });
    // Both drew the same picture: an opaque texel of the last sprite, on top of the others.
    const int px = static_cast<int>(positions.x.back()) + 5;
    const int py = static_cast<int>(positions.y.back()) + 1;
    const std::uint32_t sdlPixel = sdl.Probe(positions, px, py);
    const std::uint32_t glPixel = gl.Probe(draw, px, py);
    const std::uint32_t texel = SpritePixels(width)[static_cast<std::size_t>(width + 5)];
    if (((sdlPixel ^ glPixel) & 0xFFFFFFu) != 0 || ((glPixel ^ texel) & 0xFFFFFFu) != 0) {
        state.SkipWithError("the two sides drew different pictures");
        return;
    }
    ReportPair(state, "sdl", sdlTimes, "gl", glTimes);
    state.counters["fps_vs_sdl"] = glTimes.WallMs() > 0.0 ? sdlTimes.WallMs() / glTimes.WallMs() : 0.0;
    state.counters["cpu_vs_sdl"] = glTimes.CpuMs() > 0.0 ? sdlTimes.CpuMs() / glTimes.CpuMs() : 0.0;
}

void BM_SpritesOneCallEachVsSdl(benchmark::State& state)
{
    RunSpritesAgainstSdl(state, [](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
        for (size_t i = 0; i < positions.x.size(); ++i)
            graphics.DrawImage(&sprite, positions.x[i], positions.y[i]);
    });
}

void BM_SpritesOneBatchVsSdl(benchmark::State& state)
{
    std::vector<ImageBatchEntry> entries;
    RunSpritesAgainstSdl(state, [&entries](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
        entries.resize(positions.x.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i] = ImageBatchEntry();
            entries[i].x = positions.x[i];
            entries[i].y = positions.y[i];
            entries[i].w = static_cast<float>(sprite.GetWidth());
            entries[i].h = static_cast<float>(sprite.GetHeight());
        }
        graphics.DrawImageBatch(&sprite, entries.data(), static_cast<int>(entries.size()));
    });
}

void BM_BackTargetVsDirect(benchmark::State& state)
{
    GlScene scene;
    if (!scene.started) {
        state.SkipWithError("the OpenGL renderer did not start");
        return;
    }
    const std::shared_ptr<Image> target = scene.renderer->CreateImage();
    if (!target->CreateRenderTarget(kSpriteBenchWidth, kSpriteBenchHeight)) {
        state.SkipWithError("no render target");
        return;
    }
    const SpritePositions positions(static_cast<int>(state.range(0)), kSprite);
    Graphics graphics;
    const auto drawSprites = [&] {
        for (size_t i = 0; i < positions.x.size(); ++i)
            graphics.DrawImage(scene.sprite.get(), positions.x[i], positions.y[i]);
    };
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kBlending;
    params.width = kSpriteBenchWidth;
    params.height = kSpriteBenchHeight;
    params.blending = 0;
    SideTimes direct;
    SideTimes throughTarget;
    RunPaired(
        state, direct, throughTarget, [&] { scene.DrawFrame(drawSprites); },
        [&] {
            scene.renderer->SetRenderTarget(target.get());
            {
                FrameScope frame(*scene.renderer);
                drawSprites();
            }
            scene.renderer->SetRenderTarget(nullptr);
            scene.DrawFrame([&] {
                scene.renderer->SetForceLinearFilter(true);
                scene.renderer->DrawImageEx(target.get(), 0, 0, &params);
                scene.renderer->SetForceLinearFilter(false);
            });
        });
    benchmark::DoNotOptimize(scene.Probe(drawSprites, kSpriteBenchWidth / 2, kSpriteBenchHeight / 2));
    ReportPair(state, "direct", direct, "target", throughTarget);
    state.counters["target_vs_direct"] = direct.WallMs() > 0.0 ? throughTarget.WallMs() / direct.WallMs() : 0.0;
}

} // namespace

// Arguments: the number of sprites and their width; 48 x 32 sprites are not square.
BENCHMARK(BM_SpritesOneCallEachVsSdl)
    ->Args({1000, kSprite})
    ->Args({5000, kSprite})
    ->Args({1000, 48})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SpritesOneBatchVsSdl)->Args({1000, kSprite})->Args({5000, kSprite})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackTargetVsDirect)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
