/*
 * Formats each line into a 2048-byte buffer, where vsnprintf cuts longer text, and hands it to the
 * installed sink; with none set, the line goes to stderr tagged D, I, W or E by level.
 */
#include "Platform/PlatformLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

std::mutex gSinkLock;
PlatformLogSink gSink;

} // namespace

void SetPlatformLogSink(PlatformLogSink sink)
{
    std::lock_guard<std::mutex> guard(gSinkLock);
    gSink = std::move(sink);
}

void PlatformLog(const char* file, int line, const char* function, int level, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    PlatformLogSink sink;
    {
        std::lock_guard<std::mutex> guard(gSinkLock);
        // The sink is copied under the lock and called outside it, so a sink that logs or replaces
        // the sink cannot deadlock on gSinkLock.
        sink = gSink;
    }
    if (sink) {
        sink(file, line, function, level, text);
        return;
    }
    static const char kLetters[] = "DIWE";
    const char letter = level >= 0 && level <= 3 ? kLetters[level] : ' ';
    std::fprintf(stderr, "[%s:%d][%s]:%c: %s\n", file, line, function, letter, text);
}

} // namespace Platform
