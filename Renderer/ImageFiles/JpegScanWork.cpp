#include "Renderer/ImageFiles/JpegScanWork.h"

#include <algorithm>
#include <cstring>

namespace Vela::ImageLib {

namespace {

// Real progressive files code each component in a few scans (the library's
// own script in at most six; encoders in common use write at most 14 scans
// in all); a script that gives each of a component's 64 coefficients a scan
// of its own codes it in 64. A component coded by more scans than that asks
// for more than a sound picture of its size needs: each of those scans walks
// all its blocks again.
constexpr int kMaxScansOfAComponent = 64;
// Each scan also costs its set-up (tables, buffers) whatever its blocks, a
// few microseconds, counted as this many blocks.
constexpr unsigned long long kBlocksPerScan = 64;
// Under this much work, in blocks walked, any picture decodes whatever its
// scans: a tenth of a second or so (a block of an end-of-band run takes 100
// to 250 ns).
constexpr unsigned long long kFloorBlocks = 1ull << 20;

constexpr JOCTET kMarker = 0xFF;
constexpr JOCTET kStartOfScan = 0xDA;
constexpr JOCTET kEndOfImage = 0xD9;
constexpr JOCTET kStartOfImage = 0xD8;

// Codes after 0xFF that carry no length: stuffing (0x00), fill (0xFF), the
// temporary marker and the restart markers inside a scan's data.
bool IsMarkerWithoutLength(JOCTET code)
{
    return code == 0x00 || code == 0xFF || code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

unsigned long long DivideRoundingUp(unsigned long long value, unsigned long long divisor)
{
    return (value + divisor - 1) / divisor;
}

} // namespace

unsigned long long JpegPictureBlocks(const jpeg_decompress_struct& info)
{
    unsigned long long blocks = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        blocks += static_cast<unsigned long long>(component.width_in_blocks) * component.height_in_blocks;
    }
    return blocks;
}

JpegScanWork::JpegScanWork(const jpeg_decompress_struct& info) : mInfo(info) {}

unsigned long long JpegScanWork::ScanBlocks(const jpeg_component_info* const* components, int count) const
{
    if (count == 1)
        return static_cast<unsigned long long>(components[0]->width_in_blocks) * components[0]->height_in_blocks;
    // An interleaved scan walks whole MCUs, padding blocks included.
    unsigned long long blocksInMcu = 0;
    for (int i = 0; i < count; ++i)
        blocksInMcu += static_cast<unsigned long long>(components[i]->h_samp_factor) * components[i]->v_samp_factor;
    const unsigned long long mcuWidth = static_cast<unsigned long long>(mInfo.max_h_samp_factor) * DCTSIZE;
    const unsigned long long mcuHeight = static_cast<unsigned long long>(mInfo.max_v_samp_factor) * DCTSIZE;
    return DivideRoundingUp(mInfo.image_width, mcuWidth) * DivideRoundingUp(mInfo.image_height, mcuHeight) *
           blocksInMcu;
}

bool JpegScanWork::AddScan(const jpeg_component_info* const* components, int count)
{
    ++mScans;
    mBlocks += ScanBlocks(components, count) + kBlocksPerScan;
    for (int i = 0; i < count; ++i) {
        const auto index = std::size_t(components[i] - mInfo.comp_info);
        if (index < mScansOf.size())
            mMostScansOfAComponent = std::max(mMostScansOfAComponent, ++mScansOf[index]);
    }
    return mBlocks <= kFloorBlocks || mMostScansOfAComponent <= kMaxScansOfAComponent;
}

int JpegScanWork::ScanComponents(const JOCTET* header, std::size_t length,
                                 const jpeg_component_info** components) const
{
    const int count = length > 0 ? header[0] : 0;
    if (count < 1 || count > MAX_COMPS_IN_SCAN || length != 1 + 2 * std::size_t(count) + 3)
        return 0;
    for (int i = 0; i < count; ++i) {
        const int id = header[1 + 2 * i];
        components[i] = nullptr;
        for (int c = 0; c < mInfo.num_components; ++c)
            if (mInfo.comp_info[c].component_id == id)
                components[i] = &mInfo.comp_info[c];
        if (!components[i])
            return 0;
    }
    return count;
}

bool JpegScanWork::AddFileScans()
{
    if (!AddScan(mInfo.cur_comp_info, mInfo.comps_in_scan))
        return false;
    const JOCTET* at = mInfo.src->next_input_byte;
    const JOCTET* const end = at + mInfo.src->bytes_in_buffer;
    for (;;) {
        // The next marker: scan data and stray bytes are passed over, as the
        // library passes over them.
        const auto* mark = static_cast<const JOCTET*>(std::memchr(at, kMarker, std::size_t(end - at)));
        if (!mark || end - mark < 2)
            return true;
        const JOCTET code = mark[1];
        if (IsMarkerWithoutLength(code)) {
            at = mark + 1;
            continue;
        }
        if (code == kEndOfImage || code == kStartOfImage || end - mark < 4)
            return true;
        const std::size_t length = std::size_t(mark[2]) << 8 | mark[3];
        if (length < 2 || length > std::size_t(end - mark - 2))
            return true;
        if (code == kStartOfScan) {
            const jpeg_component_info* components[MAX_COMPS_IN_SCAN];
            const int count = ScanComponents(mark + 4, length - 2, components);
            if (count == 0)
                return true;
            if (!AddScan(components, count))
                return false;
        }
        at = mark + 2 + length;
    }
}

std::string JpegScanWork::Refusal() const
{
    return "JPEG image of " + std::to_string(mInfo.image_width) + " x " + std::to_string(mInfo.image_height) +
           ": its first " + std::to_string(mScans) + " scans would walk " + std::to_string(mBlocks) +
           " blocks, coding a component " + std::to_string(mMostScansOfAComponent) + " times, more than the " +
           std::to_string(kMaxScansOfAComponent) + " a sound picture needs";
}

} // namespace Vela::ImageLib
