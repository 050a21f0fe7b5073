// The Direct3D stand-in's own rules, which the renderers rely on: which calls
// each version accepts, scene pairing, Reset refused while default-pool
// resources live, lock rectangles of compressed textures, read-back sizes.
#include "Platform/D3D/D3DDevice.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Platform;

namespace {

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

    HWND mWindow = nullptr;
    void* mLibrary = nullptr;
    std::shared_ptr<TD3DSystem> mSystem;
    std::shared_ptr<TD3DDevice> mDevice;
    D3DPRESENT_PARAMETERS mParameters;
};

TEST_P(D3DDevice, EachVersionTakesItsOwnCalls)
{
    std::shared_ptr<TD3DSurface> surface;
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
    EXPECT_TRUE(D3DFailed(mDevice->Reset(&mParameters)));
    target.reset();
    EXPECT_FALSE(D3DFailed(mDevice->Reset(&mParameters)));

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
    EXPECT_TRUE(D3DFailed(texture->LockRect(0, &whole, nullptr, 0)));
    texture->UnlockRect(0);
    for (const Case& c : cases) {
        D3DLOCKED_RECT locked;
        const bool locks = !D3DFailed(texture->LockRect(0, &locked, &c.rect, D3DLOCK_READONLY));
        EXPECT_EQ(locks, c.locks) << c.rect.left << "," << c.rect.top;
        if (!locks)
            continue;
        EXPECT_EQ(static_cast<std::uint8_t*>(locked.pBits) - static_cast<std::uint8_t*>(whole.pBits), c.offset);
        texture->UnlockRect(0);
    }
    std::shared_ptr<TD3DSurface> back;
    std::shared_ptr<TD3DSurface> small;
    ASSERT_FALSE(D3DFailed(mDevice->GetRenderTarget(0, &back)));
    ASSERT_FALSE(D3DFailed(Is9() ? mDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small)
                                 : mDevice->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &small)));
    EXPECT_TRUE(D3DFailed(Is9() ? mDevice->GetRenderTargetData(back, small) : mDevice->CopyRects(back, small)));
}

INSTANTIATE_TEST_SUITE_P(Versions, D3DDevice, ::testing::Values(9, 8),
                         [](const ::testing::TestParamInfo<int>& testInfo) { return "D3D" + std::to_string(testInfo.param); });

} // namespace
