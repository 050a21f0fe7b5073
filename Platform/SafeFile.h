// Saving files so that a failure never costs the previous contents, and keeping
// unreadable files out of the way instead of deleting them.
#pragma once

#include <string>

namespace Vela {

// Writes the bytes to a temporary file in the same folder, flushes it to disk and
// renames it over the path. On failure the old file is left as it was, false is
// returned and the reason is put in the error text (the caller logs it).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Renames the file to path + ".damaged" (or ".damaged-2", "-3"... when that name is
// taken) and answers the new path; empty, with the reason in the error text, when
// the file could not be moved.
std::string SetFileAside(const std::string& path, std::string& error);

} // namespace Vela
