// ".pvr" files built by the test: every pixel format, both header sizes,
// surfaces and cube maps, software PVRTC decoding, and damaged headers.
#include "Renderer/ImageFiles/PvrFile.h"
#include "Renderer/ImageFiles/PvrtcDecoder.h"
#include "Renderer/TextureType.h"
#include "Support/MountedScratchFolder.h"
#include "Support/TextureFileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::BytePattern;
using TestSupport::PutLE32;

namespace {

// These flag bits are ORed with the format code in the flags field; the low byte holds the format,
// for example 0x12 for RGBA8888.
constexpr std::uint32_t kTwiddled = 0x200;
constexpr std::uint32_t kCubeMap = 0x1000;

// The defaults describe a valid file: 4 x 4 RGBA8888 at 32 bits, which needs 64 bytes, in the
// 52-byte layout with one surface. Each test changes only the fields it needs.
struct Header {
    std::uint32_t mHeaderSize = 52;
    std::uint32_t mHeight = 4;
    std::uint32_t mWidth = 4;
    std::uint32_t mFlags = 0x12;
    std::uint32_t mBitsPerPixel = 32;
    std::uint32_t mAlphaMask = 0;
    std::uint32_t mSurfaces = 1;
};

std::vector<std::uint8_t> MakePvr(const Header& h, const std::vector<std::uint8_t>& pixels)
{
    // Any header size other than 44 gets the 52-byte layout, so a wrong size
    // field is all that is wrong with the file.
    std::vector<std::uint8_t> file(h.mHeaderSize == 44 ? 44 : 52, 0);
    // Field offsets: header size 0, height 4, width 8, flags 16, data size 20, bits per pixel 24,
    // alpha mask 40. Offsets 12 and 28 to 36 stay zero.
    PutLE32(file, 0, h.mHeaderSize);
    PutLE32(file, 4, h.mHeight);
    PutLE32(file, 8, h.mWidth);
    PutLE32(file, 16, h.mFlags);
    // The data-size field always equals the bytes appended, so the short cases are short only
    // against the width, height and format.
    PutLE32(file, 20, std::uint32_t(pixels.size()));
    PutLE32(file, 24, h.mBitsPerPixel);
    PutLE32(file, 40, h.mAlphaMask);
    if (file.size() == 52) {
        // The magic word and the surface count exist only in the 52-byte layout.
        PutLE32(file, 44, 0x21525650); // "PVR!"
        PutLE32(file, 48, h.mSurfaces);
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

bool Read(const std::vector<std::uint8_t>& file, PvrFile& out, bool decode = false)
{
    return ReadPvr(file.data(), file.size(), decode, out);
}

// A refused read must leave out with zero size and no data.
void ExpectEmpty(const PvrFile& out)
{
    EXPECT_EQ(out.mWidth, 0);
    EXPECT_EQ(out.mHeight, 0);
    EXPECT_TRUE(out.mData.empty());
}

} // namespace

TEST(PvrFileTest, EveryPixelFormatIsReadWithItsTextureType)
{
    struct Case {
        std::uint32_t fileFormat;
        std::uint32_t width, height, bitsPerPixel;
        std::size_t dataBytes;
        int readerCode, textureType;
    };
    // PVRTC blocks are 8 x 4 pixels at 2 bits and 4 x 4 at 4 bits, 8 bytes each, with at least 2 x
    // 2 blocks. So 16 x 8 at 2 bits needs 4 blocks, or 32 bytes; 32 x 16 needs 16 blocks, or 128
    // bytes; and 4 x 4 at 4 bits still needs 32 bytes.
    const Case cases[] = {
        {0x10, 4, 2, 16, 16, PvrRgba4444, TextureRgba4444},
        {0x11, 4, 2, 16, 16, PvrRgba5551, TextureRgba5551},
        {0x12, 4, 2, 32, 32, PvrRgba8888, TextureRgba8888},
        {0x13, 4, 2, 16, 16, PvrRgb565, TextureRgb565},
        {0x14, 4, 2, 16, 16, PvrRgb555, TextureRgb555},
        {0x15, 4, 2, 24, 24, PvrRgb888, TextureRgb888},
        {0x16, 4, 2, 8, 8, PvrIntensity8, TextureL8},
        {0x17, 4, 2, 16, 16, PvrAlphaIntensity88, TextureLa88},
        {0x18, 16, 8, 2, 32, PvrPvrtc2, TexturePvrtc2},  // 2 x 2 blocks of 8 x 4
        {0x19, 8, 8, 4, 32, PvrPvrtc4, TexturePvrtc4},   // 2 x 2 blocks of 4 x 4
        {0x19, 4, 4, 4, 32, PvrPvrtc4, TexturePvrtc4},   // still 2 x 2 blocks
        {0x18, 32, 16, 2, 128, PvrPvrtc2, TexturePvrtc2},
    };
    for (const auto& c : cases) {
        Header h;
        h.mFlags = c.fileFormat;
        h.mWidth = c.width;
        h.mHeight = c.height;
        h.mBitsPerPixel = c.bitsPerPixel;
        const auto pixels = BytePattern(c.dataBytes + 5); // trailing bytes (mipmaps) are not taken
        PvrFile out;
        ASSERT_TRUE(Read(MakePvr(h, pixels), out)) << "format 0x" << std::hex << c.fileFormat;
        EXPECT_EQ(out.mWidth, int(c.width));
        EXPECT_EQ(out.mHeight, int(c.height));
        EXPECT_EQ(out.mFormat, c.readerCode);
        EXPECT_EQ(PvrFormatToTextureType(out.mFormat), c.textureType);
        EXPECT_EQ(out.mData, std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + c.dataBytes));
    }
}

TEST(PvrFileTest, UnknownReaderCodesMapToTextureTypeZero)
{
    // Codes outside the reader's set, negative ones included, give TextureRgba8888.
    for (int code : {-1, 10, 99})
        EXPECT_EQ(PvrFormatToTextureType(code), TextureRgba8888) << code;
}

TEST(PvrFileTest, OlderHeaderAndAlphaMask)
{
    // The 44-byte layout has no magic word or surface count; any nonzero alpha mask sets
    // mHasAlpha.
    Header h;
    h.mHeaderSize = 44;
    h.mAlphaMask = 0xFF000000;
    const auto pixels = BytePattern(64);
    PvrFile out;
    ASSERT_TRUE(Read(MakePvr(h, pixels), out));
    EXPECT_TRUE(out.mHasAlpha);
    EXPECT_EQ(out.mData, pixels);

    // The same out is read into again; the second read must clear mHasAlpha.
    h.mAlphaMask = 0;
    ASSERT_TRUE(Read(MakePvr(h, pixels), out));
    EXPECT_FALSE(out.mHasAlpha);
}

TEST(PvrFileTest, SurfaceCountAndCubeMaps)
{
    struct Case {
        std::uint32_t headerSize, surfaces, flags;
        bool accepted;
    };
    // A 52-byte plain file is accepted with 0 or 1 surfaces and refused with 2. Every cube map
    // here is refused, whatever its count, and the 44-byte layout carries no count at all.
    const Case cases[] = {
        {52, 1, 0, true},  {52, 1, kCubeMap, true}, {52, 0, 0, true},  {52, 0, kCubeMap, false},
        {52, 6, kCubeMap, false}, {52, 2, 0, false},       {44, 0, 0, true},  {44, 0, kCubeMap, false},
    };
    for (const auto& c : cases) {
        Header h;
        h.mHeaderSize = c.headerSize;
        h.mSurfaces = c.surfaces;
        h.mFlags = 0x12 | c.flags;
        PvrFile out;
        EXPECT_EQ(Read(MakePvr(h, BytePattern(64)), out), c.accepted)
            << c.headerSize << "-byte header, " << c.surfaces << " surfaces, flags 0x" << std::hex << c.flags;
    }
}

TEST(PvrFileTest, TwiddledDataOnlyForPvrtc)
{
    // Twiddled RGBA8888 is refused and out is left empty, while twiddled 4 x 4 PVRTC4 with its 32
    // bytes is accepted.
    Header h;
    h.mFlags = 0x12 | kTwiddled;
    PvrFile out;
    EXPECT_FALSE(Read(MakePvr(h, BytePattern(64)), out));
    ExpectEmpty(out);

    h.mFlags = 0x19 | kTwiddled;
    h.mBitsPerPixel = 4;
    EXPECT_TRUE(Read(MakePvr(h, BytePattern(32)), out));
}

TEST(PvrFileTest, PvrtcIsDecodedInSoftwareOnRequest)
{
    struct Case {
        std::uint32_t fileFormat, width, height, bitsPerPixel;
        bool twoBpp;
    };
    const Case cases[] = {{0x19, 8, 8, 4, false}, {0x19, 16, 4, 4, false}, {0x18, 16, 8, 2, true}};
    for (const auto& c : cases) {
        Header h;
        h.mFlags = c.fileFormat | kTwiddled;
        h.mWidth = c.width;
        h.mHeight = c.height;
        h.mBitsPerPixel = c.bitsPerPixel;
        // The expected pixels come from decompressing the same bytes directly, so the test checks
        // that the reader passes the file's data and size through unchanged.
        const auto data = BytePattern(PvrtcDataSize(c.twoBpp, int(c.width), int(c.height)));
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(PvrtcDecompress(data.data(), data.size(), c.twoBpp, int(c.width), int(c.height), false, expected));

        PvrFile out;
        ASSERT_TRUE(Read(MakePvr(h, data), out, true)) << "format 0x" << std::hex << c.fileFormat;
        EXPECT_EQ(out.mFormat, PvrRgba8888);
        EXPECT_EQ(PvrFormatToTextureType(out.mFormat), TextureRgba8888);
        // Decoded output is RGBA8888 at 4 bytes a pixel, for example 8 x 8 gives 256 bytes.
        EXPECT_EQ(out.mData.size(), std::size_t(c.width) * c.height * 4);
        EXPECT_EQ(out.mData, expected);
    }
}

TEST(PvrFileTest, DamagedOrLyingHeadersAreRefused)
{
    struct Case {
        const char* what;
        Header header;
        std::size_t pixelBytes;
        bool decode;
    };
    // Starts from the valid default header and applies one change, so each case differs from a
    // good file only in the fields named.
    const auto with = [](auto change) {
        Header h;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"header size 40", with([](Header& h) { h.mHeaderSize = 40; }), 64, false},
        {"unknown format 0x0F", with([](Header& h) { h.mFlags = 0x0F; }), 64, false},
        {"unknown format 0x1A", with([](Header& h) { h.mFlags = 0x1A; }), 64, false},
        {"zero width", with([](Header& h) { h.mWidth = 0; }), 64, false},
        {"huge width", with([](Header& h) { h.mWidth = 8193; }), 64, false},
        {"huge height", with([](Header& h) { h.mHeight = 0xFFFFFFFF; }), 64, false},
        {"pixels one byte short", with([](Header&) {}), 63, false},
        {"RGB888 short", with([](Header& h) { h.mFlags = 0x15; }), 47, false},
        {"PVRTC short", with([](Header& h) { h.mFlags = 0x19; h.mBitsPerPixel = 4; }), 31, false},
        {"PVRTC short, decoded", with([](Header& h) { h.mFlags = 0x19; h.mBitsPerPixel = 4; }), 31, true},
        {"PVRTC with 0 bits per pixel", with([](Header& h) { h.mFlags = 0x19; h.mBitsPerPixel = 0; }), 64, false},
        {"PVRTC with 32 bits per pixel", with([](Header& h) { h.mFlags = 0x18; h.mBitsPerPixel = 32; }), 64, false},
        {"PVRTC not a power of two, decoded",
         with([](Header& h) { h.mFlags = 0x19; h.mBitsPerPixel = 4; h.mWidth = 12; }), 256, true},
    };
    for (const auto& c : cases) {
        PvrFile out;
        EXPECT_FALSE(Read(MakePvr(c.header, BytePattern(c.pixelBytes)), out, c.decode)) << c.what;
        ExpectEmpty(out);
    }
}

TEST(PvrFileTest, FilesShorterThanTheirHeaderAreRefused)
{
    const auto file = MakePvr(Header(), BytePattern(64));
    // Each size is below 52, the header size the file itself declares; 43 and 51 are one short of
    // the 44- and 52-byte layouts.
    for (std::size_t size : {std::size_t(0), std::size_t(4), std::size_t(43), std::size_t(51)}) {
        PvrFile out;
        EXPECT_FALSE(ReadPvr(file.data(), size, false, out)) << size << " bytes";
    }
    PvrFile out;
    EXPECT_FALSE(ReadPvr(nullptr, 0, false, out));
}

TEST(PvrFileTest, LoadsAFileThroughTheArchiveLayer)
{
    TestSupport::MountedScratchFolder files;
    ASSERT_TRUE(files.IsMounted());
    const auto pixels = BytePattern(64);
    // The file is written under a lower-case path with forward slashes and read back under mixed
    // case with a backslash, so the lookup must accept both.
    files.Write("textures/atlas0.pvr", MakePvr(Header(), pixels));
    PvrFile out;
    ASSERT_TRUE(LoadPvrFromArchive("Textures\\Atlas0.pvr", false, out));
    EXPECT_EQ(out.mData, pixels);

    // 30 bytes is shorter than either header; after this refusal and the missing file, out must be
    // empty.
    files.Write("textures/damaged.pvr", std::vector<std::uint8_t>(30, 0));
    EXPECT_FALSE(LoadPvrFromArchive("textures/damaged.pvr", false, out));
    EXPECT_FALSE(LoadPvrFromArchive("textures/missing.pvr", false, out));
    ExpectEmpty(out);
}
