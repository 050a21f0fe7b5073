/*
 * Finds and prepares the program's folders on a POSIX system from the XDG variables, $HOME, /proc
 * and the working folder, and wraps single mkdir, chdir and unlink calls with logging.
 * GetPrefFolder checks the two names, takes the base from GetUserDataFolder, then
 * MakePrivateFolder creates each missing level and CheckPrivate vets only the last one. Failures
 * are logged and answered as an empty string or false. GetExecutablePath answers the override once
 * SetExecutablePathOverride has stored a non-empty path.
 */
#include "Platform/Folders.h"

#include "Platform/PlatformLog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr mode_t kPrivate = 0700;

// The folder must be a real folder (no link) owned by us; group and others lose
// every right.
bool CheckPrivate(const std::string& path)
{
    struct stat info;
    // lstat rather than stat: a symbolic link is judged as itself, so a link pointing at a folder
    // fails the folder test below.
    if (lstat(path.c_str(), &info) != 0) {
        PLATFORM_LOG_ERROR("folder %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        PLATFORM_LOG_ERROR("%s is not a folder", path.c_str());
        return false;
    }
    if (info.st_uid != geteuid()) {
        PLATFORM_LOG_ERROR("folder %s belongs to another user; not used", path.c_str());
        return false;
    }
    // Any group or other bit leads to chmod to exactly 0700; a folder that is already private is
    // left untouched.
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), kPrivate) != 0) {
        PLATFORM_LOG_ERROR("folder %s could not be made private: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

std::string WithoutTrailingSeparator(std::string path)
{
    // Strips every trailing slash but keeps a lone root: "/a/b//" becomes "/a/b", while "/" stays
    // "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool MakePrivateFolder(const std::string& path)
{
    const std::string folder = WithoutTrailingSeparator(path);
    if (folder.empty())
        return false;
    // Each pass creates one prefix; the search starts at 1 so an absolute path's leading slash
    // gives no empty prefix: "/h/u/x" tries "/h", "/h/u", then the whole path once find answers
    // npos. Levels that exist (EEXIST) are passed over, and only the last level is checked below.
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), kPrivate) != 0 && errno != EEXIST) {
            PLATFORM_LOG_ERROR("folder %s could not be created: %s", part.c_str(), std::strerror(errno));
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    return CheckPrivate(folder);
}

std::string GetPrefFolder(const std::string& organisation, const std::string& application)
{
    for (const std::string* part : {&organisation, &application}) {
        // Each name must become exactly one path level, so neither can climb out of the data
        // folder or add extra levels.
        if (part->empty() || *part == "." || *part == ".." || part->find('/') != std::string::npos) {
            PLATFORM_LOG_ERROR("per-user folder name \"%s\" refused: it must be one plain folder name", part->c_str());
            return {};
        }
    }
    // Built here rather than by SDL, which takes an empty or relative
    // $XDG_DATA_HOME as it stands (a folder at the root, or inside the
    // working folder); the XDG rule ignores both.
    const std::string data = GetUserDataFolder();
    if (data.empty()) {
        PLATFORM_LOG_ERROR("no per-user folder: neither $XDG_DATA_HOME nor $HOME is an absolute path");
        return {};
    }
    std::string folder = data + "/" + organisation + "/" + application;
    if (!MakePrivateFolder(folder))
        return {};
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string GetUserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // The leading-slash test also rejects an empty value, which then falls back to $HOME.
    if (data && data[0] == '/')
        return WithoutTrailingSeparator(data);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return WithoutTrailingSeparator(std::string(home) + "/.local/share");
    return {};
}

std::string GetRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    struct stat info;
    // stat follows a link here; the folder must belong to the effective user and have no group or
    // other bits, and unlike CheckPrivate it is refused rather than tightened.
    if (stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        return {};
    return WithoutTrailingSeparator(runtime);
}

namespace {

std::string& ExecutablePathOverride()
{
    // Constructed on first call and shared by the setter and GetExecutablePath for the rest of the
    // process.
    static std::string path;
    return path;
}

} // namespace

void SetExecutablePathOverride(const std::string& path)
{
    ExecutablePathOverride() = path;
}

std::string GetExecutablePath()
{
    if (!ExecutablePathOverride().empty())
        return ExecutablePathOverride();
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        PLATFORM_LOG_ERROR("executable path unknown: %s", std::strerror(errno));
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string GetWorkingFolder()
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) {
        PLATFORM_LOG_ERROR("working folder unknown: %s", std::strerror(errno));
        return {};
    }
    return buffer;
}

bool SetWorkingFolder(const std::string& path)
{
    if (chdir(path.c_str()) != 0) {
        PLATFORM_LOG_ERROR("working folder %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool MakeFolder(const std::string& path)
{
    // One level only, and an existing folder counts as failure, unlike MakePrivateFolder.
    if (mkdir(path.c_str(), kPrivate) != 0) {
        PLATFORM_LOG_WARNING("folder %s not created: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool DeleteFile(const std::string& path)
{
    if (unlink(path.c_str()) != 0) {
        PLATFORM_LOG_WARNING("file %s not deleted: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Platform
