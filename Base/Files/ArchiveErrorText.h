// The reason an archive read or write failed, for logs and error texts.
#pragma once

#include <exception>
#include <string>

namespace Vela {

// The exception's text. The archive library appends the text of whatever
// errno holds to its stream errors, which has nothing to do with the archive
// (often an earlier, harmless failure elsewhere): those keep only the
// archive's own words.
std::string ArchiveErrorText(const std::exception& error);

} // namespace Vela
