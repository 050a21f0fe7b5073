/*
 * Opens a window, starts the installed renderer on it, and on destruction shuts both down again.
 * Pixel reads go through the renderer's ReadFramePixels. MessageBoxLog sends message boxes into
 * one shared list while it lives.
 */
#include "Support/GlTestWindow.h"

#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "Renderer/OsData.h"
#include "Renderer/RendererAccess.h"

#include <algorithm>
#include <cstdlib>

namespace TestSupport {

GlTestWindow::GlTestWindow(int width, int height, Vela::GlWinRenderer::DriverMask mask)
    : mWidth(width), mHeight(height)
{
    Platform::WindowDesc desc;
    desc.title = "gl test";
    desc.width = width;
    desc.height = height;
    desc.openGl = true;
    mWindow = Platform::CreateWindow(desc, nullptr);
    Vela::RendererAccess::SetGameSize(width, height);
    mRenderer->SetDriverMask(std::move(mask));
    Vela::OsWinData record;
    record.mWindow = mWindow;
    // If the window is null, the short-circuit means Init is never called without one, and Started
    // stays false.
    mStarted = mWindow && mRenderer->Init(&record, width, height);
    if (mStarted)
        mRenderer->SetViewport(0, 0, width, height);
}

GlTestWindow::~GlTestWindow()
{
    mRenderer->Shutdown();
    Platform::DestroyWindow(mWindow);
    // Sets a fixed game size, not whatever size was in force before construction.
    Vela::RendererAccess::SetGameSize(1024, 768);
}

std::vector<std::uint32_t> GlTestWindow::Frame() const
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(mWidth) * mHeight);
    if (!mRenderer->ReadFramePixels(0, 0, mWidth, mHeight, pixels.data()))
        pixels.clear();
    return pixels;
}

std::uint32_t GlTestWindow::Rgb(int x, int y) const
{
    std::uint32_t pixel = 0;
    // The failure value is returned unmasked, so its top byte is set and it can never equal a
    // successful read, which keeps only the low 24 bits.
    if (!mRenderer->ReadFramePixels(x, y, 1, 1, &pixel))
        return 0xDEADBEEF;
    return pixel & 0xFFFFFFu;
}

MessageBoxLog::MessageBoxLog()
{
    // Texts is a process-wide static, so each new log starts by emptying what an earlier one left.
    Texts().clear();
    Platform::SetMessageBoxResponder([](const std::string& text, const std::string&, Platform::UINT style) {
        Texts().push_back(text);
        return Platform::DefaultMessageBoxAnswer(style);
    });
}

MessageBoxLog::~MessageBoxLog() { Platform::SetMessageBoxResponder(nullptr); }

std::vector<std::string>& MessageBoxLog::Texts()
{
    static std::vector<std::string> texts;
    return texts;
}

int ColorDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    // Takes the largest difference over the four bytes. For 0xFF102030 and 0xFF102A30 only the
    // second byte differs, 0x20 against 0x2A, which gives 10.
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFFu);
        const int cb = static_cast<int>((b >> shift) & 0xFFu);
        largest = std::max(largest, std::abs(ca - cb));
    }
    return largest;
}

} // namespace TestSupport
