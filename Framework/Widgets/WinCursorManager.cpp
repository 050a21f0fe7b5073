/*
 * Decides on each tick whether the system arrow or a game-drawn image serves as the cursor, and
 * draws that image during rendering. Tick falls back to the arrow when the app is missing or
 * inactive, when the app forces the system cursor, when custom cursors are off or in touch mode,
 * or when no image is set. DrawCursor draws only while the choice is GameDrawn, placing the
 * image's hot spot on the mouse position mapped to game pixels.
 */
#include "Framework/Widgets/WinCursorManager.h"

#include "Framework/System.h"
#include "Framework/VelaAppBase.h"
#include "Framework/Widgets/IZoomManager.h"
#include "Framework/Widgets/InputManager.h"
#include "Renderer/Renderer/Graphics.h"

#include <vector>

namespace Vela {

namespace {

constexpr int kCursorSize = 32;

// A plain pointer shape: a white disc with a black rim around the hot spot.
Platform::CursorPtr MakeHandCursor(int hotX, int hotY)
{
    std::vector<std::uint32_t> pixels(kCursorSize * kCursorSize, 0);
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x < kCursorSize; ++x) {
            const int dx = x - hotX;
            const int dy = y - hotY;
            const int distance = dx * dx + dy * dy;
            // Squared distance from the hot spot: up to 24 is inside, 25 to 36 is the rim, and
            // anything farther stays 0; a pixel 5 across is rim and one 4 across is inside.
            if (distance <= 36)
                pixels[y * kCursorSize + x] = distance >= 25 ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return Platform::CreateColorCursor(pixels.data(), kCursorSize, kCursorSize, hotX, hotY);
}

} // namespace

WinCursorManager::~WinCursorManager()
{
    DestroyBuiltinCursors();
}

void WinCursorManager::CreateBuiltinCursors()
{
    mHand = MakeHandCursor(11, 4);
    mGrab = MakeHandCursor(15, 10);
    mArrow = Platform::LoadSystemCursor(Platform::SystemCursor::Arrow);
}

void WinCursorManager::DestroyBuiltinCursors()
{
    mHand.reset();
    mGrab.reset();
}

void WinCursorManager::Tick(float seconds)
{
    const VelaAppBase* app = gApp;
    const bool systemArrow = !app || !app->IsActive() || app->ForcesSystemCursor() || !AreCustomCursorsActive() ||
                             !mImage;
    const Choice choice = systemArrow ? Choice::SystemArrow : Choice::GameDrawn;
    if (choice != mChoice) {
        mChoice = choice;
        // The platform cursor is changed only when the choice changes; while the image is drawn,
        // it is set to null.
        Platform::SetCursor(choice == Choice::SystemArrow ? mArrow : nullptr);
    }
    mAnimationTime += seconds;
}

void WinCursorManager::DrawCursor(Graphics& g)
{
    if (mChoice != Choice::GameDrawn || !mImage)
        return;
    auto input = System::GetInputManager();
    auto zoom = System::GetZoomManager();
    if (!input || !zoom)
        return;
    double x = 0.0;
    double y = 0.0;
    zoom->WindowToGame(input->GetMouseX(), input->GetMouseY(), x, y);
    g.DrawImage(mImage.get(), static_cast<float>(x) - mHotX, static_cast<float>(y) - mHotY);
}

void WinCursorManager::SetCustomCursorsEnabled(bool enabled)
{
    mCustomEnabled = enabled;
}

bool WinCursorManager::AreCustomCursorsActive()
{
    auto input = System::GetInputManager();
    if (input && input->GetTouchMode() != 0)
        return false;
    return mCustomEnabled;
}

void WinCursorManager::SetGameCursor(std::shared_ptr<Image> image, int hotX, int hotY)
{
    mImage = std::move(image);
    mHotX = hotX;
    mHotY = hotY;
}

} // namespace Vela
