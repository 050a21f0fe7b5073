// Choosing the renderer from the command line, falling back along the order
// when a device is absent or fails to start, and the renderer lock.
#include "Support/InstalledRenderer.h"

#include "Renderer/FrameScope.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererLock.h"
#include "Renderer/RendererSelection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Vela;

namespace {

// A device that may fail to start; it remembers what was asked of it.
class FakeDevice : public NullRenderer {
public:
    // apiKind is what GetApiKind reports back, so a test can tell which device a selection ended
    // on; starts is the fixed result every Init call returns.
    FakeDevice(int apiKind, bool starts) : mApiKind(apiKind), mStarts(starts) {}
    bool Init(OsData*, int, int) override
    {
        // Each Init call is counted, so a test can check how many start attempts one device
        // received, e.g. exactly one before it was dropped.
        ++inits;
        return mStarts;
    }
    bool Shutdown() override
    {
        // Shutdown always succeeds; the counter lets a test check that a device whose Init failed
        // was shut down once before the next one was tried.
        ++shutdowns;
        return true;
    }
    int GetApiKind() override { return mApiKind; }
    // Lock and Unlock only count, so lock tests can check which of two devices received each call.
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }

    // The counters are public so tests read them directly after a selection or a lock has run.
    int inits = 0;
    int shutdowns = 0;
    int locks = 0;
    int unlocks = 0;

private:
    int mApiKind;
    bool mStarts;
};

} // namespace

TEST(RendererSelectionTest, CommandLineWordsPutTheirRendererFirst)
{
    // The expected order when no word picks a renderer. A recognised word moves its renderer to
    // the front and keeps the others in this order, e.g. -dx8 gives Direct3D8, Direct3D9, OpenGL,
    // Null.
    const RendererKind automatic[] = {RendererKind::Direct3D9, RendererKind::Direct3D8, RendererKind::OpenGL, RendererKind::Null};
    // One argument may hold several words separated by spaces, as in "-gl -dx9", and the last
    // recognised word decides. -null_renderer alone leaves only Null in the order, so no device is
    // ever tried.
    const struct {
        std::vector<std::string> arguments;
        std::vector<RendererKind> order;
    } cases[] = {
        {{}, {std::begin(automatic), std::end(automatic)}},
        {{"-windowed", "level3"}, {std::begin(automatic), std::end(automatic)}},
        {{"-gl"}, {RendererKind::OpenGL, RendererKind::Direct3D9, RendererKind::Direct3D8, RendererKind::Null}},
        {{"-dx8"}, {RendererKind::Direct3D8, RendererKind::Direct3D9, RendererKind::OpenGL, RendererKind::Null}},
        {{"-dx9"}, {std::begin(automatic), std::end(automatic)}},
        {{"-gl -dx9"}, {std::begin(automatic), std::end(automatic)}}, // the later word wins
        {{"-dx9", "-gl"}, {RendererKind::OpenGL, RendererKind::Direct3D9, RendererKind::Direct3D8, RendererKind::Null}},
        {{"-GL"}, {std::begin(automatic), std::end(automatic)}},        // case-sensitive
        {{"-glx"}, {std::begin(automatic), std::end(automatic)}},       // whole words only
        {{"-null_renderer"}, {RendererKind::Null}},
        {{"-null_renderer -gl"}, {RendererKind::OpenGL, RendererKind::Direct3D9, RendererKind::Direct3D8, RendererKind::Null}},
    };
    for (const auto& c : cases) {
        // joined lists the arguments in brackets, e.g. [-windowed][level3], so a failing case
        // names its input.
        std::string joined;
        for (const std::string& a : c.arguments)
            joined += "[" + a + "]";
        EXPECT_EQ(RendererOrderFromArguments(c.arguments), c.order) << joined;
    }
}

TEST(RendererSelectionTest, WithoutDevicesTheNullRendererRuns)
{
    // A default table gives nothing for device kinds, so every order falls through to the null
    // renderer, which reports api kind -1.
    const RendererFactoryTable table;
    for (const char* word : {"", "-gl", "-dx9", "-dx8", "-null_renderer"}) {
        RendererSelection selection(table, RendererOrderFromArguments({word}));
        std::shared_ptr<Renderer> renderer = selection.Create();
        ASSERT_TRUE(renderer) << word;
        EXPECT_EQ(renderer->GetApiKind(), -1) << word;
        EXPECT_EQ(selection.GetKind(), RendererKind::Null);
        // Start takes the created renderer and returns the one that ended up running; here it
        // stays the null renderer.
        renderer = selection.Start(renderer, nullptr, 1024, 768);
        ASSERT_TRUE(renderer);
        EXPECT_EQ(renderer->GetApiKind(), -1);
    }
}

TEST(RendererSelectionTest, AbsentOrFailingDevicesFallBackAlongTheOrder)
{
    // made keeps every FakeDevice the factories build, in order, so the test can still inspect
    // devices the selection dropped.
    std::vector<std::shared_ptr<FakeDevice>> made;
    // device(api, starts) returns a factory, and each call of that factory builds a fresh
    // FakeDevice. Registering a kind again therefore gives new devices with new counters.
    const auto device = [&made](int api, bool starts) {
        return [&made, api, starts]() -> std::shared_ptr<Renderer> {
            made.push_back(std::make_shared<FakeDevice>(api, starts));
            return made.back();
        };
    };
    RendererFactoryTable table;
    table.Register(RendererKind::Direct3D9, [] { return std::shared_ptr<Renderer>(); }); // present but not creatable
    table.Register(RendererKind::Direct3D8, device(0, false));                         // cannot start
    table.Register(RendererKind::OpenGL, device(1, true));

    // The automatic order is Direct3D9, Direct3D8, OpenGL, Null. Create skips Direct3D9 because
    // its factory gives an empty pointer, and stops at Direct3D8 without calling Init, so GetKind
    // reads Direct3D8 even though that device will fail.
    RendererSelection automatic(table, RendererOrderFromArguments({}));
    std::shared_ptr<Renderer> renderer = automatic.Create();
    EXPECT_EQ(automatic.GetKind(), RendererKind::Direct3D8);
    // Start inits Direct3D8, which returns false, shuts it down, and then creates OpenGL, which
    // starts. made therefore holds exactly these two devices.
    renderer = automatic.Start(renderer, nullptr, 1024, 768);
    EXPECT_EQ(automatic.GetKind(), RendererKind::OpenGL);
    EXPECT_EQ(renderer->GetApiKind(), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->inits, 1);
    EXPECT_EQ(made[0]->shutdowns, 1) << "the failed device is shut down";
    EXPECT_EQ(made[1]->inits, 1);
    EXPECT_EQ(made[1]->shutdowns, 0);

    // A forced device that cannot start falls back too, ending at the null renderer.
    table.Register(RendererKind::OpenGL, device(1, false));
    // The -gl order is OpenGL, Direct3D9, Direct3D8, Null. OpenGL now fails, Direct3D9 still gives
    // nothing and Direct3D8 still fails, so Start ends on Null.
    RendererSelection forced(table, RendererOrderFromArguments({"-gl"}));
    renderer = forced.Start(forced.Create(), nullptr, 1024, 768);
    EXPECT_EQ(forced.GetKind(), RendererKind::Null);
    EXPECT_EQ(renderer->GetApiKind(), -1);

    // A device that starts is kept even when forced below others.
    table.Register(RendererKind::Direct3D8, device(0, true));
    RendererSelection dx8(table, RendererOrderFromArguments({"-dx8"}));
    // Start is given no renderer here, yet it still ends with the newly registered Direct3D8
    // device, which starts, so the first entry of the -dx8 order is kept.
    renderer = dx8.Start(nullptr, nullptr, 1024, 768);
    EXPECT_EQ(dx8.GetKind(), RendererKind::Direct3D8);
    EXPECT_EQ(renderer->GetApiKind(), 0);

    // Unregister removes a device kind, and Has reports the removal.
    table.Unregister(RendererKind::Direct3D8);
    EXPECT_FALSE(table.Has(RendererKind::Direct3D8));
}

TEST(RendererSelectionTest, TheNullRendererCannotBeRemovedOrReplaced)
{
    RendererFactoryTable table;
    // Removing Null and then registering a factory that returns nothing are both ignored. Create
    // still gives a renderer whose Init succeeds.
    table.Unregister(RendererKind::Null);
    table.Register(RendererKind::Null, [] { return std::shared_ptr<Renderer>(); });
    EXPECT_TRUE(table.Has(RendererKind::Null));
    const std::shared_ptr<Renderer> renderer = table.Create(RendererKind::Null);
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->Init(nullptr, 1, 1));
    // A kind with no factory makes Create return nullptr rather than fall back.
    EXPECT_EQ(table.Create(RendererKind::OpenGL), nullptr) << "absent devices give nothing";
    // The table from GetRendererFactories also always offers Null.
    EXPECT_TRUE(GetRendererFactories().Has(RendererKind::Null));
}

TEST(RendererLockTest, LocksAndUnlocksTheSameRenderer)
{
    {
        RendererLock nothing; // no renderer: neither locks nor unlocks
    }
    auto first = std::make_shared<FakeDevice>(1, true);
    auto second = std::make_shared<FakeDevice>(1, true);
    std::shared_ptr<Renderer> current = first;
    // The provider is the function RendererAccess calls for the current renderer. Capturing
    // current by reference lets the test swap the answer while a lock is held.
    RendererAccess::SetProvider([&current] { return current; });
    {
        RendererLock lock;
        EXPECT_EQ(first->locks, 1);
        // The registry swaps its renderer while the lock is held.
        current = second;
    }
    // The unlock reached first although the provider now returns second, so the lock remembers the
    // renderer it locked and does not ask the provider again.
    EXPECT_EQ(first->unlocks, 1);
    EXPECT_EQ(second->locks, 0);
    EXPECT_EQ(second->unlocks, 0);
    // Clearing the provider keeps this test's renderers from reaching later tests.
    RendererAccess::SetProvider(nullptr);
}

// Each thread keeps its own reference to the installed provider: a provider
// installed on one thread must reach another thread's next call, and a
// replaced one must be let go once every thread has asked again.
TEST(RendererAccessTest, AnotherThreadSeesEveryProviderInstalledSinceItsLastCall)
{
    auto first = std::make_shared<FakeDevice>(1, true);
    const auto second = std::make_shared<FakeDevice>(1, true);
    const std::weak_ptr<FakeDevice> watchFirst = first;
    // The address is saved because first is reset below and is compared only by identity.
    const Renderer* const firstAddress = first.get();
    // After the reset, the provider's copy holds the only strong reference to the first device.
    // watchFirst expiring therefore shows every kept copy of that provider was dropped.
    RendererAccess::SetProvider([first] { return std::shared_ptr<Renderer>(first); });
    first.reset();
    std::mutex step;
    std::condition_variable changed;
    // stage hands control back and forth. The main thread sets a positive request number, and the
    // other thread answers with its negative after calling GetShared, so each query falls at a
    // known point between provider changes.
    int stage = 0;
    std::vector<const Renderer*> seen;
    // The other thread makes three queries and records the renderer address each one returns.
    std::thread other([&] {
        std::unique_lock<std::mutex> lock(step);
        for (int want = 1; want <= 3; ++want) {
            changed.wait(lock, [&] { return stage == want; });
            seen.push_back(RendererAccess::GetShared().get());
            stage = -want;
            changed.notify_all();
        }
    });
    const auto askOnTheOtherThread = [&](int want) {
        std::unique_lock<std::mutex> lock(step);
        stage = want;
        changed.notify_all();
        changed.wait(lock, [&] { return stage == -want; });
    };
    // Query 1 sees first. Query 2 follows the installation of second, must see it, and must
    // release the first provider's reference it had kept.
    askOnTheOtherThread(1);
    RendererAccess::SetProvider([second] { return std::shared_ptr<Renderer>(second); });
    askOnTheOtherThread(2);
    EXPECT_TRUE(watchFirst.expired()) << "no thread keeps a replaced provider once it has asked again";
    // After clearing the provider, the installing thread sees null at once, and the other thread's
    // query 3 records null.
    RendererAccess::SetProvider(nullptr);
    EXPECT_EQ(RendererAccess::GetShared(), nullptr) << "the installing thread sees its change at once";
    askOnTheOtherThread(3);
    other.join();
    const std::vector<const Renderer*> expected = {firstAddress, second.get(), nullptr};
    EXPECT_EQ(seen, expected);
}

// Draws inside an open frame go to the frame's renderer without asking the
// provider; a frame that did not begin changes nothing, frames nest, and the
// installed renderer answers again once they end, on this thread only.
TEST(RendererAccessTest, DrawsInsideAnOpenFrameReachItsRenderer)
{
    class FramedDevice : public FakeDevice {
    public:
        // Each instance decides whether BeginFrame succeeds; EndFrame always succeeds.
        explicit FramedDevice(bool begins) : FakeDevice(1, true), mBegins(begins) {}
        bool BeginFrame() override { return mBegins; }
        bool EndFrame() override { return true; }

    private:
        bool mBegins;
    };
    const auto installed = std::make_shared<FramedDevice>(true);
    FramedDevice outer(true);
    FramedDevice inner(true);
    FramedDevice refused(false);
    // asked counts provider calls. Only the two reached() calls made outside any frame should add
    // to it.
    int asked = 0;
    RendererAccess::SetProvider([&] {
        ++asked;
        return std::shared_ptr<Renderer>(installed);
    });
    // reached returns whichever renderer WithRenderer hands to its callback.
    const auto reached = [] {
        Renderer* target = nullptr;
        RendererAccess::WithRenderer([&target](Renderer& renderer) { target = &renderer; });
        return target;
    };
    EXPECT_EQ(reached(), installed.get());
    {
        // While this scope's frame is open, draws reach outer without the provider being asked.
        FrameScope frame(outer);
        EXPECT_EQ(reached(), &outer);
        {
            // refused's BeginFrame returns false, so this scope leaves outer as the frame
            // renderer.
            FrameScope notBegun(refused);
            EXPECT_EQ(reached(), &outer);
        }
        {
            // The nested frame replaces outer only until its scope closes, after which outer
            // answers again.
            FrameScope nested(inner);
            EXPECT_EQ(reached(), &inner);
        }
        EXPECT_EQ(reached(), &outer);
        Renderer* elsewhere = &outer;
        // The frame renderer belongs to the thread that began the frame, so a new thread gets
        // null.
        std::thread([&elsewhere] { elsewhere = RendererAccess::GetFrameRenderer(); }).join();
        EXPECT_EQ(elsewhere, nullptr);
        // After End, draws go back to the installed renderer even though the scope object still
        // exists.
        EXPECT_TRUE(frame.End());
        EXPECT_EQ(reached(), installed.get());
    }
    EXPECT_EQ(asked, 2) << "only draws outside a frame ask the provider";
    RendererAccess::SetProvider(nullptr);
}

TEST(RendererLockTest, KeepsTheLockedRendererAlive)
{
    std::weak_ptr<FakeDevice> watch;
    {
        // installed owns the device and makes it the renderer that RendererLock finds.
        TestSupport::InstalledRenderer<FakeDevice> installed(std::make_shared<FakeDevice>(1, true));
        watch = installed.Shared();
        RendererLock lock;
        // Release drops installed's reference. The lock's own reference keeps the device alive,
        // and no unlock has happened yet.
        installed.Release();
        EXPECT_FALSE(watch.expired()) << "the lock holds the renderer it locked";
        EXPECT_EQ(watch.lock()->unlocks, 0);
    }
    // Leaving the scope destroys the lock and the holder, so the last reference goes.
    EXPECT_TRUE(watch.expired());
}
