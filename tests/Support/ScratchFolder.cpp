#include "ScratchFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace TestSupport {

ScratchFolder::ScratchFolder()
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        mPath = std::filesystem::temp_directory_path() /
                ("corvelle-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(mPath))
            return;
    }
    throw std::runtime_error("no fresh scratch folder could be made");
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::string ScratchFolder::Write(const std::string& relative, const std::string& content) const
{
    const std::filesystem::path file = mPath / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("could not write " + file.string());
    return file.string();
}

} // namespace TestSupport
