// The Direct3D renderers' own rules, checked against what their stand-in
// device received: selection and fallback, the state cache, the lost and
// reset device, render targets across resets, batching, texture sizes.
#include "Base/Log.h"
#include "Platform/D3D/D3DDevice.h"
#include "Renderer/DirectX/D3DImage.h"
#include "Renderer/DirectX/D3DTexture.h"
#include "Renderer/DirectX/RendererModule.h"
#include "Renderer/DirectX8/D3D8Renderer.h"
#include "Renderer/DirectX/D3D9Renderer.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererSelection.h"
#include "Support/D3DTestWindow.h"
#include "Support/MountedScratchFolder.h"
#include "Support/TextureFileBytes.h"

#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Vela;
using namespace Platform;
using TestSupport::D3DTestWindow;

namespace {

// Leaves both libraries available and the adapter working after each test.
class DeviceHooks : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetDeviceLibraryAvailable("d3d9.dll", true);
        SetDeviceLibraryAvailable("d3d8.dll", true);
        SetDeviceCreationFails(false);
        SetDeviceTextureLimit(0);
        SetDeviceNonPow2Support(true);
        SetDeviceFullscreenResetFails(false);
        FreeRendererModule();
    }
};

using D3DSelection = DeviceHooks;

// With both libraries Direct3D 9 wins, with only d3d8.dll Direct3D 8 is used, and with neither a
// NullRenderer comes back and no module stays loaded.
TEST_F(D3DSelection, AutomaticChoiceFollowsTheLibrariesPresent)
{
    struct Case {
        bool d3d9;
        bool d3d8;
        bool expect9;
        bool expect8;
    } cases[] = {{true, true, true, false}, {false, true, false, true}, {false, false, false, false}};
    for (const Case& c : cases) {
        SetDeviceLibraryAvailable("d3d9.dll", c.d3d9);
        SetDeviceLibraryAvailable("d3d8.dll", c.d3d8);
        const std::shared_ptr<Renderer> renderer = CreateDefaultRenderer();
        ASSERT_TRUE(renderer);
        EXPECT_EQ(dynamic_cast<D3D9Renderer*>(renderer.get()) != nullptr, c.expect9);
        EXPECT_EQ(dynamic_cast<D3D8Renderer*>(renderer.get()) != nullptr, c.expect8);
        EXPECT_EQ(dynamic_cast<NullRenderer*>(renderer.get()) != nullptr, !c.expect9 && !c.expect8);
        EXPECT_EQ(GetRendererModule() != nullptr, c.expect9 || c.expect8);
        // Across the cases never more than one device library is loaded, so a new choice lets go
        // of the library before it.
        EXPECT_LE(LoadedDeviceLibraryCount(), 1);
    }
}

// Repeated factory calls still end with one library loaded; FreeRendererModule returns true when
// it unloads something and false once nothing is left.
TEST_F(D3DSelection, FactoriesCalledAgainHoldOneLibrary)
{
    ASSERT_TRUE(CreateD3D9Renderer());
    ASSERT_TRUE(CreateD3D8Renderer());
    ASSERT_TRUE(CreateD3D9Renderer());
    EXPECT_EQ(LoadedDeviceLibraryCount(), 1);
    EXPECT_TRUE(FreeRendererModule());
    EXPECT_FALSE(FreeRendererModule());
    EXPECT_EQ(LoadedDeviceLibraryCount(), 0);
}

// The program's order without a renderer word starts Direct3D 9; a device
// that cannot be made falls back along the order instead of running black.
TEST_F(D3DSelection, SelectionStartsDirect3D9AndFallsBackWhenADeviceFails)
{
    // Registering puts the Direct3D factories into GetRendererFactories, which the selection below
    // reads.
    RegisterD3DRendererFactories();
    WindowDesc desc;
    desc.width = 32;
    desc.height = 24;
    desc.openGl = true;
    HWND window = CreateWindow(desc, nullptr);
    ASSERT_TRUE(window);
    OsWinData record;
    record.mWindow = window;
    struct Case {
        bool d3d9;
        bool creationFails;
        RendererKind expected;
    } cases[] = {{true, false, RendererKind::Direct3D9},
                 {false, false, RendererKind::Direct3D8},
                 {true, true, RendererKind::Null}};
    // SetDeviceCreationFails stays set across cases, and the third case sets it with d3d9.dll
    // present; Direct3D 8 fails as well there, so only Null is left.
    for (const Case& c : cases) {
        SetDeviceLibraryAvailable("d3d9.dll", c.d3d9);
        SetDeviceCreationFails(c.creationFails);
        // OpenGL is left out here: this test is about the Direct3D kinds.
        RendererSelection selection(GetRendererFactories(),
                                    {RendererKind::Direct3D9, RendererKind::Direct3D8, RendererKind::Null});
        std::shared_ptr<Renderer> created = selection.Create();
        std::shared_ptr<Renderer> running = selection.Start(created, &record, 32, 24);
        ASSERT_TRUE(running);
        EXPECT_EQ(selection.GetKind(), c.expected);
        // Empty arguments give an order that begins with Direct3D 9.
        EXPECT_EQ(RendererOrderFromArguments({}).front(), RendererKind::Direct3D9);
        running->Shutdown();
    }
    // Once each running renderer is shut down, no device library is loaded.
    EXPECT_EQ(LoadedDeviceLibraryCount(), 0);
    DestroyWindow(window);
}

// Each rendering test runs once with Direct3D 9 and once with Direct3D 8 on a 64 x 48 test window.
class D3DRendering : public DeviceHooks, public ::testing::WithParamInterface<int> {
protected:
    D3DTestWindow mWindow{GetParam(), 64, 48};
    D3DRenderer& R() { return mWindow.Renderer(); }
    TD3DDevice& Device() { return mWindow.Device(); }
};

TEST_P(D3DRendering, StartsOnceWithTheInitialStates)
{
    ASSERT_TRUE(mWindow.Started());
    OsWinData record;
    // The renderer is already started, so a second Init is refused.
    EXPECT_FALSE(R().Init(&record, 64, 48));
    EXPECT_EQ(Device().GetRenderState(D3DRS_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(Device().GetRenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(Device().GetRenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(Device().GetRenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Device().GetVertexFormat(), D3DRenderer::kTriangleFormat);
    EXPECT_EQ(R().GetApiKind(), kApiDirect3D);
    EXPECT_EQ(R().GetDisplayOffset().x, 0.0f);
}

TEST_P(D3DRendering, CachedSettersSendOnlyChangesAndRefuseBadCodes)
{
    ASSERT_TRUE(mWindow.Started());
    // Every call below repeats a state already set or passes a code the renderer refuses, so no
    // state call may reach the device.
    const int before = Device().GetCounters().stateCalls;
    R().SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    R().SetBlendFunc(12, kBlendOne);
    R().SetColorOp(5);
    R().SetColorOp(5);
    EXPECT_EQ(Device().GetCounters().stateCalls, before);
    EXPECT_EQ(Device().GetRenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    // A stage index equal to the stage count is out of range, so it is refused and stage 0 stays
    // active.
    EXPECT_FALSE(R().SetTextureStage(R().GetStageCount()));
    EXPECT_EQ(R().GetActiveStage(), 0);
    R().SetBlendFunc(kBlendConstant, kBlendInvConstant);
    // Only Direct3D 9 maps the constant blend codes to blend-factor states; under Direct3D 8 both
    // states read 0xFFFFFFFF.
    EXPECT_EQ(Device().GetRenderState(D3DRS_SRCBLEND), GetParam() == 9 ? D3DBLEND_BLENDFACTOR : 0xFFFFFFFFu);
    EXPECT_EQ(Device().GetRenderState(D3DRS_DESTBLEND), GetParam() == 9 ? D3DBLEND_INVBLENDFACTOR : 0xFFFFFFFFu);
    R().SetBlendColor(0x80402010);
    // The blend colour is kept only by Direct3D 9; Direct3D 8 reports 0.
    EXPECT_EQ(R().GetBlendColor(), GetParam() == 9 ? 0x80402010u : 0u);
    // Operations 3 and 4: the texture alone, the incoming colour alone.
    R().SetColorOp(kStageTexture);
    EXPECT_EQ(Device().GetTextureStageState(0, D3DTSS_COLOROP), D3DTOP_SELECTARG2);
    EXPECT_EQ(Device().GetTextureStageState(0, D3DTSS_COLORARG2), D3DTA_TEXTURE);
    R().SetMinFilter(kFilterLinear);
    // Filters go to sampler states under Direct3D 9 and to texture stage states under Direct3D 8.
    const std::uint32_t filter = GetParam() == 9 ? Device().GetSamplerState(0, D3DSAMP_MINFILTER)
                                                 : Device().GetTextureStageState(0, D3DTSS_MINFILTER);
    EXPECT_EQ(filter, D3DTEXF_LINEAR);
}

TEST_P(D3DRendering, WorldStackStopsAtBothEnds)
{
    ASSERT_TRUE(mWindow.Started());
    Matrix4x4 moved;
    moved.m[12] = 5.0f;
    R().SetWorldMatrix(&moved);
    // Popping with only the base level left keeps the current matrix.
    R().PopWorldMatrix();
    EXPECT_EQ(R().GetWorldMatrix()->m[12], 5.0f);
    // Seventy pushes and sixty-three pops must stay inside the stack and end on a level that holds
    // the first matrix, not the one set on top.
    for (int i = 0; i < 70; ++i)
        R().PushWorldMatrix();
    Matrix4x4 top;
    top.m[12] = 9.0f;
    R().SetWorldMatrix(&top);
    for (int i = 0; i < 63; ++i)
        R().PopWorldMatrix();
    EXPECT_EQ(R().GetWorldMatrix()->m[12], 5.0f);
}

TEST_P(D3DRendering, ABatchOf400QuadsIsThreeDrawCalls)
{
    ASSERT_TRUE(mWindow.Started());
    auto image = R().CreateImage();
    const std::vector<std::uint32_t> pixels(16, 0xFFFFFFFF);
    ASSERT_TRUE(image->CreateFromPixels(pixels.data(), 4, 4));
    // The 400 entries are default-made; 400 quads make 800 triangles, which are sent in three draw
    // calls.
    std::vector<ImageBatchEntry> entries(400);
    ASSERT_TRUE(R().BeginFrame());
    const TD3DDevice::Counters before = Device().GetCounters();
    R().DrawImageBatch(image.get(), entries.data(), 400);
    // A batch of no entries draws nothing.
    R().DrawImageBatch(image.get(), entries.data(), 0);
    EXPECT_EQ(Device().GetCounters().drawCalls - before.drawCalls, 3);
    EXPECT_EQ(Device().GetCounters().primitives - before.primitives, 800);
    R().EndFrame();
}

// Whether a thread other than the caller's could take the renderer's lock now,
// as the loading thread does for its texture work.
bool FreeForOtherThreads(D3DRenderer& renderer)
{
    // The try runs on a second thread because the test thread is the one that holds the lock while
    // a frame is open; a lock it takes is given back at once.
    bool taken = false;
    std::thread other([&renderer, &taken] {
        taken = renderer.GetLockMutex().try_lock();
        if (taken)
            renderer.GetLockMutex().unlock();
    });
    other.join();
    return taken;
}

// The lock is held exactly while a frame is open: a frame that cannot begin
// (here the device is already inside a scene) leaves it free and has no end,
// and a second begin while a frame is open neither begins nor locks again.
TEST_P(D3DRendering, TheLockIsHeldOnlyWhileAFrameIsOpen)
{
    ASSERT_TRUE(mWindow.Started());
    // The device is put inside a scene first, so BeginFrame fails and must leave the lock free.
    ASSERT_EQ(Device().BeginScene(), D3D_OK);
    EXPECT_FALSE(R().BeginFrame());
    EXPECT_TRUE(FreeForOtherThreads(R()));
    // No frame began, so there is no frame to end.
    EXPECT_FALSE(R().EndFrame());
    ASSERT_EQ(Device().EndScene(), D3D_OK);

    ASSERT_TRUE(R().BeginFrame());
    EXPECT_FALSE(FreeForOtherThreads(R()));
    EXPECT_FALSE(R().BeginFrame());
    ASSERT_TRUE(R().EndFrame());
    EXPECT_TRUE(FreeForOtherThreads(R()));
    EXPECT_FALSE(R().EndFrame());
}

// A device that cannot begin frames for a while is reported once, not once a
// frame; after a frame has begun again, a new failure is reported again.
TEST_P(D3DRendering, FramesThatCannotBeginAreLoggedOnceUntilOneBegins)
{
    ASSERT_TRUE(mWindow.Started());
    // While a LogHold lives, log lines are collected into lines.
    HeldLogLines lines;
    const auto failedBegins = [&](int frames) {
        const LogHold hold(lines);
        ASSERT_EQ(Device().BeginScene(), D3D_OK);
        for (int i = 0; i < frames; ++i)
            EXPECT_FALSE(R().BeginFrame());
        ASSERT_EQ(Device().EndScene(), D3D_OK);
    };
    // Five failed begins in a row give one warning, and three more add nothing.
    failedBegins(5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mLevel, LogWarning);
    EXPECT_NE(lines[0].mText.find("could not begin"), std::string::npos) << lines[0].mText;
    failedBegins(3);
    EXPECT_EQ(lines.size(), 1u);
    // A frame that begins and ends clears the reported state, so the next failures log a second
    // line.
    ASSERT_TRUE(R().BeginFrame());
    ASSERT_TRUE(R().EndFrame());
    failedBegins(2);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_P(D3DRendering, LostDeviceForgetsStatesAndNotResetDeviceIsResetAtFrameEnd)
{
    ASSERT_TRUE(mWindow.Started());
    ASSERT_TRUE(R().BeginFrame());
    // The device reports lost at Present, and the renderer then takes itself to be lost.
    Device().SimulateStatus(D3DERR_DEVICELOST);
    ASSERT_TRUE(R().EndFrame());
    ASSERT_TRUE(R().IsDeviceLost());
    R().EnableAlphaTest(true);
    // While the device is lost, state setters reach nothing on the device.
    EXPECT_EQ(Device().GetRenderState(D3DRS_ALPHATESTENABLE), 0u);

    const TD3DDevice::Counters before = Device().GetCounters();
    ASSERT_TRUE(R().BeginFrame());
    // A not-reset status makes EndFrame reset the device, and no present is sent for that frame.
    Device().SimulateStatus(D3DERR_DEVICENOTRESET);
    ASSERT_TRUE(R().EndFrame());
    EXPECT_EQ(Device().GetCounters().resets, before.resets + 1);
    EXPECT_EQ(Device().GetCounters().presents, before.presents);

    ASSERT_TRUE(R().BeginFrame());
    ASSERT_TRUE(R().EndFrame());
    EXPECT_FALSE(R().IsDeviceLost());
    R().EnableAlphaTest(true);
    // After a normal frame the renderer is no longer lost, and state changes reach the device
    // again.
    EXPECT_EQ(Device().GetRenderState(D3DRS_ALPHATESTENABLE), 1u);
}

// Display-mode and vertical-sync changes reset the device: render targets are
// released before and made again after, and the next frames draw as before.
TEST_P(D3DRendering, ResetsKeepRenderTargetsAndDrawing)
{
    ASSERT_TRUE(mWindow.Started());
    auto target = R().CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(20, 10));
    // Each of the four actions resets the device once; a single default-pool resource, the
    // target's texture, must exist again after each reset.
    const std::vector<std::function<void()>> resets = {
        [this] { R().SetVSync(true); }, [this] { R().SetDisplayMode(false, 64, 48); },
        [this] { R().SetVSync(false); }, [this] { R().ReapplyDisplayMode(); }};
    for (size_t i = 0; i < resets.size(); ++i) {
        SCOPED_TRACE(i);
        const int resetsBefore = Device().GetCounters().resets;
        resets[i]();
        EXPECT_EQ(Device().GetCounters().resets, resetsBefore + 1);
        EXPECT_EQ(Device().GetDefaultPoolCount(), 1);
        EXPECT_EQ(R().GetRenderTargetCount(), 1);
        ASSERT_TRUE(R().SetRenderTarget(target.get()));
        // The clear colour puts 0x30 into one byte for each step: blue for i = 0, green for 1, red
        // for 2, and blue again for 3.
        R().SetClearColor(0xFF000000u | (0x30u << (8 * (i % 3))));
        ASSERT_TRUE(R().BeginFrame());
        R().FillRect(2, 2, 4, 4, 0xFFFFFFFF);
        ASSERT_TRUE(R().EndFrame());
        std::vector<std::uint32_t> pixels(20 * 10);
        ASSERT_TRUE(target->ReadPixels(pixels.data(), pixels.size() * 4));
        EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x30u << (8 * (i % 3)));
        // Pixel (3, 3) lies inside the white fill at 2..6, while pixel 0 is left with the clear
        // colour.
        EXPECT_EQ(pixels[3 * 20 + 3] & 0xFFFFFFu, 0xFFFFFFu);
        // Every stage has its arguments and operations again, not only stage 0.
        for (std::uint32_t stage = 0; stage < static_cast<std::uint32_t>(R().GetStageCount()); ++stage) {
            EXPECT_EQ(Device().GetTextureStageState(stage, D3DTSS_COLORARG1), D3DTA_CURRENT);
            EXPECT_EQ(Device().GetTextureStageState(stage, D3DTSS_COLOROP), D3DTOP_MODULATE);
        }
        R().SetRenderTarget(nullptr);
    }
    const D3DPRESENT_PARAMETERS& sent = Device().GetPresentParameters();
    // Direct3D 8 keeps its interval in the full-screen field; Direct3D 9's last reset came after
    // vertical sync was switched off, so its interval is immediate.
    if (GetParam() == 8)
        EXPECT_EQ(sent.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    else
        EXPECT_EQ(sent.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    target.reset();
    // With the target released, this reset leaves no render target and no default-pool resource.
    R().SetVSync(true);
    EXPECT_EQ(R().GetRenderTargetCount(), 0);
    EXPECT_EQ(Device().GetDefaultPoolCount(), 0);
}

// The program draws its back render target onto the screen every frame, so
// the target's texture is still bound to a stage when the player switches
// full screen on or off: the reset must unbind it like every other
// default-pool resource, and the target draws again afterwards.
TEST_P(D3DRendering, ModeSwitchAfterDrawingTheBackTargetToTheScreenResets)
{
    ASSERT_TRUE(mWindow.Started());
    auto target = R().CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(20, 10));
    // Each pass draws into the target, draws the target onto the screen, and then switches mode,
    // so the texture is still bound when the reset comes.
    for (const bool fullscreen : {true, false, true, false}) {
        SCOPED_TRACE(fullscreen);
        ASSERT_TRUE(R().SetRenderTarget(target.get()));
        ASSERT_TRUE(R().BeginFrame());
        R().FillRect(0, 0, 20, 10, 0xFF00FF00u);
        ASSERT_TRUE(R().EndFrame());
        R().SetRenderTarget(nullptr);
        ASSERT_TRUE(R().BeginFrame());
        R().DrawImage(target.get(), 0, 0, 0xFFFFFFFFu);
        ASSERT_TRUE(R().EndFrame());

        const int resetsBefore = Device().GetCounters().resets;
        R().SetDisplayMode(fullscreen, 64, 48);
        EXPECT_EQ(Device().GetCounters().resets, resetsBefore + 1);
        // The device's Windowed flag follows each switch.
        EXPECT_EQ(Device().GetPresentParameters().Windowed, !fullscreen);
        EXPECT_EQ(Device().GetDefaultPoolCount(), 1);
    }
    ASSERT_TRUE(R().SetRenderTarget(target.get()));
    ASSERT_TRUE(R().BeginFrame());
    R().FillRect(0, 0, 20, 10, 0xFF0000FFu);
    ASSERT_TRUE(R().EndFrame());
    R().SetRenderTarget(nullptr);
    std::vector<std::uint32_t> pixels(20 * 10);
    ASSERT_TRUE(target->ReadPixels(pixels.data(), pixels.size() * 4));
    // Pixel (5, 5) shows the last fill's blue, so the target still draws after four mode switches.
    EXPECT_EQ(pixels[5 * 20 + 5] & 0xFFFFFFu, 0x0000FFu);
}

// A full-screen reset that fails is tried again windowed; the kept
// parameters still say full screen, so the next reset tries full screen again.
TEST_P(D3DRendering, FailedFullScreenResetIsRetriedWindowed)
{
    ASSERT_TRUE(mWindow.Started());
    // Full-screen resets fail from here on, so only the windowed retry succeeds.
    SetDeviceFullscreenResetFails(true);
    const int before = Device().GetCounters().resets;
    R().SetDisplayMode(true, 64, 48);
    // The failed attempt and the windowed retry together add one to the reset counter.
    EXPECT_EQ(Device().GetCounters().resets, before + 1);
    EXPECT_TRUE(Device().GetPresentParameters().Windowed);
    EXPECT_TRUE(R().IsFullscreen());
    // The renderer's own parameters keep full screen while the device runs windowed.
    EXPECT_FALSE(R().GetPresentParameters().Windowed);
    SetDeviceFullscreenResetFails(false);
    R().ReapplyDisplayMode();
    // With the hook off, reapplying the mode resets the device to full screen.
    EXPECT_EQ(Device().GetCounters().resets, before + 2);
    EXPECT_FALSE(Device().GetPresentParameters().Windowed);
}

TEST_P(D3DRendering, ImageAndRenderTargetTextureSizes)
{
    struct Case {
        int limit;
        bool nonPow2;
        bool target;
        int w, h;
        int textureW, textureH;
        // Without non-power-of-two support 100 x 60 goes into 128 x 64 with u = 100 / 128; with it
        // an image is made exact; the 1024 x 768 target gets 1024 x 1024 with v = 0.75; and under
        // a limit of 256, 300 x 100 gets 256 x 128 with u = 1.
        float u, v;
    } cases[] = {
        {0, false, false, 100, 60, 128, 64, 100.0f / 128.0f, 60.0f / 64.0f},
        {0, true, false, 100, 60, 100, 60, 1.0f, 1.0f},
        {0, true, true, 1024, 768, 1024, 1024, 1.0f, 0.75f},
        {256, true, true, 300, 100, 256, 128, 1.0f, 100.0f / 128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SetDeviceTextureLimit(c.limit);
        SetDeviceNonPow2Support(c.nonPow2);
        // A fresh window is made for each case so that the limits set just above apply to its
        // device.
        D3DTestWindow window(GetParam(), 64, 48);
        ASSERT_TRUE(window.Started());
        auto image = std::dynamic_pointer_cast<D3DImage>(window.Renderer().CreateImage());
        std::vector<std::uint32_t> pixels(static_cast<size_t>(c.w) * c.h, 0xFF00FF00);
        ASSERT_TRUE(c.target ? image->CreateRenderTarget(c.w, c.h) : image->CreateFromPixels(pixels.data(), c.w, c.h));
        const auto texture = image->GetD3DTexture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetWidth(), c.textureW);
        EXPECT_EQ(texture->GetHeight(), c.textureH);
        EXPECT_FLOAT_EQ(image->GetUVs()->c[2].x, c.u);
        EXPECT_FLOAT_EQ(image->GetUVs()->c[2].y, c.v);
        std::uint32_t one = 0;
        // A read at x equal to the texture width lies outside the texture and fails.
        EXPECT_FALSE(texture->ReadPixels(c.textureW, 0, 1, 1, &one));
    }
}

TEST_P(D3DRendering, AnImageThatCannotBeDecodedShowsACheckerboard)
{
    ASSERT_TRUE(mWindow.Started());
    auto image = R().CreateImage();
    // A picture that cannot be found still leaves a 32 x 32 image, in which neighbouring pixels
    // alternate red and blue: pixel 0 and pixel 33 are red, pixel 1 is blue.
    EXPECT_FALSE(image->LoadFromFile("no/such/picture.png", nullptr));
    ASSERT_EQ(image->GetPixelWidth(), 32);
    std::vector<std::uint32_t> pixels(32 * 32);
    ASSERT_TRUE(image->ReadPixels(pixels.data(), pixels.size() * 4));
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1], 0xFF0000FFu);
    EXPECT_EQ(pixels[33], 0xFFFF0000u);
    // An image that is not a render target is refused as one.
    EXPECT_FALSE(R().SetRenderTarget(R().CreateImage().get()));
}

// An 8 x 8 DXT5 ".dds" file of opaque red blocks; `cut` bytes are left off its end.
std::vector<std::uint8_t> RedDxt5(size_t cut)
{
    // 128 header bytes with nine fields written little-endian come first, then four 16-byte
    // blocks, one for each 4 x 4 tile of the 8 x 8 picture; cutting 20 bytes takes off the last
    // block and part of the one before it.
    std::vector<std::uint8_t> file(128, 0);
    const std::uint32_t fields[][2] = {{0, 0x20534444u}, {4, 124}, {8, 0x1007}, {12, 8}, {16, 8},
                                       {76, 32},         {80, 0x4}, {84, 0x35545844u}, {108, 0x1000}};
    for (const auto& field : fields)
        TestSupport::PutLE32(file, field[0], field[1]);
    const std::uint8_t block[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        file.insert(file.end(), std::begin(block), std::end(block));
    file.resize(file.size() - cut);
    return file;
}

TEST_P(D3DRendering, DdsFilesLoadIntoCompressedTexturesAndDamagedOnesAreRefused)
{
    ASSERT_TRUE(mWindow.Started());
    TestSupport::MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    folder.Write("red.dds", RedDxt5(0));
    // short.dds loses 20 bytes of block data and must be refused.
    folder.Write("short.dds", RedDxt5(20));
    struct Case {
        const char* name;
        bool loads;
    } cases[] = {{"red", true}, {"short", false}, {"missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = std::dynamic_pointer_cast<D3DTexture>(R().CreateTexture());
        EXPECT_EQ(texture->LoadPvr(c.name, 8, 8), c.loads);
        // A failed load leaves the type as it was.
        EXPECT_EQ(texture->GetType(), c.loads ? TextureDxt5 : TextureRgba8888);
        EXPECT_EQ(texture->IsRealized(), c.loads);
        if (!c.loads)
            continue;
        std::uint32_t pixels[4] = {};
        // A 2 x 2 read at (1, 1) spans the first tile, and every pixel must come back opaque red.
        ASSERT_TRUE(texture->ReadPixels(1, 1, 2, 2, pixels));
        for (std::uint32_t pixel : pixels)
            EXPECT_EQ(pixel, 0xFFFF0000u);
        auto image = R().CreateImage();
        image->SetTexture(texture);
        image->SetPixelSize(8, 8);
        image->SetUVs(Quad(0, 0, 1, 1));
        ASSERT_TRUE(R().BeginFrame());
        R().DrawImage(image.get(), 10, 10, 0xFFFFFFFF);
        // The frame is read before EndFrame, while the drawn image is still in it.
        const std::vector<std::uint32_t> frame = mWindow.Frame();
        R().EndFrame();
        ASSERT_EQ(frame.size(), 64u * 48u);
        // Pixel (12, 12) lies inside the 8 x 8 image drawn at (10, 10).
        EXPECT_EQ(frame[12 * 64 + 12] & 0xFFFFFFu, 0xFF0000u);
    }
}

// The parameter names the suites D3D9 and D3D8.
INSTANTIATE_TEST_SUITE_P(Versions, D3DRendering, ::testing::Values(9, 8),
                         [](const ::testing::TestParamInfo<int>& testInfo) { return "D3D" + std::to_string(testInfo.param); });

} // namespace
