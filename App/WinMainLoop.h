// The main loop of the desktop: the one main window, a single running copy,
// windowed or full-screen display with the 1024 x 768 game letterboxed into
// the screen, the message pump and the frame.
//
// A frame: every pending window message is dispatched; then the window
// messages the window procedure deferred (move, size, close, display change,
// the one-second timer) are handled; while the loop is suspended, the window
// is inactive or minimised the frame only sleeps 1 ms; otherwise the
// application updates once, the cursor ticks and the application draws once.
// Where the renderer has no vertical sync the frame then sleeps to about 60
// frames a second (on the virtual clock the sleep only advances the clock).
//
// The window procedure never runs application logic for the deferred
// messages, and the display mode changes only between frames.
#pragma once

#include "App/IMainLoop.h"
#include "Platform/FramePacer.h"
#include "Platform/Messages.h"
#include "Platform/SingleInstance.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace Vela {

class ICursorManager;
class IApplication;
class Win32InputManager;

struct QueuedWindowMessage {
    Platform::HWND window = nullptr;
    Platform::UINT message = 0;
    Platform::WPARAM wParam = 0;
    Platform::LPARAM lParam = 0;
};

class WinMainLoop : public IMainLoop {
public:
    static constexpr std::uintptr_t kTimerId = 100;
    static constexpr std::uint32_t kTimerPeriodMs = 1000;
    static constexpr int kFramesPerSecond = 60;

    WinMainLoop();
    ~WinMainLoop() override;

    bool TakeSingleInstance(const std::string& userFolder) override;
    bool Init() override;
    void Run() override;
    void Shutdown() override;
    bool IsFullscreen() override { return !mWindowed; }

    void RunFrame();
    // The next frame starts a new pacing grid. The grid's frames are 16 or
    // 17 ms long in a fixed cycle, so where a run stands in that cycle when
    // it starts something decides every frame length that follows; a run
    // that must replay exactly on the virtual clock starts the grid anew
    // with it.
    void RestartPacing() { mPacer.Restart(); }
    // Handles the deferred messages (all, or only the first); answers whether any remain.
    bool ProcessQueuedMessages(bool onlyOne = false);
    void CreateMainWindow();
    void SetDisplayMode(bool windowed);
    bool InitRenderer();
    bool MustUseFullscreen();
    void ShowAndActivate();
    Platform::LRESULT WindowProc(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam,
                                 Platform::LPARAM lParam);

    Platform::HWND GetWindow() const { return mWindow; }
    bool IsWindowActive() const { return mWindowActive; }
    int GetPreferredX() const { return mPreferredX; }
    int GetPreferredY() const { return mPreferredY; }
    std::size_t GetQueuedCount() const { return mQueue.size(); }
    const std::deque<QueuedWindowMessage>& GetQueue() const { return mQueue; }
    bool OwnsSingleInstance() const { return mSingleInstance.IsOwned(); }
    bool MustUseFullscreenFlag() const { return mMustUseFullscreen; }
    int GetScreenWidth() const { return mScreenWidth; }
    int GetScreenHeight() const { return mScreenHeight; }

protected:
    // The desktop area windows may use; the platform's work area by default.
    virtual Platform::RECT GetWorkArea();

private:
    std::shared_ptr<IApplication> App() const;
    std::shared_ptr<Win32InputManager> Input() const;
    void Queue(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam);
    void HandleQueued(const QueuedWindowMessage& record);
    void ReadWindowSettings();

    void PlaceWindowed(int width, int height);
    void PlaceFullscreen();
    void SetWindowIcon();
    void OnActivateApp(bool active);
    void PaceFrame();

    Platform::HWND mWindow = nullptr;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    int mScreenBits = 0;
    bool mModeChange = false;
    bool mWindowActive = true;
    bool mWindowed = false;
    bool mMinimized = false;
    bool mProcMinimized = false;
    bool mMustUseFullscreen = false;
    int mPreferredX = -1;
    int mPreferredY = -1;
    Platform::UINT mNotifyMessage = 0;
    Platform::TSingleInstance mSingleInstance;
    std::deque<QueuedWindowMessage> mQueue;
    std::shared_ptr<IApplication> mApp;
    std::shared_ptr<ICursorManager> mCursorManager;
    std::shared_ptr<Win32InputManager> mInputManager;
    Platform::TFramePacer mPacer{kFramesPerSecond};
    std::uint32_t mLastActivationMs = 0;
    bool mWindowCreated = false;
};

} // namespace Vela
