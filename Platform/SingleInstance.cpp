/*
 * Holds one exclusive, non-blocking flock on a lock file built from a folder and a cleaned-up
 * name, and keeps the descriptor open while it owns the lock. Release unlocks and closes it. The
 * destructor and each Acquire call Release first, so one object holds at most one lock.
 */
#include "Platform/SingleInstance.h"

#include "Platform/PlatformLog.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

TSingleInstance::~TSingleInstance()
{
    Release();
}

TSingleInstance::Result TSingleInstance::Acquire(const std::string& folder, const std::string& name)
{
    Release();
    if (folder.empty() || name.empty()) {
        PLATFORM_LOG_ERROR("single-instance lock needs a folder and a name");
        return Result::Failed;
    }
    std::string file;
    for (unsigned char c : name)
        file += (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? static_cast<char>(c) : '_';
    // A slash is added only when the folder lacks one: "/run/x" and "/run/x/" both give
    // "/run/x/<name>.lock".
    mPath = folder + (folder.back() == '/' ? "" : "/") + file + ".lock";
    // O_CLOEXEC keeps started child programs from inheriting the locked descriptor, and O_NOFOLLOW
    // makes open fail on a symbolic link at the path.
    const int fd = open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        PLATFORM_LOG_ERROR("lock file %s: %s", mPath.c_str(), std::strerror(errno));
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved here because close may change it.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            PLATFORM_LOG_INFO("another copy is running (%s is locked)", mPath.c_str());
            return Result::AlreadyRunning;
        }
        PLATFORM_LOG_ERROR("lock file %s: %s", mPath.c_str(), std::strerror(error));
        return Result::Failed;
    }
    mFd = fd;
    return Result::Owned;
}

void TSingleInstance::Release()
{
    if (mFd < 0)
        return;
    flock(mFd, LOCK_UN);
    close(mFd);
    mFd = -1;
}

} // namespace Platform
