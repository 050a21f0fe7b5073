/*
 * Writes each log line to standard error with the time since the console was created, holding a
 * lock so that lines from different threads don't interleave. GetConsole makes the one console on
 * first use under its own mutex, and ShowConsole only sets the kept flag.
 */
#include "Base/Console.h"

#include "Base/Log.h"
#include "Base/Text/TextEncoding.h"

#include <cstdio>
#include <mutex>

namespace Vela {

Console::Console(uint64_t startTime)
    : mStartTime(startTime)
{
}

void Console::Append(int level, uint64_t time, const std::wstring& text)
{
    // The cut is in wide characters and comes before conversion, so a 2000-character text keeps
    // its first 1023.
    const std::size_t length = text.size() < kMaxText ? text.size() : kMaxText;
    const std::string narrow = WideToUtf8(text.data(), length);
    // A time earlier than the start counts as zero instead of wrapping the unsigned subtraction.
    const LogElapsed elapsed = SplitLogElapsed(time >= mStartTime ? time - mStartTime : 0);
    std::lock_guard<CriticalSection> hold(mSection);
    std::fprintf(stderr, "[%3u:%02u.%02u]:%s: %s\n", elapsed.minutes, elapsed.seconds, elapsed.hundredths,
                 LogLevelLetter(level), narrow.c_str());
}

void Console::Show(bool show)
{
    std::lock_guard<CriticalSection> hold(mSection);
    mShow = show;
}

std::shared_ptr<Console> GetConsole()
{
    struct Holder {
        std::mutex mCreation;
        std::shared_ptr<Console> mConsole;
    };
    // Never destroyed: lines logged from other objects' destructors at exit
    // still find the console.
    static Holder* const holder = std::make_unique<Holder>().release();
    std::lock_guard<std::mutex> hold(holder->mCreation);
    if (!holder->mConsole)
        holder->mConsole = std::make_shared<Console>(LogClock());
    return holder->mConsole;
}

void ShowConsole(bool show)
{
    const std::shared_ptr<Console> console = GetConsole();
    if (console && console->IsShown() != show)
        console->Show(show);
}

} // namespace Vela
