// The application as the program runner and the main loop see it: its life
// cycle (arguments, resources, start, frames, shutdown), quitting, activity,
// display-mode wishes and the few facts the window needs. ScreenManager and
// VelaAppBase implement it; the game's application derives from VelaAppBase.
#pragma once

#include <memory>
#include <string>

namespace Vela {

class IZoomManager;

class IApplication {
public:
    virtual ~IApplication() = default;

    virtual bool ParseArgs(int count, char** arguments) = 0;
    virtual void InitResources() = 0;
    virtual void Start() = 0;
    virtual void Shutdown() = 0;
    // The time step of this frame in seconds (clamped and scaled).
    virtual float Update() = 0;
    virtual void Draw() = 0;
    virtual void RequestQuit() = 0;
    virtual void OnCloseRequest() = 0;
    virtual void RequestQuitNow() = 0;
    virtual bool ShouldQuit() = 0;
    virtual bool WantsFullscreen() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual bool IsRunning() const = 0;
    virtual bool AllowsScreenSaver() = 0;
    virtual bool SuspendsOnMonitorOff() = 0;
    virtual bool ForcesSystemCursor() const = 0;
    virtual bool IsSingleInstance() = 0;
    virtual std::wstring GetWindowTitle() = 0;
    virtual std::wstring GetString(const std::string& key) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void OnTimerTick() = 0;
    virtual void OnDisplayModeChanged(bool fullscreen) = 0;
    virtual void SetFollowFullscreenRequest(bool follow) = 0;
    virtual void SetWindowedModeAvailable(bool available) = 0;
    virtual void SetFullscreenRequested(bool requested) = 0;
    virtual bool AllowsRestore() = 0;
    virtual std::string GetCompanyName() = 0;
    virtual std::string GetProductName() = 0;
    virtual bool UsesBackRenderTarget() = 0;
    virtual bool PrefersFullscreen() = 0;
    // Path of the window icon image in the data (empty: no icon).
    virtual std::string GetIconResource() = 0;
    virtual std::shared_ptr<IZoomManager> CreateZoomManager() = 0;
    // The exit code of the run: 0 unless start-up failed.
    virtual int GetExitCode() const = 0;
};

} // namespace Vela
