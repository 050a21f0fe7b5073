/*
 * Tests a decoder of 1-bit BMP files into packed hit masks. Each test builds a file in memory with
 * BmpFile from a BmpLayout and a hit predicate, then calls DecodeMonochromeBmpMask and checks its
 * size outputs, bits and message. The decoded mask is read back bit by bit with MaskBit and
 * compared with the predicate. Refused files must leave the caller's outputs untouched.
 */
#include "Renderer/ImageFiles/MonochromeBmpMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Vela::DecodeMonochromeBmpMask;

namespace {

// Its defaults describe a well-formed 10 x 3, 1-bit, uncompressed file with a 40-byte info header;
// each test changes only the fields it probes.
struct BmpLayout
{
    uint16_t signature = 0x4D42;
    uint32_t headerSize = 40;
    int32_t width = 10;
    int32_t height = 3;
    uint16_t planes = 1;
    uint16_t bitsPerPixel = 1;
    uint32_t compression = 0;
    int32_t extraOffset = 0; // moves the pixel-data offset past the palette
    std::size_t dropBytes = 0; // cuts the end of the file
};

// Writes the low `bytes` bytes of value little-endian, as BMP fields are stored.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The picture is given top row first; `hit(x, y)` pixels get palette index 0.
std::vector<uint8_t> BmpFile(const BmpLayout& l, const std::function<bool(int, int)>& hit)
{
    const int rows = l.height < 0 ? -l.height : l.height;
    // Each row is padded to a multiple of four bytes: width 10 gives (10 + 31) / 32 * 4 = 4 bytes,
    // and width 33 gives 8.
    const std::size_t stride = (std::size_t(l.width) + 31) / 32 * 4;
    // The 14-byte file header, the info header (laid out as at least 40 bytes even when it
    // declares 12) and the two 4-byte palette entries; the defaults give 14 + 40 + 8 = 62.
    const uint32_t offset = 14 + std::max<uint32_t>(l.headerSize, 40) + 8 + uint32_t(l.extraOffset);
    std::vector<uint8_t> out;
    Put(out, l.signature, 2);
    Put(out, offset + uint32_t(stride * std::size_t(rows)), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, l.headerSize, 4);
    Put(out, uint32_t(l.width), 4);
    Put(out, uint32_t(l.height), 4);
    Put(out, l.planes, 2);
    Put(out, l.bitsPerPixel, 2);
    Put(out, l.compression, 4);
    for (int i = 0; i < 5; ++i)
        Put(out, 0, 4);
    // Pads a header that declares more than 40 bytes (64 gives 78) so that the palette starts
    // where the declared size says.
    out.resize(std::max<std::size_t>(out.size(), 14 + l.headerSize), 0);
    Put(out, 0x00000000, 4); // palette: black, white
    Put(out, 0x00FFFFFF, 4);
    // Fills any gap left by extraOffset with 0xEE bytes, so a decoder that ignores the stored
    // offset reads junk.
    out.resize(offset, 0xEE);
    for (int r = 0; r < rows; ++r) {
        // A positive height means rows are stored bottom-up, so the first stored row is the
        // picture's last row.
        const int y = l.height > 0 ? rows - 1 - r : r;
        std::vector<uint8_t> row(stride, 0);
        // Misses get palette index 1 (white), packed most significant bit first; hits keep index 0
        // (black).
        for (int x = 0; x < l.width; ++x)
            if (!hit(x, y))
                row[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    out.resize(out.size() - l.dropBytes);
    return out;
}

// Three of every seven residues count as hits, for example (0,0) gives 0, a hit, and (1,0) gives
// 3, a miss.
bool MaskPattern(int x, int y)
{
    return (x * 3 + y * 5) % 7 < 3;
}

// Reads least significant bit first within 32-bit words: index 33 is bit 1 of word 1.
bool MaskBit(const std::vector<uint32_t>& bits, int index)
{
    return bits[std::size_t(index / 32)] >> (index % 32) & 1;
}

// The widths cross byte and 32-bit word boundaries, and extraOffset 6 checks that the pixel offset
// comes from the header.
TEST(MonochromeBmpMaskTest, BlackPixelsAreHitsInBothRowOrdersAndAnyStride)
{
    for (int32_t width : {1, 10, 32, 33, 70})
        for (int32_t height : {3, -3, 1, -1, 17}) {
            BmpLayout layout;
            layout.width = width;
            layout.height = height;
            layout.extraOffset = 6;
            std::vector<uint32_t> bits;
            int w = 0, h = 0;
            std::string message;
            const std::vector<uint8_t> file = BmpFile(layout, MaskPattern);
            ASSERT_TRUE(DecodeMonochromeBmpMask(file.data(), file.size(), bits, w, h, message)) << message;
            const int rows = height < 0 ? -height : height;
            ASSERT_EQ(w, width);
            ASSERT_EQ(h, rows);
            // The mask has no row padding: 70 x 17 = 1190 bits fill 38 words.
            ASSERT_EQ(bits.size(), (std::size_t(width * rows) + 31) / 32);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(MaskBit(bits, x + y * width), MaskPattern(x, y))
                        << width << " x " << height << " at " << x << ", " << y;
            // Bits past the last pixel stay clear.
            for (std::size_t i = std::size_t(width * rows); i < bits.size() * 32; ++i)
                ASSERT_FALSE(MaskBit(bits, int(i)));
        }
}

TEST(MonochromeBmpMaskTest, RefusedFilesLeaveTheOutputsAlone)
{
    auto with = [](auto change) {
        BmpLayout l;
        change(l);
        return l;
    };
    const struct
    {
        const char* name;
        BmpLayout layout;
        const char* reason;
    } cases[] = {
        {"4 bits per pixel", with([](BmpLayout& l) { l.bitsPerPixel = 4; }), "4 bits"},
        {"compressed", with([](BmpLayout& l) { l.compression = 1; }), "compression 1"},
        {"two planes", with([](BmpLayout& l) { l.planes = 2; }), "1 bit"},
        {"OS/2 header", with([](BmpLayout& l) { l.headerSize = 64; }), "not a Windows BMP"},
        {"short header", with([](BmpLayout& l) { l.headerSize = 12; }), "not a Windows BMP"},
        {"other signature", with([](BmpLayout& l) { l.signature = 0x4142; }), "not a Windows BMP"},
        {"zero width", with([](BmpLayout& l) { l.width = 0; }), "outside"},
        {"negative width", with([](BmpLayout& l) { l.width = -5; }), "outside"},
        {"zero height", with([](BmpLayout& l) { l.height = 0; }), "outside"},
        {"rows cut short", with([](BmpLayout& l) { l.dropBytes = 3; }), "shorter than its 3 rows"},
        {"data offset past the end", with([](BmpLayout& l) { l.extraOffset = 4000; l.dropBytes = 4000; }),
         "shorter than"},
    };
    for (const auto& c : cases) {
        // Sentinel values reveal any write made by a refused decode.
        std::vector<uint32_t> bits{0xDEADBEEF};
        int w = 7, h = 9;
        std::string message;
        std::vector<uint8_t> file = BmpFile(c.layout, MaskPattern);
        EXPECT_FALSE(DecodeMonochromeBmpMask(file.data(), file.size(), bits, w, h, message)) << c.name;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(bits, std::vector<uint32_t>{0xDEADBEEF}) << c.name;
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 9);
    }
}

// Only a one-row file is built, then its height field is overwritten, so the claimed rows of 1024
// bytes each are absent.
TEST(MonochromeBmpMaskTest, LyingSizesAreRefused)
{
    // Headers alone, claiming sizes the (absent) rows cannot back.
    for (int32_t height : {8192, -8192, 8193, INT32_MIN, INT32_MAX}) {
        BmpLayout layout;
        layout.width = 8192;
        layout.height = 1;
        std::vector<uint8_t> file = BmpFile(layout, MaskPattern);
        for (int i = 0; i < 4; ++i)
            file[22 + std::size_t(i)] = uint8_t(uint32_t(height) >> (8 * i));
        std::vector<uint32_t> bits;
        int w = 0, h = 0;
        std::string message;
        EXPECT_FALSE(DecodeMonochromeBmpMask(file.data(), file.size(), bits, w, h, message)) << height;
        EXPECT_TRUE(bits.empty());
    }
}

// Every prefix shorter than the 54 bytes of both headers, empty included, must be refused with a
// message that mentions 54.
TEST(MonochromeBmpMaskTest, EveryCutOfTheHeadersIsRefused)
{
    const std::vector<uint8_t> file = BmpFile(BmpLayout{}, MaskPattern);
    for (std::size_t size = 0; size < 54; ++size) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(size));
        std::vector<uint32_t> bits;
        int w = 0, h = 0;
        std::string message;
        EXPECT_FALSE(DecodeMonochromeBmpMask(cut.data(), cut.size(), bits, w, h, message)) << size;
        EXPECT_NE(message.find("shorter than 54"), std::string::npos) << message;
    }
}

} // namespace
