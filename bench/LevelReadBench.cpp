// Reading a stage's arrival list must take time in proportion to its length:
// a level file may hold hundreds of thousands of arrivals (the size limit of
// a level file allows about 450,000), and a split that copied the rest of the
// list for every field took minutes for them.
//
// One benchmark reads a level of 20,000 arrivals and one of 160,000 (eight
// times as many), alternating which goes first from one iteration to the
// next, after one warm-up read of each: the level file is parsed into a scene
// and its stage record read, as the level screen does. "ns_per_arrival_small"
// and "_large" are the time per arrival of each, in CPU time of the thread
// (the machine may be shared); "growth" is large over small (1.0 is linear;
// the old split gave about eight times more per arrival). Freed memory stays
// in the process, so that neither side pays page faults for fresh mappings.
#include "Engine/Config/TLevelConfig.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSmallArrivals = 20000;
constexpr int kLargeArrivals = 160000;

std::vector<std::uint8_t> MakeLevel(int arrivals)
{
    std::string customers;
    for (int i = 0; i < arrivals; ++i) {
        if (i > 0)
            customers += ", ";
        customers += std::to_string(i * 3) + ".5, Patient" + std::string(1, char('A' + i % 4)) + "(" +
                     std::to_string(i % 2) + ")";
    }
    const std::string text = "<scene><root/><variables><struct name=\"Level01Cfg\" Time=\"120\" Customers=\"" +
                             customers + "\"/></variables></scene>";
    return {text.begin(), text.end()};
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds to read the level; the arrival count read goes to `read`.
double ReadLevel(const std::vector<std::uint8_t>& bytes, std::size_t& read)
{
    const double start = ThreadSeconds();
    auto scene = Vela::Scene::Create();
    if (!scene->LoadFromMemory(bytes, "Level_01.xml"))
        return 0.0;
    const auto section = scene->GetVariable("Level01Cfg");
    TLevelConfig stage;
    if (!section || !stage.Load(section))
        return 0.0;
    read = stage.mCustomerNames.size();
    return ThreadSeconds() - start;
}

void BM_ArrivalListReading(benchmark::State& state)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::vector<std::uint8_t> small = MakeLevel(kSmallArrivals);
    const std::vector<std::uint8_t> large = MakeLevel(kLargeArrivals);
    std::size_t read = 0;
    ReadLevel(small, read);
    ReadLevel(large, read);
    double smallSeconds = 0.0;
    double largeSeconds = 0.0;
    std::size_t smallRead = 0;
    std::size_t largeRead = 0;
    bool smallFirst = true;
    for (auto _ : state) {
        std::size_t s = 0;
        std::size_t l = 0;
        if (smallFirst) {
            smallSeconds += ReadLevel(small, s);
            largeSeconds += ReadLevel(large, l);
        } else {
            largeSeconds += ReadLevel(large, l);
            smallSeconds += ReadLevel(small, s);
        }
        smallFirst = !smallFirst;
        smallRead += s;
        largeRead += l;
        benchmark::DoNotOptimize(s + l);
    }
    if (smallRead == 0 || largeRead == 0) {
        state.SkipWithError("a level could not be read");
        return;
    }
    const double smallPer = smallSeconds * 1e9 / static_cast<double>(smallRead);
    const double largePer = largeSeconds * 1e9 / static_cast<double>(largeRead);
    state.counters["ns_per_arrival_small"] = smallPer;
    state.counters["ns_per_arrival_large"] = largePer;
    state.counters["growth"] = largePer / smallPer;
}
BENCHMARK(BM_ArrivalListReading)->Unit(benchmark::kMillisecond);

} // namespace
