/*
 * Opens a window of the given size, starts a Direct3D 9 or 8 renderer in it, and sets the game
 * size to match, undoing all three on destruction. Frame reads the rendered pixels back.
 */
#include "Support/D3DTestWindow.h"

#include "Platform/Window.h"
#include "Renderer/DirectX/RendererModule.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererAccess.h"

namespace TestSupport {

namespace {

std::shared_ptr<Vela::D3DRenderer> MakeRenderer(int version)
{
    // 9 picks Direct3D 9 and any other value picks Direct3D 8. The cast yields null if the result
    // is not a D3DRenderer.
    return std::dynamic_pointer_cast<Vela::D3DRenderer>(version == 9 ? Vela::CreateD3D9Renderer()
                                                                     : Vela::CreateD3D8Renderer());
}

} // namespace

D3DTestWindow::D3DTestWindow(int version, int width, int height)
    : mWidth(width), mHeight(height), mRenderer(MakeRenderer(version))
{
    Platform::WindowDesc desc;
    desc.title = "d3d test";
    desc.width = width;
    desc.height = height;
    desc.openGl = true;
    mWindow = Platform::CreateWindow(desc, nullptr);
    Vela::RendererAccess::SetGameSize(width, height);
    Vela::OsWinData record;
    record.mWindow = mWindow;
    // Started only when mRenderer.Shared() is set, the window opened and Init succeeded. The
    // viewport is set only in that case.
    mStarted = mRenderer.Shared() && mWindow && mRenderer->Init(&record, width, height);
    if (mStarted)
        mRenderer->SetViewport(0, 0, width, height);
}

D3DTestWindow::~D3DTestWindow()
{
    if (mRenderer.Shared())
        mRenderer->Shutdown();
    Platform::DestroyWindow(mWindow);
    // Sets the game size back to 1024×768, whatever it was before.
    Vela::RendererAccess::SetGameSize(1024, 768);
}

std::vector<std::uint32_t> D3DTestWindow::Frame() const
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(mWidth) * mHeight);
    // A failed read returns an empty vector rather than a buffer of zeros.
    if (!mRenderer->ReadFramePixels(0, 0, mWidth, mHeight, pixels.data()))
        pixels.clear();
    return pixels;
}

} // namespace TestSupport
