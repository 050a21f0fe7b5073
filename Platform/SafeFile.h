// Saving files so that a failure never costs the previous contents, and keeping
// unreadable files out of the way instead of deleting them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace Vela {

// Checks a written temporary file (by its path) before it replaces the old one;
// false, with the reason in the error text, keeps the old file.
using WrittenFileCheck = std::function<bool(const std::string& writtenPath, std::string& error)>;

// Writes the bytes to a temporary file in the same folder, flushes it to disk,
// runs the check on it when one is given, and renames it over the path. On
// failure the old file is left as it was, false is returned and the reason is
// put in the error text (the caller logs it).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         const WrittenFileCheck& check = nullptr);

// Test hook for crash tests: the count-th replace made by WriteFileAtomically
// from now on (1 = the next) kills the process with SIGKILL in its place, as
// a crash there would: the new file complete beside the old one, which stays.
// 0, the default, switches it off.
void KillAtFileReplace(int count);

// Renames the file to path + ".damaged" (or ".damaged-2", "-3"... when that name is
// taken) and answers the new path; empty, with the reason in the error text, when
// the file could not be moved.
std::string SetFileAside(const std::string& path, std::string& error);

enum class RegularFileRead { Ok, Missing, Refused, Failed };

// Reads a whole file of at most maxBytes. Only a regular file is read: the
// final name is never followed as a link (a link is refused, saying so), and a
// FIFO or device is refused without waiting for a writer. Refused (not a regular file, or too large)
// and Failed give the reason in the error text; Missing gives none.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error);

// Opens a per-user file for reading and writing, owner-only (0600), never
// through a link: a link, FIFO or other non-regular file in its place is
// removed first, so that nothing planted there is written through. truncate:
// the file starts empty; otherwise its contents are kept. Null, with the
// reason in the error text, when it cannot be opened.
std::FILE* OpenPrivateFile(const std::string& path, bool truncate, std::string& error);

// The size of an open file; -1 when it cannot be told or when the file's last
// name was removed (writes would then reach no file).
long long LinkedFileSize(std::FILE* file);

// Writes the bytes at the offset of the open file in one call, past the
// stream's buffer (the stream must hold no buffered output). False when not
// all of them were written.
bool WriteFileAt(std::FILE* file, const std::string& bytes, long long offset);

// Removes the temporary files that saves interrupted by a crash or a kill left
// beside the files of the folder: names "<file><suffix>.XXXXXX" (six
// characters of the temporary-name pattern). Answers how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& suffix);

} // namespace Vela
