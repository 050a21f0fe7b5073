// Saving and loading a player profile of 200 keys, in memory and through the
// store's files (temporary file, flush to disk, rename).
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileFile.h"
#include "Base/Profiles/ProfileManager.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// Gives 100 even keys an int score (key * 137) and 100 odd keys a note; key 3 becomes
// "Level3.Note" = "Ward 3: Zoë & co <done>", so formatting must handle non-ASCII text and the
// characters &, < and >.
void FillProfile(Vela::PlayerProfile& profile)
{
    profile.SetName(L"{6F1C2A9E-0D3B-4C1E-9A57-2B8E4D0C7F11}");
    for (int key = 0; key < 200; ++key) {
        const std::string name = "Level" + std::to_string(key);
        if (key % 2 == 0)
            profile.SetInt(name + ".Score", key * 137);
        else
            profile.SetString(name + ".Note", L"Ward " + std::to_wstring(key) + L": Zoë & co <done>");
    }
}

void BM_FormatProfile(benchmark::State& state)
{
    Vela::PlayerProfile profile(1);
    FillProfile(profile);
    // Reused on each iteration; its size after the last format gives the bytes processed.
    std::string bytes;
    for (auto _ : state) {
        Vela::ProfileFile::Format(profile, bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FormatProfile);

void BM_ParseProfile(benchmark::State& state)
{
    Vela::PlayerProfile profile(1);
    FillProfile(profile);
    std::string bytes;
    // Formatted once outside the loop; each iteration parses into a fresh profile, so keys never
    // pile up from earlier runs.
    Vela::ProfileFile::Format(profile, bytes);
    std::string reason;
    for (auto _ : state) {
        Vela::PlayerProfile loaded(1);
        Vela::ProfileFile::Parse(bytes, loaded, reason);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseProfile);

// A fresh folder, removed with its files at the end of the benchmark.
struct BenchFolder {
    // The random suffix keeps concurrent runs from sharing a folder.
    BenchFolder()
        : mPath(std::filesystem::temp_directory_path() /
                ("corvelle_profile_bench_" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(mPath);
    }
    ~BenchFolder()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    std::filesystem::path mPath;
};

// A store in a fresh folder with one filled profile in slot 0.
struct FilledStore {
    // mFolder is declared before mStore, so its path exists when the store is built, and the
    // folder is removed only after the store is destroyed.
    FilledStore()
        : mStore(1, mFolder.mPath.string())
        , mProfile(mStore.MakeProfile(L"", "Profile_01"))
    {
        FillProfile(*mProfile);
        // Saving once here makes "Profile_01" exist on disk for the load benchmark.
        mStore.SaveProfile(*mProfile);
    }
    BenchFolder mFolder;
    Vela::ProfileManager mStore;
    std::shared_ptr<Vela::PlayerProfile> mProfile;
};

void BM_SaveProfileFile(benchmark::State& state)
{
    FilledStore filled;
    for (auto _ : state)
        benchmark::DoNotOptimize(filled.mStore.SaveProfile(*filled.mProfile));
}
BENCHMARK(BM_SaveProfileFile);

void BM_LoadProfileFile(benchmark::State& state)
{
    FilledStore filled;
    for (auto _ : state) {
        // A fresh, empty pointer each iteration, so every load fills it from the file.
        std::shared_ptr<Vela::PlayerProfile> loaded;
        benchmark::DoNotOptimize(filled.mStore.LoadProfile(loaded, "Profile_01"));
    }
}
BENCHMARK(BM_LoadProfileFile);

} // namespace
