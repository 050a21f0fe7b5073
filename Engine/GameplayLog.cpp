/*
 * Appends time-stamped lines to a log file in the per-user folder. GameplayLog formats into a
 * bounded buffer and passes the text to AppendGameplayLogLine, which opens the file, writes one
 * line and closes it again on each call. The time base lives in one function-local LogClock that
 * all calls share until ResetGameplayLogClock clears it.
 */
#include "Engine/GameplayLog.h"

#include "Base/Files/Paths.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/Clock.h"
#include "Platform/SafeFile.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct LogClock {
    std::uint32_t base = 0;
    bool started = false;
};

LogClock& Clock()
{
    static LogClock clock;
    return clock;
}

} // namespace

void GameplayLog(const char* format, ...)
{
    if (!format)
        return;
    char buffer[kGameplayLogMaxText + 1];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf writes at most the buffer's size and ends with a NUL, so an overlong line is
    // written cut rather than dropped.
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (written < 0)
        return;
    AppendGameplayLogLine(buffer);
}

void AppendGameplayLogLine(const char* text)
{
    if (!text)
        return;
    const std::uint32_t now = Platform::GetTimeMs();
    LogClock& clock = Clock();
    // A flag, not a zero base: a clock that reads 0 at the first line must not restart later.
    if (!clock.started) {
        clock.base = now;
        clock.started = true;
    }
    // Unsigned subtraction stays correct across a wrap of the 32-bit millisecond clock. Example:
    // 125340 ms gives 2 minutes, 5 seconds and 34 hundredths, written as "[  2:05.34]".
    const std::uint32_t elapsed = now - clock.base;
    const unsigned minutes = elapsed / 60000u;
    const unsigned seconds = (elapsed / 1000u) % 60u;
    const unsigned hundredths = (elapsed / 10u) % 100u;
    const std::string folder = Vela::WideToUtf8(Vela::GetAppDataFolder());
    // Without a per-user folder nothing is written (never into the working folder).
    if (folder.empty())
        return;
    std::string error;
    std::FILE* file = Vela::OpenPrivateFile(folder + kGameplayLogName, false, error);
    if (!file)
        return;
    std::fseek(file, 0, SEEK_END);
    std::fprintf(file, "[%3u:%02u.%02u]:%s: %s\n", minutes, seconds, hundredths, " ", text);
    std::fclose(file);
}

void ResetGameplayLogClock()
{
    Clock() = LogClock{};
}
