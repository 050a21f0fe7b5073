// Icon files: the largest entry of the directory is decoded from its PNG
// data; damaged directories and bitmap entries are refused with a reason.
#include "Renderer/ImageFiles/IcoReader.h"

#include "Support/ImageEncoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Vela;

namespace {

// A side x side PNG of one opaque colour (0xRRGGBB).
std::vector<uint8_t> Png(int side, uint32_t rgb)
{
    TestSupport::PngSpec spec;
    spec.width = side;
    spec.height = side;
    for (int i = 0; i < side * side; ++i)
        spec.rows.insert(spec.rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0xFF});
    return TestSupport::EncodePng(spec);
}

// Writes the low 16 bits of the value, least significant byte first.
void Put16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// The low half, then the high half, gives four little-endian bytes.
void Put32(std::vector<uint8_t>& out, std::size_t value)
{
    Put16(out, unsigned(value & 0xFFFF));
    Put16(out, unsigned(value >> 16));
}

struct Entry {
    int side;
    std::vector<uint8_t> data;
};

// An icon file of the entries, their data after the directory.
std::vector<uint8_t> Icon(const std::vector<Entry>& entries)
{
    // A 6-byte header (reserved 0, type 1, entry count) is followed by one 16-byte directory entry
    // for each picture.
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, unsigned(entries.size()));
    // The first picture's data starts right after the directory: three entries give 6 + 48 = 54.
    std::size_t offset = 6 + 16 * entries.size();
    for (const Entry& entry : entries) {
        // Each entry holds width and height bytes, two zero bytes, 1 plane, 32 bits per pixel,
        // then the data size and the data offset.
        file.push_back(uint8_t(entry.side));
        file.push_back(uint8_t(entry.side));
        file.insert(file.end(), {0, 0});
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, entry.data.size());
        Put32(file, offset);
        offset += entry.data.size();
    }
    for (const Entry& entry : entries)
        file.insert(file.end(), entry.data.begin(), entry.data.end());
    return file;
}

} // namespace

TEST(IcoReaderTest, TheLargestEntryIsDecoded)
{
    // The entries are not in size order, so decoding the 32 x 32 one shows that the largest side
    // wins, not the first or the last entry.
    const std::vector<uint8_t> file = Icon({{16, Png(16, 0x112233)}, {32, Png(32, 0x445566)}, {8, Png(8, 0x778899)}});
    std::string message;
    const auto image = ImageLib::DecodeIcoImage(file.data(), file.size(), message);
    ASSERT_TRUE(image) << message;
    EXPECT_EQ(image->mWidth, 32);
    EXPECT_EQ(image->mHeight, 32);
    // The pixel is the 32 x 32 PNG's colour 0x445566, opaque.
    EXPECT_EQ(image->mPixels[0], 0xFF445566u);
}

TEST(IcoReaderTest, DamagedFilesAreRefusedWithAReason)
{
    const std::vector<uint8_t> good = Icon({{16, Png(16, 0x112233)}});
    std::vector<uint8_t> cursor = good;
    cursor[2] = 2; // a cursor file, not an icon
    std::vector<uint8_t> empty = good;
    // Byte 4 is the low byte of the entry count. Setting it gives zero entries here, and 200
    // entries below, a directory of 6 + 3200 bytes that is far longer than the file.
    empty[4] = 0;
    std::vector<uint8_t> manyEntries = good;
    manyEntries[4] = 200;
    std::vector<uint8_t> pastTheEnd = good;
    pastTheEnd[18] = 0xFF; // the picture's offset far beyond the file
    // The entry's data is zero bytes rather than PNG data, sized as a 40-byte header plus 16 x 16
    // four-byte pixels.
    const std::vector<uint8_t> bitmap = Icon({{16, std::vector<uint8_t>(40 + 16 * 16 * 4, 0)}});
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"too short", {0, 0, 1}, "not an icon"},
        {"cursor", cursor, "not an icon"},
        {"no entries", empty, "does not fit"},
        {"directory beyond the file", manyEntries, "does not fit"},
        {"picture beyond the file", pastTheEnd, "outside the file"},
        {"cut picture", std::vector<uint8_t>(good.begin(), good.end() - 10), "outside the file"},
        {"bitmap entry", bitmap, "other than PNG"},
    };
    // Every case must fail, and its message must contain the reason fragment. The cut picture
    // drops the last 10 bytes, so its declared size runs past the end of the file.
    for (const auto& c : cases) {
        std::string message;
        EXPECT_FALSE(ImageLib::DecodeIcoImage(c.file.data(), c.file.size(), message)) << c.what;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}
