// The single entry point for diagnostic lines. Every subsystem logs through the
// LOG_* macros, which pass the source position and a printf-style text.
#pragma once

namespace Vela {

enum LogLevel { LogDebug = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

void LogMessage(const char* file, int line, const char* function, int level, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

} // namespace Vela

#define LOG_DEBUG(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogDebug, __VA_ARGS__)
#define LOG_INFO(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogInfo, __VA_ARGS__)
#define LOG_WARNING(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogWarning, __VA_ARGS__)
#define LOG_ERROR(...) ::Vela::LogMessage(__FILE__, __LINE__, __FUNCTION__, ::Vela::LogError, __VA_ARGS__)
