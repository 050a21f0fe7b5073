// Resource groups: shared handles and holder counts, loading now or on the
// background thread with progress, waiting for a busy loader, stopping it at
// shutdown, a thread that cannot start, and groups whose load fails or
// whose pictures are refused.
#include "Support/ResourceFiles.h"

#include "Base/Files/Pak.h"
#include "Base/Log.h"
#include "Base/ResourceLoadHost.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/NullImage.h"
#include "Scene/cImageHitMap.h"
#include "Scene/Resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

using namespace Vela;

namespace {

// Loads groups as the application does: one resource at a time, counting
// progress, with an optional pause after each resource.
class TestHost : public ResourceLoadHost {
public:
    // The host keeps a reference to the manager it drives, so the manager must stay alive for as
    // long as this host runs a load.
    explicit TestHost(ResourceManager& manager) : mManager(manager) {}

    // Loads a group step by step, counting one unit of progress each time LoadNextResource reports
    // a resource. For example, "Game" (A, B, S) adds 3. Success means only that the manager
    // recorded no error during the group.
    bool LoadResourceGroup(const std::string& name) override
    {
        // This vector is not synchronised and is filled on the loading thread, so tests read it
        // only after the worker has finished.
        groups.push_back(name);
        mManager.StartLoadGroup(name);
        while (mManager.LoadNextResource()) {
            ++progress;
            // This runs on the loading thread between resources, which lets tests slow the worker
            // down or hold it at a known point.
            if (afterResource)
                afterResource();
        }
        return !mManager.HadError();
    }
    // Records the total that the manager announces before a background run; the tests check it
    // against the sum of the queued groups.
    bool ShowLoadingScreen(int total) override
    {
        shownTotal = total;
        return true;
    }
    void SignalLoadingFinished() override { ++finished; }

    // The counters are atomic because the worker writes them while the test thread reads them.
    std::vector<std::string> groups;
    std::atomic<int> progress{0};
    // A value of -1 means the loading screen was never asked for.
    std::atomic<int> shownTotal{-1};
    std::atomic<int> finished{0};
    std::function<void()> afterResource;

private:
    ResourceManager& mManager;
};

// Every test starts with four 4x4 pictures, one sound and three groups. In "Broken", E points at a
// file that is never written, while F reuses a.png.
class ResourceGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        manager->SetSoundLoader(sounds);
        // The host is installed before the manifest is read; one test later clears it with an
        // empty weak_ptr.
        manager->SetLoadHost(host);
        for (const char* name : {"a", "b", "c", "d"})
            files.WritePng(std::string("images/") + name + ".png", 4, 4);
        files.Write("sounds/s.ogg", "sound");
        files.Write("properties/Manifest.xml", R"(<ResourceManifest>
  <Resources id="Game"><Image id="A" path="images/a.png"/><Image id="B" path="images/b.png"/>
    <Sound id="S" path="sounds/s.ogg"/></Resources>
  <Resources id="Menu"><Image id="C" path="images/c.png"/><Image id="D" path="images/d.png"/></Resources>
  <Resources id="Broken"><Image id="E" path="images/e.png"/><Image id="F" path="images/a.png"/></Resources>
</ResourceManifest>)");
        ASSERT_TRUE(manager->LoadManifest("properties/Manifest.xml"));
    }

    // There is no null check on the record, so only image ids present in the manifest may be
    // passed here.
    bool Loaded(const char* id) { return manager->FindImageRecord(id)->mImage != nullptr; }

    TestSupport::ResourceFiles files;
    std::shared_ptr<TestSupport::FakeSoundLoader> sounds = std::make_shared<TestSupport::FakeSoundLoader>();
    // The manager is declared before the host so that it already exists when the host binds its
    // reference to it.
    std::shared_ptr<ResourceManager> manager = std::make_shared<ResourceManager>();
    std::shared_ptr<TestHost> host = std::make_shared<TestHost>(*manager);
};

// The null renderer's images, which report every load done.
class NullImageRenderer : public TestSupport::TextureRecordingRenderer {
public:
    // Images from this renderer report every load as done, so tests that install it depend only on
    // decoding.
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<NullImage>(); }
};

} // namespace

TEST_F(ResourceGroupTest, HoldersShareOneHandleAndTheLastReleaseUnloads)
{
    std::shared_ptr<cResInstance> first = manager->GetResourceGroup("Game");
    std::shared_ptr<cResInstance> second = manager->GetResourceGroup("Game");
    // Asking twice for the same name gives back the same instance object.
    ASSERT_EQ(first, second);
    first->LoadNow();
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_TRUE(Loaded("A"));
    std::shared_ptr<cResGroup> acquired = manager->AcquireGroup("Game");
    // The two handles are one shared instance, which counts as one holder, and the acquisition
    // adds a second, so 1 + 1 = 2.
    EXPECT_EQ(acquired->GetHolders(), 2);
    first.reset();
    second.reset();
    // The acquisition still holds the group.
    EXPECT_TRUE(Loaded("A"));
    EXPECT_TRUE(acquired->IsLoaded());
    acquired->DropHolder();
    const std::shared_ptr<cResInstance> again = manager->GetResourceGroup("Game");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->GetGroup(), acquired);
    EXPECT_TRUE(IsLoaded(again->GetGroup()));
    // The free IsLoaded treats a null group as not loaded.
    EXPECT_FALSE(IsLoaded(nullptr));
}

TEST_F(ResourceGroupTest, ReleasingTheOnlyHandleUnloadsTheGroup)
{
    std::shared_ptr<cResInstance> handle = manager->GetResourceGroup("Game");
    handle->LoadNow();
    ASSERT_TRUE(Loaded("B"));
    // The sound takes the first free slot, 0, and releasing the group empties that slot again.
    EXPECT_EQ(sounds->slots[0], "sounds/s.ogg");
    handle.reset();
    EXPECT_FALSE(Loaded("B"));
    EXPECT_EQ(sounds->slots[0], "");
    // The acquisition here is a temporary and only looks at the state of the group.
    EXPECT_FALSE(manager->AcquireGroup("Game")->IsLoaded());
}

TEST_F(ResourceGroupTest, LoadedGroupQueuesNothingAndAnEmptyQueueStartsNoThread)
{
    const std::shared_ptr<cResInstance> handle = manager->GetResourceGroup("Game");
    handle->LoadNow();
    // Asking to preload a group that is already loaded succeeds but queues nothing. With an empty
    // queue, no thread starts and the host is never told anything.
    EXPECT_TRUE(handle->RequestPreload());
    EXPECT_FALSE(handle->GetGroup()->IsQueued());
    EXPECT_EQ(manager->StartBackgroundPreload(), 0);
    EXPECT_EQ(host->shownTotal, -1);
    EXPECT_EQ(host->finished, 0);
}

TEST_F(ResourceGroupTest, BackgroundLoadingReportsTotalProgressAndEnd)
{
    const std::shared_ptr<cResInstance> game = manager->GetResourceGroup("Game");
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    ASSERT_TRUE(game->RequestPreload());
    ASSERT_TRUE(menu->RequestPreload());
    EXPECT_TRUE(game->GetGroup()->IsQueued());
    // The total is 5: Game has A, B and S (3), and Menu has C and D (2).
    EXPECT_EQ(manager->GetPreloader().GetTotal(), 5);
    // The return value counts the worker threads started, either 1 or 0.
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    // The loading screen has been shown by the time the start call returns.
    EXPECT_EQ(host->shownTotal, 5);
    manager->GetPreloader().WaitWhileBusy();
    EXPECT_EQ(host->finished, 1);
    EXPECT_EQ(host->progress, 5);
    // Groups load in the order in which they were requested.
    EXPECT_EQ(host->groups, (std::vector<std::string>{"Game", "Menu"}));
    EXPECT_TRUE(game->IsLoaded());
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_FALSE(menu->GetGroup()->IsQueued());
    EXPECT_TRUE(Loaded("D"));
    // The total drops back to 0 once the queued groups are done.
    EXPECT_EQ(manager->GetPreloader().GetTotal(), 0);
}

TEST_F(ResourceGroupTest, RequestWhileTheWorkerRunsWaitsForItToFinish)
{
    // A 5 ms pause after each resource keeps the worker running while the next requests are made.
    host->afterResource = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    const std::shared_ptr<cResInstance> game = manager->GetResourceGroup("Game");
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    game->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    // While the worker runs, the main thread may still draw with loaded images.
    EXPECT_FALSE(manager->GetImage("images/missing.png"));
    // A request made while the worker is busy returns only after that run has finished, so Game is
    // loaded and the finish has been signalled. Menu is left queued for the next start.
    menu->RequestPreload();
    EXPECT_TRUE(game->IsLoaded());
    EXPECT_EQ(host->finished, 1);
    EXPECT_TRUE(menu->GetGroup()->IsQueued());
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    manager->GetPreloader().WaitWhileBusy();
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_EQ(host->finished, 2);
}

TEST_F(ResourceGroupTest, StoppingWaitsForTheWorkerWhichLoadsNoFurther)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    // The worker signals once it is inside the callback after its first resource, then stays
    // blocked until release is set.
    host->afterResource = [&] {
        inside = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const std::shared_ptr<cResInstance> game = manager->GetResourceGroup("Game");
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    game->RequestPreload();
    menu->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    while (!inside)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Release arrives 20 ms later, so the stop call has to wait for the worker to leave the
    // callback.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    manager->StopBackgroundLoading();
    releaser.join();
    EXPECT_FALSE(manager->GetPreloader().IsBusy());
    EXPECT_EQ(host->finished, 1);
    // Only the first resource loaded. Neither group counts as loaded, and nothing from Menu was
    // touched, yet the end is still signalled once.
    EXPECT_EQ(host->progress, 1);
    EXPECT_FALSE(game->IsLoaded());
    EXPECT_FALSE(menu->IsLoaded());
    EXPECT_FALSE(Loaded("C"));
}

TEST_F(ResourceGroupTest, DestroyingTheManagerJoinsARunningWorker)
{
    std::atomic<int> pauses{0};
    // The pause counter shows whether the worker is still running after the manager is destroyed.
    host->afterResource = [&] {
        ++pauses;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    std::shared_ptr<cResInstance> game = manager->GetResourceGroup("Game");
    game->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    game.reset();
    // The fixture holds the manager's shared pointer, and destroying the manager must join the
    // worker. After that the pause count stays fixed, and the end has been signalled exactly once.
    manager.reset();
    const int seen = pauses;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pauses, seen);
    EXPECT_EQ(host->finished, 1);
}

TEST_F(ResourceGroupTest, ThreadThatCannotStartLoadsHereAndLeavesTheLoaderIdle)
{
    // A starter that returns nullptr stands for a thread that cannot be created. The queue is then
    // loaded on the calling thread, the start call returns 0, and the end is still signalled.
    manager->GetPreloader().SetThreadStarter([](ThreadFunction) { return nullptr; });
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    menu->RequestPreload();
    EXPECT_EQ(manager->StartBackgroundPreload(), 0);
    EXPECT_FALSE(manager->GetPreloader().IsBusy());
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_EQ(host->finished, 1);
    // Later requests do not wait for a loader that never ran.
    const std::shared_ptr<cResInstance> game = manager->GetResourceGroup("Game");
    // This request must not block, because the loader never became busy.
    EXPECT_TRUE(game->RequestPreload());
    EXPECT_EQ(manager->StartBackgroundPreload(), 0);
    EXPECT_TRUE(game->IsLoaded());
}

TEST_F(ResourceGroupTest, FailedGroupIsNotMarkedLoadedAndIsStillUnloadedOnRelease)
{
    std::shared_ptr<cResInstance> broken = manager->GetResourceGroup("Broken");
    broken->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    manager->GetPreloader().WaitWhileBusy();
    // A group with a failed resource is neither marked loaded nor left queued. The resource that
    // did load (F, the image from a.png) stays in memory.
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_FALSE(broken->GetGroup()->IsQueued());
    EXPECT_TRUE(Loaded("F"));
    // Asked again, it is queued and tried again.
    EXPECT_TRUE(broken->RequestPreload());
    EXPECT_TRUE(broken->GetGroup()->IsQueued());
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    manager->GetPreloader().WaitWhileBusy();
    // Each request of the failed group runs its load once more, so the host sees it twice.
    EXPECT_EQ(host->groups, (std::vector<std::string>{"Broken", "Broken"}));
    broken.reset();
    // Releasing the handle unloads F even though the group never counted as loaded.
    EXPECT_FALSE(Loaded("F"));
    EXPECT_FALSE(manager->IsGroupStarted("Broken"));
}

TEST_F(ResourceGroupTest, WithoutHostTheManagerLoadsGroupsItself)
{
    // With no host, the worker loads the queue itself through the manager.
    manager->SetLoadHost(std::weak_ptr<ResourceLoadHost>());
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    menu->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    manager->GetPreloader().WaitWhileBusy();
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_TRUE(Loaded("C"));
}

TEST_F(ResourceGroupTest, MainThreadHoldingTheRendererLockMayRequestImagesWhileTheWorkerLoads)
{
    // A device renderer holds its lock through a frame; an image requested
    // inside the frame must not wait on a worker that waits on that lock.
    host->afterResource = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    const std::shared_ptr<cResInstance> game = manager->GetResourceGroup("Game");
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    game->RequestPreload();
    menu->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    // The images are asked for in reverse of the load order, so the first requests come before the
    // worker has reached those images.
    for (const char* id : {"D", "C", "B", "A"}) {
        // Locking around each request imitates a renderer holding its lock for a whole frame.
        files.Renderer().Lock();
        EXPECT_TRUE(manager->GetImage(id)) << id;
        files.Renderer().Unlock();
    }
    manager->GetPreloader().WaitWhileBusy();
    EXPECT_TRUE(menu->IsLoaded());
}

TEST_F(ResourceGroupTest, ChangingTheWorkingFolderDoesNotMoveTheMountedFiles)
{
    TestSupport::ScratchFolder elsewhere;
    elsewhere.Write("pack/images/late.png", TestSupport::SolidPng(3, 3, 0xFF112233));
    const std::filesystem::path before = std::filesystem::current_path();
    // The relative path "pack" is mounted while the scratch folder is the working folder. The
    // working folder then moves to the temp folder before any loading starts.
    std::filesystem::current_path(elsewhere.Path());
    ASSERT_TRUE(PakMount("pack", nullptr, true));
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    menu->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    const std::shared_ptr<Image> late = manager->GetImage("images/late.png");
    manager->GetPreloader().WaitWhileBusy();
    // The working folder is restored so that later tests start from the folder they expect.
    std::filesystem::current_path(before);
    EXPECT_TRUE(late);
    EXPECT_TRUE(menu->IsLoaded());
}

// Buttons made on the main thread while the background loader and its
// decoding workers bring the next screen's pictures: every hit map of a
// picture reads its image's alpha, and each picture is decoded once, by its
// load, for its image and every hit map made of it later (a ThreadSanitizer
// build runs this).
TEST_F(ResourceGroupTest, HitMapsMadeWhileTheLoaderWorksShareTheAlphaOfEachDecode)
{
    const TestSupport::InstalledRenderer<NullImageRenderer> renderer;
    // The picture is rewritten at 6x4 with its own colour, so Menu's C differs from the fixture's
    // default picture.
    files.WritePng("images/c.png", 6, 4, 0x80336699);
    // Decode counts are cumulative across the process, so the test compares against a snapshot
    // taken here.
    const std::map<std::string, int> before = ImageLib::DecodeCounts();
    // Game is loaded synchronously first, so A is decoded before the worker begins on Menu.
    ASSERT_TRUE(manager->LoadGroupNow("Game"));
    host->afterResource = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    const std::shared_ptr<cResInstance> menu = manager->GetResourceGroup("Menu");
    menu->RequestPreload();
    ASSERT_EQ(manager->StartBackgroundPreload(), 1);
    const std::shared_ptr<Image> shown = manager->GetImage("A");
    ASSERT_TRUE(shown);
    std::vector<cImageHitMap> maps;
    // A runs at least once and is capped at 1000 passes. Every hit map built while the worker runs
    // must share the first map's alpha plane.
    do {
        maps.emplace_back();
        ASSERT_TRUE(maps.back().BuildFromImage(shown.get()));
        EXPECT_EQ(maps.back().GetPlane().get(), maps.front().GetPlane().get());
    } while (manager->GetPreloader().IsBusy() && maps.size() < 1000);
    manager->GetPreloader().WaitWhileBusy();
    ASSERT_TRUE(menu->IsLoaded());
    for (const char* id : {"C", "D"}) {
        SCOPED_TRACE(id);
        const std::shared_ptr<Image> image = manager->GetImage(id);
        ASSERT_TRUE(image);
        cImageHitMap first;
        cImageHitMap second;
        ASSERT_TRUE(first.BuildFromImage(image.get()));
        ASSERT_TRUE(second.BuildFromImage(image.get()));
        EXPECT_EQ(first.GetPlane().get(), second.GetPlane().get());
    }
    // The threshold 48 hits at the centre of A and 255 does not, which shows the plane carries A's
    // alpha.
    EXPECT_TRUE(maps.front().HitTestWithThreshold(0.5f, 0.5f, 48));
    EXPECT_FALSE(maps.front().HitTestWithThreshold(0.5f, 0.5f, 255));
    const std::map<std::string, int> after = ImageLib::DecodeCounts();
    for (const char* path : {"images/a.png", "images/c.png", "images/d.png"}) {
        const auto was = before.find(path);
        // A path missing from the snapshot counts as 0 earlier decodes. Each of a, c and d must
        // have exactly one decode: a from the synchronous load, and c and d from the worker.
        EXPECT_EQ(after.at(path) - (was == before.end() ? 0 : was->second), 1) << path;
    }
}

// A picture its reader refuses (here for its width) stops its group at once,
// whatever the renderer makes of a file that does not load, and names the
// file as the group's failure; a later load of the group fails at once too,
// without reading the file again.
TEST_F(ResourceGroupTest, ARefusedPictureStopsItsGroupAtOnceOnEveryLoad)
{
    const TestSupport::InstalledRenderer<NullImageRenderer> renderer;
    // The width is one pixel over the reader's limit, so the picture is refused by its size.
    files.WritePng("images/wide.png", ImageLib::kMaxImageSide + 1, 1);
    // W comes before G, so refusing W must stop the group before G loads.
    files.Write("properties/Refused.xml", R"(<ResourceManifest>
  <Resources id="Refused"><Image id="W" path="images/wide.png"/><Image id="G" path="images/a.png"/></Resources>
</ResourceManifest>)");
    ASSERT_TRUE(manager->LoadManifest("properties/Refused.xml"));
    HeldLogLines lines;
    {
        // Log lines are captured only inside this scope, and both loads happen within it.
        const LogHold hold(lines);
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load);
            EXPECT_FALSE(manager->LoadGroupNow("Refused"));
            EXPECT_EQ(manager->GetErrorText(), "Failed to load image: images/wide.png");
            EXPECT_FALSE(Loaded("G"));
        }
    }
    int decoded = 0;
    for (const HeldLogLine& line : lines)
        decoded += line.mText.find("image 'images/wide.png' not decoded") != std::string::npos;
    // Exactly one "not decoded" line means the second load failed without reading the file again.
    EXPECT_EQ(decoded, 1);
}
