// Feeds arbitrary bytes to the ".dds" reader and decodes what it accepts,
// reading back a rectangle chosen by the header's reserved bytes.
#include "Renderer/ImageFiles/DdsFile.h"
#include "Renderer/ImageFiles/DxtDecoder.h"
#include "Renderer/TextureType.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Vela::DdsFile file;
    if (!Vela::ReadDds(data, size, file))
        return 0;
    const std::vector<std::uint8_t>& level = file.mLevels[0];
    const bool dxt = Vela::IsDxtType(file.mType);
    const int pitch = dxt ? (file.mWidth + 3) / 4 * int(Vela::DxtBlockBytes(file.mType)) : file.mWidth * 4;
    std::vector<std::uint32_t> pixels;
    Vela::DecodeDxtImage(file.mType, level.data(), level.size(), file.mWidth, file.mHeight, pitch, pixels);

    // Reserved header bytes 32..35 pick the wanted rectangle, in or out of range.
    const Vela::PixelRect wanted{data[32] % 16 - 2, data[33] % 16 - 2, data[34] % 16, data[35] % 16};
    const Vela::PixelRect cover = dxt ? Vela::AlignRectToBlocks(wanted.mX, wanted.mY, wanted.mWidth, wanted.mHeight)
                                      : Vela::PixelRect{0, 0, file.mWidth, file.mHeight};
    Vela::ReadCompressedRect(level.data(), level.size(), file.mType, pitch, wanted, cover, pixels);
    return 0;
}
