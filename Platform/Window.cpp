/*
 * Every window is a TWindow owned by one process-wide registry, and an HWND is a plain pointer to
 * it. Most functions first check through IsWindow that the pointer is still registered, so a
 * destroyed handle yields false, null or 0. CreateWindow starts the video subsystem on first use,
 * which registers PumpSdlEvents as a message source and an SDL wait as the message waiter.
 * Messages reach the window procedure through CallProc, which falls back to DefWindowProc.
 * ShutdownWindows destroys every window and undoes that setup.
 */
#include "Platform/Window.h"

#include "Platform/GlContext.h"

#include "Platform/Cursor.h"
#include "Platform/EventTranslator.h"
#include "Platform/MessageQueue.h"
#include "Platform/PlatformLog.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

// foreground is the last window raised or focused here and serves as GetActiveWindow's fallback.
// capture is the window that holds the mouse as far as this code knows. sourceId is the
// message-source id, 0 while none is registered.
struct WindowRegistry {
    // Windows are made and destroyed on the main thread, but other threads post
    // messages and so look windows up: the list is guarded.
    std::mutex lock;
    // An owning list: erasing an entry destroys the TWindow and, with it, the SDL window.
    std::vector<std::unique_ptr<TWindow>> windows;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    int sourceId = 0;
};

WindowRegistry& Registry()
{
    // Built on first use; it lives until the process ends.
    static WindowRegistry registry;
    return registry;
}

} // namespace

bool StartVideo()
{
    // Once video runs, further calls return true at once and the hints are not set again.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // The close box only asks (WM_CLOSE); the program decides when to end.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The game lets the screen saver run.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A click that activates a window is also delivered to it as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        PLATFORM_LOG_ERROR("video subsystem failed to start: %s", SDL_GetError());
        return false;
    }
    auto& registry = Registry();
    // Registered once; ShutdownWindows sets it back to 0, so a later start registers again.
    if (registry.sourceId == 0)
        registry.sourceId = AddMessageSource(PumpSdlEvents);
    // The waiter passes no event, so the event it waited for stays queued for PumpSdlEvents.
    SetMessageWaiter([](std::uint32_t timeoutMs) { SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)); });
    return true;
}

namespace {

SDL_Window* Sdl(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->GetSdlWindow() : nullptr;
}

} // namespace

TWindow::TWindow(SDL_Window* window, WindowProc proc, bool fullscreen)
    : mWindow(window), mSdlId(SDL_GetWindowID(window)), mProc(std::move(proc)), mFullscreen(fullscreen)
{
}

TWindow::~TWindow()
{
    // Runs when the registry lets go of the window.
    SDL_DestroyWindow(mWindow);
}

LRESULT TWindow::CallProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a procedure, messages get the default handling, so WM_CLOSE still destroys the
    // window.
    if (!mProc)
        return DefWindowProc(this, message, wParam, lParam);
    return mProc(this, message, wParam, lParam);
}

HWND CreateWindow(const WindowDesc& desc, WindowProc proc)
{
    if (!StartVideo())
        return nullptr;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (!desc.visible)
        flags |= SDL_WINDOW_HIDDEN;
    if (desc.openGl)
        flags |= SDL_WINDOW_OPENGL;
    if (desc.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (desc.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // -1 means centred on the screen.
    const int x = desc.x == -1 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
    const int y = desc.y == -1 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
    // Sizes below 1 are raised to 1, so a 0 by 0 request opens at 1 by 1.
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), x, y, std::max(desc.width, 1), std::max(desc.height, 1), flags);
    if (!window) {
        PLATFORM_LOG_ERROR("window \"%s\" could not be created: %s", desc.title.c_str(), SDL_GetError());
        return nullptr;
    }
    auto owned = std::make_unique<TWindow>(window, std::move(proc), desc.fullscreen);
    HWND hwnd = owned.get();
    {
        // The lock covers only the list change. WM_CREATE is sent after it, once the window is
        // registered, so the procedure can already pass the handle to the other functions.
        std::lock_guard<std::mutex> guard(Registry().lock);
        Registry().windows.push_back(std::move(owned));
    }
    // Mesa would otherwise be unloaded at exit with its process-lifetime
    // allocations, which the leak checker then cannot attribute.
    if (desc.openGl)
        KeepGlDriverLoaded();
    // The WM_CREATE result is ignored, and the window is kept either way.
    hwnd->CallProc(WM_CREATE, 0, 0);
    return hwnd;
}

bool DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return false;
    // WM_DESTROY goes first, while the window is still registered, so the procedure can still
    // query it.
    hwnd->CallProc(WM_DESTROY, 0, 0);
    auto& registry = Registry();
    // Capture and foreground are cleared so they never point at a window about to be freed.
    if (registry.capture == hwnd)
        ReleaseCapture();
    if (registry.foreground == hwnd)
        registry.foreground = nullptr;
    // Messages still queued for this window are dropped.
    ForgetWindowMessages(hwnd);
    // Moving the entry out keeps the TWindow alive until the function returns, so the SDL window
    // is destroyed after the lock is released.
    std::unique_ptr<TWindow> closing;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto& windows = registry.windows;
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const std::unique_ptr<TWindow>& w) { return w.get() == hwnd; });
        closing = std::move(*found);
        windows.erase(found);
    }
    return true;
}

bool IsWindow(HWND hwnd)
{
    if (!hwnd)
        return false;
    std::lock_guard<std::mutex> guard(Registry().lock);
    const auto& windows = Registry().windows;
    return std::any_of(windows.begin(), windows.end(), [&](const std::unique_ptr<TWindow>& w) { return w.get() == hwnd; });
}

std::size_t GetWindowCount()
{
    std::lock_guard<std::mutex> guard(Registry().lock);
    return Registry().windows.size();
}

// Returns a snapshot copy, so callers may destroy windows while walking it, as ShutdownWindows
// does.
std::vector<HWND> GetWindows()
{
    std::lock_guard<std::mutex> guard(Registry().lock);
    std::vector<HWND> result;
    for (const auto& window : Registry().windows)
        result.push_back(window.get());
    return result;
}

HWND FindWindowBySdlId(std::uint32_t sdlId)
{
    // Id 0 returns null without locking; TestInput sends 0 for handles that are not windows.
    if (sdlId == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(Registry().lock);
    for (const auto& window : Registry().windows) {
        if (window->GetSdlId() == sdlId)
            return window.get();
    }
    return nullptr;
}

LRESULT DispatchMessage(const MSG& msg)
{
    // Messages for a window destroyed after they were posted are dropped with result 0.
    if (!IsWindow(msg.hwnd))
        return 0;
    return msg.hwnd->CallProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return 0;
    return hwnd->CallProc(message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off. A close command posts WM_CLOSE instead
        // of destroying at once, so the window procedure sees the request first.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            PostMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
    case WM_QUERYOPEN:
        // Returning 1 reports these as handled: background erased, cursor set, restore allowed.
        return 1;
    default:
        return 0;
    }
}

bool ShowWindow(HWND hwnd, int command)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    // The result is whether the window was visible before the call, not whether the command
    // worked.
    const bool wasVisible = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
    case SW_HIDE: SDL_HideWindow(window); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: SDL_MinimizeWindow(window); break;
    case SW_SHOWMAXIMIZED: SDL_MaximizeWindow(window); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        SDL_ShowWindow(window);
        // The window is shown first and then restored, so a minimized or maximized window comes
        // back at normal size.
        SDL_RestoreWindow(window);
        break;
    // Any other command only shows the window.
    default: SDL_ShowWindow(window); break;
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd)
{
    SDL_Window* window = Sdl(hwnd);
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

bool IsIconic(HWND hwnd)
{
    SDL_Window* window = Sdl(hwnd);
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SetForegroundWindow(HWND hwnd)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    SDL_RaiseWindow(window);
    Registry().foreground = hwnd;
    return true;
}

HWND GetActiveWindow()
{
    // SDL is asked only while video runs; a focused window not in the registry falls through to
    // the fallback.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* focus = SDL_GetKeyboardFocus()) {
            if (HWND hwnd = FindWindowBySdlId(SDL_GetWindowID(focus)))
                return hwnd;
        }
    }
    // Window systems without focus reporting (offscreen) keep the last raised window.
    HWND foreground = Registry().foreground;
    // The fallback answers only while that window is still registered and visible.
    return IsWindow(foreground) && IsWindowVisible(foreground) ? foreground : nullptr;
}

HWND SetFocus(HWND hwnd)
{
    // Read before the focus changes, so the previous window is returned, also when hwnd is not a
    // window.
    HWND previous = GetActiveWindow();
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return previous;
    SDL_SetWindowInputFocus(window);
    Registry().foreground = hwnd;
    return previous;
}

bool UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return false;
    // The paint message is sent synchronously, not queued.
    hwnd->CallProc(WM_PAINT, 0, 0);
    return true;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& placement)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    const Uint32 flags = SDL_GetWindowFlags(window);
    // Hidden takes precedence over minimized, and minimized over maximized.
    if (!(flags & SDL_WINDOW_SHOWN))
        placement.showCmd = SW_HIDE;
    else if (flags & SDL_WINDOW_MINIMIZED)
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (flags & SDL_WINDOW_MAXIMIZED)
        placement.showCmd = SW_SHOWMAXIMIZED;
    else
        placement.showCmd = SW_SHOWNORMAL;
    // normalPosition gets the current rectangle, whatever the window's state.
    return GetWindowRect(hwnd, placement.normalPosition);
}

RECT GetWindowFrame(HWND hwnd)
{
    RECT frame;
    SDL_Window* window = Sdl(hwnd);
    // SDL writes the border sizes top, left, bottom, right into the matching fields; when it
    // fails, the frame becomes all zero.
    if (window && SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = RECT{};
    return frame;
}

bool SetWindowTitle(HWND hwnd, const std::string& title)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    SDL_SetWindowTitle(window, title.c_str());
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    SDL_SetWindowPosition(window, x, y);
    SDL_SetWindowSize(window, std::max(width, 1), std::max(height, 1));
    return true;
}

bool SetWindowFullscreen(HWND hwnd, bool fullscreen)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    // Fullscreen here is a window covering the desktop, not a display mode change; the window's
    // flag changes only on success.
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        PLATFORM_LOG_ERROR("display mode switch failed: %s", SDL_GetError());
        return false;
    }
    hwnd->SetFullscreenFlag(fullscreen);
    return true;
}

bool GetClientRect(HWND hwnd, RECT& rect)
{
    if (!GetWindowRect(hwnd, rect))
        return false;
    // The rectangle moves to the origin and keeps its size: window rectangle (100, 50, 740, 530)
    // gives (0, 0, 640, 480).
    rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    return true;
}

bool GetWindowRect(HWND hwnd, RECT& rect)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window)
        return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    // Position and size both come from SDL, so this rectangle and the client rectangle have the
    // same size.
    rect = RECT{x, y, x + width, y + height};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT& point)
{
    RECT rect;
    if (!GetWindowRect(hwnd, rect))
        return false;
    // Adds the window origin: client point (10, 20) in a window at (100, 50) becomes screen point
    // (110, 70).
    point.x += rect.left;
    point.y += rect.top;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT& point)
{
    RECT rect;
    if (!GetWindowRect(hwnd, rect))
        return false;
    point.x -= rect.left;
    point.y -= rect.top;
    return true;
}

bool SetWindowIcon(HWND hwnd, const std::uint32_t* pixels, int width, int height)
{
    SDL_Window* window = Sdl(hwnd);
    if (!window || !pixels || width <= 0 || height <= 0) {
        PLATFORM_LOG_WARNING("window icon refused: no window or no pixels");
        return false;
    }
    // The surface borrows the caller's pixels as 32-bit ARGB rows of width * 4 bytes, and it is
    // freed right after the icon is set.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        PLATFORM_LOG_ERROR("window icon surface: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

HWND SetCapture(HWND hwnd)
{
    auto& registry = Registry();
    HWND previous = registry.capture;
    // A handle that is not a window leaves the capture as it was.
    if (!IsWindow(hwnd))
        return previous;
    // Some window systems cannot capture (offscreen); the capture is kept logically
    // so that mouse messages still go to this window. That does not change
    // within a run, so it is said once, not at every press.
    static bool unavailableReported = false;
    if (SDL_CaptureMouse(SDL_TRUE) != 0 && !unavailableReported) {
        unavailableReported = true;
        PLATFORM_LOG_DEBUG("mouse capture not available: %s", SDL_GetError());
    }
    // The capture is recorded even when SDL could not capture the mouse.
    registry.capture = hwnd;
    return previous;
}

bool ReleaseCapture()
{
    auto& registry = Registry();
    // With no capture held, the call succeeds without calling SDL.
    if (!registry.capture)
        return true;
    registry.capture = nullptr;
    // SDL is told only while the video subsystem still runs.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    return true;
}

HWND GetCapture()
{
    HWND capture = Registry().capture;
    // A capture window destroyed meanwhile reads as none.
    return IsWindow(capture) ? capture : nullptr;
}

void ShutdownWindows()
{
    auto& registry = Registry();
    const std::vector<HWND> windows = GetWindows();
    // Windows are destroyed newest first, and each one gets WM_DESTROY.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        DestroyWindow(*it);
    if (registry.sourceId != 0) {
        RemoveMessageSource(registry.sourceId);
        registry.sourceId = 0;
    }
    SetMessageWaiter({});
    ResetEventTranslator();
    // Cursors belong to the video subsystem; free them while it still runs.
    ResetCursorState();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace Platform
