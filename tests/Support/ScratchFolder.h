// A fresh empty folder under the system's temporary folder, removed with everything
// in it when the object goes; for tests that read and write real files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device random;
        do {
            mPath = std::filesystem::temp_directory_path() / ("corvelle_scratch_" + std::to_string(random()));
        } while (!std::filesystem::create_directory(mPath));
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(mPath, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder with a final '/'.
    std::string Folder() const { return mPath.string() + "/"; }
    std::string PathOf(const std::string& name) const { return (mPath / name).string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(mPath / name); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(mPath / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream file(mPath / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // The names in the folder, sorted.
    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mPath))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path mPath;
};
