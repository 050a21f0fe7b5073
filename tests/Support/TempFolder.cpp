/*
 * Creates a uniquely named folder under the system temporary folder and, on destruction, gives
 * owner rights back to every subfolder before removing the whole tree.
 */
#include "Support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

TTempFolder::TTempFolder()
{
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern string itself becomes the new
    // folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    mPath = pattern;
}

TTempFolder::~TTempFolder()
{
    // Every error is collected here and ignored, so the destructor never throws.
    std::error_code ignored;
    // Tests may have taken rights away; give them back so the folder can go.
    for (auto it = std::filesystem::recursive_directory_iterator(mPath, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(mPath, ignored);
}

std::filesystem::path TTempFolder::Touch(const std::string& relative) const
{
    const std::filesystem::path file = mPath / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file).put('\n');
    return file;
}
