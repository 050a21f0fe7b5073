/*
 * Writes, reads and cleans up files on POSIX calls. A save goes to a temporary file in the
 * target's folder, is flushed, checked, renamed over the target, and then the folder is synced; a
 * counter can kill the process just before a chosen rename. Reads open with flags that refuse
 * links and never wait on FIFOs, then check the open descriptor itself. Private files are opened
 * through a similar check. Leftover temporaries match the mkstemp pattern that saves use.
 */
#include "Platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vela {

namespace {

std::string FolderOf(const std::string& path)
{
    // "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives ".".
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
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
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
    // Errors are ignored here, because the rename has already taken effect.
    fsync(fd);
    close(fd);
}

bool PathExists(const std::string& path)
{
    struct stat info;
    // lstat, so a dangling link still counts as a taken name.
    return lstat(path.c_str(), &info) == 0;
}

// Replaces left before the crash-test kill; 0 when none is set.
std::atomic<int>& ReplacesBeforeKill()
{
    static std::atomic<int> count{0};
    return count;
}

void KillWhenTheReplaceIsDue()
{
    int left = ReplacesBeforeKill().load();
    // Decrements only while the count is positive, and `left` keeps the value seen before the
    // decrement, so exactly one caller sees 1. For example, with count 2 the first replace takes
    // it to 1 and lives, and the second sees 1 and is killed.
    while (left > 0 && !ReplacesBeforeKill().compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
        std::raise(SIGKILL);
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         const WrittenFileCheck& check)
{
    // Same folder as the target so the rename stays on one file system; mkstemp replaces the six X
    // characters.
    const std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    // Saved before close, which may change errno; when the write and fsync succeeded, the error
    // reported is the close's.
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        error = std::string("cannot write '") + name.data() + "': " + std::strerror(written ? errno : writeError);
        unlink(name.data());
        return false;
    }
    // The check sees the complete, flushed file, and on refusal only the temporary is removed.
    if (check && !check(name.data(), error)) {
        error = "'" + path + "' kept as it was: " + error;
        unlink(name.data());
        return false;
    }
    // The kill falls after the new file is complete and before the rename, leaving the old file in
    // place.
    KillWhenTheReplaceIsDue();
    if (rename(name.data(), path.c_str()) != 0) {
        error = "cannot replace '" + path + "': " + std::strerror(errno);
        unlink(name.data());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

void KillAtFileReplace(int count)
{
    ReplacesBeforeKill() = count;
}

std::string SetFileAside(const std::string& path, std::string& error)
{
    std::string target = path + ".damaged";
    // Tries ".damaged", then ".damaged-2" up to ".damaged-999", and gives up once number reaches
    // 1000.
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

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int openError = errno;
        if (openError == ENOENT)
            return RegularFileRead::Missing;
        // O_NOFOLLOW answers a link in the final place with ELOOP, whose
        // text ("Too many levels of symbolic links") would mislead.
        if (openError == ELOOP) {
            error = "it is a symbolic link, and links are not followed";
            return RegularFileRead::Refused;
        }
        error = std::strerror(openError);
        return RegularFileRead::Failed;
    }
    struct stat info;
    // The descriptor is checked, not the path, so the file inspected is the one that will be read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        close(fd);
        error = folder ? "a folder" : "not a regular file";
        return folder ? RegularFileRead::Failed : RegularFileRead::Refused;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        close(fd);
        error = "larger than any file of its kind (" + std::to_string(info.st_size) + " bytes)";
        return RegularFileRead::Refused;
    }
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            close(fd);
            bytes.clear();
            return RegularFileRead::Failed;
        }
        if (got == 0)
            break;
        // The size is checked again while reading, since the file can grow after fstat.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            close(fd);
            bytes.clear();
            error = "larger than any file of its kind";
            return RegularFileRead::Refused;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return RegularFileRead::Ok;
}

std::FILE* OpenPrivateFile(const std::string& path, bool truncate, std::string& error)
{
    struct stat info;
    // lstat sees a link itself, so a link or other non-regular entry is unlinked and a new file is
    // created; a folder is refused.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            error = "a folder stands in its place";
            return nullptr;
        }
        if (unlink(path.c_str()) != 0) {
            error = std::string("cannot remove what stands in its place: ") + std::strerror(errno);
            return nullptr;
        }
    }
    // O_NONBLOCK keeps a FIFO created in between from blocking the open, and O_NOFOLLOW refuses a
    // link created in between.
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (truncate ? O_TRUNC : 0);
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // Created between the check and the open by someone else: not ours to write.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        error = "not a regular file of this user";
        return nullptr;
    }
    // Mode 0600 applies only when open creates the file, so an existing file with group or other
    // bits is narrowed here.
    if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
        error = std::string("cannot make it owner-only: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // Blocking mode is restored before the descriptor is handed to stdio.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "r+b");
    if (!file) {
        // On success the FILE owns the descriptor; on failure it is closed here.
        error = std::strerror(errno);
        close(fd);
    }
    return file;
}

long long LinkedFileSize(std::FILE* file)
{
    struct stat info;
    // A link count of 0 means the open file no longer has any name.
    if (fstat(fileno(file), &info) != 0 || info.st_nlink == 0)
        return -1;
    return static_cast<long long>(info.st_size);
}

bool WriteFileAt(std::FILE* file, const std::string& bytes, long long offset)
{
    const int fd = fileno(file);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // pwrite leaves the descriptor's offset where it was, so the stream's position is not
        // moved.
        const ssize_t count = pwrite(fd, bytes.data() + written, bytes.size() - written, offset + written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& suffix)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return 0;
    // With suffix ".tmp", "save.tmp.a1B2c3" (15 characters) has '.' at index 8 and ".tmp" at index
    // 4, so it matches; names of 11 characters or fewer are skipped.
    constexpr std::size_t kPatternLength = 7; // ".XXXXXX"
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= suffix.size() + kPatternLength)
            continue;
        const std::size_t pattern = name.size() - kPatternLength;
        if (name[pattern] != '.' || name.compare(pattern - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
        struct stat info;
        // Only regular files are removed, judged by lstat so a link is not followed.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(listing);
    return removed;
}

} // namespace Vela
