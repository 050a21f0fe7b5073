// Test doubles for the application shell: a screen widget that counts what
// happens to it, an application derived from the application base, fakes of
// the sound, music and resource services that log their calls, and a
// registry whose service slots a test may fill directly.
#pragma once

#include "Base/IResourceManager.h"
#include "Scene/Music/MusicInterface.h"
#include "Base/Sound/SoundInstance.h"
#include "Base/Sound/SoundManager.h"
#include "Support/NullSound.h"
#include "App/VelaAppBase.h"
#include "App/WinMainLoop.h"
#include "Base/WinServices.h"
#include "App/WinSystem.h"
#include "Scene/Resources/cResInstance.h"
#include "Widgets/Widget.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// Shared by the doubles of one test: what happened, in order.
using EventLog = std::shared_ptr<std::vector<std::string>>;
EventLog MakeEventLog();

class TestScreen : public Vela::Widget {
public:
    explicit TestScreen(std::string name, EventLog log = nullptr) : mName(std::move(name)), mLog(std::move(log)) {}

    void Update() override { ++updates; }
    void UpdateF(float seconds) override { timed += seconds; }
    void Draw(Vela::Graphics&) override { ++draws; }
    void OnActivated() override;
    void OnCoveredBy(const std::shared_ptr<Vela::Widget>& above) override;
    void AcquireResourceGroups() override;
    bool ReleaseResourceGroups() override;
    void CollectResourceGroups(NameList& names, NameList& atlases) override;
    void CollectInitialResourceGroups(NameList& names, NameList& atlases) override;
    void MouseDown(int x, int y, int code) override;
    void MouseUp(int, int, int code) override { mouseUps.push_back(code); }
    void KeyDown(int key) override;

    // The screen's groups (their atlas descriptions are read too) and the
    // groups it needs on its first showing only.
    void SetResourceGroups(NameList groups, NameList initialGroups = {});

    const std::string& Name() const { return mName; }

    int updates = 0;
    float timed = 0.0f;
    int draws = 0;
    int activations = 0;
    int acquisitions = 0;
    int releases = 0;
    std::vector<std::string> coveredBy;
    std::vector<std::pair<float, float>> mouseDowns;
    std::vector<int> mouseUps;
    std::vector<int> keys;
    NameList resourceGroups;
    NameList initialResourceGroups;

private:
    void Note(const std::string& what);

    std::string mName;
    EventLog mLog;
};

class TestApplication : public Vela::VelaAppBase {
public:
    // Constructed and initialised, as a game's factory does.
    static std::shared_ptr<TestApplication> Create(EventLog log = nullptr);

    explicit TestApplication(EventLog log) : mLog(std::move(log)) {}

    void LoadStringTables() override;
    void LoadResourceManifests() override;
    void ShowFirstScreen() override;
    std::string GetGamesFolderName() override { return "Games"; }
    void MakeWindowTitle(std::wstring& title) override { title = L"Shell Test"; }
    void GetAtlasTextureFolder(std::string& folder) override { folder = "properties/atlases/textures"; }
    void GetAtlasFolder(std::string& folder) override { folder = "properties/atlases"; }
    void OnResourcesLoaded() override;
    std::shared_ptr<Vela::Widget> CreateLoadingScreen(bool initialLoading) override;
    void GetStartupResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void GetPreloadResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void HandleCloseRequest() override;
    void UpdateFrame(float dt) override;
    void Shutdown() override;
    bool PrefersFullscreen() override { return prefersFullscreen; }
    void HandleSwitch(const std::string& key, const std::string& value) override;
    void OnTimerTick() override;

    void SetNames(const std::string& company, const std::string& product);
    void SetGameSize(int width, int height);

    // Called at the end of every frame update with the frame's number (from 1).
    std::function<void(TestApplication&, int)> onUpdate;
    // Called on every one-second window timer.
    std::function<void(TestApplication&)> onTimer;
    int timerTicks = 0;
    bool prefersFullscreen = true;
    std::vector<std::string> manifests;
    NameList startupGroups;
    NameList preloadGroups;
    NameList atlasGroups;
    std::shared_ptr<TestScreen> firstScreen;
    std::vector<std::pair<std::string, std::string>> switches;
    std::vector<float> steps;
    int updateFrames = 0;
    int resourcesLoaded = 0;
    int loadingScreensMade = 0;
    bool pushesLoadingScreen = true;
    bool PushesLoadingScreen() override { return pushesLoadingScreen; }

private:
    void Note(const std::string& what);

    EventLog mLog;
};

class FakeSoundInstance : public NullSoundInstance {
public:
    bool Play(bool looping, bool autoRelease) override;
    void SetPan(int value) override { pan = value; }
    void SetVolume(float value) override { volume = value; }
    void Release() override { released = true; }

    bool playing = false;
    bool looping = false;
    bool autoRelease = false;
    int pan = 0;
    float volume = 1.0f;
    bool released = false;
};

class FakeSoundManager : public NullSoundManager {
public:
    explicit FakeSoundManager(EventLog log = nullptr);
    ~FakeSoundManager() override;

    bool Init() override;
    void SetMasterVolume(float volume) override { masterVolume = volume; }
    void SetVolume(float volume) override { effectsVolume = volume; }
    std::shared_ptr<Vela::SoundInstance> GetSoundInstance(int sound) override;
    void Update(float) override { ++updates; }

    float masterVolume = -1.0f;
    float effectsVolume = -1.0f;
    int updates = 0;
    std::vector<std::shared_ptr<FakeSoundInstance>> instances;
    std::vector<int> requested;

private:
    EventLog mLog;
};

class RecordingMusic : public NullMusic {
public:
    explicit RecordingMusic(EventLog log = nullptr);
    ~RecordingMusic() override;

    void SetMasterVolume(float volume) override { masterVolume = volume; }
    void SetMusicVolume(float volume) override { musicVolume = volume; }
    void PauseAllMusic() override { ++pauses; }
    void ResumeAllMusic() override { ++resumes; }
    void StopAllMusic() override;
    void Update(float) override { ++updates; }

    float masterVolume = -1.0f;
    float musicVolume = -1.0f;
    int pauses = 0;
    int resumes = 0;
    int updates = 0;

private:
    EventLog mLog;
};

// Groups are named; each holds a number of resources that load one per call.
class FakeResourceManager : public Vela::IResourceManager {
public:
    explicit FakeResourceManager(EventLog log = nullptr);
    ~FakeResourceManager() override;

    bool LoadManifest(const std::string& path) override;
    bool HadError() const override { return failed; }
    std::string GetErrorText() const override { return failed ? "fake failure" : ""; }
    void SetAtlasFolder(const std::string& folder) override { atlasFolder = folder; }
    void SetAtlasTextureFolder(const std::string& folder) override { atlasTextureFolder = folder; }
    bool LoadGroupAtlases(const std::string& group) override;
    std::shared_ptr<Vela::cResInstance> GetResourceGroup(const std::string& group) override;
    bool IsGroupLoaded(const std::shared_ptr<Vela::cResInstance>& group) override;
    void LoadGroupHandleNow(const std::shared_ptr<Vela::cResInstance>& group) override;
    bool RequestGroupPreload(const std::shared_ptr<Vela::cResInstance>& group) override;
    int StartBackgroundPreload() override;
    void StopBackgroundLoading() override;
    void SetLoadHost(std::weak_ptr<Vela::ResourceLoadHost> host) override { loadHost = std::move(host); }
    void StartLoadGroup(const std::string& group) override;
    bool LoadNextResource() override;
    int GetSoundId(const std::string& id) override;

    std::map<std::string, int> groupSizes;        // group name -> resources in it
    std::map<std::string, int> sounds;            // sound id -> slot
    std::vector<std::string> badManifests;
    std::string failingGroup;                     // loading it sets the failed flag
    std::string atlasFolder;
    std::string atlasTextureFolder;
    bool failed = false;
    int resourcesLoaded = 0;
    std::weak_ptr<Vela::ResourceLoadHost> loadHost;

private:
    void Note(const std::string& what);

    EventLog mLog;
    std::map<std::string, std::shared_ptr<Vela::cResInstance>> mGroups;
    std::map<const Vela::cResInstance*, std::string> mNames;
    int mRemaining = 0;
};

// OS services of a desktop with a given screen size.
class SizedScreenServices : public Vela::WinServices {
public:
    SizedScreenServices(int width, int height) : mWidth(width), mHeight(height) {}
    int GetScreenWidth() override { return mWidth; }
    int GetScreenHeight() override { return mHeight; }

private:
    int mWidth;
    int mHeight;
};

// A main loop on a desktop whose work area the test chooses.
class SizedDesktopLoop : public Vela::WinMainLoop {
public:
    explicit SizedDesktopLoop(Platform::RECT workArea) : mWorkArea(workArea) {}

protected:
    Platform::RECT GetWorkArea() override { return mWorkArea; }

private:
    Platform::RECT mWorkArea;
};

// A registry whose slots the tests fill (or the platform creates, as usual).
class TestSystem : public Vela::WinSystem {
public:
    void CreatePlatformServices() override;

    // Called after the platform services exist, to replace some of them.
    std::function<void(TestSystem&)> afterPlatformServices;
    // Replaces the screen and the desktop: a screen of width x height with a
    // work area 40 pixels shorter (a panel at the bottom).
    void UseDesktop(int width, int height);

    using Vela::System::mApp;
    using Vela::System::mArguments;
    using Vela::System::mCursorManager;
    using Vela::System::mInputManager;
    using Vela::System::mMainLoop;
    using Vela::System::mMusic;
    using Vela::System::mOsServices;
    using Vela::System::mProfileManager;
    using Vela::System::mRenderer;
    using Vela::System::mResourceManager;
    using Vela::System::mSound;
    using Vela::System::mZoomManager;
};

} // namespace TestSupport
