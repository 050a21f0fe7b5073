/*
 * Runs the application inside one Win32 window. Init lets the application load resources before
 * the window exists, then starts the window, renderer, zoom, sound and the application. Run calls
 * RunFrame until the application quits, switching display mode whenever its fullscreen wish
 * differs. Each frame drains the Windows messages, handles those WindowProc deferred into mQueue,
 * and updates and draws only while the window is active and not minimised. Shutdown writes mode
 * and position back to the profile.
 */
#include "App/WinMainLoop.h"

#include "Base/IApplication.h"
#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Base/Files/Paths.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Sound/SoundManager.h"
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "Base/WinServices.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinZoomInputListener.h"
#include "Platform/Clock.h"
#include "Platform/Display.h"
#include "Platform/Folders.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/OsData.h"
#include "Renderer/Renderer.h"

#include <algorithm>
#include <cctype>

namespace Vela {

using namespace Platform;

namespace {

// A deactivation this soon after an activation is the system's own flicker
// around a display-mode change, not the user leaving.
constexpr std::uint32_t kActivationDebounceMs = 5;
// Minimum distance kept between a window placed at a stored position and each edge of the work
// area.
constexpr int kWorkAreaMargin = 4;
// The window sits this fraction of the free height below the top of the work area.
constexpr double kGoldenDrop = 0.382;

// Key-down messages are tested separately in WindowProc; the range covers every mouse message from
// a move up to the wheel.
bool IsInputMessage(UINT message)
{
    return message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYUP || message == WM_UNICHAR ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_TOUCH;
}

// These are queued and handled between frames by HandleQueued rather than inside the window
// procedure.
bool IsDeferredMessage(UINT message)
{
    return message == WM_MOVE || message == WM_SIZE || message == WM_CLOSE || message == WM_SYSCOLORCHANGE ||
           message == WM_DISPLAYCHANGE || message == WM_TIMER;
}

} // namespace

WinMainLoop::WinMainLoop() = default;

WinMainLoop::~WinMainLoop()
{
    mApp.reset();
    mCursorManager.reset();
    mInputManager.reset();
    if (IsWindow(mWindow))
        DestroyWindow(mWindow);
}

// Until Init caches the application at its end, every call goes through System, including those
// made during Init itself.
std::shared_ptr<IApplication> WinMainLoop::App() const
{
    return mApp ? mApp : System::GetApp();
}

std::shared_ptr<Win32InputManager> WinMainLoop::Input() const
{
    return mInputManager ? mInputManager : std::dynamic_pointer_cast<Win32InputManager>(System::GetInputManager());
}

RECT WinMainLoop::GetWorkArea()
{
    return Platform::GetWorkArea();
}

// A stored ScreenMode of 0 means windowed and any other value full screen; when none is reported,
// windowed unless the application prefers full screen. A preferred X of -1 makes PlaceWindowed
// centre the window.
void WinMainLoop::ReadWindowSettings()
{
    auto app = App();
    auto profile = System::GetProfileManager();
    int mode = 1;
    const bool stored = profile && profile->GetInt("ScreenMode", mode, 1);
    mWindowed = stored ? mode == 0 : !app->PrefersFullscreen();
    if (profile) {
        profile->GetInt("PreferredX", mPreferredX, -1);
        profile->GetInt("PreferredY", mPreferredY, -1);
    }
}

// False only when another copy holds the lock and the application is single-instance; it then
// broadcasts the notify message with wParam 0, which the other copy's WindowProc answers by coming
// forward. A lock that cannot be taken does not stop the run.
bool WinMainLoop::TakeSingleInstance(const std::string& userFolder)
{
    auto app = App();
    if (!app)
        return true;
    const std::string name = "Notify" + app->GetProductName();
    mNotifyMessage = RegisterWindowMessage(name);
    std::string folder = GetRuntimeFolder();
    if (folder.empty())
        folder = userFolder;
    switch (mSingleInstance.Acquire(folder, name)) {
    case TSingleInstance::Result::Owned:
        return true;
    case TSingleInstance::Result::Failed:
        LOG_WARNING("the single-instance lock could not be taken; running anyway");
        return true;
    case TSingleInstance::Result::AlreadyRunning:
        break;
    }
    if (!app->IsSingleInstance())
        return true;
    LOG_INFO("another copy of the program runs already; asking it to come to the front");
    if (mNotifyMessage != 0)
        PostMessage(HWND_BROADCAST, mNotifyMessage, 0, 0);
    return false;
}

// Order matters: settings and screen size come before MustUseFullscreen, InitResources before
// window creation, and the window before the renderer that draws into it. False when there is no
// application or no window.
bool WinMainLoop::Init()
{
    auto app = App();
    if (!app)
        return false;
    ReadWindowSettings();
    auto os = System::GetOsServices();
    mScreenWidth = os ? os->GetScreenWidth() : Platform::GetScreenWidth();
    mScreenHeight = os ? os->GetScreenHeight() : Platform::GetScreenHeight();
    mScreenBits = GetScreenBitsPerPixel();

    // The window does not exist yet, so the frame is empty and only the bare default game size is
    // checked against the work area.
    mMustUseFullscreen = MustUseFullscreen();
    if (!mMustUseFullscreen && mWindowed) {
        app->SetWindowedModeAvailable(true);
        app->SetFollowFullscreenRequest(true);
        app->SetFullscreenRequested(false);
    } else {
        mWindowed = false;
        app->SetWindowedModeAvailable(!mMustUseFullscreen);
        app->SetFollowFullscreenRequest(true);
        app->SetFullscreenRequested(true);
    }
    app->InitResources();
    CreateMainWindow();
    if (!mWindow) {
        LOG_ERROR("the main window could not be created");
        if (os)
            os->ShowMessage("The game window could not be opened, so the game cannot start. "
                            "The file log.txt in the folder of your settings says why.");
        return false;
    }
    InitRenderer();
    auto renderer = System::GetRendererShared();
    auto zoom = System::GetZoomManager();
    if (renderer)
        renderer->SetVSync(true);
    // The view is centred on the game, e.g. (512, 384) for 1024 by 768; windowed uses the default
    // game size filled, full screen the screen size letterboxed.
    if (zoom) {
        zoom->SetGameSize(app->GetWidth(), app->GetHeight());
        zoom->SetCenter(app->GetWidth() * 0.5, app->GetHeight() * 0.5);
        zoom->SetZoom(0.0);
        int width = mScreenWidth;
        int height = mScreenHeight;
        if (mWindowed)
            zoom->GetDefaultGameSize(width, height);
        zoom->SetWindowSize(width, height, mWindowed ? IZoomManager::kModeFill : IZoomManager::kModeLetterbox);
        if (renderer) {
            renderer->SetViewport(0, 0, width, height);
            renderer->SetDisplayMode(!mWindowed, width, height);
        }
        zoom->Refresh();
        // Keyboard pan and zoom: registered for games that wire keys to it.
        if (auto input = Input())
            input->AddListener(std::make_shared<WinZoomInputListener>(zoom.get()));
    }
    if (auto services = ToWinServices(os))
        services->SetWindowHandle(mWindow);
    SetForegroundWindow(mWindow);
    SetFocus(mWindow);
    if (auto sound = System::GetSound()) {
        if (!sound->Init())
            LOG_WARNING("no audio device: the game runs silent");
    }
    app->Start();
    ShowAndActivate();
    mApp = app;
    mCursorManager = System::GetCursorManager();
    mInputManager = Input();
    return true;
}

bool WinMainLoop::InitRenderer()
{
    auto app = App();
    OsWinData window;
    window.mWindow = mWindow;
    const auto renderer = System::StartRenderer(&window, app->GetWidth(), app->GetHeight());
    return renderer != nullptr;
}

// True unless the application is strictly smaller than the screen and the default game size plus
// frame stays inside the work area's right and bottom edges. Example: screen 1920 by 1080, work
// area ending at 1040, game 1024 by 768, no frame: 768 < 1040 and 1024 < 1920, so windowed is
// possible.
bool WinMainLoop::MustUseFullscreen()
{
    auto app = App();
    auto zoom = System::GetZoomManager();
    int width = 1024;
    int height = 768;
    if (zoom)
        zoom->GetDefaultGameSize(width, height);
    const RECT frame = IsWindow(mWindow) ? GetWindowFrame(mWindow) : RECT{};
    const int framedWidth = width + frame.left + frame.right;
    const int framedHeight = height + frame.top + frame.bottom;
    const RECT work = GetWorkArea();
    const bool fits = framedHeight < work.bottom && framedWidth < work.right;
    return !(app->GetWidth() < mScreenWidth && app->GetHeight() < mScreenHeight && fits);
}

void WinMainLoop::SetWindowIcon()
{
    const std::string path = App()->GetIconResource();
    if (path.empty())
        return;
    PixelArray pixels;
    int width = 0;
    int height = 0;
    if (!LoadImagePixels(path.c_str(), pixels, width, height, false) || !pixels) {
        LOG_WARNING("window icon \"%s\" could not be read", path.c_str());
        return;
    }
    Platform::SetWindowIcon(mWindow, pixels.get(), width, height);
}

// Without a stored position: work area 1920 by 1040 and window 1024 by 768 give x = 448 and y = 0
// - (int)(272 * -0.382) = 103. A stored x of 1000 with width 1024 reaches 2024, at least 1916, so
// x becomes 892.
void WinMainLoop::PlaceWindowed(int width, int height)
{
    const RECT work = GetWorkArea();
    int x = 0;
    int y = 0;
    if (mPreferredX == -1) {
        x = work.left + (work.right - work.left - width) / 2;
        y = work.top - static_cast<int>((work.bottom - work.top - height) * -kGoldenDrop);
    } else {
        x = std::max(mPreferredX, work.left + kWorkAreaMargin);
        y = std::max(mPreferredY, work.top + kWorkAreaMargin);
        if (x + width >= work.right - kWorkAreaMargin)
            x = work.right - kWorkAreaMargin - width;
        if (y + height >= work.bottom - kWorkAreaMargin)
            y = work.bottom - kWorkAreaMargin - height;
    }
    // An existing window is moved instead of created; mModeChange keeps activation changes during
    // the hide and show away from the application.
    if (mWindow) {
        mModeChange = true;
        ShowWindow(mWindow, SW_HIDE);
        SetWindowFullscreen(mWindow, false);
        MoveWindow(mWindow, x, y, width, height);
        ShowWindow(mWindow, SW_SHOW);
        SetForegroundWindow(mWindow);
        mModeChange = false;
        return;
    }
    WindowDesc desc;
    desc.title = WideToUtf8(App()->GetWindowTitle());
    desc.x = x;
    desc.y = y;
    desc.width = width;
    desc.height = height;
    desc.openGl = System::RendererNeedsOpenGl();
    // The procedure captures this, so the loop object must outlive the window.
    mWindow = CreateWindow(desc, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return WindowProc(window, message, wParam, lParam);
    });
}

void WinMainLoop::PlaceFullscreen()
{
    if (!mWindow) {
        WindowDesc desc;
        desc.title = WideToUtf8(App()->GetWindowTitle());
        desc.x = 0;
        desc.y = 0;
        desc.width = std::max(1, mScreenWidth);
        desc.height = std::max(1, mScreenHeight);
        desc.openGl = System::RendererNeedsOpenGl();
        mWindow = CreateWindow(desc, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            return WindowProc(window, message, wParam, lParam);
        });
        if (!mWindow)
            return;
    }
    mModeChange = true;
    ShowWindow(mWindow, SW_HIDE);
    MoveWindow(mWindow, 0, 0, std::max(1, mScreenWidth), std::max(1, mScreenHeight));
    SetWindowFullscreen(mWindow, true);
    ShowWindow(mWindow, SW_SHOW);
    mModeChange = false;
}

// Used at start and on every display-mode switch. Only the first creation sets the icon and
// mWindowCreated, which lets Shutdown save settings. It then takes the active state from the real
// active window, clears both minimised flags and restarts the timer.
void WinMainLoop::CreateMainWindow()
{
    auto app = App();
    const bool created = mWindow != nullptr;
    if (mWindowed) {
        int width = 1024;
        int height = 768;
        if (auto zoom = System::GetZoomManager())
            zoom->GetDefaultGameSize(width, height);
        PlaceWindowed(width, height);
        // Where the window landed is where it reopens next time, as a move would report.
        RECT placed;
        if (mWindow && GetWindowRect(mWindow, placed)) {
            mPreferredX = placed.left;
            mPreferredY = placed.top;
        }
    } else {
        PlaceFullscreen();
    }
    if (!mWindow)
        return;
    if (!created) {
        mWindowCreated = true;
        SetWindowIcon();
    }
    ShowWindow(mWindow, SW_SHOWNORMAL);
    // Showing a window normally activates it.
    SetForegroundWindow(mWindow);
    UpdateWindow(mWindow);
    mWindowActive = GetActiveWindow() == mWindow;
    app->SetActive(mWindowActive);
    mMinimized = false;
    mProcMinimized = false;
    app->OnDisplayModeChanged(!mWindowed);
    SetTimer(mWindow, kTimerId, kTimerPeriodMs);
}

// A windowed request is refused while full screen is forced, and an unchanged mode does nothing.
// Going full screen, the window is placed before renderer and zoom switch; going windowed, they
// switch first and the window follows.
void WinMainLoop::SetDisplayMode(bool windowed)
{
    if (windowed && mMustUseFullscreen)
        windowed = false;
    if (windowed == mWindowed)
        return;
    mWindowed = windowed;
    auto zoom = System::GetZoomManager();
    auto renderer = System::GetRendererShared();
    int width = mScreenWidth;
    int height = mScreenHeight;
    if (windowed) {
        if (zoom)
            zoom->GetDefaultGameSize(width, height);
    } else {
        CreateMainWindow();
    }
    if (zoom)
        zoom->SetWindowSize(width, height, windowed ? IZoomManager::kModeFill : IZoomManager::kModeLetterbox);
    if (renderer) {
        renderer->SetViewport(0, 0, width, height);
        renderer->SetDisplayMode(!windowed, width, height);
    }
    if (windowed)
        CreateMainWindow();
    if (zoom)
        zoom->Recompute();
    ShowAndActivate();
    if (auto input = Input())
        input->Reset();
}

void WinMainLoop::ShowAndActivate()
{
    if (!mWindow)
        return;
    if (App()->AllowsRestore()) {
        ShowWindow(mWindow, SW_SHOWNORMAL);
        SetForegroundWindow(mWindow);
    } else {
        ShowWindow(mWindow, SW_SHOWNOACTIVATE);
    }
}

// The fullscreen wish is checked before every frame, so a toggle such as Alt+Enter takes effect at
// the start of the next pass.
void WinMainLoop::Run()
{
    auto app = App();
    if (!app)
        return;
    while (!app->ShouldQuit()) {
        if (mWindowed && app->WantsFullscreen())
            SetDisplayMode(false);
        if (!mWindowed && !app->WantsFullscreen())
            SetDisplayMode(true);
        RunFrame();
    }
}

void WinMainLoop::PaceFrame()
{
    auto renderer = System::GetRendererShared();
    if (renderer && renderer->GetVSync())
        return;
    mPacer.Pace();
}

void WinMainLoop::RunFrame()
{
    auto app = App();
    MSG msg;
    // WM_QUIT is not dispatched: it asks the application to quit at once, and the drain continues
    // so no other message is left behind.
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            app->RequestQuitNow();
            continue;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    ProcessQueuedMessages();
    // While suspended, inactive or minimised nothing is updated or drawn; the 1 ms sleep keeps the
    // loop from spinning, and the pacer restarts for when frames resume.
    if (IsSuspended() || !mWindowActive || mProcMinimized) {
        SleepMs(1);
        mPacer.Restart();
        return;
    }
    float dt = 0.0f;
    // An application that reports itself inactive still draws, but without polling input or
    // updating; the cursor then ticks with dt 0.
    if (app->IsActive()) {
        if (auto input = Input())
            input->Poll();
        dt = app->Update();
    }
    if (mCursorManager)
        mCursorManager->Tick(dt);
    app->Draw();
    PaceFrame();
}

// Once a WM_CLOSE is last in the queue every later message is dropped until it is handled, and a
// timer right after a timer is merged into it.
void WinMainLoop::Queue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!mQueue.empty()) {
        const UINT last = mQueue.back().message;
        if (last == WM_CLOSE)
            return;
        if (message == WM_TIMER && last == WM_TIMER)
            return;
    }
    mQueue.push_back(QueuedWindowMessage{window, message, wParam, lParam});
}

bool WinMainLoop::ProcessQueuedMessages(bool onlyOne)
{
    while (!mQueue.empty()) {
        // Copied before pop_front destroys the element; handling can switch display mode and queue
        // new messages, which this loop also handles.
        const QueuedWindowMessage record = mQueue.front();
        mQueue.pop_front();
        HandleQueued(record);
        if (onlyOne)
            break;
    }
    return !mQueue.empty();
}

void WinMainLoop::HandleQueued(const QueuedWindowMessage& record)
{
    auto app = App();
    const bool mainWindow = record.window == mWindow;
    switch (record.message) {
    case WM_MOVE: {
        WINDOWPLACEMENT placement;
        if (!mainWindow || !mWindowed || !GetWindowPlacement(mWindow, placement))
            return;
        // Only a normal window's position is kept, so a minimised or maximised placement never
        // becomes the stored position.
        if (placement.showCmd == SW_SHOWNORMAL || placement.showCmd == SW_SHOW) {
            mPreferredX = placement.normalPosition.left;
            mPreferredY = placement.normalPosition.top;
        }
        return;
    }
    case WM_SIZE: {
        if (!mainWindow)
            return;
        // mProcMinimized was already set by WindowProc; the application is told only when the
        // minimised state actually changes.
        const bool minimized = record.wParam == SIZE_MINIMIZED;
        if (minimized != mMinimized) {
            mMinimized = minimized;
            app->SetMinimized(minimized);
        }
        return;
    }
    case WM_CLOSE:
        if (!mainWindow)
            return;
        if (auto input = Input())
            input->Resume();
        // The window is not destroyed here: WindowProc answered WM_CLOSE with -1 instead of
        // default handling, leaving the close to the application.
        app->OnCloseRequest();
        return;
    case WM_DISPLAYCHANGE: {
        // WM_DISPLAYCHANGE carries the new width and height in lParam's low and high words and the
        // bits per pixel in wParam.
        const int width = LoWord(static_cast<std::uintptr_t>(record.lParam));
        const int height = HiWord(static_cast<std::uintptr_t>(record.lParam));
        const bool changed = width != mScreenWidth || height != mScreenHeight;
        mScreenWidth = width;
        mScreenHeight = height;
        mScreenBits = static_cast<int>(record.wParam);
        if (mWindowed || !changed)
            return;
        // Through windowed mode: the next pass of Run returns to full screen at the new size.
        mMustUseFullscreen = false;
        SetDisplayMode(true);
        // Recomputed for the new screen size after the switch, which needed the flag cleared to
        // reach windowed mode.
        mMustUseFullscreen = MustUseFullscreen();
        return;
    }
    case WM_TIMER:
        app->OnTimerTick();
        return;
    default:
        return;
    }
}

// A deactivation less than kActivationDebounceMs after the previous activation message counts as
// active and the renderer reapplies its mode: 1000 ms then 1003 ms gives 3 < 5. Unsigned
// subtraction keeps the gap right across clock wraparound.
void WinMainLoop::OnActivateApp(bool active)
{
    auto app = App();
    const std::uint32_t now = GetTimeMs();
    auto renderer = System::GetRendererShared();
    if (!active && now - mLastActivationMs < kActivationDebounceMs && renderer) {
        active = true;
        renderer->ReapplyDisplayMode();
    }
    mLastActivationMs = GetTimeMs();
    mWindowActive = active;
    if (!mModeChange)
        app->SetActive(active);
}

LRESULT WinMainLoop::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto app = App();
    if (!app)
        return DefWindowProc(window, message, wParam, lParam);
    // Deferred messages still get default handling, except WM_CLOSE, whose -1 keeps Windows from
    // destroying the window; mProcMinimized is set at once so RunFrame stops drawing before the
    // queued WM_SIZE is handled.
    if (IsDeferredMessage(message)) {
        Queue(window, message, wParam, lParam);
        if (message == WM_SIZE)
            mProcMinimized = wParam == SIZE_MINIMIZED;
        if (message == WM_CLOSE)
            return -1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    // Every window answers the notify message with 0, but only the main window with wParam 0
    // restores and comes forward.
    if (mNotifyMessage != 0 && message == mNotifyMessage) {
        if (window == mWindow && wParam == 0) {
            if (IsIconic(mWindow))
                ShowWindow(mWindow, SW_RESTORE);
            SetForegroundWindow(mWindow);
        }
        return 0;
    }
    // Input the input manager takes is answered 1; anything it leaves gets default handling.
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || IsInputMessage(message)) {
        auto input = Input();
        if (input && input->HandleMessage(message, lParam, wParam, window))
            return 1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_KILLFOCUS: {
        auto renderer = System::GetRendererShared();
        if (renderer && renderer->IsFullscreen())
            ShowWindow(mWindow, SW_MINIMIZE);
        break;
    }
    case WM_ENABLE:
        mWindowActive = wParam != 0;
        app->SetActive(mWindowActive);
        break;
    case WM_PAINT:
        return 0;
    case WM_QUERYOPEN:
        if (!app->AllowsRestore())
            return 0;
        break;
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
        return 1;
    case WM_ENDSESSION:
        app->RequestQuitNow();
        break;
    case WM_ACTIVATEAPP:
        if (window == mWindow)
            OnActivateApp(wParam != 0);
        break;
    case WM_SYSCHAR: {
        // Alt+Enter and Alt+R are the program's own keys: no beep, no menu.
        const int character = std::tolower(static_cast<int>(wParam & 0xFF));
        if (wParam == 13 || character == 'r')
            return 0;
        break;
    }
    case WM_SYSCOMMAND: {
        // The low four bits of the command are masked off; for monitor power, lParam 1 and 2 mean
        // low power and off, -1 on.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_MONITORPOWER && app->SuspendsOnMonitorOff()) {
            if (lParam == 1 || lParam == 2)
                SetSuspended(true);
            else if (lParam == -1)
                SetSuspended(false);
        }
        if (command == SC_SCREENSAVE && !app->AllowsScreenSaver())
            return 0;
        break;
    }
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Releases the lock first and clears mWindow so the destructor does nothing more. Settings are
// saved only when a window was ever created, so a failed start leaves stored mode and position
// untouched; ScreenMode is written as ReadWindowSettings reads it.
void WinMainLoop::Shutdown()
{
    mSingleInstance.Release();
    mApp.reset();
    mCursorManager.reset();
    mInputManager.reset();
    if (IsWindow(mWindow)) {
        ShowWindow(mWindow, SW_HIDE);
        DestroyWindow(mWindow);
    }
    mWindow = nullptr;
    auto profile = System::GetProfileManager();
    if (!profile || !mWindowCreated)
        return;
    profile->SetInt("ScreenMode", mWindowed ? 0 : 1);
    profile->SetInt("PreferredX", mPreferredX);
    profile->SetInt("PreferredY", mPreferredY);
    profile->Save();
}

} // namespace Vela
