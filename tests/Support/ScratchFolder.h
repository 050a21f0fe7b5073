// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // Writes a file below the folder (creating sub-folders) and answers its full path.
    std::string Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path mPath;
};

} // namespace TestSupport
