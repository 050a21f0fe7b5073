// The OS services of this system, on the platform layer. Holds the main window
// (owner of message boxes and the clipboard, reached by the sound device) and
// the current language code. Creating it routes the platform layer's
// diagnostics into the framework log.
#pragma once

#include "Base/OSServices.h"
#include "Platform/Messages.h"

#include <memory>
#include <mutex>
#include <string>

namespace Vela {

class WinServices : public OSServices {
public:
    WinServices();
    ~WinServices() override;

    void BeginTimerPeriod() override;
    void EndTimerPeriod() override;
    std::uint32_t GetTimeMs() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    std::wstring GetClipboardText() override;
    bool SetClipboardText(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void LogToPlatform(const std::string& text) override;
    bool HasPlatformCapability() override;
    std::string FindLanguagePak() override;
    std::vector<std::string> GetLanguagePaks() override;
    std::string GetLanguage() override;
    void SetLanguage(const std::string& code) override;
    std::string GetLocaleName() override;
    void AskQuestion(const std::wstring& title, const std::wstring& message, const std::wstring& firstButton,
                     const std::wstring& secondButton, std::function<void()> onFirst) override;

    void SetWindowHandle(Platform::HWND window) { mWindow = window; }
    Platform::HWND GetWindowHandle() const { return mWindow; }

private:
    Platform::HWND mWindow = nullptr;
    std::string mLanguage;
    std::once_flag mLocaleRead;
    std::string mLocaleName;
};

// The registry's OS services as WinServices, or empty when they are another kind.
std::shared_ptr<WinServices> ToWinServices(const std::shared_ptr<OSServices>& services);

} // namespace Vela
