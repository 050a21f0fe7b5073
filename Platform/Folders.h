// Folders and files the framework needs from the system: the per-user folder
// (owner-only), the user's data and runtime folders, the executable's path,
// the working folder and a few single-file operations.
#pragma once

#include <string>

namespace Platform {

// The per-user folder of the program, "<user data>/<organisation>/<application>/"
// with a trailing separator, created with all parents when missing. The folder
// is private to the user (0700): an existing one is tightened when it is ours,
// refused (empty answer, logged) when it belongs to someone else or is no folder.
// Each name must be one plain folder name (no "/", not "." or "..").
std::string GetPrefFolder(const std::string& organisation, const std::string& application);

// Creates the folder and its missing parents owner-only and checks it as above.
bool MakePrivateFolder(const std::string& path);

// $XDG_DATA_HOME, else $HOME/.local/share; no trailing separator; empty when
// unknown. An empty or relative $XDG_DATA_HOME is ignored, as the XDG rule says.
std::string GetUserDataFolder();
// $XDG_RUNTIME_DIR when it is set and private, else empty.
std::string GetRuntimeFolder();

// Absolute path of the running executable; empty when unknown.
std::string GetExecutablePath();
// Test hook: a whole-program driver runs the game as if its executable lay
// beside a built data pack, so the program's folder is the pack's. An empty
// path gives the real answer again.
void SetExecutablePathOverride(const std::string& path);

std::string GetWorkingFolder();
bool SetWorkingFolder(const std::string& path);
bool MakeFolder(const std::string& path);
bool DeleteFile(const std::string& path);

} // namespace Platform
