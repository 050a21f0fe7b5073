// One pass of the main loop (message pump, deferred window messages, update,
// cursor, draw) with a small application on the null renderer, headless and on
// the virtual clock so that frame pacing costs no real time.
#include "App/System.h"
#include "App/VelaAppBase.h"
#include "Platform/Clock.h"
#include "Platform/Window.h"
#include "Widgets/Widget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Lets the application drive the benchmark loop from inside RunSystem; gFinished stops any
// KeepRunning call after it has once returned false.
benchmark::State* gState = nullptr;
bool gFinished = false;

// Does nothing but count, so a frame's cost is mostly the loop around it.
class BenchScreen : public Vela::Widget {
public:
    void Update() override { ++mUpdates; }
    void Draw(Vela::Graphics&) override { ++mDraws; }

private:
    int mUpdates = 0;
    int mDraws = 0;
};

class BenchApplication : public Vela::VelaAppBase {
public:
    // With these empty, start-up loads no strings, manifests or atlases and shows no loading
    // screen.
    void LoadStringTables() override {}
    void LoadResourceManifests() override {}
    void ShowFirstScreen() override
    {
        auto screen = std::make_shared<BenchScreen>();
        screen->AddChild(std::make_shared<BenchScreen>());
        // The first screen has one child, so update and draw also pass through a child widget.
        PushScreen(screen, true);
    }
    std::string GetGamesFolderName() override { return "Games"; }
    void MakeWindowTitle(std::wstring& title) override { title = L"Frame loop bench"; }
    void GetAtlasTextureFolder(std::string& folder) override { folder.clear(); }
    void GetAtlasFolder(std::string& folder) override { folder.clear(); }
    void OnResourcesLoaded() override {}
    std::shared_ptr<Vela::Widget> CreateLoadingScreen(bool) override { return nullptr; }
    void GetStartupResourceGroups(NameList&, NameList&) override {}
    void GetPreloadResourceGroups(NameList&, NameList&) override {}
    void UpdateFrame(float dt) override
    {
        Vela::VelaAppBase::UpdateFrame(dt);
        // Each frame takes one iteration; the first KeepRunning starts the timer, so start-up
        // before the first frame is not timed. When it returns false the app quits.
        if (gFinished || gState->KeepRunning())
            return;
        gFinished = true;
        RequestQuit();
    }
};

void BM_FrameLoopFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "corvelle-frame-bench";
    std::filesystem::create_directories(folder);
    // Overwrites any value, so anything the shell saves lands in the temporary folder that is
    // removed at the end.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    Platform::UseVirtualClock(true, 1000);
    gState = &state;
    gFinished = false;
    // The factory hands the new application a shared pointer to itself.
    Vela::System::SetApplicationFactory([]() -> std::shared_ptr<Vela::IApplication> {
        auto app = std::make_shared<BenchApplication>();
        app->Initialize(app);
        return app;
    });
    std::vector<std::string> words = {"frame_bench", "-null_renderer"};
    std::vector<char*> argv = {words[0].data(), words[1].data()};
    const int result = Vela::RunSystem(static_cast<int>(argv.size()), argv.data(), 1);
    // A run that could not start leaves frames unmeasured: finish the count.
    while (!gFinished && state.KeepRunning()) {
    }
    if (result != 0)
        state.SkipWithError("the shell did not run");
    // Undone after the run in roughly the reverse of the order it was set up.
    Vela::System::SetApplicationFactory(nullptr);
    Platform::ShutdownWindows();
    Platform::UseVirtualClock(false);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_FrameLoopFrame)->Unit(benchmark::kMicrosecond);
