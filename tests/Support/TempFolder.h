// A fresh folder under the system's temporary folder, removed with everything in
// it when the object goes.
#pragma once

#include <filesystem>
#include <string>

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::string Str() const { return mPath.string(); }
    // Creates an empty file (parents included) and answers its path.
    std::filesystem::path Touch(const std::string& relative) const;

private:
    std::filesystem::path mPath;
};
