/*
 * Turns the window messages passed to HandleMessage into the input manager's key, character,
 * mouse, wheel and touch events, and holds mouse capture on the main window from a button press
 * until its release. MainWindow picks the window used for capture and coordinate conversion: the
 * OS services' window, else the message's window, else the last window any message came with. If
 * there is no service window, HandleMessage must therefore see a message before the conversions
 * have a window. Update, run once a frame, compares the window under the cursor with the main
 * window and reports only changes.
 */
#include "Widgets/Win32InputManager.h"

#include "Base/Log.h"
#include "Base/ServiceRegistry.h"
#include "Base/WinServices.h"
#include "Platform/Cursor.h"
#include "Platform/Display.h"
#include "Platform/EventTranslator.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"

#include <vector>

namespace Vela {

using namespace Platform;

namespace {

constexpr float kHundredths = 100.0f;

// True only when the digitizer reports itself ready and also offers integrated or external touch;
// a ready pen-only digitizer gives false.
bool TouchDigitizerReady()
{
    const int digitizer = GetSystemMetrics(SM_DIGITIZER);
    return (digitizer & NID_READY) != 0 && (digitizer & (NID_INTEGRATED_TOUCH | NID_EXTERNAL_TOUCH)) != 0;
}

} // namespace

// mTouchFunctions keeps the touch flag and gates whether WM_TOUCH messages are read at all.
Win32InputManager::Win32InputManager(bool hasMouse, bool touchAvailable)
    : InputManager(hasMouse, touchAvailable), mTouchFunctions(touchAvailable)
{
}

std::shared_ptr<InputManager> Win32InputManager::Create()
{
    auto manager = std::make_shared<Win32InputManager>(GetSystemMetrics(SM_MOUSEPRESENT) != 0, TouchDigitizerReady());
    // SetSelfPointer needs an owning shared pointer, which exists only once make_shared has
    // returned.
    manager->SetSelfPointer(manager);
    return manager;
}

std::shared_ptr<InputManager> CreateWin32InputManager()
{
    return Win32InputManager::Create();
}

HWND Win32InputManager::MainWindow(HWND fallback) const
{
    if (auto services = ToWinServices(ServiceRegistry::GetOsServices())) {
        if (services->GetWindowHandle())
            return services->GetWindowHandle();
    }
    // mLastWindow is set by HandleMessage from any non-null window, so it can answer even when the
    // caller passes no window.
    return fallback ? fallback : mLastWindow;
}

// Note the argument order: lParam comes before wParam. Messages outside the handled kinds,
// including the mouse range's double clicks, are still answered true.
bool Win32InputManager::HandleMessage(UINT message, LPARAM lParam, WPARAM wParam, HWND window)
{
    if (window)
        mLastWindow = window;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: KeyPressed(static_cast<int>(wParam)); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: KeyReleased(static_cast<int>(wParam)); break;
    case WM_CHAR: CharacterTyped(static_cast<wchar_t>(wParam)); break;
    case WM_UNICHAR:
        if (wParam != UNICODE_NOCHAR)
            CharacterTyped(static_cast<wchar_t>(wParam));
        break;
    case WM_TOUCH:
        if (mTouchFunctions)
            HandleTouch(lParam, wParam, window);
        break;
    default:
        // The range check also admits double-click messages, which HandleMouse ignores.
        if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL)
            HandleMouse(message, lParam, wParam, window);
        break;
    }
    return true;
}

void Win32InputManager::HandleMouse(UINT message, LPARAM lParam, WPARAM wParam, HWND window)
{
    // In touch mode, a mouse message whose extra info carries the full kTouchMouseSignature is
    // dropped, so a touch is not reported a second time as a click.
    if (IsTouchMode() && (GetMessageExtraInfo() & kTouchMouseSignature) == kTouchMouseSignature)
        return;
    const auto x = static_cast<float>(GetXLParam(lParam));
    const auto y = static_cast<float>(GetYLParam(lParam));
    // Capture is taken before ButtonDown, so a drag that leaves the window keeps sending messages.
    const auto press = [&](int code) {
        SetCapture(MainWindow(window));
        ButtonDown(x, y, code);
    };
    const auto release = [&](int code) {
        ButtonUp(x, y, code);
        // Capture is released only if the main window still holds it, so another window's capture
        // is left alone.
        const HWND main = MainWindow(window);
        if (main && GetCapture() == main)
            ReleaseCapture();
    };
    switch (message) {
    case WM_MOUSEWHEEL: {
        // The wheel message carries the pointer in screen coordinates.
        POINT point{GetXLParam(lParam), GetYLParam(lParam)};
        ScreenToClient(MainWindow(window), point);
        Wheel(static_cast<float>(point.x), static_cast<float>(point.y), GetWheelDeltaWParam(wParam));
        break;
    }
    case WM_MOUSEMOVE: Moved(x, y); break;
    case WM_LBUTTONDOWN: press(kLeft); break;
    case WM_RBUTTONDOWN: press(kRight); break;
    case WM_MBUTTONDOWN: press(kMiddle); break;
    case WM_LBUTTONUP: release(kLeft); break;
    case WM_RBUTTONUP: release(kRight); break;
    case WM_MBUTTONUP: release(kMiddle); break;
    default: break; // double clicks are not used
    }
}

void Win32InputManager::HandleTouch(LPARAM lParam, WPARAM wParam, HWND window)
{
    const unsigned count = LoWord(wParam);
    std::vector<TOUCHINPUT> records(count);
    // The handle is closed on every path. An empty message or a failed read only logs.
    if (count == 0 || !GetTouchInputInfo(lParam, count, records.data())) {
        LOG_WARNING("touch message with %u contacts could not be read", count);
        CloseTouchInputHandle(lParam);
        return;
    }
    POINT origin;
    ClientToScreen(MainWindow(window), origin);
    for (const TOUCHINPUT& record : records) {
        // Contact positions are in hundredths of a screen pixel; for example, 51250 becomes 512.5
        // before origin is subtracted.
        const float x = static_cast<float>(record.x) / kHundredths - static_cast<float>(origin.x);
        const float y = static_cast<float>(record.y) / kHundredths - static_cast<float>(origin.y);
        const bool primary = (record.dwFlags & TOUCHEVENTF_PRIMARY) != 0;
        const int id = static_cast<int>(record.dwID);
        // DOWN is checked before UP and UP before MOVE. A record carrying none of these flags
        // raises no event.
        if ((record.dwFlags & TOUCHEVENTF_DOWN) != 0)
            TouchDown(id, x, y, primary);
        else if ((record.dwFlags & TOUCHEVENTF_UP) != 0)
            TouchUp(id, x, y, primary);
        else if ((record.dwFlags & TOUCHEVENTF_MOVE) != 0)
            TouchMoved(id, x, y, primary);
    }
    CloseTouchInputHandle(lParam);
}

void Win32InputManager::Update()
{
    POINT cursor;
    HWND under = nullptr;
    if (GetCursorPos(cursor))
        under = WindowFromPoint(cursor);
    const HWND main = MainWindow(nullptr);
    const bool inside = main && under == main;
    // The state is compared first, so nothing happens on frames where the pointer stays on the
    // same side.
    if (inside == mPointerInWindow)
        return;
    mPointerInWindow = inside;
    // In touch mode the new state is still stored but not announced, so the next change from it is
    // judged against the stored value.
    if (GetTouchMode() != 0)
        return;
    PointerWindowChanged(inside);
}

void Win32InputManager::SetCursorPos(const VelaVector2& point)
{
    // The point is truncated to whole client pixels and then turned into screen coordinates.
    // Without a main window or a successful conversion, the cursor stays where it is.
    POINT screen{static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
    const HWND main = MainWindow(nullptr);
    if (!main || !ClientToScreen(main, screen))
        return;
    Platform::SetCursorPos(screen.x, screen.y);
}

bool Win32InputManager::IsPointInClient(const VelaVector2& point)
{
    RECT client;
    const HWND main = MainWindow(nullptr);
    if (!main || !GetClientRect(main, client))
        return false;
    const auto x = static_cast<std::int32_t>(point.x);
    const auto y = static_cast<std::int32_t>(point.y);
    // The client rectangle is half-open: with right 1024, x 1023.9 truncates to 1023 and is
    // inside, while 1024 is outside. Also, −0.5 truncates to 0 and counts as inside.
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

} // namespace Vela
