// Handing a web address or a mail draft to the desktop. Only http, https and
// mailto addresses are accepted; the helper (xdg-open, or xdg-email for mailto)
// is started directly with an argument vector, never through a shell, so no
// character of the address can become a command.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// The argument vector that opens the address, or empty when the address is
// refused (other scheme, no scheme, blanks or control characters, too long).
std::vector<std::string> BuildShellOpenCommand(const std::string& address);

// Starts the helper without waiting for it; true when it could be started.
bool OpenWithShell(const std::string& address);

// Test hook: replaces the process start (receives the argument vector).
using ShellLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetShellLauncher(ShellLauncher launcher);

} // namespace Platform
