#include "Renderer/ImageFiles/JpegWorkingMemory.h"

namespace Vela::ImageLib {

namespace {

std::size_t RoundUp(std::size_t value, int step)
{
    const std::size_t by = step > 0 ? std::size_t(step) : 1;
    return (value + by - 1) / by * by;
}

// Rows of samples kept a component, in units of its MCU height: the rows
// being made and the context rows around them for smoothing and upsampling.
constexpr std::size_t kSampleRowSets = 3;

} // namespace

std::size_t JpegWorkingBytes(const jpeg_decompress_struct& info)
{
    const bool wholePicture = info.progressive_mode || info.comps_in_scan < info.num_components;
    std::size_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        const std::size_t columns = RoundUp(component.width_in_blocks, component.h_samp_factor);
        const std::size_t rows = RoundUp(component.height_in_blocks, component.v_samp_factor);
        if (wholePicture)
            bytes += columns * rows * sizeof(JBLOCK);
        bytes += columns * DCTSIZE * std::size_t(component.v_samp_factor) * DCTSIZE * kSampleRowSets;
    }
    return bytes;
}

} // namespace Vela::ImageLib
