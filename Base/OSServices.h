// The framework's way to the operating system: time, screen size, clipboard,
// message boxes, the language of the installed archives and the locale
// (OSServices, implemented by WinServices over the platform layer), and the
// free helpers for folders, the executable, the shell and message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vela {

class OSServices {
public:
    virtual ~OSServices() = default;

    // Timer resolution of 1 ms for the run; every Begin is matched by an End.
    virtual void BeginTimerPeriod() = 0;
    virtual void EndTimerPeriod() = 0;
    // Millisecond clock, 32 bits, wraps: compare by unsigned difference.
    virtual std::uint32_t GetTimeMs() = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    // Empty when the clipboard holds no text or cannot be reached.
    virtual std::wstring GetClipboardText() = 0;
    // The text is UTF-8; answers whether the clipboard took it.
    virtual bool SetClipboardText(const std::string& text) = 0;
    // A modal box captioned "2D Game Message" with one OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Offered every log line; nothing to do on this platform.
    virtual void LogToPlatform(const std::string& text) = 0;
    virtual bool HasPlatformCapability() = 0;
    // Language code of the installed language archive ("en" when none).
    virtual std::string FindLanguagePak() = 0;
    virtual std::vector<std::string> GetLanguagePaks() = 0;
    virtual std::string GetLanguage() = 0;
    virtual void SetLanguage(const std::string& code) = 0;
    // The name of the locale the user's environment selects for character
    // classes, read once; the process's own locale stays as it is.
    virtual std::string GetLocaleName() = 0;
    // A question with two buttons; onFirst runs when the player chooses the
    // first one. The desktop has no such question: it shows nothing and
    // releases onFirst without running it.
    virtual void AskQuestion(const std::wstring& title, const std::wstring& message, const std::wstring& firstButton,
                             const std::wstring& secondButton, std::function<void()> onFirst) = 0;
};

// The language code among the "Game_<code>.pak" archives of a folder, taken in
// name order: the first code other than "en" and "eng" wins, else "en". The
// code is the text between the last "_" before the last "." and that ".".
std::string FindLanguagePakIn(const std::string& folder);

// The user's data folder ($XDG_DATA_HOME or ~/.local/share), no trailing
// separator; empty when unknown.
std::string GetSpecialFolder();
// The per-user folder "<data>/<company>/<product>/" (trailing separator),
// created owner-only; empty when it cannot be made private (logged).
std::string MakeUserFolder(const std::string& company, const std::string& product);
// File name of the executable without folder and extension.
std::wstring GetModuleBaseName();
// Folder of the executable without a trailing separator.
std::wstring GetModuleDir();
// Opens an http, https or mailto address with the desktop's program; other
// addresses are refused. True when the program could be started.
bool OpenWithShell(const std::string& address);
// Opens a mail draft "mailto:?subject=...&body=..."; $(NAME) references in
// both texts are expanded from the string table, then URL-encoded.
void OpenMailDraft(const std::string& subject, const std::string& body);
void SleepMs(std::uint32_t milliseconds);
// No owner window; answers the pressed button (IDOK, IDCANCEL, IDYES, IDNO).
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style);
bool SetWorkingFolder(const std::string& path);
std::string GetWorkingFolder();
// Makes the executable's folder the working folder, where the game's archives
// and "game.ini" lie whatever folder the program was started from; logged and
// false when that fails.
bool EnterProgramFolder();
bool CreateFolder(const std::string& path);
bool DeleteFile(const std::string& path);

} // namespace Vela
