// A button's image on every draw: looked up by id through the scene services
// (the resource manager's record map and locks), as every button draw did,
// against the image a SceneImageCache kept from its last look-up, as a
// button's looks are drawn now. The ids and images are the main menu's, from
// the built data pack (Game.pak in CORVELLE_PACK_DIR) through the game's own
// resource manager. Both sides run in one process, interleaved (the order
// swaps every iteration), after a warm-up of each; every answer is checked
// against the other side's.
#include "Base/Files/Pak.h"
#include "Base/Text/StringTable.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/SceneImageCache.h"
#include "Scene/SceneServices.h"
#include "tests/Support/PackSceneServices.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The looks of the main menu's buttons (MenuMain.xml).
const std::array<std::string, 8> kLooks = {"IMAGE_BUTTON",       "IMAGE_BUTTON_OVER",       "IMAGE_BUTTON_PUSH",
                                           "IMAGE_BUTTON_DISABLED", "IMAGE_SMALL_BUTTON",   "IMAGE_SMALL_BUTTON_OVER",
                                           "IMAGE_SMALL_BUTTON_PUSH", "IMAGE_SMALL_BUTTON_DISABLED"};
// Look-ups per side per iteration: about a hundred main-menu frames.
constexpr int kRounds = 100;

struct MenuPack {
    MenuPack()
    {
        const std::string folder = CORVELLE_PACK_DIR;
        Vela::RendererAccess::SetProvider([this] { return renderer; });
        if (!Vela::PakInit(nullptr) || !Vela::PakMount((folder + "/Game.pak").c_str(), "/", false)) {
            error = "the data pack could not be mounted from " + folder + " (build the target pack)";
            return;
        }
        if (!manager->LoadManifest("properties/ResourceManifest.xml")) {
            error = manager->GetErrorText();
            return;
        }
        Vela::SetSceneServices(std::make_shared<TestSupport::PackSceneServices>(*manager, strings));
        for (const std::string& id : kLooks)
            if (!Vela::SceneGetImage(id))
                error = "the image " + id + " did not load";
    }

    std::shared_ptr<Vela::Renderer> renderer = std::make_shared<Vela::NullRenderer>();
    std::shared_ptr<Vela::ResourceManager> manager = std::make_shared<Vela::ResourceManager>();
    Vela::StringTable strings;
    std::string error;
};

// Every look looked up kRounds times; the sum of the answers' addresses.
std::uintptr_t LookUpEachTime()
{
    std::uintptr_t sum = 0;
    for (int round = 0; round < kRounds; ++round)
        for (const std::string& id : kLooks)
            sum += reinterpret_cast<std::uintptr_t>(Vela::SceneGetImage(id).get());
    return sum;
}

// The same from a cache per look, as a button keeps one per look.
std::uintptr_t KeptImages(std::array<Vela::SceneImageCache, kLooks.size()>& caches)
{
    std::uintptr_t sum = 0;
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t look = 0; look < kLooks.size(); ++look)
            sum += reinterpret_cast<std::uintptr_t>(caches[look].Get(kLooks[look]).get());
    return sum;
}

void BM_ButtonImageLookedUpVersusKept(benchmark::State& state)
{
    static MenuPack pack;
    if (!pack.error.empty()) {
        state.SkipWithError(pack.error.c_str());
        return;
    }
    std::array<Vela::SceneImageCache, kLooks.size()> caches;
    LookUpEachTime();
    KeptImages(caches);
    Seconds lookedUp{};
    Seconds kept{};
    bool keptFirst = false;
    for (auto _ : state) {
        std::uintptr_t lookedUpSum = 0;
        std::uintptr_t keptSum = 0;
        const auto timeLookUps = [&] {
            const Clock::time_point start = Clock::now();
            lookedUpSum = LookUpEachTime();
            lookedUp += Clock::now() - start;
        };
        const auto timeKept = [&] {
            const Clock::time_point start = Clock::now();
            keptSum = KeptImages(caches);
            kept += Clock::now() - start;
        };
        if (keptFirst) {
            timeKept();
            timeLookUps();
        } else {
            timeLookUps();
            timeKept();
        }
        keptFirst = !keptFirst;
        if (keptSum != lookedUpSum) {
            state.SkipWithError("a kept image is not the one the look-up gives");
            return;
        }
        benchmark::DoNotOptimize(keptSum);
    }
    const double lookUps = static_cast<double>(state.iterations()) * kRounds * kLooks.size();
    state.counters["looked_up_ns"] = lookedUp.count() * 1e9 / lookUps;
    state.counters["kept_ns"] = kept.count() * 1e9 / lookUps;
    state.counters["looked_up_over_kept"] = lookedUp.count() / kept.count();
    state.SetItemsProcessed(state.iterations() * 2 * kRounds * static_cast<std::int64_t>(kLooks.size()));
}
BENCHMARK(BM_ButtonImageLookedUpVersusKept)->Unit(benchmark::kMicrosecond);

} // namespace
