// Diagnostics of the platform layer. The platform sits below the framework, so
// it cannot call the framework's log directly; the framework installs its log
// as the sink when its OS services start (until then lines go to stderr).
#pragma once

#include <functional>

namespace Platform {

enum PlatformLogLevel { PlatformLogDebug = 0, PlatformLogInfo = 1, PlatformLogWarning = 2, PlatformLogError = 3 };

using PlatformLogSink = std::function<void(const char* file, int line, const char* function, int level, const char* text)>;

// An empty sink restores the standard-error default.
void SetPlatformLogSink(PlatformLogSink sink);

void PlatformLog(const char* file, int line, const char* function, int level, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

} // namespace Platform

#define PLATFORM_LOG_DEBUG(...) ::Platform::PlatformLog(__FILE__, __LINE__, __FUNCTION__, ::Platform::PlatformLogDebug, __VA_ARGS__)
#define PLATFORM_LOG_INFO(...) ::Platform::PlatformLog(__FILE__, __LINE__, __FUNCTION__, ::Platform::PlatformLogInfo, __VA_ARGS__)
#define PLATFORM_LOG_WARNING(...) ::Platform::PlatformLog(__FILE__, __LINE__, __FUNCTION__, ::Platform::PlatformLogWarning, __VA_ARGS__)
#define PLATFORM_LOG_ERROR(...) ::Platform::PlatformLog(__FILE__, __LINE__, __FUNCTION__, ::Platform::PlatformLogError, __VA_ARGS__)
