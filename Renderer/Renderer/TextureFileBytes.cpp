// Until the archive file layer is available this reads the path from the
// working folder; the readers above it only ever see the bytes.
#include "Renderer/Renderer/TextureFileBytes.h"

#include "Framework/Log.h"
#include "Renderer/Renderer/TextureType.h"

#include <fstream>

namespace Vela {

// Accepts only sides from 1 to kMaxTextureSide on both axes. A zero or oversized side is logged
// under the caller's `kind` and answers false, so 0 x 64 fails just as an oversized width does.
bool CheckTextureFileSize(const char* kind, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t largest = std::uint32_t(kMaxTextureSide);
    if (width != 0 && height != 0 && width <= largest && height <= largest)
        return true;
    LOG_ERROR("%s size %u x %u is outside 1..%d", kind, width, height, kMaxTextureSide);
    return false;
}

// Reads the whole file into `bytes`. The vector is cleared first and again after a short read, so
// every false return leaves it empty.
bool LoadTextureFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A file that cannot be opened is logged only at debug level, while the failures that
        // follow are logged as errors.
        LOG_DEBUG("cannot open texture file '%s'", path.c_str());
        return false;
    }
    file.seekg(0, std::ios::end);
    // The length is taken by seeking to the end, and a failed tellg answers a negative value.
    const std::streamoff length = file.tellg();
    if (length < 0) {
        LOG_ERROR("cannot measure texture file '%s'", path.c_str());
        return false;
    }
    // The cap is checked before the resize, so an oversized file never allocates its size.
    if (std::uint64_t(length) > kMaxTextureFileBytes) {
        LOG_ERROR("texture file '%s' is too large (%lld bytes)", path.c_str(), static_cast<long long>(length));
        return false;
    }
    // The stream is rewound after the measuring seek, so the read starts at the first byte.
    file.seekg(0, std::ios::beg);
    bytes.resize(std::size_t(length));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), length)) {
        LOG_ERROR("short read of texture file '%s'", path.c_str());
        bytes.clear();
        return false;
    }
    return true;
}

// Hands the loaded bytes to `parse`; they live only for this call. A failed load has already been
// logged by the loader, so only a refusal by `parse` is logged here, with `kind`.
bool ParseTextureFile(const std::string& path, const char* kind,
                      const std::function<bool(const std::uint8_t*, std::size_t)>& parse)
{
    std::vector<std::uint8_t> bytes;
    if (!LoadTextureFileBytes(path, bytes))
        return false;
    if (parse(bytes.data(), bytes.size()))
        return true;
    LOG_ERROR("cannot use %s texture '%s'", kind, path.c_str());
    return false;
}

} // namespace Vela
