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
#pragma once

#include "Framework/IProfileHost.h"
#include "Framework/ResourceLoadHost.h"
#include "Framework/ScreenManager.h"
#include "Framework/StringTable.h"
#include "Framework/Widgets/IWidgetHost.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vela {

class Graphics;
class GuiGraphics;
class IResourceManager;
class Image;
class PlayerProfile;
class ProfileManager;
class Renderer;
class SoundInstance;
class TapEffect;
class VelaAppBase;
struct ZoomRect;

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
    bool UsesBackRenderTarget() override { return mUseBackRenderTarget; }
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
    virtual bool HandleCutsceneArg(const std::string& text);
    virtual bool HandleHOArg(const std::string& text);
    virtual void PlaySample(const std::string& soundId, int pan, float volume, bool looping);
    void PlaySampleSimple(const std::string& soundId) override;
    virtual std::shared_ptr<SoundInstance> PlaySoundPanVolume(int sound, int pan, float volume, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySoundPan(int sound, int pan, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySound(int sound, bool looping);
    virtual void ReleaseSound(SoundInstance* instance);
    virtual float GetMasterVolume() { return mMasterVolume; }
    float GetMusicVolume() override { return mMusicVolume; }
    float GetSfxVolume() override { return mSfxVolume; }
    virtual bool IsMuted() { return mMuteCount > 0; }
    virtual void SetMasterVolume(float volume);
    virtual void SetMusicVolume(float volume);
    virtual void SetSfxVolume(float volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    void OnProfileChanged(const std::shared_ptr<PlayerProfile>&) override {}
    std::shared_ptr<ProfileManager> GetProfileManager() override;
    bool AreCustomCursorsActive() override;
    virtual double GetLoadingProgress();
    virtual void InputHook() {}
    virtual void ResetInput();
    virtual void RenderFrame();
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

    int GetFps() const { return mFps; }
    float GetLastFrameSeconds() const { return mLastFrameSeconds; }
    std::shared_ptr<Image> GetBackRenderTarget() const { return mBackRenderTarget; }
    // The back render target holding the current screen: drawn into it now
    // when frames go straight to the window; null without a target or when
    // the renderer refuses the frame. Outside a frame.
    std::shared_ptr<Image> DrawScreenIntoBackTarget();
    void UpdateViewTransform(Widget* screen) override;
    // Writes "Screenshot.bmp" into the per-user folder (the screen drawn
    // into the back render target); false when there is no back render
    // target or the file cannot be written.
    bool SaveScreenshot();

    bool LookupString(const std::string& key, std::wstring& text);
    bool TryGetString(const std::string& key, std::wstring& text) { return LookupString(key, text); }
    std::wstring GetStringOr(const std::string& key, const std::string& defaultText);
    void AddString(const std::string& key, const std::wstring& text);
    bool LoadProperties(const std::string& path, bool reportFailure);
    bool AllowsNonAtlasImages() const { return !mAtlasOnly; }
    bool AllowsNonNativeImages() const { return !mNativeOnly; }

    int GetTestScreen() const { return mTestScreen; }
    const std::string& GetLanguage() const { return mLanguage; }
    int GetMuteCount() const { return mMuteCount; }
    int GetAutoMuteCount() const { return mAutoMuteCount; }
    float GetTimeFactor() const { return mTimeFactor; }
    void SetTimeFactor(float factor) { mTimeFactor = factor; }
    bool IsLoadAborted() const { return mLoadAborted; }
    int GetFrameCount() const { return mFrameCount; }

    // The names given on the command line after "/cutscene" and "/HO", for the whole process.
    static const std::string& GetCommandLineCutscene();
    static bool HasCommandLineCutscene();
    static const std::string& GetCommandLineHO();
    static bool HasCommandLineHO();
    static void ClearCommandLineNames();

protected:
    // True on the thread that started the application, and before it started.
    bool OnMainThread() const;

    std::shared_ptr<Image> mBackRenderTarget;
    bool mUseBackRenderTarget = true;
    bool mAtlasOnly = false;
    bool mNativeOnly = false;
    int mTestScreen = 0;
    bool mActive = true;
    bool mMinimized = false;
    bool mRunning = true;
    std::shared_ptr<WidgetManager> mWidgetManager;
    std::shared_ptr<TapEffect> mTapEffect;
    int mLoadingTotal = 0;
    // Posted by whichever thread loads (the background loader among them);
    // the main thread reads it and redraws the loading screen when it moved.
    std::atomic<int> mLoadingDone{0};
    float mLastFrameSeconds = 0.0f;
    int mFrameCount = 0;
    float mFpsTime = 0.0f;
    int mFps = 0;
    std::wstring mTitle;
    std::uint32_t mStartTime = 0;
    std::string mCompanyName;
    std::string mProductName;
    int mWidth = 1024;
    int mHeight = 768;
    float mMasterVolume = 1.0f;
    float mMusicVolume = 0.7f;
    float mSfxVolume = 0.7f;
    bool mCommandLineParsed = false;
    std::thread::id mMainThreadId;
    bool mForceSystemCursor = false;
    std::atomic<bool> mQuit{false};
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    float mTimeFactor = 1.0f;
    std::vector<std::shared_ptr<Widget>> mDeferredDeletes;
    std::atomic<bool> mLoadAborted{false};
    StringTable mStrings;
    std::shared_ptr<IResourceManager> mResourceManager;
    std::string mLanguage;
    bool mQuitNow = false;
    bool mFollowFullscreenRequest = false;
    bool mWindowedModeAvailable = false;
    bool mFullscreenRequested = false;

private:
    std::uint32_t NowMs() const;
    void ApplyRunningState();
    bool CreateBackRenderTarget();
    // The screen (widgets and queued GUI commands) drawn into the back render
    // target in a frame of its own; false when the renderer refused the frame.
    bool DrawIntoBackTarget(Graphics& g, GuiGraphics& gui);
    // The view fills the game area and the game area fills the window pixel
    // for pixel: a copy through the back render target would change nothing.
    bool MapsOneToOne(Renderer& renderer, const ZoomRect& view, const ZoomRect& screen) const;
    // On the main thread: when a resource group failed to load, says which
    // file (message box and log), sets exit code 1 and quits; true then.
    bool ReportLoadFailure();
    // On the main thread: marks the loading screen dirty when the loader has
    // posted progress since the last update.
    void ApplyLoadingProgress();
    void NoteFramesRefused(bool refused);
    std::shared_ptr<SoundInstance> StartSound(int sound, const int* pan, const float* volume, bool looping);
    void ExpandEntry(const std::string& key, StringTable::Entry& entry);

    std::uint32_t mPreviousTimeMs = 0;
    bool mHasPreviousTime = false;
    bool mStartFailed = false;
    int mExitCode = 0;
    // The first failed group's reason, written by whichever thread loaded it.
    std::mutex mLoadFailureLock;
    std::string mLoadFailure;
    bool mLoadFailureReported = false;
    int mLoadingDoneShown = 0;
    bool mFramesRefused = false;
};

} // namespace Vela
