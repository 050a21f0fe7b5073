// The program entry: start the file layer, pick the game named by "game.ini"
// and hand over to the framework's program runner. Game/Main.cpp only calls
// RunProgramEntry; the runner is a parameter so the selection can be checked
// without starting a window.
#pragma once

#include <functional>
#include <string>

// The shown text and caption when "game.ini" is missing or names no game.
extern const char kDamagedInstallText[];
extern const char kDamagedInstallCaption[];

// The first line of a file of the file layer: a UTF-8 byte-order mark is
// removed, the text is cut at the first line break and trimmed of blanks,
// tabs and line breaks. False when the file is missing or cannot be read.
bool ReadFirstLine(const std::string& path, std::string& line);

// argument count, argument list, profile-store section -> exit code.
using ProgramRunner = std::function<int(int, char**, int)>;

// 1 after the damaged-installation message; otherwise the runner's result.
int RunProgramEntry(int argumentCount, char** arguments, const ProgramRunner& runner);
