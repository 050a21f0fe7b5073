/*
 * Carries the application through its life. Initialize wires it into the services registry and the
 * process-wide hooks. InitResources mounts the archives and reads the string tables. Start loads
 * settings, manifests and start-up groups before the first screen, and Update, UpdateFrame and
 * Draw then run each frame until Shutdown writes the settings back. Start-up failures end the run
 * with one message through EndWithMessage. Groups may load on another thread, whose progress and
 * failures are kept in mLoading and acted on by the main thread.
 */
#include "App/VelaAppBase.h"

#include "App/System.h"
#include "App/VelaAppInputListener.h"
#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/IResourceManager.h"
#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Base/OSServices.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Sound/SoundInstance.h"
#include "Base/Sound/SoundManager.h"
#include "Base/Text/TextEncoding.h"
#include "Base/Text/VariableExpansion.h"
#include "Renderer/RendererAccess.h"
#include "Renderer/RendererSelection.h"
#include "Scene/Music/MusicInterface.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/InputManager.h"
#include "Widgets/TapEffect.h"
#include "Widgets/WidgManInputListener.h"
#include "Widgets/Widget.h"
#include "Widgets/WidgetManager.h"
#include "Widgets/WinZoomManager.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace Vela {

namespace {

constexpr char kMainArchive[] = "Game.pak";

// The folders an archive of the game is taken from, in order: the working
// folder, then "../Resources/".
std::vector<std::string> ArchiveFolders()
{
    const std::string here = GetWorkingFolder() + "/";
    return {here, here + "../Resources/"};
}

// Whether a main archive lies in one of its folders, whatever it is.
bool MainArchiveIsThere()
{
    for (const std::string& folder : ArchiveFolders()) {
        std::error_code error;
        // symlink_status with an error code neither throws nor follows links, so a broken link, a
        // folder or a FIFO of that name also counts.
        if (std::filesystem::exists(std::filesystem::symlink_status(folder + kMainArchive, error)))
            return true;
    }
    return false;
}

} // namespace

// Set by Initialize; the destructor clears it only while it still points at this object.
VelaAppBase* gApp = nullptr;
std::shared_ptr<IResourceManager> gResourceManager;

VelaAppBase::VelaAppBase() = default;

VelaAppBase::~VelaAppBase()
{
    if (gApp == this)
        gApp = nullptr;
}

bool VelaAppBase::Initialize(const std::shared_ptr<VelaAppBase>& self)
{
    if (!ScreenManager::Init(self))
        return false;
    gApp = this;
    mProductName = "Product";
    mTitle = L"VelaApp";
    mWidth = 1024;
    mHeight = 768;
    RendererAccess::SetGameSize(mWidth, mHeight);
    mWidgetManager = std::make_shared<WidgetManager>(this);
    // A set track's time runs on the raw frame time (before the frame limit and
    // the time factor), so a slowed or paused game does not use it up.
    if (const auto music = System::GetMusic())
        music->SetFrameTimeSource([](float seconds) { return gApp != nullptr ? gApp->GetLastFrameSeconds() : seconds; });
    if (const auto input = System::GetInputManager(); input && input->HasTouch())
        mTapEffect = std::make_shared<TapEffect>();
    // Asked at every draw: the fonts exist only once the manifests are loaded.
    mWidgetManager->SetDefaultFontSource([] {
        const auto service = std::dynamic_pointer_cast<ResourceManagerService>(System::GetResourceManager());
        return service && service->GetManager() ? service->GetManager()->GetDefaultFont() : nullptr;
    });
    mResourceManager = System::GetResourceManager();
    // gResourceManager mirrors the member; Shutdown clears it only while it still holds this
    // application's manager.
    gResourceManager = mResourceManager;
    if (mResourceManager)
        mResourceManager->SetLoadHost(self);
    // The default id makes OnMainThread answer true on any thread until StartInputAndSettings
    // records the main thread.
    mMainThreadId = std::thread::id();
    mFullscreenRequested = false;
    SetProfileHost(self);
    // Weak: the hook is process-wide and may outlive an application that is never shut down.
    std::weak_ptr<VelaAppBase> weak = self;
    SetVariableLookup([weak](const std::string& key, std::wstring& text) {
        auto app = weak.lock();
        return app && app->LookupString(key, text);
    });
    return true;
}

bool VelaAppBase::ParseArgs(int count, char** arguments)
{
    // Every non-null argument reaches HandleArg, the program path included, as System::Run passes
    // it; parsing never refuses.
    for (int i = 0; arguments && i < count; ++i) {
        if (arguments[i])
            HandleArg(arguments[i]);
    }
    return true;
}

void VelaAppBase::HandleArg(const char* argument)
{
    mCommandLine.HandleArg(argument);
}

void VelaAppBase::ParseCommandLine()
{
    std::string arguments;
    // The text is parsed here only when the system supplies it.
    if (mCommandLine.ReadSystemArguments(arguments))
        HandleCommandLineArg(arguments);
}

void VelaAppBase::HandleCommandLineArg(const std::string& text)
{
    // A cutscene or HO argument takes the whole text; any other text is split into key and value
    // switches.
    if (HandleCutsceneArg(text) || HandleHOArg(text))
        return;
    AppCommandLine::SplitSwitches(text, [this](const std::string& key, const std::string& value) {
        HandleSwitch(key, value);
    });
}

void VelaAppBase::HandleSwitch(const std::string& key, const std::string&)
{
    // The renderer words chose the renderer when the services started, and
    // the program arguments were read one by one: those switches are used.
    if (IsRendererWord(key) || AppCommandLine::IsProgramArgumentKey(key))
        return;
    // The value is not used; an unknown key is only logged at debug level.
    LOG_DEBUG("command-line switch \"%s\" is not used", key.c_str());
}

void VelaAppBase::InitResources()
{
    // There are three outcomes: the main archive is mounted; it is absent and not mounted, so the
    // loose folders mounted instead are read; or it is present but not mountable, which ends the
    // start.
    if (!MountGamePaks() && MainArchiveIsThere()) {
        // The main archive is there but could not be mounted (a FIFO, a
        // damaged file; the reason is logged): nothing of the game can be
        // read, so the start ends with one message instead of a message for
        // every file that is then missing.
        mStartFailed = true;
        EndWithMessage(std::string("The game data could not be read (") + kMainArchive +
                       "). Please reinstall the game.");
        // The title is made on this path too, before the early return.
        MakeWindowTitle(mTitle);
        return;
    }
    LoadStringTables();
    MakeWindowTitle(mTitle);
    std::string textureFolder;
    std::string atlasFolder;
    GetAtlasTextureFolder(textureFolder);
    GetAtlasFolder(atlasFolder);
    if (!mResourceManager)
        return;
    mResourceManager->SetAtlasTextureFolder(textureFolder);
    mResourceManager->SetAtlasFolder(atlasFolder);
    PrefetchStartupImages();
}

void VelaAppBase::PrefetchStartupImages()
{
    // Not a step of its own: the start-up's first pictures decode on other
    // threads while the main window and its renderer are made, and the loads
    // of Start take them; what is loaded, and when, stays as it was.
    NameList manifests;
    // Without manifests there is nothing to prefetch from.
    GetResourceManifests(manifests);
    if (manifests.empty())
        return;
    NameList groups;
    NameList atlasGroups;
    GetStartupResourceGroups(groups, atlasGroups);
    NameList preload;
    GetPreloadResourceGroups(preload, atlasGroups);
    // Preload groups that are not already start-up groups are appended once. Example: start-up {A,
    // B} and preload {B, C} give {A, B, C}. The atlas names of both lists gather in atlasGroups,
    // which is not passed on.
    for (const std::string& name : preload)
        if (std::find(groups.begin(), groups.end(), name) == groups.end())
            groups.push_back(name);
    mResourceManager->PrefetchGroupImages(std::move(manifests), std::move(groups));
}

bool VelaAppBase::MountGamePaks()
{
    const std::string& language = mCommandLine.GetLanguage();
    const std::string here = GetWorkingFolder() + "/";
    const std::vector<std::string> folders = ArchiveFolders();
    const auto mountArchive = [&](const std::string& name) {
        return std::any_of(folders.begin(), folders.end(),
                           [&](const std::string& folder) { return PakMount((folder + name).c_str(), "/", false); });
    };
    auto os = System::GetOsServices();
    // When the main archive is in neither folder, loose data folders are mounted under two parent
    // levels, the language's folder first and then the common one, and the result is false.
    if (!mountArchive(kMainArchive)) {
        // The language code is the command line's, else the OS services' choice, else en when no
        // OS services exist.
        const std::string code = !language.empty() ? language : (os ? os->FindLanguagePak() : std::string("en"));
        const std::string games = GetGamesFolderName();
        const std::string data = GetDataFolderName();
        for (const std::string& up : {std::string("../"), std::string("../../../../")}) {
            const std::string base = here + up + games + "/" + data;
            PakMount((base + "/Game_" + code + "/").c_str(), "/", true);
            PakMount((base + "/Game/").c_str(), "/", true);
        }
        return false;
    }
    std::vector<std::string> candidates = os ? os->GetLanguagePaks() : std::vector<std::string>{};
    // The command-line language is tried before the OS's list; the first archive that mounts sets
    // the OS language.
    if (!language.empty())
        candidates.insert(candidates.begin(), language);
    for (const std::string& code : candidates) {
        if (!mountArchive("Game_" + code + ".pak"))
            continue;
        if (os)
            os->SetLanguage(code);
        return true;
    }
    // With no language archive mounted, the English one is tried and the language is set to en
    // either way; the main archive still counts as mounted.
    if (!mountArchive("Game_en.pak"))
        LOG_WARNING("no language archive found, not even \"Game_en.pak\"");
    if (os)
        os->SetLanguage("en");
    return true;
}

void VelaAppBase::Start()
{
    // Each step below may set mStartFailed or record a load failure, and a later step runs only
    // when none is set.
    mFrames.Start();
    StartInputAndSettings();
    if (mStartFailed)
        return;
    LoadResourceManifests();
    if (mStartFailed)
        return;
    LoadStartupResourceGroups();
    if (ReportLoadFailure())
        return;
    ShowFirstScreen();
}

void VelaAppBase::StartInputAndSettings()
{
    // Recorded before the quit check, so OnMainThread knows the main thread from here on, even on
    // a quitting start.
    mMainThreadId = std::this_thread::get_id();
    if (mQuit)
        return;
    ReadSettings();
    // The system's argument text is read only when the command line is not parsed yet.
    if (!mCommandLine.IsParsed())
        ParseCommandLine();
    SeedRandom(AppFrameClock::NowMs());
    const Rect area(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight));
    mWidgetManager->SetScreenArea(area, area);
    SetSfxVolume(mAudio.GetSfxVolume());
    SetMusicVolume(mAudio.GetMusicVolume());
    SetMasterVolume(mAudio.GetMasterVolume());
    if (auto input = System::GetInputManager()) {
        // Added in this order: the widget manager's listener, the application's, then the tap
        // effect when touch made one.
        input->AddListener(std::make_shared<WidgManInputListener>(mWidgetManager));
        input->AddListener(std::make_shared<VelaAppInputListener>(this));
        if (mTapEffect)
            input->AddListener(mTapEffect);
    }
    mWidgetManager->SetScreenArea(area, area);
}

bool VelaAppBase::LoadResourceManifest(const std::string& path)
{
    if (mResourceManager && mResourceManager->LoadManifest(path))
        return true;
    const std::string reason = mResourceManager ? mResourceManager->GetErrorText() : "no resource manager";
    LOG_ERROR("resource manifest \"%s\" could not be loaded: %s", path.c_str(), reason.c_str());
    mStartFailed = true;
    // Sets mStartFailed, which stops Start, and ends the run with a message.
    EndWithMessage("The game data could not be read (" + path + "). Please reinstall the game.");
    return false;
}

bool VelaAppBase::LoadResourceGroup(const std::string& group)
{
    // Refused after another thread's RequestQuit has aborted the loading, or when there is no
    // resource manager.
    if (mLoading.IsAborted() || !mResourceManager)
        return false;
    mResourceManager->StartLoadGroup(group);
    // The loading screen belongs to the main thread: another thread only posts
    // its progress, which the main thread's next update applies.
    const bool mainThread = OnMainThread();
    while (mResourceManager->LoadNextResource()) {
        mLoading.CountLoaded();
        // A quit request ends the group early and answers false, without noting a failure.
        if (mQuit)
            return false;
        // Off the main thread, the progress only stays recorded in mLoading, for the next
        // UpdateFrame to apply.
        if (mainThread)
            ApplyLoadingProgress();
    }
    if (!mResourceManager->HadError())
        return true;
    const std::string reason = mResourceManager->GetErrorText();
    LOG_ERROR("resource group \"%s\" failed: %s", group.c_str(), reason.c_str());
    // Only noted here; ReportLoadFailure, on the main thread, turns it into the end message.
    mLoading.NoteFailure(group, reason);
    return false;
}

bool VelaAppBase::ReportLoadFailure()
{
    // Once a failure is reported this stays true, so UpdateFrame stops its work for good.
    if (mLoading.IsFailureReported())
        return true;
    // Every later group would be refused too: the screens waiting for them
    // would open the loading screen again and again. The data is damaged.
    std::string reason;
    if (!mLoading.TakeFailure(reason))
        return false;
    EndWithMessage("The game data could not be read (" + reason + "). Please reinstall the game.");
    return true;
}

bool VelaAppBase::OnMainThread() const
{
    return mMainThreadId == std::thread::id() || std::this_thread::get_id() == mMainThreadId;
}

void VelaAppBase::ApplyLoadingProgress()
{
    if (mLoading.TakeNewProgress())
        RedrawLoadingScreen();
}

void VelaAppBase::RequestQuit()
{
    // Another thread does not set mQuit; it aborts the loading instead, so later LoadResourceGroup
    // calls are refused.
    if (!OnMainThread()) {
        mLoading.Abort();
        return;
    }
    mQuit = true;
}

bool VelaAppBase::WantsFullscreen()
{
    // Fullscreen when no windowed mode exists; otherwise only when requests are followed and one
    // is pending.
    return !mWindowedModeAvailable || (mFollowFullscreenRequest && mFullscreenRequested);
}

bool VelaAppBase::ToggleFullscreenRequest()
{
    mFullscreenRequested = !mFullscreenRequested;
    return mFullscreenRequested;
}

void VelaAppBase::SetActive(bool active)
{
    if (active == mActive)
        return;
    mActive = active;
    ApplyRunningState();
}

void VelaAppBase::SetMinimized(bool minimized)
{
    if (minimized == mMinimized)
        return;
    mMinimized = minimized;
    ApplyRunningState();
}

void VelaAppBase::ApplyRunningState()
{
    // Running means active and not minimized, and only a change of it acts. Example: when an
    // active, minimized window is restored, running turns on, so sound is unmuted, the widgets get
    // focus back, and InputHook runs.
    const bool running = mActive && !mMinimized;
    if (running == mRunning)
        return;
    mRunning = running;
    if (running) {
        Unmute(true);
        if (mWidgetManager)
            mWidgetManager->GotAppFocus();
        InputHook();
        return;
    }
    // On losing it, sound is muted, the widgets lose focus, input is reset, and then held mouse
    // buttons are released.
    Mute(true);
    if (mWidgetManager)
        mWidgetManager->LostAppFocus();
    ResetInput();
    if (mWidgetManager)
        mWidgetManager->ReleaseMouseButtons();
}

void VelaAppBase::ResetInput()
{
    if (auto input = System::GetInputManager())
        input->ResumeAndReset();
}

std::shared_ptr<IZoomManager> VelaAppBase::CreateZoomManager()
{
    return std::make_shared<WinZoomManager>();
}

bool VelaAppBase::ShowLoadingScreen(int totalCost)
{
    // The progress count restarts with the new total even when a loading screen is already shown.
    mLoading.Restart(totalCost);
    return ScreenManager::ShowLoadingScreen(totalCost);
}

void VelaAppBase::QueueDeferredDelete(std::shared_ptr<Widget> widget)
{
    mDeferredDeletes.push_back(std::move(widget));
}

void VelaAppBase::DeleteDeferred()
{
    // Taken out first: a destructor may queue further widgets for the next frame.
    std::vector<std::shared_ptr<Widget>> doomed;
    doomed.swap(mDeferredDeletes);
    doomed.clear();
}

std::shared_ptr<Renderer> VelaAppBase::GetRenderer() const
{
    return System::GetRendererShared();
}

void VelaAppBase::ShowMessage(const std::string& text)
{
    if (auto os = System::GetOsServices())
        os->ShowMessage(text);
    else
        LOG_WARNING("message: %s", text.c_str());
}

void VelaAppBase::EndWithMessage(const std::string& text)
{
    ShowMessage(text);
    mExitCode = 1;
    mQuit = true;
}

void VelaAppBase::Shutdown()
{
    // The screens leave first; the settings are written after the music stops and before the
    // deferred widgets go.
    ScreenManager::Shutdown();
    mFrames.ReleaseBackTarget();
    OnShutdown();
    if (auto music = System::GetMusic())
        music->StopAllMusic();
    WriteSettings();
    DeleteDeferred();
    if (gResourceManager == mResourceManager)
        gResourceManager.reset();
    mResourceManager.reset();
    mWidgetManager.reset();
    SetVariableLookup(nullptr);
}

float VelaAppBase::Update()
{
    // The clock advances on every call. Only an active application updates its frame, while the
    // zoom animation runs either way.
    const float dt = mClock.Advance(AppFrameClock::NowMs());
    if (mActive)
        UpdateFrame(dt);
    if (auto zoom = System::GetZoomManager())
        zoom->UpdateAnimation(dt);
    return dt;
}

void VelaAppBase::UpdateFrame(float dt)
{
    if (ReportLoadFailure())
        return;
    ApplyLoadingProgress();
    // The stack's queued calls run here; the widget, tap, music and sound updates below are
    // skipped when IsRunning is false.
    ScreenManager::UpdateFrame(dt);
    if (!IsRunning())
        return;
    if (mWidgetManager) {
        mWidgetManager->UpdateFrame();
        mWidgetManager->UpdateFrameTimed(dt);
    }
    if (mTapEffect)
        mTapEffect->Update(dt);
    if (auto music = System::GetMusic())
        music->Update(dt);
    if (auto sound = System::GetSound())
        sound->Update(dt);
}

void VelaAppBase::Draw()
{
    // Every widget is marked dirty, so each frame redraws the whole screen.
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
    RenderFrame();
    // Widgets queued for deletion go only after the frame is drawn.
    DeleteDeferred();
}

void VelaAppBase::ReadSettings()
{
    auto profile = System::GetProfileManager();
    if (!profile)
        return;
    mAudio.ReadSettings(*profile);
    int value = 0;
    profile->GetInt("CustomCursors", value, 1);
    if (auto cursor = System::GetCursorManager())
        cursor->SetCustomCursorsEnabled(value != 0);
    profile->GetInt("InProgress", value, 0);
    // InProgress is set to 1 and saved at once; WriteSettings sets it back to 0 at shutdown.
    profile->SetInt("InProgress", 1);
    profile->Save();
}

std::shared_ptr<ProfileManager> VelaAppBase::GetProfileManager()
{
    return System::GetProfileManager();
}

bool VelaAppBase::AreCustomCursorsActive()
{
    auto cursor = System::GetCursorManager();
    return cursor && cursor->AreCustomCursorsActive();
}

void VelaAppBase::WriteSettings()
{
    auto profile = System::GetProfileManager();
    if (!profile)
        return;
    mAudio.WriteSettings(*profile);
    profile->SetInt("CustomCursors", AreCustomCursorsActive() ? 1 : 0);
    profile->SetInt("InProgress", 0);
    profile->Save();
}

std::shared_ptr<SoundInstance> VelaAppBase::PlaySoundPanVolume(int sound, int pan, float volume, bool looping)
{
    // Pan and volume are passed as pointers; the shorter forms pass null for the ones they omit.
    return mAudio.Play(sound, &pan, &volume, looping);
}

std::shared_ptr<SoundInstance> VelaAppBase::PlaySoundPan(int sound, int pan, bool looping)
{
    return mAudio.Play(sound, &pan, nullptr, looping);
}

std::shared_ptr<SoundInstance> VelaAppBase::PlaySound(int sound, bool looping)
{
    return mAudio.Play(sound, nullptr, nullptr, looping);
}

void VelaAppBase::PlaySample(const std::string& soundId, int pan, float volume, bool looping)
{
    if (mResourceManager)
        PlaySoundPanVolume(mResourceManager->GetSoundId(soundId), pan, volume, looping);
}

void VelaAppBase::PlaySampleSimple(const std::string& soundId)
{
    if (mResourceManager)
        PlaySound(mResourceManager->GetSoundId(soundId), false);
}

void VelaAppBase::ReleaseSound(SoundInstance* instance)
{
    if (instance)
        instance->Release();
}

std::wstring VelaAppBase::GetString(const std::string& key)
{
    std::wstring text;
    // The text starts empty and is returned as LookupString leaves it, whether the key is found or
    // not.
    LookupString(key, text);
    return text;
}

std::wstring VelaAppBase::GetStringOr(const std::string& key, const std::string& defaultText)
{
    std::wstring text;
    // The fallback is UTF-8 and is converted to wide text only when the key is not found.
    return LookupString(key, text) ? text : Utf8ToWide(defaultText);
}

} // namespace Vela
