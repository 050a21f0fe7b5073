// The Direct3D stand-in's own rules, which the renderers rely on: which calls
// each version accepts, scene pairing, Reset refused while default-pool
// resources live, lock rectangles of compressed textures, read-back sizes,
// render-target rows read and sampled top first.
#include "Platform/D3D/D3DDevice.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace Platform;

namespace {

// The parameter, 9 or 8, picks the device library and its create entry. SetUp first checks that
// this entry refuses the other version's SDK number, then creates a windowed 32x16 device that
// presents immediately.
class D3DDevice : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        WindowDesc desc;
        desc.width = 32;
        desc.height = 16;
        desc.openGl = true;
        mWindow = CreateWindow(desc, nullptr);
        ASSERT_TRUE(mWindow);
        mLibrary = LoadDeviceLibrary(GetParam() == 9 ? "d3d9.dll" : "d3d8.dll");
        const Direct3DCreateProc create =
            GetDeviceLibraryEntry(mLibrary, GetParam() == 9 ? "Direct3DCreate9" : "Direct3DCreate8");
        ASSERT_TRUE(create);
        EXPECT_FALSE(create(GetParam() == 9 ? kD3D8SdkVersion : kD3D9SdkVersion));
        mSystem = create(GetParam() == 9 ? kD3D9SdkVersion : kD3D8SdkVersion);
        ASSERT_TRUE(mSystem);
        mParameters.BackBufferWidth = 32;
        mParameters.BackBufferHeight = 16;
        mParameters.Windowed = true;
        mParameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_FALSE(D3DFailed(mSystem->CreateDevice(0, D3DDEVTYPE_HAL, mWindow, 0x24, &mParameters, &mDevice)));
    }
    void TearDown() override
    {
        mDevice.reset();
        FreeDeviceLibrary(mLibrary);
        DestroyWindow(mWindow);
    }

    bool Is9() const { return GetParam() == 9; }

    HRESULT SetTarget(const std::shared_ptr<TD3DSurface>& surface)
    {
        // Version 9 selects the target by index, while version 8 takes the surface together with a
        // depth surface, which is null here.
        return Is9() ? mDevice->SetRenderTarget(0, surface) : mDevice->SetRenderTarget8(surface, nullptr);
    }

    // A render target's or the back buffer's pixels as 0xAARRGGBB, rows top first; empty on failure.
    std::vector<std::uint32_t> ReadBack(const std::shared_ptr<TD3DSurface>& source, int w, int h)
    {
        std::shared_ptr<TD3DSurface> copy;
        const auto uw = static_cast<std::uint32_t>(w);
        const auto uh = static_cast<std::uint32_t>(h);
        // Version 9 copies a render target into a system-memory plain surface with
        // GetRenderTargetData, and version 8 copies into an image surface with CopyRects.
        const HRESULT made = Is9() ? mDevice->CreateOffscreenPlainSurface(uw, uh, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy)
                                   : mDevice->CreateImageSurface(uw, uh, D3DFMT_A8R8G8B8, &copy);
        D3DLOCKED_RECT locked;
        // If any of the create, copy or lock steps fails, the result is empty, which the callers'
        // size asserts then catch.
        if (D3DFailed(made) || D3DFailed(Is9() ? mDevice->GetRenderTargetData(source, copy)
                                               : mDevice->CopyRects(source, copy)) ||
            D3DFailed(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return {};
        std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Rows are copied one at a time because the locked pitch may be wider than w * 4 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(w)],
                        static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, static_cast<size_t>(w) * 4);
        copy->UnlockRect();
        return pixels;
    }

    HWND mWindow = nullptr;
    void* mLibrary = nullptr;
    std::shared_ptr<TD3DSystem> mSystem;
    std::shared_ptr<TD3DDevice> mDevice;
    D3DPRESENT_PARAMETERS mParameters;
};

TEST_P(D3DDevice, EachVersionTakesItsOwnCalls)
{
    std::shared_ptr<TD3DSurface> surface;
    // Each call runs once while the array is initialized. A call must fail exactly when its
    // version flag differs from the device's: SetFVF, for example, fails on the version 8 device.
    struct Case {
        const char* call;
        HRESULT result;
        bool version9;
    } cases[] = {
        {"SetFVF", mDevice->SetFVF(0x142), true},
        {"SetSamplerState", mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), true},
        {"SetRenderState blend factor", mDevice->SetRenderState(D3DRS_BLENDFACTOR, 0), true},
        {"CreateOffscreenPlainSurface",
         mDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface), true},
        {"SetVertexShader", mDevice->SetVertexShader(0x142), false},
        {"stage MINFILTER", mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), false},
        {"CreateImageSurface", mDevice->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &surface), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3DFailed(c.result), c.version9 != Is9()) << c.call;
}

TEST_P(D3DDevice, ScenesPairAndResetWaitsForDefaultPoolResources)
{
    // Scenes must pair: EndScene without BeginScene fails, a nested BeginScene fails, and Present
    // inside a scene fails. Once the scene has ended, Present succeeds.
    EXPECT_TRUE(D3DFailed(mDevice->EndScene()));
    EXPECT_FALSE(D3DFailed(mDevice->BeginScene()));
    EXPECT_TRUE(D3DFailed(mDevice->BeginScene()));
    EXPECT_TRUE(D3DFailed(mDevice->Present()));
    EXPECT_FALSE(D3DFailed(mDevice->EndScene()));
    EXPECT_FALSE(D3DFailed(mDevice->Present()));

    std::shared_ptr<TD3DTexture> target;
    ASSERT_FALSE(D3DFailed(
        mDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target)));
    EXPECT_EQ(mDevice->GetDefaultPoolCount(), 1);
    // While the default-pool render target is alive, Reset is refused; releasing it lets Reset
    // succeed.
    EXPECT_TRUE(D3DFailed(mDevice->Reset(&mParameters)));
    target.reset();
    EXPECT_FALSE(D3DFailed(mDevice->Reset(&mParameters)));

    // The simulated status is reported by TestCooperativeLevel until a Reset brings it back to
    // D3D_OK.
    mDevice->SimulateStatus(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_FALSE(D3DFailed(mDevice->Reset(&mParameters)));
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);

    // A windowed version 8 device takes no full-screen presentation interval.
    D3DPRESENT_PARAMETERS wrong = mParameters;
    wrong.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    EXPECT_EQ(D3DFailed(mDevice->Reset(&wrong)), !Is9());
}

TEST_P(D3DDevice, CompressedTexturesLockWholeBlocks)
{
    std::shared_ptr<TD3DTexture> texture;
    // DXT5 stores 4x4 texel blocks in 16 bytes each. An 8x8 level is 2x2 blocks, so a row of
    // blocks is 32 bytes, and the rectangle starting at 4,4 begins one block row and one block in:
    // 32 + 16 = 48.
    ASSERT_FALSE(D3DFailed(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture)));
    struct Case {
        D3DRECT rect;
        bool locks;
        int offset;
    } cases[] = {{{0, 0, 8, 8}, true, 0}, {{4, 4, 8, 8}, true, 48}, {{1, 0, 8, 8}, false, 0},
                 {{0, 0, 3, 4}, false, 0}, {{0, 0, 9, 8}, false, 0}};
    D3DLOCKED_RECT whole;
    ASSERT_FALSE(D3DFailed(texture->LockRect(0, &whole, nullptr, D3DLOCK_READONLY)));
    EXPECT_EQ(whole.Pitch, 32);
    // A second lock taken before UnlockRect fails.
    EXPECT_TRUE(D3DFailed(texture->LockRect(0, &whole, nullptr, 0)));
    texture->UnlockRect(0);
    for (const Case& c : cases) {
        D3DLOCKED_RECT locked;
        const bool locks = !D3DFailed(texture->LockRect(0, &locked, &c.rect, D3DLOCK_READONLY));
        EXPECT_EQ(locks, c.locks) << c.rect.left << "," << c.rect.top;
        if (!locks)
            continue;
        // The offset is measured from the pointer returned by the whole-level lock.
        EXPECT_EQ(static_cast<std::uint8_t*>(locked.pBits) - static_cast<std::uint8_t*>(whole.pBits), c.offset);
        texture->UnlockRect(0);
    }
    std::shared_ptr<TD3DSurface> back;
    std::shared_ptr<TD3DSurface> small;
    ASSERT_FALSE(D3DFailed(mDevice->GetRenderTarget(0, &back)));
    ASSERT_FALSE(D3DFailed(Is9() ? mDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small)
                                 : mDevice->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &small)));
    // A copy from the 32x16 back buffer into an 8x8 surface is refused because the sizes differ.
    EXPECT_TRUE(D3DFailed(Is9() ? mDevice->GetRenderTargetData(back, small) : mDevice->CopyRects(back, small)));
}

TEST_P(D3DDevice, RenderTargetRowsKeepTheirPlaceAndReadAndSampleTopFirst)
{
    std::shared_ptr<TD3DTexture> target;
    std::shared_ptr<TD3DSurface> surface;
    std::shared_ptr<TD3DSurface> back;
    ASSERT_FALSE(D3DFailed(
        mDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target)));
    ASSERT_FALSE(D3DFailed(target->GetSurfaceLevel(0, &surface)));
    ASSERT_FALSE(D3DFailed(mDevice->GetRenderTarget(0, &back)));
    ASSERT_FALSE(D3DFailed(SetTarget(surface)));
    ASSERT_FALSE(D3DFailed(mDevice->BeginScene()));
    // Rows 0 to 2 first; then rows 4 and 5, a viewport reaching further down,
    // which makes room below the rows drawn so far. Rows 3, 6 and 7 are never
    // drawn, so the rows in use stop short of the texture's height.
    const struct {
        D3DVIEWPORT viewport;
        D3DCOLOR color;
    } fills[] = {{{0, 0, 8, 3}, 0xFFFF0000u}, {{0, 4, 8, 2}, 0xFF00FF00u}};
    for (const auto& fill : fills) {
        mDevice->SetViewport(&fill.viewport);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, fill.color, 1.0f, 0);
    }
    // The target drawn into the back buffer at its top-left corner, one texel
    // a pixel, the quad lowered by half a pixel as the renderers do; the
    // matrices are identities, so positions are in clip space.
    ASSERT_FALSE(D3DFailed(SetTarget(back)));
    const D3DVIEWPORT whole{0, 0, 32, 16};
    mDevice->SetViewport(&whole);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    struct Vertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v, unused;
    };
    // Pixel x is (x + 1) * 16 and pixel y is (1 - y) * 8. The quad therefore spans -0.5 to 7.5 on
    // both axes, and its eight texels map onto pixels 0 to 7.
    const float left = -1.03125f, right = -0.53125f, top = 1.0625f, bottom = 0.0625f;
    const Vertex quad[6] = {{left, top, 0, 0xFFFFFFFFu, 0, 0, 0},     {right, top, 0, 0xFFFFFFFFu, 1, 0, 0},
                            {left, bottom, 0, 0xFFFFFFFFu, 0, 1, 0},  {right, top, 0, 0xFFFFFFFFu, 1, 0, 0},
                            {right, bottom, 0, 0xFFFFFFFFu, 1, 1, 0}, {left, bottom, 0, 0xFFFFFFFFu, 0, 1, 0}};
    // Culling is off, so the winding of the two triangles does not matter.
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    mDevice->SetTexture(0, target);
    const std::uint32_t format = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    // The format goes through the call that each version accepts, as the first test checks.
    Is9() ? mDevice->SetFVF(format) : mDevice->SetVertexShader(format);
    EXPECT_FALSE(D3DFailed(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex))));
    mDevice->SetTexture(0, nullptr);
    ASSERT_FALSE(D3DFailed(mDevice->EndScene()));

    const std::vector<std::uint32_t> stored = ReadBack(surface, 8, 8);
    const std::vector<std::uint32_t> shown = ReadBack(back, 32, 16);
    ASSERT_EQ(stored.size(), 64u);
    ASSERT_EQ(shown.size(), 32u * 16u);
    for (int row = 0; row < 8; ++row) {
        // Column 3 is read on every row. Rows that were never drawn must read 0 in the target, and
        // the back buffer must show them as black, not as the blue clear colour. The shown values
        // are compared on their colour channels only.
        const std::uint32_t expected = row < 3 ? 0xFFFF0000u : row == 4 || row == 5 ? 0xFF00FF00u : 0u;
        EXPECT_EQ(stored[static_cast<size_t>(row) * 8 + 3], expected) << "stored row " << row;
        EXPECT_EQ(shown[static_cast<size_t>(row) * 32 + 3] & 0xFFFFFFu, expected & 0xFFFFFFu) << "shown row " << row;
    }
    // Row 8 lies below the quad's eight rows, so it keeps the blue clear colour.
    EXPECT_EQ(shown[8 * 32 + 3] & 0xFFFFFFu, 0x0000FFu) << "below the quad";
}

// The suite runs once per version, and each run's name ends in D3D9 or D3D8.
INSTANTIATE_TEST_SUITE_P(Versions, D3DDevice, ::testing::Values(9, 8),
                         [](const ::testing::TestParamInfo<int>& testInfo) { return "D3D" + std::to_string(testInfo.param); });

} // namespace
