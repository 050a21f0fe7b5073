// The single entry point for diagnostic lines. Every subsystem logs through the
// LOG_* macros, which pass the source position and a printf-style text.
//
// Each line goes to "log.txt" and "log.html" in the per-user data folder
// (GetAppDataFolder) and to the debug console. Until that folder is set, lines
// are kept in memory, up to kLogEarlyLines of them, and written to both files,
// in order, with the first line logged after it is set; the console shows them
// at once. Both files are rewritten from scratch on the first write of each
// run into a folder, and each is bounded in size (kLogDebugBytes,
// kLogFileBytes). LogMessage may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vela {

enum LogLevel { LogDebug = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

void LogMessage(const char* file, int line, const char* function, int level, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Longest formatted text of one line, in bytes; longer texts are cut at a
// character boundary.
constexpr std::size_t kLogMaxText = 2047;
// Lines kept while the log folder is unknown; later ones reach the console only.
constexpr std::size_t kLogEarlyLines = 1000;
// Each log file is bounded, so that a long session cannot fill the disk:
// debug lines stop at the first size, all lines at the second, each with a
// note in the file saying so. The console still shows every line.
constexpr long long kLogDebugBytes = 4LL * 1024 * 1024;
constexpr long long kLogFileBytes = 12LL * 1024 * 1024;

// The path of this run's "log.txt" while lines reach it; empty when they do
// not (no per-user folder yet, or one that refuses the file), so that a
// message pointing the player at the log names a file that is there.
std::string GetLogFilePath();

// Milliseconds since an arbitrary origin, from the clock the log stamps lines with.
uint64_t LogClock();
// Replaces that clock (tests use a fixed one) and restarts the elapsed times;
// an empty function restores the steady clock.
void SetLogClock(std::function<uint64_t()> clock);

// Elapsed time of a line as the sinks print it.
struct LogElapsed {
    unsigned minutes;
    unsigned seconds;
    unsigned hundredths;
};
LogElapsed SplitLogElapsed(uint64_t milliseconds);

// "D", "I", "W", "E" for the four levels, " " for any other.
const char* LogLevelLetter(int level);

// A line kept back by a LogHold: its source position (the macros' static
// texts) and its formatted text.
struct HeldLogLine {
    const char* mFile = nullptr;
    int mLine = 0;
    const char* mFunction = nullptr;
    int mLevel = LogInfo;
    std::string mText;
};
using HeldLogLines = std::vector<HeldLogLine>;

// While it lives, the lines logged on the thread that made it are appended to
// `lines` instead of being written: work done ahead of its time (decoding a
// file before it is asked for) keeps its lines until the work is taken, and
// then replays them where they would have appeared, or drops them when the
// work is never used. Holds nest; the innermost keeps the lines.
class LogHold {
public:
    explicit LogHold(HeldLogLines& lines);
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

private:
    HeldLogLines* mPrevious;
};

// Writes held lines, in order, as if they were logged now on this thread.
void ReplayLogLines(const HeldLogLines& lines);

} // namespace Vela

#define LOG_DEBUG(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogDebug, __VA_ARGS__)
#define LOG_INFO(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogInfo, __VA_ARGS__)
#define LOG_WARNING(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogWarning, __VA_ARGS__)
#define LOG_ERROR(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogError, __VA_ARGS__)
