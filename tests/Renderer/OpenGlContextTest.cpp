// Starting the OpenGL renderer: the context on a platform window, drivers
// that lack what the renderer needs, vertical sync, frames, the device's
// state cache, texture limits, uploads and deletions across threads, and the
// same frame in a real X window under Xvfb.
#include "Base/Log.h"
#include "Base/Math/Matrix4x4.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Renderer/ImageFiles/PixelBudget.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererSelection.h"
#include "Support/GlTestWindow.h"
#include "Support/ImageEncoders.h"
#include "Support/MountedScratchFolder.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

using namespace Vela;
using TestSupport::GlTestWindow;
using TestSupport::MessageBoxLog;

namespace {

const char* const kDriversText =
    "OpenGL drivers on your desktop are not up to date. Please update your graphics card drivers.";

TEST(GlContext, StartsOnAnOpenGlWindowAndReportsTheDriver)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    EXPECT_EQ(r.GetApiKind(), kApiOpenGL);
    EXPECT_TRUE(r.SupportsRenderTargets());
    EXPECT_TRUE(r.SupportsNonPow2Textures());
    EXPECT_GE(r.GetMaxTextureSize(), 1024);
    EXPECT_GE(r.GetStageCount(), 2);
    EXPECT_LE(r.GetStageCount(), GlRenderer::kMaxStages);
    EXPECT_TRUE(r.HasExtension("gl_arb_multitexture"));
    EXPECT_FALSE(r.HasExtension("GL_ARB_multi"));
    EXPECT_FALSE(r.HasExtension(nullptr));
}

TEST(GlContext, RefusesWindowRecordsThatCannotCarryAContext)
{
    MessageBoxLog boxes;
    struct OtherData : OsData {};
    OtherData other;
    OsWinData empty;
    OsWinData dangling;
    dangling.mWindow = reinterpret_cast<void*>(std::uintptr_t{0x1234});
    Platform::WindowDesc desc;
    desc.openGl = false;
    OsWinData plain;
    plain.mWindow = Platform::CreateWindow(desc, nullptr);
    ASSERT_NE(plain.mWindow, nullptr);
    OsData* const records[] = {nullptr, &other, &empty, &dangling, &plain};
    for (OsData* record : records) {
        GlWinRenderer renderer;
        EXPECT_FALSE(renderer.Init(record, 64, 48));
        EXPECT_TRUE(renderer.Shutdown());
        EXPECT_TRUE(renderer.Shutdown()) << "safe twice";
        EXPECT_FALSE(renderer.BeginFrame()) << "no frames without a context";
    }
    EXPECT_TRUE(boxes.Texts().empty());
    Platform::DestroyWindow(static_cast<Platform::HWND>(plain.mWindow));
}

// The program's main loop closes its window before the renderer shuts down:
// the context then goes without an attempt to make it current on a window
// that no longer exists (which could only fail, with an error line).
TEST(GlContext, ShutdownAfterTheWindowIsGoneReportsNothing)
{
    Platform::WindowDesc desc;
    desc.openGl = true;
    OsWinData window;
    window.mWindow = Platform::CreateWindow(desc, nullptr);
    ASSERT_NE(window.mWindow, nullptr);
    GlWinRenderer renderer;
    ASSERT_TRUE(renderer.Init(&window, 64, 48));
    Platform::DestroyWindow(static_cast<Platform::HWND>(window.mWindow));
    int errors = 0;
    Platform::SetPlatformLogSink([&errors](const char*, int, const char*, int level, const char*) {
        if (level == Platform::PlatformLogError)
            ++errors;
    });
    EXPECT_TRUE(renderer.Shutdown());
    Platform::SetPlatformLogSink(nullptr);
    EXPECT_EQ(errors, 0);
}

TEST(GlContext, DriverLackingWhatTheRendererNeedsFailsWithOneMessage)
{
    struct Case {
        const char* name;
        GlWinRenderer::DriverMask mask;
        bool starts;
        const char* message;
    };
    const Case cases[] = {
        {"no multitexture", {{"GL_ARB_multitexture"}, {}, 0}, false, "GL_ARB_multitexture extension was not found"},
        {"no framebuffer objects", {{}, {"glGenFramebuffersEXT"}, 0}, false, kDriversText},
        {"no blend colour", {{}, {"glBlendColorEXT"}, 0}, false, kDriversText},
        {"only the older unit selector", {{}, {"glClientActiveTexture"}, 0}, true, nullptr},
        {"no unit selector at all", {{}, {"glClientActiveTexture", "glClientActiveTextureARB"}, 0}, false,
         kDriversText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxLog boxes;
        GlTestWindow gl(16, 16, c.mask);
        EXPECT_EQ(gl.Started(), c.starts);
        if (c.message) {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0], c.message);
        } else {
            EXPECT_TRUE(boxes.Texts().empty());
        }
    }
}

TEST(GlContext, ImagesAndTexturesWithoutTheRendererFailQuietly)
{
    auto image = std::make_shared<GlImage>();
    image->SetSelf(image);
    EXPECT_FALSE(image->LoadFromFile("any.png", nullptr));
    EXPECT_FALSE(image->CreateRenderTarget(16, 16));
    const std::uint32_t pixel = 0xFFFFFFFF;
    EXPECT_FALSE(image->CreateFromPixels(&pixel, 1, 1));
    auto texture = std::make_shared<GlTexture>();
    texture->SetSelf(texture);
    EXPECT_TRUE(texture->MakeBlank(4, 4));
    EXPECT_FALSE(texture->Upload()) << "no context, the pixels wait";
    EXPECT_TRUE(texture->HasPixels());
}

TEST(GlContext, SelectionFallsBackWhenTheOpenGlRendererCannotStart)
{
    MessageBoxLog boxes;
    RendererFactoryTable table;
    table.Register(RendererKind::OpenGL, [] {
        auto renderer = std::make_shared<GlWinRenderer>();
        renderer->SetDriverMask({{"GL_ARB_multitexture"}, {}, 0});
        return renderer;
    });
    Platform::WindowDesc desc;
    desc.openGl = true;
    OsWinData window;
    window.mWindow = Platform::CreateWindow(desc, nullptr);
    RendererSelection selection(table, RendererOrderFromArguments({"-gl"}));
    std::shared_ptr<Renderer> started = selection.Start(selection.Create(), &window, 64, 48);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(selection.GetKind(), RendererKind::Null);
    EXPECT_EQ(started->GetApiKind(), kApiNone);
    Platform::DestroyWindow(static_cast<Platform::HWND>(window.mWindow));
}

TEST(GlContext, StartsAsAFallbackWhileAnotherRendererIsStillTheCurrentOne)
{
    TestSupport::InstalledRenderer<NullRenderer> previous;
    Platform::WindowDesc desc;
    desc.openGl = true;
    desc.width = 64;
    desc.height = 48;
    OsWinData window;
    window.mWindow = Platform::CreateWindow(desc, nullptr);
    auto renderer = std::make_shared<GlWinRenderer>();
    ASSERT_TRUE(renderer->Init(&window, 64, 48));
    EXPECT_NE(renderer->GetReadbackFramebuffer()->GetName(), 0u);
    auto texture = std::dynamic_pointer_cast<GlTexture>(renderer->CreateTexture());
    ASSERT_TRUE(texture->MakeBlank(2, 2));
    ASSERT_TRUE(texture->Upload());
    std::uint32_t pixels[4] = {1, 1, 1, 1};
    ASSERT_TRUE(texture->ReadPixels(0, 0, 2, 2, pixels));
    EXPECT_EQ(pixels[3], 0u);
    ASSERT_TRUE(renderer->BeginFrame());
    auto empty = std::dynamic_pointer_cast<GlImage>(renderer->CreateImage());
    empty->SetPixelSize(32, 32);
    empty->SetUVs(Quad(0, 0, 1, 1));
    renderer->DrawImage(empty.get(), 0, 0, 0xFFFFFFFF);
    std::uint32_t corner = 0;
    ASSERT_TRUE(renderer->ReadFramePixels(0, 0, 1, 1, &corner));
    EXPECT_EQ(corner & 0xFFFFFFu, 0x00FF00u) << "the missing-texture checkerboard";
    renderer->EndFrame();
    texture.reset();
    renderer->Shutdown();
    Platform::DestroyWindow(static_cast<Platform::HWND>(window.mWindow));
}

TEST(GlContext, RegisteredFactoryMakesTheOpenGlRendererForTheGlWord)
{
    GlWinRenderer::RegisterFactory();
    ASSERT_TRUE(GetRendererFactories().Has(RendererKind::OpenGL));
    RendererSelection selection(GetRendererFactories(), RendererOrderFromArguments({"-gl"}));
    std::shared_ptr<Renderer> renderer = selection.Create();
    EXPECT_EQ(selection.GetKind(), RendererKind::OpenGL);
    EXPECT_NE(std::dynamic_pointer_cast<GlWinRenderer>(renderer), nullptr);
    GetRendererFactories().Unregister(RendererKind::OpenGL);
}

TEST(GlContext, VerticalSyncFollowsTheSwapInterval)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    const bool on = r.SetVSync(true);
    EXPECT_EQ(on, r.GetSwapInterval() != 0);
    EXPECT_EQ(r.GetVSync(), on);
    EXPECT_FALSE(r.SetVSync(false));
    EXPECT_EQ(r.GetSwapInterval(), 0);
    EXPECT_FALSE(r.GetVSync());
}

TEST(GlContext, FramesDoNotNest)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    EXPECT_FALSE(r.EndFrame());
    ASSERT_TRUE(r.BeginFrame());
    EXPECT_FALSE(r.BeginFrame());
    EXPECT_TRUE(r.EndFrame());
    EXPECT_FALSE(r.EndFrame());
}

// Under the off-screen video driver the window is a pixel buffer, whose swap
// does nothing: unless the frame end hands the commands to the driver, Mesa
// queues every frame's draws and the process grows by tens of kilobytes a
// frame here (hundreds of megabytes over a shift of the game). The driver
// allocates on the drawing thread, so the main heap's bytes in use show it.
TEST(GlContext, FramesOffScreenLeaveNothingQueuedInTheDriver)
{
    GlTestWindow gl(320, 240);
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    const auto drawFrames = [&r](int count) {
        for (int frame = 0; frame < count; ++frame) {
            ASSERT_TRUE(r.BeginFrame());
            for (int i = 0; i < 24; ++i) {
                r.FillRect(static_cast<float>(i * 7), static_cast<float>(i * 5), 160.0f, 120.0f,
                           0xFF000000u | static_cast<std::uint32_t>(frame * 977 + i * 131));
                r.DrawLine(0.0f, static_cast<float>(i), 319.0f, static_cast<float>(239 - i), 0xFFFFFFFF);
            }
            ASSERT_TRUE(r.EndFrame());
        }
    };
    // The driver's caches and its scenes in flight settle first.
    drawFrames(60);
    const std::size_t settled = mallinfo2().uordblks;
    if (settled == 0)
        GTEST_SKIP() << "the allocator keeps no count of the bytes in use (a sanitizer's)";
    drawFrames(600);
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, settled + (std::size_t{6} << 20))
        << "the heap grew from " << settled << " to " << after << " bytes in 600 frames";
}

TEST(GlContext, StateCacheAnswersWhatWasSetAndFrameStartRestoresBlending)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    int source = -1;
    int destination = -1;
    r.SetBlendFunc(kBlendSrcAlpha, kBlendOne);
    r.GetBlendFunc(&source, &destination);
    EXPECT_EQ(source, kBlendSrcAlpha);
    EXPECT_EQ(destination, kBlendOne);
    r.SetBlendFunc(12, 0);
    r.GetBlendFunc(&source, &destination);
    EXPECT_EQ(destination, kBlendOne) << "an index above 11 changes nothing";
    ASSERT_TRUE(r.BeginFrame());
    r.GetBlendFunc(&source, &destination);
    EXPECT_EQ(source, kBlendSrcAlpha);
    EXPECT_EQ(destination, kBlendInvSrcAlpha);
    EXPECT_FALSE(r.SetTextureStage(GlRenderer::kMaxStages));
    EXPECT_TRUE(r.SetTextureStage(1));
    EXPECT_TRUE(r.SetTextureStage(0));
    for (int mode : {kFillLines, kFillPoints, kFillSolid}) {
        r.SetFillMode(mode);
        EXPECT_EQ(r.GetFillMode(), mode);
    }
    r.SetBlendColor(0x80402010);
    EXPECT_EQ(r.GetBlendColor(), 0x80402010u);
    r.EndFrame();
}

// A texture bind answers for its own GL error only: one left pending by an
// earlier call does not stop it, and one it causes itself (here the name was
// made a 1-D texture behind the renderer's back) is reported and consumed,
// the stage keeping the texture it had: the translucent picture drawn next is
// still blended, not drawn as if it were the opaque one whose bind failed.
// Installing a projection leaves whatever matrix mode was selected.
TEST(GlContext, TextureBindsAnswerForTheirOwnErrorsAndProjectionsKeepTheMatrixMode)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    const auto make = [&r](std::uint32_t argb) {
        auto image = r.CreateImage();
        EXPECT_TRUE(image->CreateFromPixels(&argb, 1, 1));
        return image;
    };
    // Half-covering red over the black of a cleared frame.
    const std::shared_ptr<Image> red = make(0x80FF0000u);
    const std::uint32_t blendedRed = 0x800000u;
    const std::shared_ptr<Image> green = make(0xFF00FF00u);
    DrawParams square;
    square.flags = DrawParams::kWidth | DrawParams::kHeight;
    square.width = 8;
    square.height = 8;
    ASSERT_TRUE(r.BeginFrame());
    // Both uploaded (an upload binds on its own), green bound.
    r.SetTexture(red.get());
    r.SetTexture(green.get());
    HeldLogLines lines;
    {
        const LogHold hold(lines);
        glEnable(0xFFFF);
        r.DrawImageEx(red.get(), 0, 0, &square);
        EXPECT_LE(TestSupport::ColorDistance(gl.Rgb(4, 4), blendedRed), 2) << std::hex << gl.Rgb(4, 4);
    }
    EXPECT_TRUE(lines.empty()) << lines.front().mText;

    GLuint name = dynamic_cast<GlImage&>(*green).GetGlTexture()->GetName();
    ASSERT_NE(name, 0u);
    glDeleteTextures(1, &name);
    glBindTexture(GL_TEXTURE_1D, name);
    glBindTexture(GL_TEXTURE_1D, 0);
    {
        const LogHold hold(lines);
        r.SetTexture(green.get());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the bind's error is read";
        r.DrawImageEx(red.get(), 10, 0, &square);
        EXPECT_LE(TestSupport::ColorDistance(gl.Rgb(14, 4), blendedRed), 2) << std::hex << gl.Rgb(14, 4);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mLevel, LogWarning);
    EXPECT_NE(lines[0].mText.find("OpenGL error 0x0502"), std::string::npos) << lines[0].mText;
    r.EndFrame();

    glMatrixMode(GL_TEXTURE);
    const Matrix4x4 projection = Matrix4x4::MakeScale(2.0f, 3.0f, 1.0f);
    r.SetProjectionMatrix(&projection);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    GLfloat loaded[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, loaded);
    EXPECT_EQ(std::memcmp(loaded, projection.m, sizeof loaded), 0);
    glMatrixMode(GL_MODELVIEW);
}

// An error an earlier call left pending is not read as a bind's own on the
// paths that bind by name: a picture uploaded at its first draw shows its own
// colour, not the checkerboard of an upload taken for failed, and a stage
// that DisableStagesFrom unbinds is unbound in the renderer's record as in GL,
// so that binding its texture again reaches GL. Neither logs a GL error.
TEST(GlContext, BindsByNameAnswerForTheirOwnErrorsOnly)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    ASSERT_GE(r.GetStageCount(), 2);
    const std::uint32_t green = 0xFF00FF00u;
    const std::shared_ptr<Image> image = r.CreateImage();
    ASSERT_TRUE(image->CreateFromPixels(&green, 1, 1));
    GlTexture* texture = dynamic_cast<GlImage&>(*image).GetGlTexture();
    ASSERT_FALSE(texture->IsRealized());
    DrawParams square;
    square.flags = DrawParams::kWidth | DrawParams::kHeight;
    square.width = 8;
    square.height = 8;
    HeldLogLines lines;
    const auto boundOnStage = [&r](int stage) {
        EXPECT_TRUE(r.SetTextureStage(stage));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return bound;
    };
    ASSERT_TRUE(r.BeginFrame());
    {
        const LogHold hold(lines);
        glEnable(0xFFFF);
        r.DrawImageEx(image.get(), 0, 0, &square);
        EXPECT_EQ(gl.Rgb(4, 4), 0x00FF00u) << std::hex << gl.Rgb(4, 4);
        EXPECT_TRUE(texture->IsRealized());

        ASSERT_TRUE(r.SetTextureStage(1));
        r.SetTexture(image.get());
        ASSERT_TRUE(r.SetTextureStage(0));
        glEnable(0xFFFF);
        r.DisableStagesFrom(1);
        EXPECT_EQ(boundOnStage(1), 0);
        r.SetTexture(image.get());
        EXPECT_EQ(boundOnStage(1), static_cast<GLint>(texture->GetName())) << "the stage's record parted from GL";
        r.SetTexture(nullptr);
        ASSERT_TRUE(r.SetTextureStage(0));
    }
    r.EndFrame();
    EXPECT_TRUE(lines.empty()) << lines.front().mText;
}

// Writes a PNG of w x h opaque pixels into the mounted folder.
void WritePng(TestSupport::MountedScratchFolder& folder, const std::string& name, int w, int h)
{
    TestSupport::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.rows.assign(static_cast<size_t>(w) * h * 4, 0xFF);
    folder.Write(name, TestSupport::EncodePng(spec));
}

// A driver, or one without support for textures of other sides.
GlWinRenderer::DriverMask PowerOfTwoDriver(bool powersOfTwoOnly)
{
    GlWinRenderer::DriverMask mask;
    if (powersOfTwoOnly)
        mask.extensions = {"GL_ARB_texture_non_power_of_two"};
    return mask;
}

TEST(GlContext, TexturesArePaddedToPowersOfTwoOnlyWithoutDriverSupport)
{
    TestSupport::MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    WritePng(folder, "wide.png", 300, 200);
    for (bool support : {true, false}) {
        SCOPED_TRACE(support);
        GlTestWindow gl(16, 16, PowerOfTwoDriver(!support));
        ASSERT_TRUE(gl.Started());
        auto image = std::dynamic_pointer_cast<GlImage>(gl.Renderer().CreateImage());
        ASSERT_TRUE(image->LoadFromFile("wide.png", nullptr));
        EXPECT_EQ(image->GetPixelWidth(), 300);
        EXPECT_EQ(image->GetTexture()->GetWidth(), support ? 300 : 512);
        EXPECT_EQ(image->GetTexture()->GetHeight(), support ? 200 : 256);
        EXPECT_FLOAT_EQ(image->GetUVs()->c[2].x, support ? 1.0f : 300.0f / 512.0f);
        // Queued for upload at the end of the next frame.
        EXPECT_EQ(gl.Renderer().GetPendingUploadCount(), 1);
        ASSERT_TRUE(gl.Renderer().BeginFrame());
        ASSERT_TRUE(gl.Renderer().EndFrame());
        EXPECT_TRUE(image->GetTexture()->IsRealized());
        EXPECT_EQ(gl.Renderer().GetPendingUploadCount(), 0);
    }
}

// A picture's share of the budget of decoded pictures stays with the texture
// that keeps it, after its upload has freed the CPU pixels (the device holds
// them then), and goes back when the texture goes; a texture padded to powers
// of two holds its true size; an atlas texture read from a file keeps its
// share the same way.
TEST(GlContext, TexturesKeepTheirPicturesShareOfTheBudgetUntilTheyGo)
{
    TestSupport::MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    WritePng(folder, "wide.png", 300, 200);
    const std::size_t picture = 300 * 200 * 4;
    for (bool support : {true, false}) {
        SCOPED_TRACE(support);
        GlTestWindow gl(16, 16, PowerOfTwoDriver(!support));
        ASSERT_TRUE(gl.Started());
        const std::size_t before = PixelBudget::HeldBytes();
        const std::size_t texture = support ? picture : 512 * 256 * 4;
        std::shared_ptr<Image> image = gl.Renderer().CreateImage();
        ASSERT_TRUE(image->LoadFromFile("wide.png", nullptr));
        EXPECT_EQ(PixelBudget::HeldBytes(), before + texture);
        // Atlas textures take only the sizes the driver takes whole.
        auto atlas = std::dynamic_pointer_cast<GlTexture>(gl.Renderer().CreateTexture());
        const std::size_t atlasShare = support ? picture : 0;
        EXPECT_EQ(atlas->Load("wide", 0, 0, 0), support);
        EXPECT_EQ(PixelBudget::HeldBytes(), before + texture + atlasShare);
        ASSERT_TRUE(gl.Renderer().BeginFrame());
        ASSERT_TRUE(gl.Renderer().EndFrame());
        ASSERT_TRUE(image->GetTexture()->IsRealized());
        EXPECT_EQ(PixelBudget::HeldBytes(), before + texture + atlasShare);
        image.reset();
        EXPECT_EQ(PixelBudget::HeldBytes(), before + atlasShare);
        atlas.reset();
        EXPECT_EQ(PixelBudget::HeldBytes(), before);
    }
}

TEST(GlContext, ImagesLargerThanTheMaximumTextureShowTheCheckerboard)
{
    TestSupport::MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    WritePng(folder, "huge.png", 100, 40);
    GlWinRenderer::DriverMask mask;
    mask.maxTextureSize = 64;
    GlTestWindow gl(64, 48, mask);
    ASSERT_TRUE(gl.Started());
    auto image = std::dynamic_pointer_cast<GlImage>(gl.Renderer().CreateImage());
    EXPECT_FALSE(image->LoadFromFile("huge.png", nullptr));
    EXPECT_EQ(image->GetPixelWidth(), 32);
    EXPECT_FALSE(image->LoadFromFile("missing.png", nullptr));
    auto texture = std::dynamic_pointer_cast<GlTexture>(gl.Renderer().CreateTexture());
    EXPECT_FALSE(texture->MakeBlank(128, 16));
    auto target = std::dynamic_pointer_cast<GlImage>(gl.Renderer().CreateImage());
    EXPECT_FALSE(target->CreateRenderTarget(0, 16));
    ASSERT_TRUE(gl.Renderer().BeginFrame());
    gl.Renderer().DrawImage(image.get(), 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(gl.Rgb(0, 0), 0x0000FFu);
    EXPECT_EQ(gl.Rgb(1, 0), 0xFF0000u);
    gl.Renderer().EndFrame();
}

TEST(GlContext, TextureReleasedOnAnotherThreadIsDeletedAtTheNextFrameEnd)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    auto texture = std::dynamic_pointer_cast<GlTexture>(gl.Renderer().CreateTexture());
    ASSERT_TRUE(texture->MakeBlank(4, 4));
    ASSERT_TRUE(texture->Upload());
    std::thread loader([&] {
        EXPECT_FALSE(gl.Renderer().HasCurrentContext());
        texture->ReleaseAll();
    });
    loader.join();
    EXPECT_EQ(texture->GetName(), 0u);
    EXPECT_EQ(gl.Renderer().GetDeferredDeleteCount(), 1);
    ASSERT_TRUE(gl.Renderer().BeginFrame());
    ASSERT_TRUE(gl.Renderer().EndFrame());
    EXPECT_EQ(gl.Renderer().GetDeferredDeleteCount(), 0);
}

// The renderer's count of the texture names it holds on the device, and of
// their bytes, follows uploads, render targets made again, releases on the
// loading thread (still held until the frame end deletes them) and the last
// holder letting go: afterwards both are back where they started.
TEST(GlContext, LiveTexturesAndTheirBytesReturnToTheirStartWhenEveryHolderLetsGo)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    GlWinRenderer& r = gl.Renderer();
    const int startCount = r.GetLiveTextureCount();
    const std::size_t startBytes = r.GetLiveTextureBytes();
    EXPECT_GE(startCount, 1) << "the checkerboard";

    auto small = std::dynamic_pointer_cast<GlTexture>(r.CreateTexture());
    auto large = std::dynamic_pointer_cast<GlTexture>(r.CreateTexture());
    ASSERT_TRUE(small->MakeBlank(8, 4));
    ASSERT_TRUE(large->MakeBlank(16, 16));
    EXPECT_EQ(r.GetLiveTextureCount(), startCount) << "pixels waiting for upload hold no name";
    ASSERT_TRUE(small->Upload());
    ASSERT_TRUE(large->Upload());
    EXPECT_EQ(r.GetLiveTextureCount(), startCount + 2);
    EXPECT_EQ(r.GetLiveTextureBytes(), startBytes + (8 * 4 + 16 * 16) * 4);

    auto target = std::dynamic_pointer_cast<GlImage>(r.CreateImage());
    ASSERT_TRUE(target->CreateRenderTarget(20, 10));
    const std::size_t targetBytes =
        static_cast<std::size_t>(target->GetGlTexture()->GetWidth()) * target->GetGlTexture()->GetHeight() * 4;
    ASSERT_TRUE(target->CreateRenderTarget(20, 10));
    EXPECT_EQ(r.GetLiveTextureCount(), startCount + 3) << "a render target made again deletes its old texture";
    EXPECT_EQ(r.GetLiveTextureBytes(), startBytes + (8 * 4 + 16 * 16) * 4 + targetBytes);

    std::thread loader([&small] { small->ReleaseAll(); });
    loader.join();
    EXPECT_EQ(r.GetLiveTextureCount(), startCount + 3) << "deleted only at the frame end";
    ASSERT_TRUE(r.BeginFrame());
    ASSERT_TRUE(r.EndFrame());
    EXPECT_EQ(r.GetLiveTextureCount(), startCount + 2);

    large.reset();
    target.reset();
    EXPECT_EQ(r.GetLiveTextureCount(), startCount);
    EXPECT_EQ(r.GetLiveTextureBytes(), startBytes);
}

TEST(GlContext, UnsupportedTexelFormatsAreNotUploadedOrReadBack)
{
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    // A texture whose pixels claim RGB555, which OpenGL has no upload for.
    struct Rgb555Texture : GlTexture {
        void Claim() { mType = TextureRgb555; }
    };
    auto texture = std::make_shared<Rgb555Texture>();
    texture->SetSelf(texture);
    ASSERT_TRUE(texture->MakeBlank(4, 4));
    texture->Claim();
    EXPECT_FALSE(texture->Upload());
    EXPECT_FALSE(texture->IsRealized());
    std::uint32_t out = 0;
    EXPECT_FALSE(texture->ReadPixels(0, 0, 1, 1, &out));
}

// The frame both runs draw: a few rectangles, a line and a scaled texture.
std::vector<std::uint32_t> DrawReferenceFrame(GlTestWindow& gl)
{
    GlWinRenderer& r = gl.Renderer();
    auto image = std::dynamic_pointer_cast<GlImage>(r.CreateImage());
    const std::uint32_t texels[4] = {0xFFFF8000, 0xFF0080FF, 0xFF80FF00, 0xFFFFFFFF};
    image->CreateFromPixels(texels, 2, 2);
    if (!r.BeginFrame())
        return {};
    r.FillRect(4, 4, 30, 20, 0xFFFF0000);
    r.FillRect(20, 10, 30, 20, 0x8000FF00);
    r.DrawLine(2.0f, 40.5f, 60.0f, 40.5f, 0xFFFFFFFF);
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight;
    params.width = 12;
    params.height = 12;
    r.DrawImageEx(image.get(), 50, 2, &params);
    std::vector<std::uint32_t> frame = gl.Frame();
    r.EndFrame();
    return frame;
}

// Run inside Xvfb by the test below: draws the reference frame into a real X
// window and writes its pixels to the file named by the environment.
TEST(GlContext, XvfbChildWritesTheReferenceFrame)
{
    const char* out = std::getenv("CORVELLE_GL_FRAME_OUT");
    if (!out)
        GTEST_SKIP() << "started by XvfbWindowShowsTheSameFrameAsOffscreen only";
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    const std::vector<std::uint32_t> frame = DrawReferenceFrame(gl);
    ASSERT_FALSE(frame.empty());
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size() * 4));
}

bool FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

TEST(GlContext, XvfbWindowShowsTheSameFrameAsOffscreen)
{
    if (!FindOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    GlTestWindow gl;
    ASSERT_TRUE(gl.Started());
    const std::vector<std::uint32_t> offscreen = DrawReferenceFrame(gl);
    ASSERT_FALSE(offscreen.empty());

    TestSupport::ScratchFolder folder;
    const std::string outPath = folder.PathOf("frame.raw");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    std::vector<std::string> args = {"xvfb-run", "-a", self, "--gtest_filter=GlContext.XvfbChildWritesTheReferenceFrame"};
    std::vector<std::string> env = {"CORVELLE_GL_FRAME_OUT=" + outPath, "SDL_VIDEODRIVER=x11"};
    // The child runs its one test whatever shard of the suite this process is
    // (CTest's sharding variables would leave it to another shard, or none).
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("CORVELLE_GL_FRAME_OUT=", 0) != 0 &&
            entry.rfind("GTEST_", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child under Xvfb failed";

    std::ifstream in(outPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), offscreen.size() * 4);
    std::vector<std::uint32_t> x11(offscreen.size());
    std::memcpy(x11.data(), bytes.data(), bytes.size());
    int different = 0;
    for (size_t i = 0; i < x11.size(); ++i)
        different += (x11[i] & 0xFFFFFFu) != (offscreen[i] & 0xFFFFFFu);
    EXPECT_EQ(different, 0);
}

} // namespace
