// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes away; for tests that read and write
// real files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // The folder with a final '/'.
    std::string Folder() const { return mPath.string() + "/"; }
    std::string PathOf(const std::string& name) const { return (mPath / name).string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(mPath / name); }
    // Writes a file below the folder (creating sub-folders) and answers its full path.
    std::string Write(const std::string& relative, const std::string& content) const;
    // The whole content of a file below the folder; empty when it cannot be read.
    std::string Read(const std::string& name) const;
    // The names directly in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::filesystem::path mPath;
};

} // namespace TestSupport
