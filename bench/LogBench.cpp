// Cost of one log line written to log.txt and log.html in a scratch per-user
// folder (lines per second), as the loader writes a debug line per file.
#include "Base/Files/Paths.h"
#include "Base/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

class LogBenchFolder {
public:
    LogBenchFolder()
        : mFolder(std::filesystem::temp_directory_path() / ("log-bench-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(mFolder);
        mSaved = Vela::GetAppDataFolder();
        Vela::SetAppDataFolder(mFolder.wstring());
    }
    ~LogBenchFolder()
    {
        Vela::SetAppDataFolder(mSaved);
        std::filesystem::remove_all(mFolder);
    }
    std::uintmax_t LoggedBytes() const
    {
        return std::filesystem::file_size(mFolder / "log.txt") + std::filesystem::file_size(mFolder / "log.html");
    }

private:
    std::filesystem::path mFolder;
    std::wstring mSaved;
};

void BM_LogLine(benchmark::State& state)
{
    LogBenchFolder folder;
    int line = 0;
    for (auto _ : state)
        LOG_DEBUG("'images/ward/bed_%d.png' loaded", ++line);
    if (folder.LoggedBytes() == 0)
        state.SkipWithError("nothing was logged");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLine);

} // namespace
