// A hidden OpenGL window with a started OpenGL renderer installed as the
// process's renderer, for tests that draw and read the pixels back. Under
// CTest SDL_VIDEODRIVER=offscreen gives Mesa's software rasteriser without a
// display. The game area is the window's size while the object lives.
#pragma once

#include "Platform/Messages.h"
#include "Renderer/OpenGl/GlWinRenderer.h"
#include "Support/InstalledRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class GlTestWindow {
public:
    explicit GlTestWindow(int width = 64, int height = 48, Vela::GlWinRenderer::DriverMask mask = {});
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    // The renderer started (a failure names its reason in the log).
    bool Started() const { return mStarted; }
    Vela::GlWinRenderer& Renderer() const { return *mRenderer; }
    Platform::HWND Window() const { return mWindow; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // The whole window during a frame, top row first, 0xAARRGGBB; empty on failure.
    std::vector<std::uint32_t> Frame() const;
    // One pixel of the frame as 0xRRGGBB (alpha dropped).
    std::uint32_t Rgb(int x, int y) const;

private:
    int mWidth;
    int mHeight;
    Platform::HWND mWindow = nullptr;
    InstalledRenderer<Vela::GlWinRenderer> mRenderer;
    bool mStarted = false;
};

// The message boxes shown while the object lives (answered at once).
class MessageBoxLog {
public:
    MessageBoxLog();
    ~MessageBoxLog();
    static std::vector<std::string>& Texts();
};

// Channel-wise distance of two colours (largest difference of A, R, G, B).
int ColorDistance(std::uint32_t a, std::uint32_t b);

} // namespace TestSupport
