// Top-level windows with a window procedure, on SDL2. A window is created by
// CreateWindow and lives until DestroyWindow (or ShutdownWindows); its HWND is
// only a handle: every call checks it against the live windows first, so a
// message that outlives its window is dropped, never dispatched.
//
// The video subsystem starts with the first window. SDL_VIDEODRIVER=offscreen
// (or dummy) gives working windows without a display, as the tests use.
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct WindowDesc {
    std::string title;
    int x = -1;            // -1: centred on the primary screen
    int y = -1;
    int width = 640;       // client area
    int height = 480;
    bool fullscreen = false; // borderless, covering the desktop; no mode change
    bool visible = false;
    bool openGl = false;     // the window will carry an OpenGL context
    bool resizable = false;
};

class TWindow {
public:
    TWindow(SDL_Window* window, WindowProc proc, bool fullscreen);
    ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    LRESULT CallProc(UINT message, WPARAM wParam, LPARAM lParam);
    SDL_Window* GetSdlWindow() const { return mWindow; }
    std::uint32_t GetSdlId() const { return mSdlId; }
    bool IsFullscreen() const { return mFullscreen; }
    void SetFullscreenFlag(bool fullscreen) { mFullscreen = fullscreen; }

private:
    SDL_Window* mWindow;
    std::uint32_t mSdlId;
    WindowProc mProc;
    bool mFullscreen;
};

// Starts the video subsystem (windows, screens, clipboard, cursors); false when
// there is no usable video driver (logged).
bool StartVideo();

// Null when the video subsystem cannot start or the window cannot be made
// (logged). WM_CREATE reaches the procedure before this returns.
HWND CreateWindow(const WindowDesc& desc, WindowProc proc);
// Sends WM_DESTROY, then closes the window; its timers and queued messages go.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// Every live window, oldest first (safe from any thread).
std::size_t GetWindowCount();
std::vector<HWND> GetWindows();
HWND FindWindowBySdlId(std::uint32_t sdlId);

LRESULT DispatchMessage(const MSG& msg);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Default answers: WM_CLOSE destroys the window, WM_SYSCOMMAND SC_CLOSE posts
// WM_CLOSE, WM_ERASEBKGND and WM_SETCURSOR answer 1, WM_QUERYOPEN 1, the rest 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
// The window with keyboard focus, or null.
HWND GetActiveWindow();
bool SetWindowTitle(HWND hwnd, const std::string& title);
// Gives the window the keyboard focus (answers the previous focus window).
HWND SetFocus(HWND hwnd);
// Sends WM_PAINT at once (nothing is drawn by the system).
bool UpdateWindow(HWND hwnd);

// Where a window is and how it is shown: showCmd SW_SHOWNORMAL, SW_SHOWMINIMIZED,
// SW_SHOWMAXIMIZED or SW_HIDE; the normal position is the client area's.
struct WINDOWPLACEMENT {
    int showCmd = SW_HIDE;
    RECT normalPosition;
};
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& placement);

// Width and height of the frame the window manager adds around a client area
// (left, top, right, bottom); zeros where it is not known (before the window is
// shown, headless).
RECT GetWindowFrame(HWND hwnd);

// Client-area position and size.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height);
bool SetWindowFullscreen(HWND hwnd, bool fullscreen);
bool GetClientRect(HWND hwnd, RECT& rect);     // (0, 0, width, height)
bool GetWindowRect(HWND hwnd, RECT& rect);     // client area in screen coordinates
bool ClientToScreen(HWND hwnd, POINT& point);
bool ScreenToClient(HWND hwnd, POINT& point);
// 32-bit 0xAARRGGBB pixels, rows top to bottom.
bool SetWindowIcon(HWND hwnd, const std::uint32_t* pixels, int width, int height);

// Mouse capture: while captured, mouse messages keep reaching the window when
// the pointer leaves it, with coordinates outside the client area.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Closes every window and stops the video subsystem.
void ShutdownWindows();

} // namespace Platform
