// Small helpers shared by the build-time tools: reading a whole file, where a
// generated file goes below the output folder, and a uniform failure report.
#pragma once

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace PackTools {

// The file's full path below `root`, with its folders created.
inline std::filesystem::path PrepareOutput(const std::filesystem::path& root, const std::string& relative)
{
    const std::filesystem::path target = root / relative;
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    return target;
}

inline bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    bytes = content.str();
    return !file.bad();
}

inline int Fail(const char* tool, const std::string& message)
{
    std::cerr << tool << ": " << message << "\n";
    return 1;
}

} // namespace PackTools
