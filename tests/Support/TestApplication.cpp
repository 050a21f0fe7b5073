/*
 * Test doubles for the application shell, most of which record what happens to them in one shared
 * event log. TestApplication overrides the base class's startup and frame hooks to count calls and
 * run test callbacks. The fake sound, music and resource services log the other services that
 * already exist when they are built, so tests can check the order of creation. TestSystem lets a
 * test replace services once the platform has created them.
 */
#include "TestApplication.h"

#include "App/System.h"

#include <algorithm>

namespace TestSupport {

// A test makes one log and hands it to every double, so entries from the app, the screens and the
// services interleave in call order.
EventLog MakeEventLog()
{
    return std::make_shared<std::vector<std::string>>();
}

// Entries are prefixed with the screen's name, for example "first.activated"; a screen given no
// log records nothing.
void TestScreen::Note(const std::string& what)
{
    if (mLog)
        mLog->push_back(mName + "." + what);
}

void TestScreen::OnActivated()
{
    ++activations;
    Note("activated");
}

void TestScreen::OnCoveredBy(const std::shared_ptr<Vela::Widget>& above)
{
    // A covering widget that is not a TestScreen is recorded as "?".
    const auto* screen = dynamic_cast<const TestScreen*>(above.get());
    coveredBy.push_back(screen ? screen->Name() : std::string("?"));
}

void TestScreen::AcquireResourceGroups()
{
    ++acquisitions;
    Vela::Widget::AcquireResourceGroups();
}

bool TestScreen::ReleaseResourceGroups()
{
    ++releases;
    return Vela::Widget::ReleaseResourceGroups();
}

void TestScreen::CollectResourceGroups(NameList& names, NameList& atlases)
{
    // The same names go into both lists, so each of the screen's groups also has its atlas
    // description read.
    names.insert(names.end(), resourceGroups.begin(), resourceGroups.end());
    atlases.insert(atlases.end(), resourceGroups.begin(), resourceGroups.end());
}

// Initial groups add no atlases, and the second list is left untouched.
void TestScreen::CollectInitialResourceGroups(NameList& names, NameList&)
{
    names.insert(names.end(), initialResourceGroups.begin(), initialResourceGroups.end());
}

void TestScreen::SetResourceGroups(NameList groups, NameList initialGroups)
{
    resourceGroups = std::move(groups);
    initialResourceGroups = std::move(initialGroups);
}

void TestScreen::MouseDown(int x, int y, int code)
{
    mouseDowns.emplace_back(static_cast<float>(x), static_cast<float>(y));
    Vela::Widget::MouseDown(x, y, code);
}

void TestScreen::KeyDown(int key)
{
    keys.push_back(key);
    Vela::Widget::KeyDown(key);
}

// Initialize is given the shared pointer itself, so the object must already be owned by a
// shared_ptr. A failed initialisation answers null, and the names are set only on success.
std::shared_ptr<TestApplication> TestApplication::Create(EventLog log)
{
    auto app = std::make_shared<TestApplication>(std::move(log));
    if (!app->Initialize(app))
        return nullptr;
    app->SetNames("CorvelleTests", "ShellTest");
    return app;
}

void TestApplication::SetNames(const std::string& company, const std::string& product)
{
    mCompanyName = company;
    mProductName = product;
}

void TestApplication::SetGameSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

void TestApplication::Note(const std::string& what)
{
    if (mLog)
        mLog->push_back("app." + what);
}

void TestApplication::LoadStringTables()
{
    Note("LoadStringTables");
}

void TestApplication::LoadResourceManifests()
{
    // Stops at the first manifest that fails, so the ones after it are never loaded.
    for (const std::string& manifest : manifests) {
        if (!LoadResourceManifest(manifest))
            return;
    }
}

void TestApplication::ShowFirstScreen()
{
    Note("ShowFirstScreen");
    firstScreen = std::make_shared<TestScreen>("first", mLog);
    PushScreen(firstScreen, true);
}

void TestApplication::OnResourcesLoaded()
{
    ++resourcesLoaded;
}

std::shared_ptr<Vela::Widget> TestApplication::CreateLoadingScreen(bool)
{
    ++loadingScreensMade;
    return std::make_shared<TestScreen>("loading", mLog);
}

void TestApplication::GetStartupResourceGroups(NameList& groups, NameList& atlases)
{
    groups = startupGroups;
    atlases = atlasGroups;
}

void TestApplication::GetPreloadResourceGroups(NameList& groups, NameList& atlases)
{
    // Preloading asks for no atlases: the caller's list is cleared rather than filled.
    groups = preloadGroups;
    atlases.clear();
}

void TestApplication::HandleCloseRequest()
{
    Note("close");
    RequestQuit();
}

void TestApplication::UpdateFrame(float dt)
{
    // The base update runs first, so onUpdate sees the frame already processed, and updateFrames
    // already counted; the first call passes 1.
    Vela::VelaAppBase::UpdateFrame(dt);
    steps.push_back(dt);
    ++updateFrames;
    if (onUpdate)
        onUpdate(*this, updateFrames);
}

void TestApplication::Shutdown()
{
    // Records whether the main loop still exists when shutdown begins, for example "app.Shutdown
    // loop=yes".
    Note(std::string("Shutdown loop=") + (Vela::System::GetMainLoop() ? "yes" : "no"));
    Vela::VelaAppBase::Shutdown();
}

void TestApplication::HandleSwitch(const std::string& key, const std::string& value)
{
    switches.emplace_back(key, value);
}

void TestApplication::OnTimerTick()
{
    ++timerTicks;
    if (onTimer)
        onTimer(*this);
}

bool FakeSoundInstance::Play(bool loop, bool release)
{
    playing = true;
    looping = loop;
    autoRelease = release;
    return true;
}

FakeSoundManager::FakeSoundManager(EventLog log) : mLog(std::move(log))
{
    // Logs which other services already exist at construction, so tests can check the order in
    // which the registry creates them.
    if (mLog)
        mLog->push_back(std::string("sound.create renderer=") + (Vela::System::GetRendererShared() ? "yes" : "no") +
                        " music=" + (Vela::System::GetMusic() ? "yes" : "no"));
}

FakeSoundManager::~FakeSoundManager()
{
    if (mLog)
        mLog->push_back("sound.release");
}

bool FakeSoundManager::Init()
{
    if (mLog)
        mLog->push_back("sound.init");
    return true;
}

std::shared_ptr<Vela::SoundInstance> FakeSoundManager::GetSoundInstance(int sound)
{
    requested.push_back(sound);
    // Negative ids are still recorded in requested, but they produce no instance.
    if (sound < 0)
        return nullptr;
    auto instance = std::make_shared<FakeSoundInstance>();
    instances.push_back(instance);
    return instance;
}

RecordingMusic::RecordingMusic(EventLog log) : mLog(std::move(log))
{
    if (mLog)
        mLog->push_back(std::string("music.create loop=") + (Vela::System::GetMainLoop() ? "yes" : "no") +
                        " sound=" + (Vela::System::GetSound() ? "yes" : "no"));
}

RecordingMusic::~RecordingMusic()
{
    if (mLog)
        mLog->push_back("music.release");
}

void RecordingMusic::StopAllMusic()
{
    if (mLog)
        mLog->push_back("music.stop");
}

FakeResourceManager::FakeResourceManager(EventLog log) : mLog(std::move(log))
{
    Note(std::string("create renderer=") + (Vela::System::GetRendererShared() ? "yes" : "no") +
         " app=" + (Vela::System::GetApp() ? "yes" : "no"));
}

FakeResourceManager::~FakeResourceManager()
{
    Note("release");
}

void FakeResourceManager::Note(const std::string& what)
{
    if (mLog)
        mLog->push_back("resources." + what);
}

bool FakeResourceManager::LoadManifest(const std::string& path)
{
    Note("manifest " + path);
    // failed reflects only the latest manifest, so a good manifest loaded after a bad one clears
    // the flag.
    failed = std::find(badManifests.begin(), badManifests.end(), path) != badManifests.end();
    return !failed;
}

bool FakeResourceManager::LoadGroupAtlases(const std::string& group)
{
    Note("atlases " + group);
    return true;
}

std::shared_ptr<Vela::cResInstance> FakeResourceManager::GetResourceGroup(const std::string& group)
{
    // Only groups named in groupSizes exist. Each handle is created once and cached, so repeated
    // lookups return the same instance.
    if (groupSizes.count(group) == 0)
        return nullptr;
    auto& handle = mGroups[group];
    if (!handle) {
        // A group of no manager: it only keeps its loaded flag.
        handle = std::make_shared<Vela::cResInstance>(
            std::make_shared<Vela::cResGroup>(group, std::weak_ptr<Vela::ResourceManager>()));
        // The reverse map lets the handle-based calls below log and load a group by its name.
        mNames[handle.get()] = group;
    }
    return handle;
}

bool FakeResourceManager::IsGroupLoaded(const std::shared_ptr<Vela::cResInstance>& group)
{
    return group && group->IsLoaded();
}

void FakeResourceManager::LoadGroupHandleNow(const std::shared_ptr<Vela::cResInstance>& group)
{
    // A handle not created by GetResourceGroup is not in the map; operator[] then inserts it and
    // yields an empty name.
    const std::string name = mNames[group.get()];
    Note("load " + name);
    // If a load host is set and still alive, it loads the group by name; the group is marked
    // loaded either way.
    if (auto host = loadHost.lock())
        host->LoadResourceGroup(name);
    group->GetGroup()->SetLoaded(true);
}

bool FakeResourceManager::RequestGroupPreload(const std::shared_ptr<Vela::cResInstance>& group)
{
    Note("queue " + mNames[group.get()]);
    return true;
}

int FakeResourceManager::StartBackgroundPreload()
{
    Note("start loader");
    return 0;
}

void FakeResourceManager::StopBackgroundLoading()
{
    Note("stop loader");
}

void FakeResourceManager::StartLoadGroup(const std::string& group)
{
    failed = false;
    // Unknown groups hold zero resources, so LoadNextResource answers false at once. With
    // groupSizes["ui"] = 3, it answers true three times and then false.
    mRemaining = groupSizes.count(group) ? groupSizes[group] : 0;
    // This comes after the reset, so loading failingGroup reports an error while LoadNextResource
    // still counts its resources.
    if (group == failingGroup)
        failed = true;
}

bool FakeResourceManager::LoadNextResource()
{
    if (mRemaining <= 0)
        return false;
    --mRemaining;
    ++resourcesLoaded;
    return true;
}

int FakeResourceManager::GetSoundId(const std::string& id)
{
    const auto found = sounds.find(id);
    return found == sounds.end() ? -1 : found->second;
}

void TestSystem::CreatePlatformServices()
{
    // The base creates the usual services first, so the hook can overwrite any of those slots.
    Vela::WinSystem::CreatePlatformServices();
    if (afterPlatformServices)
        afterPlatformServices(*this);
}

void TestSystem::UseDesktop(int width, int height)
{
    // Width and height are captured by value, so the hook stays valid after this call returns.
    // UseDesktop(1024, 768) gives a 1024x768 screen and the work area {0, 0, 1024, 728}.
    afterPlatformServices = [width, height](TestSystem& system) {
        system.mOsServices = std::make_shared<SizedScreenServices>(width, height);
        system.mMainLoop = std::make_shared<SizedDesktopLoop>(Platform::RECT{0, 0, width, height - 40});
    };
}

} // namespace TestSupport
