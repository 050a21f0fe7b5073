// Cost of a name look-up in a folder of 2000 files: a name found in its
// portable form, one found only by the case-blind match, and a missing one
// (readers probe for alternative files, so misses are common); and the cost
// of mounting archives of many entries.
#include "Base/Files/Pak.h"
#include "Base/Files/ZipDirectory.h"
#include "Base/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Made for each run of a benchmark and gone before the next: the folder is
// mounted while the run lasts, and nothing of the file system is left for the
// program's exit to stop.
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
    const PakFolder folder;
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

// Cost of mounting an archive: the pack's own Game.pak (a few hundred
// entries) against one at the bounds of what PhysicsFS is handed (8192 entries
// in 16384 folders) and one of 60,000 such names, of which the same 8192 are
// handed over and the rest left out by name. The three mounts alternate in
// one benchmark, each timed on its own; the mount's log lines are held back.
// "bound_vs_pack" is the bounded mount's time over the pack's.
class MountArchives {
public:
    MountArchives()
    {
        mFolder = std::filesystem::temp_directory_path() / "corvelle-pak-mount-bench";
        std::filesystem::create_directories(mFolder);
        mPack = CORVELLE_PACK_DIR "/Game.pak";
        mAtBounds = (mFolder / "bounds.zip").string();
        mBeyond = (mFolder / "beyond.zip").string();
        WriteFoldersOfOneFile(mAtBounds, Vela::kZipMaxMountedEntries);
        WriteFoldersOfOneFile(mBeyond, 60000);
    }
    ~MountArchives() { std::filesystem::remove_all(mFolder); }

    // Seconds the mount of the archive took; false when it failed.
    static bool Mount(const std::string& path, double& seconds)
    {
        Vela::PakInit(nullptr);
        Vela::HeldLogLines lines;
        const auto start = std::chrono::steady_clock::now();
        bool mounted = false;
        {
            Vela::LogHold hold(lines);
            mounted = Vela::PakMount(path.c_str(), nullptr, false);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Vela::PakDeinit();
        return mounted;
    }

    std::string mPack;
    std::string mAtBounds;
    std::string mBeyond;

private:
    // A zip archive of `count` empty stored files "dNNNNNN/e/f.txt".
    static void WriteFoldersOfOneFile(const std::string& path, std::size_t count)
    {
        std::string archive;
        std::string directory;
        const auto put = [](std::string& out, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out += static_cast<char>(value >> (8 * i));
        };
        for (std::size_t i = 0; i < count; ++i) {
            char name[32];
            const int length = std::snprintf(name, sizeof name, "d%06zu/e/f.txt", i);
            const auto offset = static_cast<std::uint32_t>(archive.size());
            // Signature, version needed, flags, method, time, date, crc,
            // sizes, name length, extra length, and the name.
            put(archive, 0x04034b50, 4);
            for (const int field : {2, 2, 2, 2, 2, 4, 4, 4})
                put(archive, 0, field);
            put(archive, static_cast<std::uint32_t>(length), 2);
            put(archive, 0, 2);
            archive.append(name, static_cast<std::size_t>(length));
            // The same fields after "made by", then comment length, disk,
            // attributes, the local header's offset and the name.
            put(directory, 0x02014b50, 4);
            put(directory, 20, 2);
            for (const int field : {2, 2, 2, 2, 2, 4, 4, 4})
                put(directory, 0, field);
            put(directory, static_cast<std::uint32_t>(length), 2);
            for (const int field : {2, 2, 2, 2, 4})
                put(directory, 0, field);
            put(directory, offset, 4);
            directory.append(name, static_cast<std::size_t>(length));
        }
        const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
        archive += directory;
        put(archive, 0x06054b50, 4);
        put(archive, 0, 4);
        put(archive, static_cast<std::uint32_t>(count), 2);
        put(archive, static_cast<std::uint32_t>(count), 2);
        put(archive, static_cast<std::uint32_t>(directory.size()), 4);
        put(archive, directoryOffset, 4);
        put(archive, 0, 2);
        std::ofstream(path, std::ios::binary) << archive;
    }

    std::filesystem::path mFolder;
};

void MountPackAgainstBounds(benchmark::State& state)
{
    static MountArchives archives;
    const std::string* order[] = {&archives.mPack, &archives.mAtBounds, &archives.mBeyond};
    double seconds[3] = {};
    double total[3] = {};
    // One warm-up mount each.
    for (int i = 0; i < 3; ++i) {
        if (!MountArchives::Mount(*order[i], seconds[i])) {
            state.SkipWithError(("cannot mount " + *order[i]).c_str());
            return;
        }
    }
    for (auto _ : state) {
        // The order turns from one iteration to the next.
        const auto turn = static_cast<int>(state.iterations() % 3);
        for (int k = 0; k < 3; ++k) {
            const int i = (turn + k) % 3;
            benchmark::DoNotOptimize(MountArchives::Mount(*order[i], seconds[i]));
            total[i] += seconds[i];
        }
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["pack_ms"] = 1000 * total[0] / runs;
    state.counters["bound_ms"] = 1000 * total[1] / runs;
    state.counters["beyond_ms"] = 1000 * total[2] / runs;
    state.counters["bound_vs_pack"] = total[1] / total[0];
}

BENCHMARK(MountPackAgainstBounds)->Unit(benchmark::kMillisecond);

} // namespace
