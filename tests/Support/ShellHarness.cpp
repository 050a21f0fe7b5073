/*
 * Sets up and tears down a headless run of the application shell. The constructor points
 * XDG_DATA_HOME at the scratch folder, unsets XDG_RUNTIME_DIR, resets the message queue, turns on
 * the virtual clock, installs the test system and registers a factory that builds the test
 * application on demand. The destructor shuts the system down and undoes each step, restoring the
 * saved variables and working folder. The settings helpers read and write the global profile in
 * the per-user folder before or after a run.
 */
#include "ShellHarness.h"

#include "App/System.h"
#include "Base/Files/Paths.h"
#include "Base/OSServices.h"
#include "Base/Profiles/ProfileManager.h"
#include "Platform/Clock.h"
#include "Platform/Cursor.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"

#include <cstdlib>

namespace TestSupport {

namespace {

constexpr int kProfileSection = 1;
constexpr char kCompany[] = "CorvelleTests";
constexpr char kProduct[] = "ShellTest";

// Answers the previous value, or empty when the variable was unset, so passing that answer back
// restores the variable, including its absence.
std::optional<std::string> SwapVariable(const char* name, const std::optional<std::string>& value)
{
    std::optional<std::string> old;
    if (const char* current = std::getenv(name))
        old = current;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
    return old;
}

} // namespace

ShellHarness::ShellHarness()
{
    mSavedData = SwapVariable("XDG_DATA_HOME", scratch.Path().string());
    // The single-instance lock then lives in the scratch per-user folder.
    mSavedRuntime = SwapVariable("XDG_RUNTIME_DIR", std::nullopt);
    mSavedWorkingFolder = Vela::GetWorkingFolder();
    Platform::ResetMessageQueue();
    Platform::UseVirtualClock(true, 1000);
    Vela::System::SetGlobal(system);
    Vela::VelaAppBase::ClearCommandLineNames();
    // The factory is called from inside System::Run; with makeApplication false it yields no
    // application, and configure runs on the new application before the factory returns it.
    Vela::System::SetApplicationFactory([this]() -> std::shared_ptr<Vela::IApplication> {
        if (!makeApplication)
            return nullptr;
        app = TestApplication::Create(log);
        app->SetNames(kCompany, kProduct);
        if (configure)
            configure(*app);
        return app;
    });
}

ShellHarness::~ShellHarness()
{
    // The system is shut down while it is still installed as the global, and only then
    // uninstalled.
    system->Shutdown();
    Vela::System::SetGlobal(nullptr);
    Vela::System::SetApplicationFactory(nullptr);
    Vela::System::SetServiceFactories({});
    app.reset();
    Platform::ShutdownWindows();
    Platform::ResetCursorState();
    Platform::ResetMessageQueue();
    Platform::UseVirtualClock(false);
    Vela::SetAppDataFolder(L"");
    Vela::SetWorkingFolder(mSavedWorkingFolder);
    SwapVariable("XDG_DATA_HOME", mSavedData);
    SwapVariable("XDG_RUNTIME_DIR", mSavedRuntime);
}

int ShellHarness::Run(const std::vector<std::string>& arguments)
{
    // argv[0] is the program name; the pointers point into words, which must outlive the Run call.
    std::vector<std::string> words = {"shell_test"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    return system->Run(static_cast<int>(argv.size()), argv.data(), kProfileSection);
}

std::string ShellHarness::UserFolder() const
{
    return scratch.Folder() + kCompany + "/" + kProduct + "/";
}

void ShellHarness::WriteGlobalSettings(const std::vector<std::pair<std::string, int>>& values)
{
    // Makes the per-user folder first, so the profile can be saved before any run has created it.
    Vela::MakeUserFolder(kCompany, kProduct);
    Vela::ProfileManager store(kProfileSection, UserFolder());
    store.LoadGlobalProfile();
    for (const auto& [key, value] : values)
        store.SetInt(key, value);
    store.Save();
}

std::optional<int> ShellHarness::StoredSetting(const std::string& key) const
{
    Vela::ProfileManager store(kProfileSection, UserFolder());
    store.LoadGlobalProfile();
    int value = 0;
    // A false answer means the key is absent and becomes an empty optional, not the default 0.
    if (!store.GetInt(key, value, 0))
        return std::nullopt;
    return value;
}

} // namespace TestSupport
