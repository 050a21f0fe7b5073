/*
 * Leaves any exception's text alone, except the archive library's stream errors, which it cuts at
 * the first hyphen.
 */
#include "Base/Files/ArchiveErrorText.h"

#include <boost/archive/archive_exception.hpp>

namespace Vela {

std::string ArchiveErrorText(const std::exception& error)
{
    const std::string text = error.what();
    const auto* archiveError = dynamic_cast<const boost::archive::archive_exception*>(&error);
    if (!archiveError || (archiveError->code != boost::archive::archive_exception::input_stream_error &&
                          archiveError->code != boost::archive::archive_exception::output_stream_error))
        return text;
    // With no hyphen, find gives npos and the whole text is kept.
    return text.substr(0, text.find('-'));
}

} // namespace Vela
