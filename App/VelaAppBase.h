// The framework's application object; the game's application derives from it.
//
// Life cycle: construction -> Initialize (with its own shared pointer) ->
// ParseArgs -> InitResources (archives, string tables, title; before the
// window exists) -> Start (render target, input and settings, manifests,
// start-up groups, first screen) -> one Update and one Draw per frame until
// ShouldQuit -> Shutdown -> destruction.
//
// While the window is inactive or minimised the application is not running:
// the main loop neither updates nor draws, sound is muted automatically and
// input is reset. Automatic mutes never reach the stored "Muted" setting.
//
// Settings live in the global profile ("MasterVolume", "MusicVolume",
// "SfxVolume" as truncated percent; "Muted", "CustomCursors", "InProgress").
//
// The application base keeps the life cycle and hands each other concern to
// a collaborator of its own: AppFrameComposer (frame composition and the
// back render target), AppFrameClock (frame steps and rate), AppAudio
// (volumes and sounds), AppLoadingProgress (loading progress and failure),
// AppScreenshot, AppCommandLine and AppStrings. Its operations on those
// concerns forward to them.
#pragma once

#include "App/AppAudio.h"
#include "App/AppCommandLine.h"
#include "App/AppFrameClock.h"
#include "App/AppFrameComposer.h"
#include "App/AppLoadingProgress.h"
#include "App/AppScreenshot.h"
#include "App/AppStrings.h"
#include "App/ScreenManager.h"
#include "Base/Profiles/IProfileHost.h"
#include "Base/ResourceLoadHost.h"
#include "Widgets/IWidgetHost.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vela {

class IResourceManager;
class Image;
class PlayerProfile;
class ProfileManager;
class Renderer;
class SoundInstance;
class TapEffect;
class VelaAppBase;

// The application, for framework code that has no shared pointer to it.
extern VelaAppBase* gApp;
extern std::shared_ptr<IResourceManager> gResourceManager;

// It is also the profile store's host (saves of the current player profile
// copy its volumes and cursor setting, and it hears of profile changes), the
// resource manager's loading host (groups load through LoadResourceGroup,
// background loading shows the loading screen and signals its end) and the
// widget tree's host (view transforms, button sounds).
class VelaAppBase : public ScreenManager, public IProfileHost, public ResourceLoadHost, public IWidgetHost {
public:
    VelaAppBase();
    ~VelaAppBase() override;

    // IApplication.
    bool ParseArgs(int count, char** arguments) override;
    void InitResources() override;
    void Start() override;
    void Shutdown() override;
    float Update() override;
    void Draw() override;
    void RequestQuit() override;
    void OnCloseRequest() override { HandleCloseRequest(); }
    void RequestQuitNow() override { mQuitNow = true; }
    bool ShouldQuit() override { return mQuit || mQuitNow; }
    bool WantsFullscreen() override;
    bool IsActive() const override { return mActive; }
    void SetActive(bool active) override;
    void SetMinimized(bool minimized) override;
    bool IsRunning() const override { return mRunning; }
    bool AllowsScreenSaver() override { return false; }
    bool SuspendsOnMonitorOff() override { return false; }
    bool ForcesSystemCursor() const override { return mForceSystemCursor; }
    bool IsSingleInstance() override { return true; }
    std::wstring GetWindowTitle() override { return mTitle; }
    std::wstring GetString(const std::string& key) override;
    int GetWidth() const override { return mWidth; }
    int GetHeight() const override { return mHeight; }
    void OnTimerTick() override {}
    void OnDisplayModeChanged(bool fullscreen) override { OnFullscreenChanged(fullscreen); }
    void SetFollowFullscreenRequest(bool follow) override { mFollowFullscreenRequest = follow; }
    void SetWindowedModeAvailable(bool available) override { mWindowedModeAvailable = available; }
    void SetFullscreenRequested(bool requested) override { mFullscreenRequested = requested; }
    bool AllowsRestore() override { return true; }
    std::string GetCompanyName() override { return mCompanyName; }
    std::string GetProductName() override { return mProductName; }
    bool UsesBackRenderTarget() override { return mFrames.UsesBackRenderTarget(); }
    bool PrefersFullscreen() override { return true; }
    std::string GetIconResource() override { return {}; }
    std::shared_ptr<IZoomManager> CreateZoomManager() override;

    // ScreenManager.
    bool ShowLoadingScreen(int totalCost) override;
    std::shared_ptr<WidgetManager> GetWidgetManager() override { return mWidgetManager; }
    // The burst shown where a finger taps; only when the input manager has touch.
    const std::shared_ptr<TapEffect>& GetTapEffect() const { return mTapEffect; }
    void UpdateFrame(float dt) override;

    virtual void OnFullscreenChanged(bool) {}
    virtual void WriteSettings();
    virtual void ReadSettings();
    virtual void ShowMessage(const std::string& text);
    // Shows the message and ends the run with exit code 1: nothing can go on.
    void EndWithMessage(const std::string& text);
    // The widget is kept alive until the end of the frame being drawn.
    virtual void QueueDeferredDelete(std::shared_ptr<Widget> widget);
    virtual void OnShutdown() {}
    virtual void ParseCommandLine();
    virtual void HandleCommandLineArg(const std::string& text);
    virtual void HandleSwitch(const std::string& key, const std::string& value);
    virtual bool HandleCutsceneArg(const std::string& text) { return AppCommandLine::TakeCutscene(text); }
    virtual bool HandleHOArg(const std::string& text) { return AppCommandLine::TakeHO(text); }
    virtual void PlaySample(const std::string& soundId, int pan, float volume, bool looping);
    void PlaySampleSimple(const std::string& soundId) override;
    virtual std::shared_ptr<SoundInstance> PlaySoundPanVolume(int sound, int pan, float volume, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySoundPan(int sound, int pan, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySound(int sound, bool looping);
    virtual void ReleaseSound(SoundInstance* instance);
    virtual float GetMasterVolume() { return mAudio.GetMasterVolume(); }
    float GetMusicVolume() override { return mAudio.GetMusicVolume(); }
    float GetSfxVolume() override { return mAudio.GetSfxVolume(); }
    virtual bool IsMuted() { return mAudio.IsMuted(); }
    virtual void SetMasterVolume(float volume) { mAudio.SetMasterVolume(volume); }
    virtual void SetMusicVolume(float volume) { mAudio.SetMusicVolume(volume); }
    virtual void SetSfxVolume(float volume) { mAudio.SetSfxVolume(volume); }
    virtual void Mute(bool automatic) { mAudio.Mute(automatic); }
    virtual void Unmute(bool automatic) { mAudio.Unmute(automatic); }
    void OnProfileChanged(const std::shared_ptr<PlayerProfile>&) override {}
    std::shared_ptr<ProfileManager> GetProfileManager() override;
    bool AreCustomCursorsActive() override;
    virtual double GetLoadingProgress() { return mLoading.GetProgress(); }
    virtual void InputHook() {}
    virtual void ResetInput();
    virtual void RenderFrame()
    {
        mClock.CountFrame();
        mFrames.Render();
    }
    virtual void HandleCloseRequest() {}
    virtual void HandleArg(const char* argument);
    virtual bool MountGamePaks();
    void PrefetchStartupImages();
    virtual void LoadStringTables() = 0;
    virtual void LoadResourceManifests() = 0;
    // The manifests LoadResourceManifests reads, in its order, for reading
    // them ahead (InitResources); none by default.
    virtual void GetResourceManifests(NameList&) {}
    virtual void ShowFirstScreen() = 0;
    virtual std::string GetGamesFolderName() = 0;
    virtual std::string GetDataFolderName() { return "data"; }
    virtual void MakeWindowTitle(std::wstring& title) = 0;
    virtual void GetAtlasTextureFolder(std::string& folder) = 0;
    virtual void GetAtlasFolder(std::string& folder) = 0;

    bool Initialize(const std::shared_ptr<VelaAppBase>& self);
    // False (logged, shown, and the run ends with exit code 1) when the manifest cannot be read.
    bool LoadResourceManifest(const std::string& path);
    bool LoadResourceGroup(const std::string& group) override;
    void SignalLoadingFinished() override { ScreenManager::SignalLoadingFinished(); }
    bool IsWindowedModeAvailable() const { return mWindowedModeAvailable; }
    bool ToggleFullscreenRequest();
    std::shared_ptr<Renderer> GetRenderer() const;
    void DeleteDeferred();
    void StartInputAndSettings();
    // 0 after a normal run; non-zero when start-up failed.
    int GetExitCode() const override { return mExitCode; }

    int GetFps() const { return mClock.GetFps(); }
    float GetLastFrameSeconds() const { return mClock.GetLastFrameSeconds(); }
    std::shared_ptr<Image> GetBackRenderTarget() const { return mFrames.GetBackRenderTarget(); }
    // The back render target holding the current screen: drawn into it now
    // when frames go straight to the window; null without a target or when
    // the renderer refuses the frame. Outside a frame.
    std::shared_ptr<Image> DrawScreenIntoBackTarget() { return mFrames.DrawScreenIntoBackTarget(); }
    void UpdateViewTransform(Widget* screen) override { mFrames.UpdateViewTransform(screen); }
    // Writes "Screenshot.bmp" into the per-user folder (the screen drawn
    // into the back render target); false when there is no back render
    // target or the file cannot be written.
    bool SaveScreenshot() { return AppScreenshot::Save(mFrames); }

    bool LookupString(const std::string& key, std::wstring& text) { return mStrings.Lookup(key, text); }
    bool TryGetString(const std::string& key, std::wstring& text) { return LookupString(key, text); }
    std::wstring GetStringOr(const std::string& key, const std::string& defaultText);
    void AddString(const std::string& key, const std::wstring& text) { mStrings.Add(key, text); }
    bool LoadProperties(const std::string& path, bool reportFailure)
    {
        return mStrings.LoadProperties(path, reportFailure);
    }
    bool AllowsNonAtlasImages() const { return !mCommandLine.IsAtlasOnly(); }
    bool AllowsNonNativeImages() const { return !mCommandLine.IsNativeOnly(); }

    int GetTestScreen() const { return mCommandLine.GetTestScreen(); }
    const std::string& GetLanguage() const { return mCommandLine.GetLanguage(); }
    int GetMuteCount() const { return mAudio.GetMuteCount(); }
    int GetAutoMuteCount() const { return mAudio.GetAutoMuteCount(); }
    float GetTimeFactor() const { return mClock.GetTimeFactor(); }
    void SetTimeFactor(float factor) { mClock.SetTimeFactor(factor); }
    bool IsLoadAborted() const { return mLoading.IsAborted(); }
    int GetFrameCount() const { return mClock.GetFrameCount(); }

    // The names given on the command line after "/cutscene" and "/HO", for the whole process.
    static const std::string& GetCommandLineCutscene() { return AppCommandLine::GetCutscene(); }
    static bool HasCommandLineCutscene() { return AppCommandLine::HasCutscene(); }
    static const std::string& GetCommandLineHO() { return AppCommandLine::GetHO(); }
    static bool HasCommandLineHO() { return AppCommandLine::HasHO(); }
    static void ClearCommandLineNames() { AppCommandLine::ClearNames(); }

protected:
    // True on the thread that started the application, and before it started.
    bool OnMainThread() const;

    bool mActive = true;
    bool mMinimized = false;
    bool mRunning = true;
    std::shared_ptr<WidgetManager> mWidgetManager;
    std::shared_ptr<TapEffect> mTapEffect;
    std::wstring mTitle;
    std::string mCompanyName;
    std::string mProductName;
    int mWidth = 1024;
    int mHeight = 768;
    std::thread::id mMainThreadId;
    bool mForceSystemCursor = false;
    std::atomic<bool> mQuit{false};
    std::vector<std::shared_ptr<Widget>> mDeferredDeletes;
    std::shared_ptr<IResourceManager> mResourceManager;
    bool mQuitNow = false;
    bool mFollowFullscreenRequest = false;
    bool mWindowedModeAvailable = false;
    bool mFullscreenRequested = false;

private:
    void ApplyRunningState();
    // On the main thread: when a resource group failed to load, says which
    // file (message box and log), sets exit code 1 and quits; true then.
    bool ReportLoadFailure();
    // On the main thread: marks the loading screen dirty when the loader has
    // posted progress since the last update.
    void ApplyLoadingProgress();

    bool mStartFailed = false;
    int mExitCode = 0;
    AppCommandLine mCommandLine;
    AppStrings mStrings;
    AppAudio mAudio;
    AppFrameClock mClock;
    AppLoadingProgress mLoading;
    AppFrameComposer mFrames{*this};
};

} // namespace Vela
