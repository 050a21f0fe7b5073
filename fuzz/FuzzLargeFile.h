// Large files for the fuzz targets whose readers take whole files from the
// pack: a small input stands for a file just below, at or just above the
// reader's size limit, so that the bounded reading is reached without corpus
// files of megabytes.
//
// Input form: the marker byte, a selector byte (its value modulo 3 picks one
// byte below, at or one byte above the limit), then a pattern that is repeated
// to that size. The file is written into a scratch folder mounted at the root
// of the file layer (made once per process, removed at exit).
#pragma once

#include "Framework/Pak.h"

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
    const std::uint64_t target = limit - 1 + data[1] % 3;
    const std::string pattern(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string content;
    content.reserve(static_cast<std::size_t>(target));
    while (content.size() < target)
        content.append(pattern, 0, static_cast<std::size_t>(std::min<std::uint64_t>(pattern.size(), target - content.size())));
    std::ofstream(mount.Folder() / name, std::ios::binary | std::ios::trunc) << content;
    return target > limit;
}

} // namespace FuzzLargeFile
