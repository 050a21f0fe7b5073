/*
 * Runs a program as a child with posix_spawn, in its own process group, with standard output and
 * error both sent to one unlinked temporary file and an environment merged from this process's and
 * the run's changes. The parent polls every 20 ms until the child ends or the time limit passes,
 * then kills the whole group. The file is read back from its start once the child is gone.
 * FindOnPath resolves a bare program name against PATH.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Keeps each inherited entry whose name is not in changes, then appends the set values, so a name
// mapped to no value is removed. For example, with PATH set to /x in changes, the inherited PATH
// line is dropped and PATH=/x is added.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0)
            merged.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            merged.push_back(name + "=" + *value);
    }
    return merged;
}

// The pointers point into texts, so texts must outlive them and not be resized. The trailing null
// ends the array, as spawn and exec calls require.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadWhole(int descriptor)
{
    std::string text;
    char buffer[4096];
    // Rewinds first, because the child's writes through the duplicated descriptor left the shared
    // offset at the end.
    lseek(descriptor, 0, SEEK_SET);
    ssize_t count = 0;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

} // namespace

TProgramRunResult TProgramRun::Run() const
{
    TProgramRunResult result;
    char outputPath[] = "/tmp/corvelle-program-run-XXXXXX";
    const int output = mkstemp(outputPath);
    if (output < 0) {
        result.mOutput = std::string("no output file: ") + std::strerror(errno);
        return result;
    }
    // Unlinked at once, so the file disappears when its last descriptor closes.
    unlink(outputPath);

    // Copied because Pointers needs mutable strings and Run is const.
    std::vector<std::string> arguments = mArguments;
    std::vector<std::string> environment = MergedEnvironment(mEnvironment);
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> environmentPointers = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a time-out ends helpers such as xvfb-run's server too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argumentPointers[0], &actions, &attributes, argumentPointers.data(),
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        close(output);
        result.mOutput = "cannot start " + mArguments.front() + ": " + std::strerror(spawned);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(mTimeLimitSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.mTimedOut = true;
            // The negative pid signals the whole group made at spawn.
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        // A child that exits by itself just as the limit passes still counts as timed out, not as
        // exited.
        result.mExited = !result.mTimedOut;
        result.mExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.mSignal = WTERMSIG(status);
    }
    result.mOutput = ReadWhole(output);
    close(output);
    return result;
}

std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (!folder.empty() && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}
