// First form of the log: lines go to standard error until the log files exist.
#include "Framework/Log.h"

#include <cstdarg>
#include <cstdio>

namespace Vela {

void LogMessage(const char* file, int line, const char* function, int level, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static const char kLetters[] = "DIWE";
    const char letter = level >= 0 && level <= 3 ? kLetters[level] : ' ';
    std::fprintf(stderr, "[%s:%d][%s]:%c: %s\n", file, line, function, letter, text);
}

} // namespace Vela
