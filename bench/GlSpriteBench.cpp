// Frames of textured 32 x 32 (and 48 x 32, turned 30 degrees, scaled 1.5
// times) sprites at 1024 x 768 on Mesa's software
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
// the same texel of the top sprite before it reports. Turned and scaled
// sprites are drawn through the drawing context's transform on our side and
// SDL_RenderCopyExF on SDL's, both filtered linearly (as a game scales and
// turns its pictures).
//
// Also paired with SDL: the triangle floor, the same sprites written by hand
// as two triangles each into one vertex array and drawn in one call, with no
// engine around it ("cpu_vs_sdl" there bounds what drawing these sprites as
// triangles can reach on this driver).
//
// Also, paired the same way: one frame of sprites drawn straight into the
// window against the same frame drawn into a full-window back render target
// that is then copied 1:1 into the window ("target_vs_direct" is the wall time
// of the second over the first).
//
// Headless by default (SDL_VIDEODRIVER=offscreen unless set); vertical sync off.
#include "Base/Math/Random.h"
#include "Platform/Window.h"
#include "Renderer/FrameScope.h"
#include "Renderer/Graphics.h"
#include "Renderer/Matrix3.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlWinRenderer.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererAccess.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// How the sprites are drawn: their picture's width (they are kSprite tall),
// the turn (degrees, counter-clockwise on the screen) and the scale.
struct SpriteKind {
    int width = kSprite;
    int degrees = 0;
    float scale = 1.0f;

    bool Transformed() const { return degrees != 0 || scale != 1.0f; }
    float DrawnWidth() const { return static_cast<float>(width) * scale; }
    float DrawnHeight() const { return static_cast<float>(kSprite) * scale; }
    // Our transform: scaled, then turned about the sprite's centre.
    Matrix3 Transform() const
    {
        return Matrix3::MakeScale(scale, scale).Multiply(Matrix3::MakeRotationDegrees(static_cast<float>(degrees)));
    }
    // How far the turned sprite reaches beyond its unturned box, at most.
    float Margin() const
    {
        const float diagonal = std::hypot(DrawnWidth(), DrawnHeight());
        return std::ceil((diagonal - std::min(DrawnWidth(), DrawnHeight())) * 0.5f) + 1.0f;
    }
};

// Top-left corners of the sprites' unturned boxes, all turned sprites inside the window.
struct SpritePositions {
    SpritePositions(int count, const SpriteKind& kind)
    {
        SeedRand15(7);
        const float margin = kind.Transformed() ? kind.Margin() : 0.0f;
        const int spanX = kSpriteBenchWidth - static_cast<int>(std::ceil(kind.DrawnWidth() + 2.0f * margin));
        const int spanY = kSpriteBenchHeight - static_cast<int>(std::ceil(kind.DrawnHeight() + 2.0f * margin));
        for (int i = 0; i < count; ++i) {
            x.push_back(margin + static_cast<float>(Rand15() % spanX));
            y.push_back(margin + static_cast<float>(Rand15() % spanY));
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

// Where both sides of a comparison are read to check that they drew the same
// picture: an opaque texel of the last sprite, on top of the others; for a
// transformed sprite the texel in row 17, column width / 2 - 3, a texel and a
// half from the edges of its 4 x 4 square of the pattern, whichever texel
// next to it a turned pixel takes.
struct SpriteProbe {
    SpriteProbe(const SpriteKind& kind, const SpritePositions& positions)
    {
        x = static_cast<int>(positions.x.back()) + 5;
        y = static_cast<int>(positions.y.back()) + 1;
        std::size_t texelIndex = static_cast<std::size_t>(kind.width + 5);
        if (kind.Transformed()) {
            const VelaVector2 offset = kind.Transform().TransformPoint({-2.5f, 1.5f});
            x = static_cast<int>(positions.x.back() + kind.DrawnWidth() * 0.5f + offset.x);
            y = static_cast<int>(positions.y.back() + kind.DrawnHeight() * 0.5f + offset.y);
            texelIndex = static_cast<std::size_t>((kSprite / 2 + 1) * kind.width + kind.width / 2 - 3);
        }
        texel = SpritePixels(kind.width)[texelIndex];
    }
    // Both pixels show the texel (colour only: the window's alpha is not the picture's).
    bool SameTexel(std::uint32_t a, std::uint32_t b) const
    {
        return ((a ^ texel) & 0xFFFFFFu) == 0 && ((b ^ texel) & 0xFFFFFFu) == 0;
    }

    int x = 0;
    int y = 0;
    std::uint32_t texel = 0;
};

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
    explicit SdlScene(const SpriteKind& spriteKind) : kind(spriteKind), width(spriteKind.width)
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
        if (kind.Transformed())
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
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
        if (kind.Transformed()) {
            // SDL turns clockwise on the screen.
            for (size_t i = 0; i < positions.x.size(); ++i) {
                const SDL_FRect where{positions.x[i], positions.y[i], kind.DrawnWidth(), kind.DrawnHeight()};
                SDL_RenderCopyExF(renderer, texture, nullptr, &where, -kind.degrees, nullptr, SDL_FLIP_NONE);
            }
            return;
        }
        for (size_t i = 0; i < positions.x.size(); ++i) {
            const SDL_FRect where{positions.x[i], positions.y[i], static_cast<float>(width), kSprite};
            SDL_RenderCopyF(renderer, texture, nullptr, &where);
        }
    }

    SpriteKind kind;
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
void RunSpritesAgainstSdl(benchmark::State& state, const SpriteKind& kind, DrawSprites&& drawSprites)
{
    const int count = static_cast<int>(state.range(0));
    const int width = kind.width;
    SdlScene sdl(kind);
    if (!sdl.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    GlScene gl(width);
    if (!gl.started) {
        state.SkipWithError("the OpenGL renderer did not start");
        return;
    }
    const SpritePositions positions(count, kind);
    // SDL draws its texture unmodulated: ours is modulated by opaque white, the same picture.
    Graphics graphics;
    graphics.SetColor(Color(0xFFFFFFFFu));
    SideTimes sdlTimes;
    SideTimes glTimes;
    const auto draw = [&] { drawSprites(graphics, *gl.sprite, positions); };
    RunPaired(
        state, sdlTimes, glTimes, [&] { sdl.DrawFrame(positions); }, [&] { gl.DrawFrame(draw); });
    const SpriteProbe probe(kind, positions);
    const std::uint32_t sdlPixel = sdl.Probe(positions, probe.x, probe.y);
    const std::uint32_t glPixel = gl.Probe(draw, probe.x, probe.y);
    if (!probe.SameTexel(sdlPixel, glPixel)) {
        state.SkipWithError("the two sides drew different pictures");
        return;
    }
    ReportPair(state, "sdl", sdlTimes, "gl", glTimes);
    state.counters["fps_vs_sdl"] = glTimes.WallMs() > 0.0 ? sdlTimes.WallMs() / glTimes.WallMs() : 0.0;
    state.counters["cpu_vs_sdl"] = glTimes.CpuMs() > 0.0 ? sdlTimes.CpuMs() / glTimes.CpuMs() : 0.0;
}

void BM_SpritesOneCallEachVsSdl(benchmark::State& state)
{
    SpriteKind kind;
    kind.width = static_cast<int>(state.range(1));
    RunSpritesAgainstSdl(state, kind, [](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
        for (size_t i = 0; i < positions.x.size(); ++i)
            graphics.DrawImage(&sprite, positions.x[i], positions.y[i]);
    });
}

// 32 x 32 sprites turned (range 1, degrees) and scaled (range 2, tenths),
// each drawn through its own transform.
void BM_TransformedSpritesVsSdl(benchmark::State& state)
{
    SpriteKind kind;
    kind.degrees = static_cast<int>(state.range(1));
    kind.scale = static_cast<float>(state.range(2)) / 10.0f;
    const Matrix3 transform = kind.Transform();
    RunSpritesAgainstSdl(state, kind, [&](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
        graphics.SetLinearFilter(true);
        for (size_t i = 0; i < positions.x.size(); ++i)
            graphics.DrawImageTransformed(&sprite, transform, positions.x[i] + kind.DrawnWidth() * 0.5f,
                                          positions.y[i] + kind.DrawnHeight() * 0.5f);
    });
}

void BM_SpritesOneBatchVsSdl(benchmark::State& state)
{
    std::vector<ImageBatchEntry> entries;
    RunSpritesAgainstSdl(state, SpriteKind(), [&entries](Graphics& graphics, Image& sprite, const SpritePositions& positions) {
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
    const SpritePositions positions(static_cast<int>(state.range(0)), SpriteKind());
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

// The least any engine spends on these sprites when it draws each as two
// triangles through OpenGL 1.x on this driver: all the state set once, and
// each frame only the clear, one vertex array of the sprites' corners
// (position and texture coordinates), one indexed draw and the present. What
// this side reaches against SDL bounds what the drawing context can.
struct TriangleFloorScene {
    explicit TriangleFloorScene(const SpriteKind& spriteKind) : kind(spriteKind)
    {
        UseHeadlessVideo();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("triangle floor", 0, 0, kSpriteBenchWidth, kSpriteBenchHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context)
            return;
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(0);
        glViewport(0, 0, kSpriteBenchWidth, kSpriteBenchHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kSpriteBenchWidth, kSpriteBenchHeight, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const std::vector<std::uint32_t> pixels = SpritePixels(kind.width);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const GLint filter = kind.Transformed() ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kind.width, kSprite, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    ~TriangleFloorScene()
    {
        if (context) {
            SDL_GL_MakeCurrent(window, context);
            glDeleteTextures(1, &texture);
            SDL_GL_DeleteContext(context);
        }
        if (window)
            SDL_DestroyWindow(window);
    }

    void DrawFrame(const SpritePositions& positions)
    {
        DrawSprites(positions);
        SDL_GL_SwapWindow(window);
        glFinish();
    }

    std::uint32_t Probe(const SpritePositions& positions, int x, int y)
    {
        DrawSprites(positions);
        std::uint32_t pixel = 0;
        glReadPixels(x, kSpriteBenchHeight - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
        SDL_GL_SwapWindow(window);
        return pixel;
    }

    void DrawSprites(const SpritePositions& positions)
    {
        SDL_GL_MakeCurrent(window, context);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::size_t count = positions.x.size();
        const Matrix3 transform = kind.Transform();
        const float hw = static_cast<float>(kind.width) * 0.5f;
        const float hh = static_cast<float>(kSprite) * 0.5f;
        const Corner corners[4] = {{-hw, -hh, 0.0f, 0.0f}, {hw, -hh, 1.0f, 0.0f}, {hw, hh, 1.0f, 1.0f}, {-hw, hh, 0.0f, 1.0f}};
        vertices.resize(count * 4);
        indices.resize(count * 6);
        for (std::size_t i = 0; i < count; ++i) {
            const float cx = positions.x[i] + kind.DrawnWidth() * 0.5f;
            const float cy = positions.y[i] + kind.DrawnHeight() * 0.5f;
            for (int c = 0; c < 4; ++c) {
                const VelaVector2 p = kind.Transformed() ? transform.TransformPoint({corners[c].x, corners[c].y})
                                                         : VelaVector2{corners[c].x, corners[c].y};
                vertices[i * 4 + static_cast<std::size_t>(c)] = {cx + p.x, cy + p.y, corners[c].u, corners[c].v};
            }
            const auto base = static_cast<GLushort>(i * 4);
            const GLushort quad[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 3),
                                      static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                      static_cast<GLushort>(base + 3)};
            std::copy(std::begin(quad), std::end(quad), indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
        }
        glVertexPointer(2, GL_FLOAT, sizeof(Corner), &vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &vertices[0].u);
        glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(vertices.size() - 1),
                            static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    }

    struct Corner {
        float x;
        float y;
        float u;
        float v;
    };
    SpriteKind kind;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint texture = 0;
    std::vector<Corner> vertices;
    std::vector<GLushort> indices;
};

// Range 0: the number of sprites; 1: their width; 2: the turn in degrees.
void BM_TriangleFloorVsSdl(benchmark::State& state)
{
    SpriteKind kind;
    kind.width = static_cast<int>(state.range(1));
    kind.degrees = static_cast<int>(state.range(2));
    SdlScene sdl(kind);
    if (!sdl.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    TriangleFloorScene floor(kind);
    if (!floor.context) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const SpritePositions positions(static_cast<int>(state.range(0)), kind);
    SideTimes sdlTimes;
    SideTimes floorTimes;
    RunPaired(
        state, sdlTimes, floorTimes, [&] { sdl.DrawFrame(positions); }, [&] { floor.DrawFrame(positions); });
    const SpriteProbe probe(kind, positions);
    if (!probe.SameTexel(sdl.Probe(positions, probe.x, probe.y), floor.Probe(positions, probe.x, probe.y))) {
        state.SkipWithError("the two sides drew different pictures");
        return;
    }
    ReportPair(state, "sdl", sdlTimes, "floor", floorTimes);
    state.counters["fps_vs_sdl"] = floorTimes.WallMs() > 0.0 ? sdlTimes.WallMs() / floorTimes.WallMs() : 0.0;
    state.counters["cpu_vs_sdl"] = floorTimes.CpuMs() > 0.0 ? sdlTimes.CpuMs() / floorTimes.CpuMs() : 0.0;
}

} // namespace

// Arguments: the number of sprites and their width; 48 x 32 sprites are not square.
BENCHMARK(BM_SpritesOneCallEachVsSdl)
    ->Args({1000, kSprite})
    ->Args({5000, kSprite})
    ->Args({1000, 48})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Arguments: the number of sprites, the turn in degrees and the scale in tenths.
BENCHMARK(BM_TransformedSpritesVsSdl)
    ->Args({1000, 30, 10})
    ->Args({1000, 0, 15})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SpritesOneBatchVsSdl)->Args({1000, kSprite})->Args({5000, kSprite})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TriangleFloorVsSdl)->Args({1000, 48, 0})->Args({1000, kSprite, 30})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackTargetVsDirect)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
