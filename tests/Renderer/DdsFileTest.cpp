// ".dds" containers built by the test: DXT and ARGB formats, mipmap chains,
// and damaged or lying headers.
#include "Renderer/ImageFiles/DdsFile.h"
#include "Renderer/ImageFiles/DxtDecoder.h"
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

// Optional header flag bits: each tells the reader that a field it guards is meaningful, so a test
// can set a mip count, pitch or linear size and check whether the reader honours or ignores it.
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kFlagLinearSize = 0x80000;
constexpr std::uint32_t kRequiredFlags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format

// Packs the first character into the lowest byte, so PutLE32 writes the four characters in file
// order; casting through uint8_t keeps characters above 127 from sign-extending into the upper
// bytes.
std::uint32_t FourCc(const char* code)
{
    return std::uint32_t(std::uint8_t(code[0])) | (std::uint32_t(std::uint8_t(code[1])) << 8) |
           (std::uint32_t(std::uint8_t(code[2])) << 16) | (std::uint32_t(std::uint8_t(code[3])) << 24);
}

// Defaults describe a valid 8x8 DXT5 texture with only the required flags, so no mip count, pitch
// or linear size is claimed. Header size 124, pixel-format size 32 and format flag 0x4 (FourCC
// present) are the DDS values; the refusal cases change one of them at a time.
struct Header {
    std::uint32_t mSignature = FourCc("DDS ");
    std::uint32_t mSize = 124;
    std::uint32_t mFlags = kRequiredFlags;
    std::uint32_t mHeight = 8;
    std::uint32_t mWidth = 8;
    std::uint32_t mPitchOrLinearSize = 0;
    std::uint32_t mMipCount = 0;
    std::uint32_t mFormatSize = 32;
    std::uint32_t mFormatFlags = 0x4;
    std::uint32_t mFourCc = FourCc("DXT5");
    std::uint32_t mBitCount = 0;
    std::uint32_t mMasks[4] = {0, 0, 0, 0};
    std::uint32_t mCaps2 = 0;
};

// An uncompressed 32-bit header with A8R8G8B8 masks and no FourCC, so only the RGB and alpha flags
// select the format; the reader maps it to TextureRgba8888.
Header Argb(std::uint32_t width, std::uint32_t height)
{
    Header h;
    h.mWidth = width;
    h.mHeight = height;
    h.mFormatFlags = 0x40 | 0x1;
    h.mFourCc = 0;
    h.mBitCount = 32;
    h.mMasks[0] = 0x00FF0000;
    h.mMasks[1] = 0x0000FF00;
    h.mMasks[2] = 0x000000FF;
    h.mMasks[3] = 0xFF000000;
    return h;
}

// Each field is written little-endian at its DDS offset inside the 128 bytes of signature plus
// header; the pixel format starts at 76, 108 is the caps word set to the texture bit, and every
// unlisted byte stays zero. The pixel data follows the header directly.
std::vector<std::uint8_t> MakeDds(const Header& h, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> file(128, 0);
    const std::uint32_t fields[][2] = {
        {0, h.mSignature},  {4, h.mSize},      {8, h.mFlags},         {12, h.mHeight},
        {16, h.mWidth},     {20, h.mPitchOrLinearSize}, {28, h.mMipCount}, {76, h.mFormatSize},
        {80, h.mFormatFlags}, {84, h.mFourCc}, {88, h.mBitCount},     {92, h.mMasks[0]},
        {96, h.mMasks[1]},  {100, h.mMasks[2]}, {104, h.mMasks[3]},   {108, 0x1000},
        {112, h.mCaps2},
    };
    for (const auto& field : fields)
        PutLE32(file, field[0], field[1]);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

bool Read(const std::vector<std::uint8_t>& file, DdsFile& out)
{
    return ReadDds(file.data(), file.size(), out);
}

} // namespace

TEST(DdsFileTest, FormatsGiveTheirTextureTypeAndLevelZero)
{
    struct Case {
        Header header;
        int type;
        std::size_t levelBytes;
    };
    const auto dxt = [](const char* code, std::uint32_t w, std::uint32_t h) {
        Header header;
        header.mFourCc = FourCc(code);
        header.mWidth = w;
        header.mHeight = h;
        return header;
    };
    // Level sizes come from 4x4 blocks of 8 bytes for DXT1 and 16 for the others: 8x8 is 4 blocks,
    // 6x2 rounds up to 2x1 blocks (2 * 16), 1x1 still takes a whole DXT1 block (8), and ARGB 3x2
    // is 6 pixels of 4 bytes.
    const Case cases[] = {
        {dxt("DXT1", 8, 8), TextureDxt1, 4 * 8},   {dxt("DXT2", 8, 8), TextureDxt2, 4 * 16},
        {dxt("DXT3", 8, 8), TextureDxt3, 4 * 16},  {dxt("DXT4", 8, 8), TextureDxt4, 4 * 16},
        {dxt("DXT5", 8, 8), TextureDxt5, 4 * 16},  {dxt("DXT5", 6, 2), TextureDxt5, 2 * 16}, // partial blocks
        {dxt("DXT1", 1, 1), TextureDxt1, 8},       {Argb(3, 2), TextureRgba8888, 24},
    };
    for (const auto& c : cases) {
        const auto data = BytePattern(c.levelBytes + 16); // extra bytes after level 0 are ignored
        DdsFile out;
        ASSERT_TRUE(Read(MakeDds(c.header, data), out)) << "type " << c.type;
        EXPECT_EQ(out.mType, c.type);
        EXPECT_EQ(out.mWidth, int(c.header.mWidth));
        EXPECT_EQ(out.mHeight, int(c.header.mHeight));
        EXPECT_EQ(out.mMipCount, 1);
        ASSERT_EQ(out.mLevels.size(), 1u);
        // Level 0 must be exactly its computed size, with the 16 trailing bytes left out.
        EXPECT_EQ(out.mLevels[0], std::vector<std::uint8_t>(data.begin(), data.begin() + c.levelBytes));
        EXPECT_EQ(DdsLevelBytes(c.type, out.mWidth, out.mHeight), c.levelBytes);
    }
}

TEST(DdsFileTest, MipmapChainIsSplitIntoLevels)
{
    Header h;
    h.mWidth = 16;
    h.mHeight = 8;
    h.mFlags |= kFlagMipCount | kFlagLinearSize;
    // In DXT5 16x8 is 4x2 blocks (128 bytes) and 8x4 is 2 blocks (32); each smaller level is one
    // block of 16, so the 208 bytes given fill the chain exactly.
    h.mMipCount = 5; // 16x8, 8x4, 4x2, 2x1, 1x1
    h.mPitchOrLinearSize = 128;
    const std::size_t sizes[] = {128, 32, 16, 16, 16};
    const auto data = BytePattern(208);
    DdsFile out;
    ASSERT_TRUE(Read(MakeDds(h, data), out));
    ASSERT_EQ(out.mMipCount, 5);
    ASSERT_EQ(out.mLevels.size(), 5u);
    std::size_t offset = 0;
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(out.mLevels[level], std::vector<std::uint8_t>(data.begin() + offset,
                                                                data.begin() + offset + sizes[level]))
            << "level " << level;
        offset += sizes[level];
    }

    // A mipmap count without its flag means level 0 only.
    h.mFlags &= ~kFlagMipCount;
    // Only level 0's 128 bytes are supplied, which is enough once the count is ignored.
    ASSERT_TRUE(Read(MakeDds(h, BytePattern(128)), out));
    EXPECT_EQ(out.mMipCount, 1);
}

TEST(DdsFileTest, LevelZeroDecodesToTheBlockPixels)
{
    // One DXT5 block: opaque white endpoints with alpha levels 255 / 0, index 1 everywhere.
    Header h;
    h.mWidth = 4;
    h.mHeight = 4;
    // Alpha endpoints 255 and 0, then six bytes repeating 0x49 0x92 0x24, which packs the 3-bit
    // index 1 for every pixel and picks alpha 0; colour endpoints 0xFFFF and 0 with all colour
    // indices 0 give white, hence 0x00FFFFFF.
    std::vector<std::uint8_t> block = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    DdsFile out;
    ASSERT_TRUE(Read(MakeDds(h, block), out));
    std::vector<std::uint32_t> pixels;
    // Pitch 16 is one row of a single DXT5 block.
    ASSERT_TRUE(DecodeDxtImage(out.mType, out.mLevels[0].data(), out.mLevels[0].size(), out.mWidth, out.mHeight, 16,
                               pixels));
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(16, 0x00FFFFFFu));
}

TEST(DdsFileTest, DamagedOrLyingHeadersAreRefused)
{
    struct Case {
        const char* what;
        Header header;
        std::size_t dataBytes;
    };
    // Starts from the valid default header and applies one change, so each case is refused for
    // that change alone.
    const auto with = [](auto change) {
        Header h;
        change(h);
        return h;
    };
    // Some lengths, traced: 8x8 DXT5 has 4 levels (8, 4, 2, 1), so a count of 5 is refused even
    // with 4096 bytes; 4 levels need 64 + 16 + 16 + 16 bytes, but only 95 are given; a linear size
    // of 4096 or a pitch of 64 disagrees with the real 64-byte level or 32-byte row.
    const Case cases[] = {
        {"wrong signature", with([](Header& h) { h.mSignature = FourCc("DDS!"); }), 64},
        {"header size 100", with([](Header& h) { h.mSize = 100; }), 64},
        {"pixel format size 0", with([](Header& h) { h.mFormatSize = 0; }), 64},
        {"DX10 extension", with([](Header& h) { h.mFourCc = FourCc("DX10"); }), 64},
        {"unknown FourCC", with([](Header& h) { h.mFourCc = FourCc("ATI2"); }), 64},
        {"24-bit RGB", with([](Header& h) { h = Argb(8, 8); h.mBitCount = 24; h.mMasks[3] = 0; }), 256},
        {"32-bit BGRA masks", with([](Header& h) { h = Argb(8, 8); h.mMasks[0] = 0xFF; h.mMasks[2] = 0xFF0000; }),
         256},
        {"cube map", with([](Header& h) { h.mCaps2 = 0x200 | 0xFC00; }), 64 * 6},
        {"volume", with([](Header& h) { h.mCaps2 = 0x200000; }), 64},
        {"zero width", with([](Header& h) { h.mWidth = 0; }), 64},
        {"huge height", with([](Header& h) { h.mHeight = 0x80000000; }), 64},
        {"level 0 one byte short", with([](Header&) {}), 63},
        {"ARGB level one byte short", with([](Header& h) { h = Argb(8, 8); }), 255},
        {"too many mipmaps", with([](Header& h) { h.mFlags |= kFlagMipCount; h.mMipCount = 5; }), 4096},
        {"absurd mipmap count", with([](Header& h) { h.mFlags |= kFlagMipCount; h.mMipCount = 0xFFFFFFFF; }), 4096},
        {"mipmap chain cut short", with([](Header& h) { h.mFlags |= kFlagMipCount; h.mMipCount = 4; }), 64 + 16 + 15},
        {"lying linear size", with([](Header& h) { h.mFlags |= kFlagLinearSize; h.mPitchOrLinearSize = 4096; }), 64},
        {"lying pitch", with([](Header& h) { h = Argb(8, 8); h.mFlags |= kFlagPitch; h.mPitchOrLinearSize = 64; }),
         256},
    };
    for (const auto& c : cases) {
        DdsFile out;
        EXPECT_FALSE(Read(MakeDds(c.header, BytePattern(c.dataBytes)), out)) << c.what;
        // A refused file leaves the output without levels or a width.
        EXPECT_TRUE(out.mLevels.empty()) << c.what;
        EXPECT_EQ(out.mWidth, 0) << c.what;
    }
}

TEST(DdsFileTest, TruthfulSizeFieldsAreAccepted)
{
    Header dxt;
    dxt.mFlags |= kFlagLinearSize;
    // 64 is level 0 of 8x8 DXT5, and 32 is 8 pixels of 4 bytes per ARGB row.
    dxt.mPitchOrLinearSize = 64;
    Header argb = Argb(8, 8);
    argb.mFlags |= kFlagPitch;
    argb.mPitchOrLinearSize = 32;
    DdsFile out;
    EXPECT_TRUE(Read(MakeDds(dxt, BytePattern(64)), out));
    EXPECT_TRUE(Read(MakeDds(argb, BytePattern(256)), out));
}

TEST(DdsFileTest, FilesShorterThanTheHeaderAreRefused)
{
    const auto file = MakeDds(Header(), BytePattern(64));
    // The buffer holds a full file, but only a prefix is passed: empty, the signature alone, and
    // one byte short of the 128-byte header.
    for (std::size_t size : {std::size_t(0), std::size_t(4), std::size_t(127)}) {
        DdsFile out;
        EXPECT_FALSE(ReadDds(file.data(), size, out)) << size << " bytes";
    }
}

TEST(DdsFileTest, LoadsAFileThroughTheArchiveLayer)
{
    TestSupport::MountedScratchFolder files;
    ASSERT_TRUE(files.IsMounted());
    const auto data = BytePattern(64);
    // The file is written in lower case with a forward slash and loaded with capitals and a
    // backslash; success means the archive lookup ignores both differences.
    files.Write("textures/atlas0.dds", MakeDds(Header(), data));
    DdsFile out;
    ASSERT_TRUE(LoadDdsFromArchive("Textures\\Atlas0.dds", out));
    ASSERT_EQ(out.mLevels.size(), 1u);
    EXPECT_EQ(out.mLevels[0], data);

    // 100 zero bytes are shorter than the header.
    files.Write("textures/damaged.dds", std::vector<std::uint8_t>(100, 0));
    EXPECT_FALSE(LoadDdsFromArchive("textures/damaged.dds", out));
    EXPECT_FALSE(LoadDdsFromArchive("textures/missing.dds", out));
    // The output reused from the earlier successful load holds no levels after the failures.
    EXPECT_TRUE(out.mLevels.empty());
}
