/*
 * Splits, joins and compares paths as plain strings, taking '/' and '\' both as separators; only
 * the current-directory and folder-creating functions touch the real file system. The narrow and
 * wide name helpers share one template each, while CombinePath runs through CombinePathW by way of
 * UTF-8. The per-user folder is one global string that is read and written only under
 * gAppDataMutex.
 */
#include "Base/Files/Paths.h"

#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace Vela {

namespace {

template <typename Char>
bool IsSeparator(Char c)
{
    return c == Char('/') || c == Char('\\');
}

template <typename Char>
std::size_t FindLastSeparator(const std::basic_string<Char>& path)
{
    // The zero ends the set, as find_last_of reads the array as a string.
    const Char separators[] = {Char('/'), Char('\\'), Char(0)};
    return path.find_last_of(separators);
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes where the replacement went in, so runs collapse too: "a///b" becomes
    // "a//b", then "a/b".
    for (std::size_t pos = text.find(from); pos != std::wstring::npos; pos = text.find(from, pos))
        text.replace(pos, from.size(), to);
}

// Each "/../" goes together with the segment before it; the collapsing stops
// at the first one with no '/' before its segment.
void CollapseParentSegments(std::wstring& path)
{
    for (std::size_t pos = path.find(L"/../"); pos != std::wstring::npos; pos = path.find(L"/../")) {
        if (pos == 0)
            return;
        const std::size_t segmentStart = path.rfind(L'/', pos - 1);
        if (segmentStart == std::wstring::npos)
            return;
        // Removes the separator before the segment through the "..", but not the '/' after it:
        // "a/b/../c" has pos 3 and segmentStart 1, so "/b/.." goes and "a/c" remains.
        path.erase(segmentStart, pos + 3 - segmentStart);
    }
}

template <typename Char>
std::basic_string<Char> GetFileNameT(const std::basic_string<Char>& path, bool withoutExtension)
{
    const std::size_t sep = FindLastSeparator(path);
    std::basic_string<Char> name = sep == std::basic_string<Char>::npos ? path : path.substr(sep + 1);
    if (withoutExtension) {
        // Cuts at the last dot of the name: "ui/a.b.png" gives "a.b", and ".ini" gives an empty
        // name.
        const std::size_t dot = name.rfind(Char('.'));
        if (dot != std::basic_string<Char>::npos)
            name.erase(dot);
    }
    return name;
}

template <typename Char>
std::basic_string<Char> GetFileDirT(const std::basic_string<Char>& path, bool keepSeparator)
{
    const std::size_t sep = FindLastSeparator(path);
    if (sep == std::basic_string<Char>::npos)
        return std::basic_string<Char>();
    return path.substr(0, keepSeparator ? sep + 1 : sep);
}

template <typename Char>
std::basic_string<Char> RemoveTrailingSlashT(const std::basic_string<Char>& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

void MakeFolder(const std::string& utf8)
{
    if (utf8.empty())
        return;
    std::error_code ec;
    // Permissions are set only on a folder this call made; errors, such as an existing folder,
    // land in ec and are dropped.
    if (std::filesystem::create_directory(utf8, ec))
        std::filesystem::permissions(utf8, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     ec);
}

std::mutex gAppDataMutex;
std::wstring gAppDataFolder;

} // namespace

std::wstring CombinePathW(const std::wstring& path, const std::wstring& base)
{
    if (path.empty())
        return std::wstring();
    // Such a path keeps its own separators; a path of one character is never taken as absolute.
    if (path.size() >= 2 && (IsSeparator(path[0]) || path[1] == L':'))
        return path;
    std::wstring joined = base + L"/" + path;
    for (wchar_t& c : joined)
        if (c == L'\\')
            c = L'/';
    // A base that ends with a separator gives a doubled one at the join.
    ReplaceAll(joined, L"//", L"/");
    ReplaceAll(joined, L"/./", L"/");
    CollapseParentSegments(joined);
    for (wchar_t& c : joined)
        if (c == L'/')
            c = L'\\';
    return joined;
}

std::string CombinePath(const std::string& path, const std::string& base)
{
    return WideToUtf8(CombinePathW(Utf8ToWide(path), Utf8ToWide(base)));
}

std::wstring GetCurrentDir()
{
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec)
        return std::wstring();
    return Utf8ToWide(current.string());
}

std::wstring MakeAbsolutePath(const std::wstring& path) { return CombinePathW(path, GetCurrentDir()); }

std::wstring GetRelativePath(const std::wstring& base, const std::wstring& path)
{
    std::size_t common = 0;
    while (common < base.size() && common < path.size() &&
           AsciiToLower(base[common]) == AsciiToLower(path[common]))
        ++common;
    if (common == 0)
        return std::wstring();
    // Back to the last separator of the path within the common part; without
    // one, the whole path is the tail and the whole base counts.
    std::size_t tailStart = 0;
    // Example: base "C:\game\data\" and path "C:\game\music\x.ogg" match for 8 characters; path[7]
    // is '\', so the tail is "music\x.ogg".
    for (std::size_t i = common; i > 0; --i)
        if (IsSeparator(path[i - 1])) {
            tailStart = i;
            break;
        }
    std::wstring result = path.substr(tailStart);
    bool previousWasSeparator = false;
    // Each run of separators in the rest of the base adds one "..\", so the base's last folder
    // counts only when a separator follows it; above, "data\" gives ".\..\music\x.ogg".
    for (std::size_t i = tailStart; i < base.size(); ++i) {
        const bool separator = IsSeparator(base[i]);
        if (separator && !previousWasSeparator)
            result.insert(0, L"..\\");
        previousWasSeparator = separator;
    }
    return L".\\" + result;
}

void NormalizePath(std::string& path)
{
    // A path without "./" or ".\" is returned as it is, separators included.
    if (path.find("./") == std::string::npos && path.find(".\\") == std::string::npos)
        return;
    std::vector<std::string> segments;
    SplitString(path, segments, "\\/", true);
    std::vector<std::string> kept;
    for (const std::string& segment : segments) {
        if (segment == ".")
            continue;
        // A ".." with nothing kept before it, or following another kept "..", stays: "a/b/../c"
        // gives "a\c", while "../../x" keeps both.
        if (segment == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
            continue;
        }
        kept.push_back(segment);
    }
    path.clear();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            path += '\\';
        path += kept[i];
    }
}

bool PathsEqual(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        // Runs of separators are skipped on both sides before each comparison, so trailing ones do
        // not count: "a/" equals "a".
        while (i < a.size() && IsSeparator(a[i]))
            ++i;
        while (j < b.size() && IsSeparator(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (AsciiToLower(a[i]) != AsciiToLower(b[j]))
            return false;
        ++i;
        ++j;
    }
}

std::string GetFileName(const std::string& path, bool withoutExtension) { return GetFileNameT(path, withoutExtension); }
std::wstring GetFileNameW(const std::wstring& path, bool withoutExtension)
{
    return GetFileNameT(path, withoutExtension);
}

std::string RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // Such a dot is kept, so ".hidden" and "x.." come back whole.
    if (dot == std::string::npos || dot == 0 || path[dot - 1] == '.')
        return path;
    return path.substr(0, dot);
}

std::string GetFileDir(const std::string& path, bool keepSeparator) { return GetFileDirT(path, keepSeparator); }
std::wstring GetFileDirW(const std::wstring& path, bool keepSeparator) { return GetFileDirT(path, keepSeparator); }

std::string RemoveTrailingSlash(const std::string& path) { return RemoveTrailingSlashT(path); }
std::wstring RemoveTrailingSlashW(const std::wstring& path) { return RemoveTrailingSlashT(path); }
std::string WithTrailingSlash(const std::string& folder) { return folder.empty() ? folder : folder + "/"; }

void MkDirRecursive(const std::wstring& path)
{
    std::string native = WideToUtf8(path);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    // Each '/' ends a prefix that is made in turn; a leading '/' gives an empty prefix, which
    // MakeFolder skips.
    for (std::size_t pos = native.find('/'); pos != std::string::npos; pos = native.find('/', pos + 1))
        MakeFolder(native.substr(0, pos));
    MakeFolder(native);
}

void SetAppDataFolder(const std::wstring& path)
{
    std::wstring folder = path;
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += L'/';
    // The copy with its '/' is made outside the lock; only the store holds it.
    std::lock_guard<std::mutex> lock(gAppDataMutex);
    gAppDataFolder = folder;
}

std::wstring GetAppDataFolder()
{
    std::lock_guard<std::mutex> lock(gAppDataMutex);
    // Returns a copy taken under the lock, so the caller never reads the string while
    // SetAppDataFolder replaces it.
    return gAppDataFolder;
}

} // namespace Vela
