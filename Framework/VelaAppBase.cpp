/*
 * Sets up the application's shared services, reads the command line and saved settings, mounts the
 * game archives, loads resource manifests and groups while counting loading-screen progress, and
 * then runs each frame's update and draw. Initialize must run before Start. Start sets up input
 * and settings, then loads the manifests, then the startup groups, then shows the first screen,
 * and it stops early once a load failure has called EndWithMessage. Update measures the frame
 * time, caps it and scales it before driving the screens, widgets, music and sound. Draw renders
 * through a back render target, straight into the window when the mapping is one-to-one, or into
 * the window under a letterbox transform. Volumes and the mute state round-trip through the
 * profile manager as whole percents, and string lookups expand table entries lazily, on first use.
 */
#include "Framework/VelaAppBase.h"

#include "Framework/CurrentPlayerProfile.h"
#include "Framework/IMainLoop.h"
#include "Framework/IResourceManager.h"
#include "Framework/Log.h"
#include "Framework/MusicInterface.h"
#include "Framework/OSServices.h"
#include "Framework/Pak.h"
#include "Framework/Paths.h"
#include "Framework/ProfileManager.h"
#include "Framework/Random.h"
#include "Framework/ResourceManager.h"
#include "Framework/ResourceManagerService.h"
#include "Framework/SoundInstance.h"
#include "Framework/SoundManager.h"
#include "Framework/StringUtils.h"
#include "Framework/System.h"
#include "Framework/TextEncoding.h"
#include "Framework/VariableExpansion.h"
#include "Framework/VelaAppInputListener.h"
#include "Framework/Widgets/ICursorManager.h"
#include "Framework/Widgets/IZoomManager.h"
#include "Framework/Widgets/InputManager.h"
#include "Framework/Widgets/TapEffect.h"
#include "Framework/Widgets/WidgManInputListener.h"
#include "Framework/Widgets/Widget.h"
#include "Framework/Widgets/WidgetManager.h"
#include "Framework/Widgets/WinZoomManager.h"
#include "Platform/Clock.h"
#include "Renderer/Renderer/FrameScope.h"
#include "Renderer/Renderer/Graphics.h"
#include "Renderer/Renderer/GuiGraphics.h"
#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/ImageFileGlue.h"
#include "Renderer/Renderer/Matrix3.h"
#include "Renderer/Renderer/Renderer.h"
#include "Renderer/Renderer/RendererAccess.h"
#include "Renderer/Renderer/SimpleFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Vela {

// Set by Initialize. The destructor clears it only while it still points at that instance, and the
// music time-source lambda reads it on every call.
VelaAppBase* gApp = nullptr;
// Holds the same manager as mResourceManager. Shutdown clears it only while it still holds this
// app's manager.
std::shared_ptr<IResourceManager> gResourceManager;

namespace {

// Longest update step in seconds: a 0.5 s stall becomes a 0.1 s step before the time factor is
// applied.
constexpr float kMaxFrameStep = 0.1f;
constexpr int kBlackArgb = static_cast<int>(0xFF000000u);
constexpr char kScreenshotName[] = "Screenshot.bmp";

// Names given after the /cutscene and /HO markers, kept for the whole process so the static
// getters below need no instance.
struct CommandLineNames {
    std::string cutscene;
    bool hasCutscene = false;
    std::string ho;
    bool hasHO = false;
};

// Function-local static, built on first use, so the getters are valid however early they are
// called.
CommandLineNames& Names()
{
    static CommandLineNames names;
    return names;
}

// The text after a marker and the one separator that follows it, trimmed;
// false when the text does not hold the marker.
bool TextAfterMarker(const std::string& text, const char* marker, std::string& rest)
{
    const std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return false;
    // The +1 skips exactly one character after the marker, whatever it is. For "x /cutscene
    // intro", the marker is found at 2, start = 2 + 9 + 1 = 12, and rest is "intro". When the
    // marker ends the text, start passes the end and rest is empty.
    const std::size_t start = at + std::strlen(marker) + 1;
    rest = start < text.size() ? Trim(text.substr(start), " \t\r\n") : std::string();
    return true;
}

// A marker on the command line takes the rest of the line as its name.
bool TakeMarkedName(const std::string& text, const char* marker, std::string& name, bool& given)
{
    std::string rest;
    if (!TextAfterMarker(text, marker, rest))
        return false;
    // A marker with nothing after it still counts as handled (true), but it leaves any earlier
    // name and its flag unchanged.
    if (rest.empty()) {
        LOG_WARNING("\"%s\" is not followed by a name", marker);
        return true;
    }
    name = rest;
    given = true;
    return true;
}

// Rounded, as the settings dialog shows it: a truncated 0.31 (0.3099... as a
// float, or as a slider leaves it) would come back as 30 after a restart, and
// values read back from whole percents would lose one a round trip.
int Percent(float volume)
{
    // Example: 0.3099f becomes 30.99, which rounds to 31 rather than truncating to 30.
    return static_cast<int>(std::lround(static_cast<double>(volume) * 100.0));
}

} // namespace

// Members get their values in Initialize, which needs the owning shared pointer.
VelaAppBase::VelaAppBase() = default;

VelaAppBase::~VelaAppBase()
{
    // Clears the global only while it names this object, so destroying an older instance does not
    // unset a newer one.
    if (gApp == this)
        gApp = nullptr;
}

// When ScreenManager::Init fails, this returns false before touching any member. self must own
// this object: it is handed to resource loading, to the profile host and, held weakly, to the
// variable-lookup hook.
bool VelaAppBase::Initialize(const std::shared_ptr<VelaAppBase>& self)
{
    if (!ScreenManager::Init(self))
        return false;
    gApp = this;
    mProductName = "Product";
    mTitle = L"VelaApp";
    mTimeFactor = 1.0f;
    mMasterVolume = 1.0f;
    mMusicVolume = 0.7f;
    mSfxVolume = 0.7f;
    mWidth = 1024;
    mHeight = 768;
    // The fixed 1024x768 game size also goes to RendererAccess. MapsOneToOne and the GUI display
    // scale compare against it later.
    RendererAccess::SetGameSize(mWidth, mHeight);
    mWidgetManager = std::make_shared<WidgetManager>(this);
    // A set track's time runs on the raw frame time (before the frame limit and
    // the time factor), so a slowed or paused game does not use it up.
    if (const auto music = System::GetMusic())
        music->SetFrameTimeSource([](float seconds) { return gApp != nullptr ? gApp->GetLastFrameSeconds() : seconds; });
    // The tap effect exists only with touch input; every later use checks mTapEffect for null.
    if (const auto input = System::GetInputManager(); input && input->HasTouch())
        mTapEffect = std::make_shared<TapEffect>();
    // Asked at every draw: the fonts exist only once the manifests are loaded.
    mWidgetManager->SetDefaultFontSource([] {
        const auto service = std::dynamic_pointer_cast<ResourceManagerService>(System::GetResourceManager());
        return service && service->GetManager() ? service->GetManager()->GetDefaultFont() : nullptr;
    });
    mResourceManager = System::GetResourceManager();
    gResourceManager = mResourceManager;
    if (mResourceManager)
        mResourceManager->SetLoadHost(self);
    // A default id means no main thread is recorded yet, so OnMainThread counts every thread as
    // main until StartInputAndSettings stores the real one.
    mMainThreadId = std::thread::id();
    mFullscreenRequested = false;
    mTestScreen = 0;
    mUseBackRenderTarget = true;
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
    // A null array or null entries are skipped, and the result is always true.
    for (int i = 0; arguments && i < count; ++i) {
        if (arguments[i])
            HandleArg(arguments[i]);
    }
    return true;
}

void VelaAppBase::HandleArg(const char* argument)
{
    const std::string text = argument;
    static const std::string kTestScreen = "-show_test_screen";
    static const std::string kLanguage = "-lang=";
    // Prefix match: "-show_test_screen5" and "-show_test_screen 5" both give 5 after trimming.
    // Text that does not parse logs a warning and gives 0.
    if (text.compare(0, kTestScreen.size(), kTestScreen) == 0) {
        const std::string number = Trim(text.substr(kTestScreen.size()));
        int value = 0;
        if (!StringToInt(number.data(), number.size(), value)) {
            LOG_WARNING("\"-show_test_screen\" needs a number, not \"%s\"; using 0", number.c_str());
            value = 0;
        }
        mTestScreen = value;
        return;
    }
    if (text == "-atlas_only") {
        mAtlasOnly = true;
        return;
    }
    // Both spellings set the same flag.
    if (text == "-native_only" || text == "-dds_only") {
        mNativeOnly = true;
        return;
    }
    // Everything after "-lang=" is taken untrimmed. An empty value leaves mLanguage empty, so
    // MountGamePaks falls back to the OS's language.
    if (text.compare(0, kLanguage.size(), kLanguage) == 0)
        mLanguage = text.substr(kLanguage.size());
}

void VelaAppBase::ParseCommandLine()
{
    // Set before anything else, so StartInputAndSettings does not parse again even when the line
    // holds no arguments.
    mCommandLineParsed = true;
    const std::string line = System::GetCommandLine();
    std::size_t position = 0;
    // Skips a quoted program path: position lands on the closing quote, and the arguments begin
    // after the first space past it. With an unclosed quote, nothing is parsed. Example: "\"my
    // game\" /HO room" hands on "/HO room".
    if (!line.empty() && line[0] == '"') {
        position = line.find('"', 1);
        if (position == std::string::npos)
            return;
    }
    const std::size_t blank = line.find(' ', position);
    if (blank == std::string::npos)
        return;
    HandleCommandLineArg(line.substr(blank + 1));
}

void VelaAppBase::HandleCommandLineArg(const std::string& text)
{
    // A marker anywhere in the text consumes the whole text, and no switches are parsed from it.
    if (HandleCutsceneArg(text) || HandleHOArg(text))
        return;
    std::string key;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    // Flushes the current pair. A token with an empty key, such as "=x", is dropped.
    const auto endToken = [&] {
        if (!key.empty())
            HandleSwitch(key, value);
        key.clear();
        value.clear();
        inValue = false;
    };
    for (char c : text) {
        // A closing quote ends the token even without a following space, and quote characters are
        // never kept. Example: "name=\"my value\"" gives key name and value "my value".
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                endToken();
            continue;
        }
        if (c == ' ' && !inQuotes) {
            endToken();
            continue;
        }
        // Every '=' switches to the value and is dropped, even inside quotes: "a=b=c" gives key a
        // and value bc.
        if (c == '=') {
            inValue = true;
            continue;
        }
        (inValue ? value : key) += c;
    }
    endToken();
}

void VelaAppBase::HandleSwitch(const std::string& key, const std::string&)
{
    // Only logs; the value of each switch is ignored here.
    LOG_DEBUG("command-line switch \"%s\" is not used", key.c_str());
}

bool VelaAppBase::HandleCutsceneArg(const std::string& text)
{
    // The cutscene marker is tried first. When both markers appear, only this name is taken, and
    // it holds everything after "/cutscene", including any "/HO" part.
    return TakeMarkedName(text, "/cutscene", Names().cutscene, Names().hasCutscene);
}

bool VelaAppBase::HandleHOArg(const std::string& text)
{
    return TakeMarkedName(text, "/HO", Names().ho, Names().hasHO);
}

const std::string& VelaAppBase::GetCommandLineCutscene()
{
    return Names().cutscene;
}

bool VelaAppBase::HasCommandLineCutscene()
{
    return Names().hasCutscene;
}

const std::string& VelaAppBase::GetCommandLineHO()
{
    return Names().ho;
}

bool VelaAppBase::HasCommandLineHO()
{
    return Names().hasHO;
}

void VelaAppBase::ClearCommandLineNames()
{
    // Resets both names and both flags at once.
    Names() = CommandLineNames{};
}

void VelaAppBase::InitResources()
{
    MountGamePaks();
    LoadStringTables();
    MakeWindowTitle(mTitle);
    std::string textureFolder;
    std::string atlasFolder;
    GetAtlasTextureFolder(textureFolder);
    GetAtlasFolder(atlasFolder);
    // The folder names are still computed without a resource manager; only handing them over and
    // prefetching need it.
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
    GetResourceManifests(manifests);
    // Without manifests, nothing is prefetched.
    if (manifests.empty())
        return;
    NameList groups;
    NameList atlasGroups;
    GetStartupResourceGroups(groups, atlasGroups);
    NameList preload;
    GetPreloadResourceGroups(preload, atlasGroups);
    // Preload groups are appended after the startup groups, skipping duplicates, so each group is
    // requested once.
    for (const std::string& name : preload)
        if (std::find(groups.begin(), groups.end(), name) == groups.end())
            groups.push_back(name);
    mResourceManager->PrefetchGroupImages(std::move(manifests), std::move(groups));
}

bool VelaAppBase::MountGamePaks()
{
    // Each archive is tried beside the working folder first, then in ../Resources/.
    const std::string here = GetWorkingFolder() + "/";
    const std::string resources = here + "../Resources/";
    const auto mountArchive = [&](const std::string& name) {
        return PakMount((here + name).c_str(), "/", false) || PakMount((resources + name).c_str(), "/", false);
    };
    auto os = System::GetOsServices();
    // Without Game.pak, the loose language folder and then the generic folder are mounted at two
    // depths. The result is false, and no language is set, even when folders were mounted.
    if (!mountArchive("Game.pak")) {
        // The language comes from -lang, else the OS's choice, else "en" when there are no OS
        // services.
        const std::string code = !mLanguage.empty() ? mLanguage : (os ? os->FindLanguagePak() : std::string("en"));
        const std::string games = GetGamesFolderName();
        const std::string data = GetDataFolderName();
        for (const std::string& up : {std::string("../"), std::string("../../../../")}) {
            const std::string base = here + up + games + "/" + data;
            PakMount((base + "/Game_" + code + "/").c_str(), "/", true);
            PakMount((base + "/Game/").c_str(), "/", true);
        }
        return false;
    }
    // The command-line language is tried first, then the OS list in order. The first archive that
    // mounts sets the language.
    std::vector<std::string> candidates = os ? os->GetLanguagePaks() : std::vector<std::string>{};
    if (!mLanguage.empty())
        candidates.insert(candidates.begin(), mLanguage);
    for (const std::string& code : candidates) {
        if (!mountArchive("Game_" + code + ".pak"))
            continue;
        if (os)
            os->SetLanguage(code);
        return true;
    }
    // Falls back to English. The language is set to "en" even if that archive did not mount.
    if (!mountArchive("Game_en.pak"))
        LOG_WARNING("no language archive found, not even \"Game_en.pak\"");
    if (os)
        os->SetLanguage("en");
    return true;
}

bool VelaAppBase::CreateBackRenderTarget()
{
    auto renderer = GetRenderer();
    if (!renderer)
        return false;
    mBackRenderTarget = renderer->CreateImage();
    if (mBackRenderTarget && mBackRenderTarget->CreateRenderTarget(mWidth, mHeight))
        return true;
    // Dropped on failure, so a non-null mBackRenderTarget always means the target was created.
    mBackRenderTarget.reset();
    return false;
}

void VelaAppBase::Start()
{
    auto renderer = GetRenderer();
    // Using the target needs the request, a renderer and render-target support. This line can only
    // turn the flag off, never on.
    mUseBackRenderTarget = mUseBackRenderTarget && renderer && renderer->SupportsRenderTargets();
    if (mUseBackRenderTarget && !CreateBackRenderTarget()) {
        // Drawing straight into the window under the letterbox transform needs no target.
        LOG_ERROR("create back render target failed; drawing without it");
        mUseBackRenderTarget = false;
    }
    // Linear filtering is forced whenever the game is drawn without a target.
    if (!mUseBackRenderTarget && renderer)
        renderer->SetForceLinearFilter(true);
    // Text keeps to whole pixels wherever the game's pixels are the target's.
    SimpleFont::SetBackRenderTargetQuery([] {
        const std::shared_ptr<IApplication> app = ServiceRegistry::GetApp();
        return app && app->UsesBackRenderTarget();
    });
    // Settings and listeners come first. A manifest failure sets mStartFailed and skips the
    // groups, and a group failure is reported and skips the first screen.
    StartInputAndSettings();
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
    // Recorded before the quit check, so OnMainThread is correct even when start-up stops here.
    mMainThreadId = std::this_thread::get_id();
    if (mQuit)
        return;
    ReadSettings();
    if (!mCommandLineParsed)
        ParseCommandLine();
    mStartTime = NowMs();
    // Seeded from the start time in ms, so separate runs usually differ.
    SeedRandom(mStartTime);
    const Rect area(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight));
    mWidgetManager->SetScreenArea(area, area);
    // Re-applies the stored volumes. Master goes last, with the mute count just read, so a saved
    // mute yields 0.
    SetSfxVolume(mSfxVolume);
    SetMusicVolume(mMusicVolume);
    SetMasterVolume(mMasterVolume);
    if (auto input = System::GetInputManager()) {
        input->AddListener(std::make_shared<WidgManInputListener>(mWidgetManager));
        input->AddListener(std::make_shared<VelaAppInputListener>(this));
        if (mTapEffect)
            input->AddListener(mTapEffect);
    }
    mWidgetManager->SetScreenArea(area, area);
}

bool VelaAppBase::LoadResourceManifest(const std::string& path)
{
    // On failure, this sets mStartFailed and calls EndWithMessage. Start checks the flag right
    // after.
    if (mResourceManager && mResourceManager->LoadManifest(path))
        return true;
    const std::string reason = mResourceManager ? mResourceManager->GetErrorText() : "no resource manager";
    LOG_ERROR("resource manifest \"%s\" could not be loaded: %s", path.c_str(), reason.c_str());
    mStartFailed = true;
    EndWithMessage("The game data could not be read (" + path + "). Please reinstall the game.");
    return false;
}

bool VelaAppBase::LoadResourceGroup(const std::string& group)
{
    // Once any group has failed, every later call refuses at once.
    if (mLoadAborted || !mResourceManager)
        return false;
    mResourceManager->StartLoadGroup(group);
    // The loading screen belongs to the main thread: another thread only posts
    // its progress, which the main thread's next update applies.
    const bool mainThread = OnMainThread();
    // Each loaded resource adds 1 to mLoadingDone, measured against ShowLoadingScreen's total. A
    // quit stops mid-group and returns false without recording a failure.
    while (mResourceManager->LoadNextResource()) {
        mLoadingDone.fetch_add(1);
        if (mQuit)
            return false;
        if (mainThread)
            ApplyLoadingProgress();
    }
    if (mResourceManager->HadError()) {
        const std::string reason = mResourceManager->GetErrorText();
        LOG_ERROR("resource group \"%s\" failed: %s", group.c_str(), reason.c_str());
        {
            // Only the first reason is kept, under the lock because groups may load on other
            // threads. Empty error text becomes "resource group <name>".
            std::lock_guard<std::mutex> lock(mLoadFailureLock);
            if (mLoadFailure.empty())
                mLoadFailure = reason.empty() ? "resource group " + group : reason;
        }
        mLoadAborted = true;
        return false;
    }
    return true;
}

bool VelaAppBase::ReportLoadFailure()
{
    // Reports at most once. Later calls keep returning true so their callers keep stopping.
    if (mLoadFailureReported)
        return true;
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(mLoadFailureLock);
        reason = mLoadFailure;
    }
    // Every later group would be refused too: the screens waiting for them
    // would open the loading screen again and again. The data is damaged.
    if (reason.empty())
        return false;
    mLoadFailureReported = true;
    EndWithMessage("The game data could not be read (" + reason + "). Please reinstall the game.");
    return true;
}

bool VelaAppBase::OnMainThread() const
{
    // Until StartInputAndSettings records an id, every thread counts as main.
    return mMainThreadId == std::thread::id() || std::this_thread::get_id() == mMainThreadId;
}

void VelaAppBase::ApplyLoadingProgress()
{
    const int done = mLoadingDone.load();
    // Redraws only when the count has changed: 5 done with 5 shown means no redraw.
    if (done == mLoadingDoneShown)
        return;
    mLoadingDoneShown = done;
    RedrawLoadingScreen();
}

void VelaAppBase::RequestQuit()
{
    // From another thread, this only makes later LoadResourceGroup calls refuse; mQuit is set only
    // on the main thread.
    if (!OnMainThread()) {
        mLoadAborted = true;
        return;
    }
    mQuit = true;
}

bool VelaAppBase::WantsFullscreen()
{
    // Fullscreen is forced when no windowed mode exists; otherwise it is used only while requests
    // are followed and one is pending.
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
    // Acts only on transitions. Minimizing mutes once, and losing focus while minimized leaves
    // running false, so it does not mute a second time.
    const bool running = mActive && !mMinimized;
    if (running == mRunning)
        return;
    mRunning = running;
    if (running) {
        // Both mute calls are automatic, so WriteSettings subtracts them from the saved mute
        // state.
        Unmute(true);
        if (mWidgetManager)
            mWidgetManager->GotAppFocus();
        InputHook();
        return;
    }
    Mute(true);
    if (mWidgetManager)
        mWidgetManager->LostAppFocus();
    // On stopping, the input is reset and widget mouse buttons are released, so no button stays
    // held.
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
    // Starts a fresh count. A total of 0 makes GetLoadingProgress report 0.
    mLoadingDone.store(0);
    mLoadingDoneShown = 0;
    mLoadingTotal = totalCost;
    return ScreenManager::ShowLoadingScreen(totalCost);
}

double VelaAppBase::GetLoadingProgress()
{
    if (mLoadingTotal == 0)
        return 0.0;
    // Clamped at 1: 12 done of 10 gives 1.0, and 3 of 10 gives 0.3.
    return std::min(1.0, static_cast<double>(mLoadingDone.load()) / mLoadingTotal);
}

void VelaAppBase::QueueDeferredDelete(std::shared_ptr<Widget> widget)
{
    // Keeps the widget alive until the next DeleteDeferred, which Draw runs after rendering and
    // Shutdown runs once more.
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
    // Quitting is only a flag with exit code 1, so callers must return by themselves.
    mExitCode = 1;
    mQuit = true;
}

void VelaAppBase::Shutdown()
{
    // Order: screens, target, shutdown hook, music, settings (which clears InProgress), deferred
    // widgets, managers, and last the process-wide lookup hook.
    ScreenManager::Shutdown();
    if (mBackRenderTarget)
        mBackRenderTarget->Reset();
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

std::uint32_t VelaAppBase::NowMs() const
{
    auto os = System::GetOsServices();
    // The OS clock is preferred, and the platform clock is used without OS services.
    return os ? os->GetTimeMs() : Platform::GetTimeMs();
}

float VelaAppBase::Update()
{
    const std::uint32_t now = NowMs();
    // The first call measures 0 elapsed.
    if (!mHasPreviousTime) {
        mPreviousTimeMs = now;
        mHasPreviousTime = true;
    }
    // Unsigned 32-bit subtraction stays correct across wrap-around: previous 4294967290 and now 10
    // give 16 ms.
    const float elapsed = static_cast<float>(static_cast<std::uint32_t>(now - mPreviousTimeMs)) * 0.001f;
    mPreviousTimeMs = now;
    mFpsTime += elapsed;
    // Frames counted by RenderFrame become the FPS once per second. The remainder is kept, so 1.03
    // s carries 0.03 s into the next second.
    if (mFpsTime >= 1.0f) {
        mFps = mFrameCount;
        mFrameCount = 0;
        mFpsTime -= 1.0f;
    }
    // The raw value, before the cap and the time factor, feeds the music time source.
    mLastFrameSeconds = elapsed;
    float dt = elapsed > kMaxFrameStep ? kMaxFrameStep : elapsed;
    dt *= mTimeFactor;
    // Inactive frames skip the update, but the zoom animation still advances. The returned step is
    // capped, then scaled: 0.25 s with factor 2 gives 0.2.
    if (mActive)
        UpdateFrame(dt);
    if (auto zoom = System::GetZoomManager())
        zoom->UpdateAnimation(dt);
    return dt;
}

void VelaAppBase::UpdateFrame(float dt)
{
    // Once a failure has been reported, frames do nothing more.
    if (ReportLoadFailure())
        return;
    ApplyLoadingProgress();
    ScreenManager::UpdateFrame(dt);
    // Widgets, tap effect, music and sound update only while running.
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
    // Marks every widget dirty, so each draw repaints the whole screen.
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
    RenderFrame();
    DeleteDeferred();
}

namespace {

// The translation and scale that put the view rectangle onto the screen area.
void ApplyLetterbox(Renderer& renderer, const ZoomRect& view, const ZoomRect& screen)
{
    // Example: a 1024-wide view on a 1280-wide screen gives sx 1.25. An empty view keeps scale 1.
    const float sx = view.width > 0.0 ? static_cast<float>(screen.width / view.width) : 1.0f;
    const float sy = view.height > 0.0 ? static_cast<float>(screen.height / view.height) : 1.0f;
    renderer.SetDisplayScale(sx, sy);
    // Adding 0.5 before truncation rounds non-negative offsets to the nearest pixel: screen.x 128
    // with view.x 0 gives 128.
    const int tx = static_cast<int>(static_cast<float>(screen.x) - static_cast<float>(view.x) * sx + 0.5f);
    const int ty = static_cast<int>(static_cast<float>(screen.y) - static_cast<float>(view.y) * sy + 0.5f);
    const Matrix4x4 world = Matrix3::MakeTranslation(static_cast<float>(tx), static_cast<float>(ty)).ToMatrix4x4();
    renderer.SetWorldMatrix(&world);
}

} // namespace

void VelaAppBase::RenderFrame()
{
    auto renderer = GetRenderer();
    auto zoom = System::GetZoomManager();
    if (!renderer || !zoom) {
        // The frame is still counted when there is nothing to draw with.
        ++mFrameCount;
        return;
    }
    Graphics g;
    GuiGraphics* gui = GetGuiGraphics(&g);
    // GUI commands recorded during DrawScreen are replayed after it, onto the same destination.
    gui->ClearCommands();
    renderer->SetDisplayScale(1.0f, 1.0f);
    renderer->SetClearColor(static_cast<std::uint32_t>(kBlackArgb));
    renderer->EnableBlending(true);
    const ZoomRect view = zoom->GetVisibleViewRect();
    const ZoomRect screen = zoom->GetScreenArea();
    renderer->ResetFrameStats();
    ++mFrameCount;
    // Straight into the window, what the target would hold, when the copy is 1:1.
    const bool straight = mUseBackRenderTarget && mBackRenderTarget && MapsOneToOne(*renderer, view, screen);
    // Three paths: straight into the window, into the target then stretched onto the window, or
    // into the window under the letterbox transform.
    const bool intoTarget = mUseBackRenderTarget && mBackRenderTarget && !straight;
    // The target is drawn before the window frame opens. When it refuses, the copy below still
    // draws the target's earlier contents.
    const bool refused = intoTarget && !DrawIntoBackTarget(g, *gui);
    // Switches back to the window before its frame opens.
    renderer->SetRenderTarget(nullptr);
    FrameScope frame(*renderer);
    NoteFramesRefused(refused || !frame.IsOpen());
    if (!frame.IsOpen())
        return;
    if (straight) {
        renderer->ClearColorBuffer();
        mWidgetManager->DrawScreen(g);
        gui->Replay();
    } else if (intoTarget) {
        g.SetLinearFilter(true);
        DrawParams params;
        // Stretches the view rectangle of the target onto the screen rectangle, with blending
        // value 0.
        params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kSourceRect | DrawParams::kBlending;
        params.width = static_cast<float>(screen.width);
        params.height = static_cast<float>(screen.height);
        params.srcX = static_cast<float>(view.x);
        params.srcY = static_cast<float>(view.y);
        params.srcW = static_cast<float>(view.width);
        params.srcH = static_cast<float>(view.height);
        params.blending = 0;
        renderer->DrawImageEx(mBackRenderTarget.get(), static_cast<float>(screen.x), static_cast<float>(screen.y),
                              &params);
    } else {
        renderer->ClearColorBuffer();
        renderer->ClearDepthBuffer();
        // Direct path: the letterbox transform maps the game's coordinates to the screen area.
        ApplyLetterbox(*renderer, view, screen);
        mWidgetManager->DrawScreen(g);
        const Matrix4x4 identity;
        renderer->SetWorldMatrix(&identity);
        renderer->SetDisplayScale(1.0f, 1.0f);
        // The viewport is saved, the GUI is replayed in the oriented screen area, and the viewport
        // is then restored.
        int vx = 0, vy = 0, vw = 0, vh = 0;
        renderer->GetViewport(&vx, &vy, &vw, &vh);
        const ZoomRect oriented = zoom->GetOrientedScreenArea();
        renderer->SetViewport(static_cast<int>(oriented.x), static_cast<int>(oriented.y),
                              static_cast<int>(oriented.width), static_cast<int>(oriented.height));
        // Example: a 1536-wide screen over the 1024-wide game gives scale 1.5.
        renderer->SetDisplayScale(static_cast<float>(screen.width / mWidth),
                                  static_cast<float>(screen.height / mHeight));
        gui->Replay();
        renderer->SetDisplayScale(1.0f, 1.0f);
        renderer->SetViewport(vx, vy, vw, vh);
        renderer->ResetClipRect();
    }
    auto input = System::GetInputManager();
    auto cursor = System::GetCursorManager();
    // The cursor is drawn only while the mouse is inside the client area.
    if (input && cursor && input->IsMouseInClient())
        cursor->DrawCursor(g);
    if (mTapEffect)
        mTapEffect->Draw(g);
    auto os = System::GetOsServices();
    // Bars are drawn only fullscreen without a target. A wider screen gets side bars (1920 with a
    // 1440 screen area gives 240 each); otherwise bars go at the top and bottom.
    if (!mUseBackRenderTarget && renderer->IsFullscreen() && os) {
        g.SetDrawMode(0);
        const float sw = static_cast<float>(os->GetScreenWidth());
        const float sh = static_cast<float>(os->GetScreenHeight());
        const auto black = static_cast<std::uint32_t>(kBlackArgb);
        if (sw > screen.width) {
            const float bar = (sw - static_cast<float>(screen.width)) * 0.5f;
            renderer->FillRect(0.0f, 0.0f, bar, sh, black);
            renderer->FillRect(sw - bar, 0.0f, bar, sh, black);
        } else {
            const float bar = (sh - static_cast<float>(screen.height)) * 0.5f;
            renderer->FillRect(0.0f, 0.0f, sw, bar, black);
            renderer->FillRect(0.0f, sh - bar, sw, bar, black);
        }
    }
    // Ended explicitly here; the early return above leaves ending the frame to the scope.
    frame.End();
}

bool VelaAppBase::DrawIntoBackTarget(Graphics& g, GuiGraphics& gui)
{
    auto renderer = GetRenderer();
    if (!renderer || !mBackRenderTarget)
        return false;
    renderer->SetRenderTarget(mBackRenderTarget.get());
    // The scope closes the target's frame when this returns.
    FrameScope targetFrame(*renderer);
    if (!targetFrame.IsOpen())
        return false;
    renderer->ClearColorBuffer();
    mWidgetManager->DrawScreen(g);
    gui.Replay();
    return true;
}

bool VelaAppBase::MapsOneToOne(Renderer& renderer, const ZoomRect& view, const ZoomRect& screen) const
{
    const ZoomRect game{0.0, 0.0, static_cast<double>(mWidth), static_cast<double>(mHeight)};
    int vx = 0, vy = 0, vw = 0, vh = 0;
    renderer.GetViewport(&vx, &vy, &vw, &vh);
    // Requires exact equality of the view, the screen and the viewport with the game size.
    return view == game && screen == game && vx == 0 && vy == 0 && vw == mWidth && vh == mHeight;
}

// Draws the current screen into the target outside any window frame and returns the target itself,
// or null when anything is missing or refused.
std::shared_ptr<Image> VelaAppBase::DrawScreenIntoBackTarget()
{
    auto renderer = GetRenderer();
    if (!renderer || !mBackRenderTarget || !mWidgetManager)
        return nullptr;
    Graphics g;
    GuiGraphics* gui = GetGuiGraphics(&g);
    gui->ClearCommands();
    mWidgetManager->MarkAllDirty();
    renderer->SetDisplayScale(1.0f, 1.0f);
    const bool drawn = DrawIntoBackTarget(g, *gui);
    renderer->SetRenderTarget(nullptr);
    return drawn ? mBackRenderTarget : nullptr;
}

void VelaAppBase::NoteFramesRefused(bool refused)
{
    // Logged once per run of refused frames: a lost device refuses many in a row.
    if (refused && !mFramesRefused)
        LOG_WARNING("the renderer refused to begin a frame; nothing is drawn until it can");
    mFramesRefused = refused;
}

void VelaAppBase::UpdateViewTransform(Widget* screen)
{
    if (mUseBackRenderTarget)
        return;
    auto zoom = System::GetZoomManager();
    auto renderer = GetRenderer();
    if (!zoom || !renderer)
        return;
    ZoomViewRects rects = zoom->GetDefaultViewRects();
    if (screen) {
        rects = screen->GetZoomRects();
    } else if (auto top = GetTopScreen()) {
        rects = top->GetZoomRects();
    }
    zoom->Setup(rects);
    zoom->Recompute();
    renderer->SetDisplayScale(1.0f, 1.0f);
    ApplyLetterbox(*renderer, zoom->GetVisibleViewRect(), zoom->GetScreenArea());
}

bool VelaAppBase::SaveScreenshot()
{
    // Without a per-user folder nothing is written (never into the working folder).
    const std::string folder = WideToUtf8(GetAppDataFolder());
    if (folder.empty()) {
        LOG_WARNING("no per-user folder: no screenshot");
        return false;
    }
    if (!DrawScreenIntoBackTarget()) {
        LOG_WARNING("no back render target: no screenshot");
        return false;
    }
    int width = 0;
    int height = 0;
    // A target with no picture or a zero size stops the screenshot before any pixels are read.
    if (!mBackRenderTarget->GetSizeIfLoaded(&width, &height) || width <= 0 || height <= 0) {
        LOG_WARNING("the back render target holds no picture: no screenshot");
        return false;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!mBackRenderTarget->ReadPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t))) {
        LOG_WARNING("the back render target could not be read: no screenshot");
        return false;
    }
    const std::string path = folder + kScreenshotName;
    // The row stride is width * 4 bytes, one 32-bit value per pixel.
    return WriteBmp24(pixels.data(), width, height, width * 4, path.c_str(), true);
}

void VelaAppBase::ReadSettings()
{
    auto profile = System::GetProfileManager();
    if (!profile)
        return;
    int value = 0;
    // Stored as whole percents; the defaults 100, 70 and 70 give 1.0, 0.7 and 0.7.
    profile->GetInt("MasterVolume", value, 100);
    mMasterVolume = static_cast<float>(value) / 100.0f;
    profile->GetInt("MusicVolume", value, 70);
    mMusicVolume = static_cast<float>(value) / 100.0f;
    profile->GetInt("SfxVolume", value, 70);
    mSfxVolume = static_cast<float>(value) / 100.0f;
    // The saved mute flag, 0 or 1, becomes the starting mute count.
    profile->GetInt("Muted", mMuteCount, 0);
    profile->GetInt("CustomCursors", value, 1);
    if (auto cursor = System::GetCursorManager())
        cursor->SetCustomCursorsEnabled(value != 0);
    profile->GetInt("InProgress", value, 0);
    // Marked 1 and saved at once; WriteSettings resets it to 0 at shutdown.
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
    profile->SetInt("MasterVolume", Percent(mMasterVolume));
    profile->SetInt("MusicVolume", Percent(mMusicVolume));
    profile->SetInt("SfxVolume", Percent(mSfxVolume));
    // Only non-automatic mutes are saved: a count of 2 with 1 automatic saves 1, and 1 with 1
    // automatic saves 0.
    profile->SetInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    profile->SetInt("CustomCursors", AreCustomCursorsActive() ? 1 : 0);
    profile->SetInt("InProgress", 0);
    profile->Save();
}

void VelaAppBase::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    // Any mute sends 0 to both managers while keeping the stored volume, so unmuting restores it.
    const float applied = mMuteCount >= 1 ? 0.0f : volume;
    if (auto sound = System::GetSound())
        sound->SetMasterVolume(applied);
    if (auto music = System::GetMusic())
        music->SetMasterVolume(applied);
}

void VelaAppBase::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    if (auto music = System::GetMusic())
        music->SetMusicVolume(volume);
}

void VelaAppBase::SetSfxVolume(float volume)
{
    mSfxVolume = volume;
    if (auto sound = System::GetSound())
        sound->SetVolume(volume);
}

void VelaAppBase::Mute(bool automatic)
{
    // Mutes nest: each Mute needs a matching Unmute.
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
    if (auto music = System::GetMusic())
        music->PauseAllMusic();
}

void VelaAppBase::Unmute(bool automatic)
{
    // Unmuting at zero does nothing, and the automatic count drops only together with the total.
    if (mMuteCount > 0) {
        --mMuteCount;
        if (automatic && mAutoMuteCount > 0)
            --mAutoMuteCount;
    }
    SetMasterVolume(mMasterVolume);
    if (auto music = System::GetMusic())
        music->ResumeAllMusic();
}

// Null pan or volume leaves the instance's own setting. Returns null without a sound manager or
// when the id gives no instance.
std::shared_ptr<SoundInstance> VelaAppBase::StartSound(int sound, const int* pan, const float* volume,
                                                       bool looping)
{
    auto manager = System::GetSound();
    if (!manager)
        return nullptr;
    auto instance = manager->GetSoundInstance(sound);
    if (!instance)
        return nullptr;
    if (pan)
        instance->SetPan(*pan);
    if (volume)
        instance->SetVolume(*volume);
    instance->Play(looping, true);
    return instance;
}

std::shared_ptr<SoundInstance> VelaAppBase::PlaySoundPanVolume(int sound, int pan, float volume, bool looping)
{
    return StartSound(sound, &pan, &volume, looping);
}

std::shared_ptr<SoundInstance> VelaAppBase::PlaySoundPan(int sound, int pan, bool looping)
{
    return StartSound(sound, &pan, nullptr, looping);
}

std::shared_ptr<SoundInstance> VelaAppBase::PlaySound(int sound, bool looping)
{
    return StartSound(sound, nullptr, nullptr, looping);
}

void VelaAppBase::PlaySample(const std::string& soundId, int pan, float volume, bool looping)
{
    // The name is mapped to an id by the resource manager; without one, nothing plays.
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

void VelaAppBase::ExpandEntry(const std::string& key, StringTable::Entry& entry)
{
    // Marked before expanding, so each entry is expanded at most once, even when a platform string
    // replaces its text.
    entry.mResolved = true;
    auto loop = System::GetMainLoop();
    // A platform string replaces the text and skips variable expansion.
    if (loop && loop->LookupPlatformString(key, entry.mText))
        return;
    // References are replaced by the referenced entries' texts as they stand, once.
    entry.mText = ExpandVariablesW(entry.mText, [this](const std::string& name, std::wstring& text) {
        const StringTable::Entry* found = mStrings.FindEntry(name);
        if (!found)
            return false;
        text = found->mText;
        return true;
    });
}

bool VelaAppBase::LookupString(const std::string& key, std::wstring& text)
{
    if (key.empty())
        return false;
    // Lookup order: the table, then the platform, then the key itself as wide text with a false
    // result.
    if (StringTable::Entry* entry = mStrings.FindEntry(key)) {
        if (!entry->mResolved)
            ExpandEntry(key, *entry);
        text = entry->mText;
        return true;
    }
    auto loop = System::GetMainLoop();
    if (loop && loop->LookupPlatformString(key, text))
        return true;
    // Example: GetString("MENU_X") returns L"MENU_X" when no source has it.
    text = Utf8ToWide(key);
    return false;
}

std::wstring VelaAppBase::GetString(const std::string& key)
{
    std::wstring text;
    LookupString(key, text);
    return text;
}

std::wstring VelaAppBase::GetStringOr(const std::string& key, const std::string& defaultText)
{
    std::wstring text;
    // The default is used only when every lookup fails.
    return LookupString(key, text) ? text : Utf8ToWide(defaultText);
}

void VelaAppBase::AddString(const std::string& key, const std::wstring& text)
{
    mStrings.AddString(key, text);
}

bool VelaAppBase::LoadProperties(const std::string& path, bool reportFailure)
{
    std::string error;
    if (mStrings.LoadProperties(path, &error))
        return true;
    // An optional table that cannot be read is only logged, and it counts as success.
    if (!reportFailure) {
        LOG_INFO("optional string table \"%s\" not read: %s", path.c_str(), error.c_str());
        return true;
    }
    LOG_ERROR("VelaAppBase::LoadProperties \"%s\": %s", path.c_str(), error.c_str());
    return false;
}

} // namespace Vela
