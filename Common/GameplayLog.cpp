/*
 * Appends timestamped lines to a log file in the app data folder, opening and closing the file for
 * each line. GameplayLog formats printf-style text and passes it to AppendGameplayLogLine. Times
 * count from the first line written since start or since ResetGameplayLogClock, through one
 * function-local clock that all calls share.
 */
#include "Common/GameplayLog.h"

#include "Framework/Paths.h"
#include "Framework/TextEncoding.h"
#include "Platform/Clock.h"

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
    // vsnprintf cuts longer text to kGameplayLogMaxText bytes plus the terminator, so overlong
    // text is shortened, not dropped.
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
    // Unsigned subtraction keeps elapsed right across one wrap of the millisecond counter; e.g.
    // 125430 ms gives minutes 2, seconds 5, hundredths 43, printed as "[  2:05.43]".
    const std::uint32_t elapsed = now - clock.base;
    const unsigned minutes = elapsed / 60000u;
    const unsigned seconds = (elapsed / 1000u) % 60u;
    const unsigned hundredths = (elapsed / 10u) % 100u;
    const std::string path = Vela::WideToUtf8(Vela::GetAppDataFolder()) + kGameplayLogName;
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
        return;
    std::fprintf(file, "[%3u:%02u.%02u]:%s: %s\n", minutes, seconds, hundredths, " ", text);
    std::fclose(file);
}

void ResetGameplayLogClock()
{
    Clock() = LogClock{};
}
