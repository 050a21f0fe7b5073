/*
 * Turns an address into a command for the desktop's opener and runs it. BuildShellOpenCommand
 * refuses an empty or over-long address or one with a blank or control byte, and maps mailto to
 * xdg-email and http or https to xdg-open. OpenWithShell passes the command to an installed
 * launcher, if any, or spawns it, and a detached thread reaps the child.
 */
#include "Platform/Shell.h"

#include "Platform/PlatformLog.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Platform {

namespace {

ShellLauncher gLauncher;

// Long enough for a mail draft with a report body; anything longer is not ours.
constexpr std::size_t kMaxAddressLength = 32768;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

bool Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and passes the arguments without a shell, so the address stays a
    // single argument.
    const int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        PLATFORM_LOG_ERROR("%s could not be started: %s", args[0], std::strerror(error));
        return false;
    }
    // Reap the helper when it ends; the caller does not wait for the browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

std::vector<std::string> BuildShellOpenCommand(const std::string& address)
{
    if (address.empty() || address.size() > kMaxAddressLength) {
        PLATFORM_LOG_WARNING("shell open refused: empty or over-long address");
        return {};
    }
    for (unsigned char c : address) {
        // Space and control bytes are refused; bytes from 0x80 up pass.
        if (c <= 0x20 || c == 0x7F) {
            PLATFORM_LOG_WARNING("shell open refused: blank or control character in the address");
            return {};
        }
    }
    // Schemes match in any letter case, so "MAILTO:x" also goes to xdg-email.
    if (StartsWithNoCase(address, "mailto:"))
        return {"xdg-email", address};
    if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://"))
        return {"xdg-open", address};
    PLATFORM_LOG_WARNING("shell open refused: only http, https and mailto addresses are opened");
    return {};
}

bool OpenWithShell(const std::string& address)
{
    const std::vector<std::string> argv = BuildShellOpenCommand(address);
    if (argv.empty())
        return false;
    // An installed launcher receives the command only after it has passed validation.
    if (gLauncher)
        return gLauncher(argv);
    return Spawn(argv);
}

void SetShellLauncher(ShellLauncher launcher)
{
    // An empty launcher restores spawning.
    gLauncher = std::move(launcher);
}

} // namespace Platform
