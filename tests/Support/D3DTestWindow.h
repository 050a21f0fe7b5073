// A hidden window with a started Direct3D renderer (9 or 8, on the platform's
// stand-in) installed as the process's renderer, for tests that draw and read
// the pixels back. The game area is the window's size while the object lives.
#pragma once

#include "Platform/Messages.h"
#include "Renderer/DirectX/D3DRenderer.h"
#include "Support/InstalledRenderer.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

class D3DTestWindow {
public:
    explicit D3DTestWindow(int version, int width = 64, int height = 48);
    ~D3DTestWindow();
    D3DTestWindow(const D3DTestWindow&) = delete;
    D3DTestWindow& operator=(const D3DTestWindow&) = delete;

    bool Started() const { return mStarted; }
    Vela::D3DRenderer& Renderer() const { return *mRenderer; }
    Platform::TD3DDevice& Device() const { return *mRenderer->GetDevice(); }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The whole window during a frame, top row first, 0xAARRGGBB; empty on failure.
    std::vector<std::uint32_t> Frame() const;

private:
    int mWidth;
    int mHeight;
    Platform::HWND mWindow = nullptr;
    InstalledRenderer<Vela::D3DRenderer> mRenderer;
    bool mStarted = false;
};

} // namespace TestSupport
