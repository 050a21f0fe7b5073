#include "Platform/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vela {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// The rename itself is only durable once the folder's entry is on disk too.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    const std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        error = std::string("cannot write '") + name.data() + "': " + std::strerror(written ? errno : writeError);
        unlink(name.data());
        return false;
    }
    if (rename(name.data(), path.c_str()) != 0) {
        error = "cannot replace '" + path + "': " + std::strerror(errno);
        unlink(name.data());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

std::string SetFileAside(const std::string& path, std::string& error)
{
    std::string target = path + ".damaged";
    for (int number = 2; PathExists(target); ++number) {
        if (number > 999) {
            error = "no free name to keep '" + path + "' aside";
            return {};
        }
        target = path + ".damaged-" + std::to_string(number);
    }
    if (rename(path.c_str(), target.c_str()) != 0) {
        error = "cannot rename '" + path + "' to '" + target + "': " + std::strerror(errno);
        return {};
    }
    return target;
}

} // namespace Vela
