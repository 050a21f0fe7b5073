/*
 * Checks header sizes against the texture side limit, and reads a whole file into a local buffer
 * that lives only while parse runs.
 */
#include "Renderer/ImageFiles/TextureFileBytes.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/TextureType.h"

#include <vector>

namespace Vela {

bool CheckTextureFileSize(const char* kind, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t largest = std::uint32_t(kMaxTextureSide);
    // A zero side is refused, and so is one over kMaxTextureSide.
    if (width != 0 && height != 0 && width <= largest && height <= largest)
        return true;
    LOG_ERROR("%s size %u x %u is outside 1..%d", kind, width, height, kMaxTextureSide);
    return false;
}

bool ParseTextureFile(const std::string& path, const char* kind,
                      const std::function<bool(const std::uint8_t*, std::size_t)>& parse)
{
    std::vector<std::uint8_t> bytes;
    // A read failure returns without the parse-failure log below.
    if (!ImageLib::ReadFileBytes(path, bytes))
        return false;
    if (parse(bytes.data(), bytes.size()))
        return true;
    LOG_ERROR("cannot use %s texture '%s'", kind, path.c_str());
    return false;
}

} // namespace Vela
