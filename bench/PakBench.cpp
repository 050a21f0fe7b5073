// Cost of a name look-up in a folder of 2000 files: a name found in its
// portable form, one found only by the case-blind match, and a missing one
// (readers probe for alternative files, so misses are common).
#include "Base/Files/Pak.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class PakFolder {
public:
    PakFolder()
    {
        mPath = std::filesystem::temp_directory_path() / "corvelle-pak-bench";
        std::filesystem::create_directories(mPath / "Images");
        for (int i = 0; i < 2000; ++i)
            std::ofstream(mPath / "Images" / ("Tile" + std::to_string(i) + ".png")) << i;
        std::ofstream(mPath / "Images" / "lower.png") << "x";
        Vela::PakInit(nullptr);
        Vela::PakMount(mPath.c_str(), nullptr, true);
    }
    ~PakFolder()
    {
        Vela::PakDeinit();
        std::filesystem::remove_all(mPath);
    }

private:
    std::filesystem::path mPath;
};

void OpenAndClose(benchmark::State& state, const char* name)
{
    static PakFolder folder;
    for (auto _ : state) {
        Vela::PakFile* file = Vela::PakOpen(name);
        benchmark::DoNotOptimize(file);
        if (file != nullptr)
            Vela::PakClose(file);
    }
}

BENCHMARK_CAPTURE(OpenAndClose, PortableForm, "Images/lower.png");
BENCHMARK_CAPTURE(OpenAndClose, CaseBlindMatch, "images/tile1999.png");
BENCHMARK_CAPTURE(OpenAndClose, Missing, "images/tile1999.dds");

} // namespace
