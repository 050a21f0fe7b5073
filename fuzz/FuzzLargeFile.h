// Large files for the fuzz targets whose readers take whole files from the
// pack: a small input stands for a file just below, at or just above the
// reader's size limit, so that the bounded reading is reached without corpus
// files of megabytes.
//
// Input form: the marker byte, a selector byte (0: one byte below the limit,
// 1: at the limit, anything else: one byte above it), then a pattern that is
// repeated over the first 4 kB; the rest of the file is zero bytes (a sparse
// file, so that the many inputs above the limit, which the readers refuse
// from the size alone, cost almost nothing). The file is written into a
// scratch folder mounted at the root of the file layer (made once per
// process, removed at exit).
#pragma once

#include "Base/Files/Pak.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace FuzzLargeFile {

constexpr std::uint8_t kMarker = 0xB1;

inline bool IsLargeFileInput(const std::uint8_t* data, std::size_t size)
{
    return size >= 3 && data[0] == kMarker;
}

class ScratchMount {
public:
    ScratchMount()
        : mFolder(std::filesystem::temp_directory_path() / ("corvelle-fuzz-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(mFolder);
        Vela::PakInit(nullptr);
        Vela::PakMount(mFolder.c_str(), nullptr, false);
    }
    ~ScratchMount()
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    const std::filesystem::path& Folder() const { return mFolder; }

private:
    std::filesystem::path mFolder;
};

// Writes the file the input stands for under `name` (a plain file name) and
// answers whether it is larger than the limit, so that the reader must refuse it.
inline bool WriteLargeFile(const std::uint8_t* data, std::size_t size, std::uint64_t limit, const std::string& name)
{
    static ScratchMount mount;
    constexpr std::uint64_t kPatternSpan = 4 * 1024;
    const std::uint64_t target = data[1] == 0 ? limit - 1 : data[1] == 1 ? limit : limit + 1;
    const std::string pattern(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::uint64_t span = std::min(target, kPatternSpan);
    std::string content;
    content.reserve(static_cast<std::size_t>(span));
    while (content.size() < span)
        content.append(pattern, 0, static_cast<std::size_t>(std::min<std::uint64_t>(pattern.size(), span - content.size())));
    const std::filesystem::path path = mount.Folder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    std::filesystem::resize_file(path, target);
    return target > limit;
}

} // namespace FuzzLargeFile
