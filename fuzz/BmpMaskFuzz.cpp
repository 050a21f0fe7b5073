// Feeds arbitrary bytes to the 1-bit BMP hit-mask reader: a mask within the
// size limit whose bit vector covers every pixel, or none with a reason.
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/ImageFiles/MonochromeBmpMask.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<uint32_t> bits;
    int width = 0, height = 0;
    std::string message;
    if (!Vela::DecodeMonochromeBmpMask(data, size, bits, width, height, message)) {
        if (message.empty() || !bits.empty())
            std::abort();
        return 0;
    }
    if (width < 1 || width > Vela::ImageLib::kMaxImageSide || height < 1 || height > Vela::ImageLib::kMaxImageSide ||
        bits.size() * 32 < std::size_t(width) * std::size_t(height))
        std::abort();
    return 0;
}
