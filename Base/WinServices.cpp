#include "Base/WinServices.h"

#include "Base/Log.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/Clipboard.h"
#include "Platform/Clock.h"
#include "Platform/Display.h"
#include "Platform/Folders.h"
#include "Platform/MessageBox.h"
#include "Platform/PlatformLog.h"

#include <cstdlib>

namespace Vela {

namespace {

constexpr std::uint32_t kTimerPeriodMs = 1;
const char* const kMessageCaption = "2D Game Message";

// The locale the user's environment selects for character classes, by the
// POSIX rules: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty; "C" when none is. It is read from the environment and not by
// selecting the user's locale, since the process locale is shared with the
// loader, decoder and audio threads and switching it while they run is unsafe.
std::string UserLocaleFromEnvironment()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value != '\0')
            return value;
    }
    return "C";
}

void ForwardPlatformLog(const char* file, int line, const char* function, int level, const char* text)
{
    LogMessage(file, line, function, level, "%s", text);
}

} // namespace

WinServices::WinServices()
{
    Platform::SetPlatformLogSink(ForwardPlatformLog);
}

WinServices::~WinServices()
{
    Platform::SetPlatformLogSink({});
}

void WinServices::BeginTimerPeriod()
{
    Platform::BeginTimerPeriod(kTimerPeriodMs);
}

void WinServices::EndTimerPeriod()
{
    Platform::EndTimerPeriod(kTimerPeriodMs);
}

std::uint32_t WinServices::GetTimeMs()
{
    return Platform::GetTimeMs();
}

int WinServices::GetScreenWidth()
{
    return Platform::GetScreenWidth();
}

int WinServices::GetScreenHeight()
{
    return Platform::GetScreenHeight();
}

std::wstring WinServices::GetClipboardText()
{
    return Utf8ToWide(Platform::GetClipboardText());
}

bool WinServices::SetClipboardText(const std::string& text)
{
    // The text is UTF-8 already, not a legacy code page; the round trip through
    // wide text hands the clipboard well-formed UTF-8 whatever the input held.
    return Platform::SetClipboardText(WideToUtf8(Utf8ToWide(text)));
}

void WinServices::ShowMessage(const std::string& text)
{
    Platform::ShowMessageBox(mWindow, text, kMessageCaption, Platform::MB_OK);
}

void WinServices::LogToPlatform(const std::string&)
{
}

void WinServices::AskQuestion(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                              std::function<void()>)
{
}

bool WinServices::HasPlatformCapability()
{
    return false;
}

std::string WinServices::FindLanguagePak()
{
    static std::once_flag once;
    static std::string code;
    std::call_once(once, [] { code = FindLanguagePakIn(Platform::GetWorkingFolder()); });
    return code;
}

std::vector<std::string> WinServices::GetLanguagePaks()
{
    return {FindLanguagePak()};
}

std::string WinServices::GetLanguage()
{
    return mLanguage;
}

void WinServices::SetLanguage(const std::string& code)
{
    mLanguage = code;
}

std::string WinServices::GetLocaleName()
{
    std::call_once(mLocaleRead, [this] { mLocaleName = UserLocaleFromEnvironment(); });
    return mLocaleName;
}

std::shared_ptr<WinServices> ToWinServices(const std::shared_ptr<OSServices>& services)
{
    return std::dynamic_pointer_cast<WinServices>(services);
}

} // namespace Vela
