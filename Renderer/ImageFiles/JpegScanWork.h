// The work of decoding a JPEG file, counted in blocks walked. Every scan walks
// every 8 x 8 block of the components it codes, however few bytes it holds: a
// refinement scan of end-of-band runs walks a whole component in a few bytes,
// so a small file can ask for minutes of decoding. A file is refused once its
// work passes a floor under which any picture decodes and one of its
// components is coded by more scans than a sound picture needs: the work
// allowed grows with the picture's size, each component's blocks walked at
// most as often as a scan for each of its coefficients walks them.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <array>
#include <string>

namespace Vela::ImageLib {

// The 8 x 8 blocks of all the picture's components, once each.
unsigned long long JpegPictureBlocks(const jpeg_decompress_struct& info);

class JpegScanWork
{
public:
    // The bound for the picture whose headers `info` has read, up to its
    // first scan's; `info` must outlive the count.
    explicit JpegScanWork(const jpeg_decompress_struct& info);

    // Counts one scan of `count` components; false once the scans counted so
    // far pass the bound.
    bool AddScan(const jpeg_component_info* const* components, int count);

    // Counts the scans of the whole file, from the first (whose header the
    // library has just read, its data next in the library's input) to the
    // end of the image, reading only their headers: one pass over the bytes,
    // nothing decoded and no memory taken. False as soon as they pass the
    // bound. Where the library would fail on a marker the count stops; the
    // count as the library starts each scan stays the guard.
    bool AddFileScans();

    // Why the scans counted so far are refused.
    std::string Refusal() const;

private:
    unsigned long long ScanBlocks(const jpeg_component_info* const* components, int count) const;
    // The components of the scan header `header` (after its length) in
    // `components`; their count, 0 when the library would refuse the header.
    int ScanComponents(const JOCTET* header, std::size_t length, const jpeg_component_info** components) const;

    const jpeg_decompress_struct& mInfo;
    unsigned long long mBlocks = 0;
    int mScans = 0;
    // The scans that code each component, by its place in the frame.
    std::array<int, MAX_COMPONENTS> mScansOf{};
    int mMostScansOfAComponent = 0;
};

} // namespace Vela::ImageLib
