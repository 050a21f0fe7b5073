/*
 * Implements the free helpers of the OS interface, mostly by forwarding to the platform layer.
 * FindLanguagePakIn lists a folder, keeps the names shaped "Game_*.pak", sorts them and takes the
 * first code that is not English. OpenMailDraft expands variables, URL-encodes the result and
 * hands the address to the shell. EnterProgramFolder joins the executable's folder to
 * SetWorkingFolder.
 */
#include "Base/OSServices.h"

#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"
#include "Base/Text/VariableExpansion.h"
#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "Platform/MessageBox.h"
#include "Platform/Shell.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vela {

namespace {

// "Game_de.pak" -> "de"; empty when the name has no code.
std::string CodeOfArchive(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    // Searching backward from the dot finds the underscore before the extension. For "Game_de.pak"
    // the dot is at 7 and the underscore at 4, so the code is substr(5, 2), "de". For "Game_.pak"
    // the code is empty.
    const std::size_t underscore = name.rfind('_', dot);
    if (underscore == std::string::npos)
        return {};
    return name.substr(underscore + 1, dot - underscore - 1);
}

bool IsLanguageArchive(const std::string& name)
{
    const std::string prefix = "Game_";
    const std::string suffix = ".pak";
    // The length check comes first, so the suffix compare never starts before the beginning of the
    // name. "Game_.pak" itself passes this test.
    return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0
           && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string FindLanguagePakIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads stop the listing at the first failure without throwing, and the
    // names found before it are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsLanguageArchive(name))
            names.push_back(name);
    }
    if (error)
        LOG_WARNING("language archives in %s not listed: %s", folder.c_str(), error.message().c_str());
    // Name order, so that the answer does not depend on the file system.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const std::string code = CodeOfArchive(name);
        // With "Game_en.pak" and "Game_fr.pak" present, "en" is skipped and "fr" is returned.
        if (!code.empty() && code != "en" && code != "eng")
            return code;
    }
    return "en";
}

std::string GetSpecialFolder()
{
    return Platform::GetUserDataFolder();
}

std::string MakeUserFolder(const std::string& company, const std::string& product)
{
    const std::string folder = Platform::GetPrefFolder(company, product);
    // The empty path is logged but still returned, so callers must check for it.
    if (folder.empty())
        LOG_ERROR("per-user folder for %s/%s could not be made", company.c_str(), product.c_str());
    return folder;
}

std::wstring GetModuleBaseName()
{
    return GetFileNameW(Utf8ToWide(Platform::GetExecutablePath()), true);
}

std::wstring GetModuleDir()
{
    return GetFileDirW(Utf8ToWide(Platform::GetExecutablePath()));
}

bool OpenWithShell(const std::string& address)
{
    return Platform::OpenWithShell(address);
}

void OpenMailDraft(const std::string& subject, const std::string& body)
{
    // Variables are expanded before encoding, so characters coming from the expanded values are
    // URL-encoded too.
    const std::string address = "mailto:?subject=" + UrlEncode(ExpandVariables(subject))
                                + "&body=" + UrlEncode(ExpandVariables(body));
    // The shell's answer is dropped, so the caller never learns whether the draft opened.
    Platform::OpenWithShell(address);
}

void SleepMs(std::uint32_t milliseconds)
{
    Platform::SleepMs(milliseconds);
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    // A null owner shows the box without a parent window.
    return Platform::ShowMessageBox(nullptr, text, caption, style);
}

bool SetWorkingFolder(const std::string& path)
{
    return Platform::SetWorkingFolder(path);
}

bool EnterProgramFolder()
{
    const std::wstring programFolder = GetModuleDir();
    // The short-circuit keeps an empty folder from ever reaching SetWorkingFolder.
    if (programFolder.empty() || !SetWorkingFolder(WideToUtf8(programFolder))) {
        LOG_WARNING("cannot make the program's folder the working folder");
        return false;
    }
    return true;
}

std::string GetWorkingFolder()
{
    return Platform::GetWorkingFolder();
}

bool CreateFolder(const std::string& path)
{
    return Platform::MakeFolder(path);
}

bool DeleteFile(const std::string& path)
{
    return Platform::DeleteFile(path);
}

} // namespace Vela
