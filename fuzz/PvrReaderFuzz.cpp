// Feeds arbitrary bytes to the ".pvr" reader, keeping PVRTC data compressed
// and decoding it in software.
#include "Renderer/ImageFiles/PvrFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Vela::PvrFile file;
    Vela::ReadPvr(data, size, false, file);
    Vela::ReadPvr(data, size, true, file);
    return 0;
}
