/*
 * Creates, fills, reads and removes a temporary folder for tests. The constructor builds a name
 * from a clock stamp and a process-wide counter and retries until a new folder is made. The
 * destructor gives the owner full rights back and deletes the whole tree, ignoring errors. The
 * file helpers take paths relative to that folder.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

ScratchFolder::ScratchFolder()
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // create_directory answers false when the name already exists, so a clash moves on to the next
    // counter value; after 100 clashes construction throws.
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
    // Tests may have taken the write right away to provoke failures.
    std::error_code ignored;
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(mPath, ignored);
}

std::string ScratchFolder::Write(const std::string& relative, const std::string& content) const
{
    const std::filesystem::path file = mPath / relative;
    // Missing parent folders are made first, and an existing file is truncated and overwritten.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("could not write " + file.string());
    return file.string();
}

std::string ScratchFolder::Read(const std::string& name) const
{
    std::ifstream file(mPath / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> ScratchFolder::List() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so names are sorted to make results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace TestSupport
