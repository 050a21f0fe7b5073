// Path helpers. Data paths inside the archives are combined and compared here
// in the program's own form: CombinePath gives backslashes, and the file layer
// accepts either separator in any letter case. Paths of real files on this
// system (the per-user folder, the current directory) use '/'.
#pragma once

#include <string>

namespace Vela {

// Joins base and path and collapses ".", ".." and doubled separators; the
// result uses backslashes. An absolute path (starting with a separator, or a
// drive letter) comes back unchanged; an empty path gives an empty result.
std::wstring CombinePathW(const std::wstring& path, const std::wstring& base);
std::string CombinePath(const std::string& path, const std::string& base);

// CombinePathW of the path and the current directory.
std::wstring MakeAbsolutePath(const std::wstring& path);
// The current directory; empty when it cannot be read.
std::wstring GetCurrentDir();

// The path relative to the base folder (which ends with a separator), in the
// form ".\..\music\x.ogg". No common beginning gives an empty result.
std::wstring GetRelativePath(const std::wstring& base, const std::wstring& path);

// Removes "." segments and a segment followed by "..", when the path holds
// "./" or ".\"; segments are trimmed of blanks and rejoined with '\'.
void NormalizePath(std::string& path);

// Equal ignoring A-Z letter case and every separator: a/b, A\B\ and ab match.
bool PathsEqual(const std::string& a, const std::string& b);

// The part after the last '/' or '\'; with withoutExtension, up to its last '.'.
std::string GetFileName(const std::string& path, bool withoutExtension = false);
std::wstring GetFileNameW(const std::wstring& path, bool withoutExtension = false);

// Up to the last '.', unless that dot starts the path or follows another dot.
std::string RemoveExtension(const std::string& path);

// Up to the last separator, which is kept with keepSeparator; empty without one.
std::string GetFileDir(const std::string& path, bool keepSeparator = false);
std::wstring GetFileDirW(const std::wstring& path, bool keepSeparator = false);

std::string RemoveTrailingSlash(const std::string& path);
std::wstring RemoveTrailingSlashW(const std::wstring& path);
// The folder followed by '/'; an empty folder (the current one) stays empty.
std::string WithTrailingSlash(const std::string& folder);

// Creates every folder along the path ('/' and '\' both separate), then the
// whole path. Folders it creates are for this user only; failures (already
// there, no access) are ignored.
void MkDirRecursive(const std::wstring& path);

// The per-user data folder, empty until set at start-up. Set adds a final '/'
// unless the path is empty or already ends with a separator.
void SetAppDataFolder(const std::wstring& path);
std::wstring GetAppDataFolder();

} // namespace Vela
