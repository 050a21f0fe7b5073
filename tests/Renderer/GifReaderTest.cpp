/*
 * Tests the GIF decoder by writing files with an in-test LZW encoder, decoding them with
 * DecodeGifImage and comparing pixels against plain palette lookups. GifWriter collects graphic
 * control extensions, raw bytes and image blocks in its body as AddImage and AddRaw are called.
 * File then wraps that body in the header, a 1 x 1 logical screen, the optional global table and
 * the trailer, so it includes only what was added before the call. One parameterised table runs
 * round trips over size, table placement, interlacing and table clearing, and another feeds
 * malformed headers that must give no image; the single tests pin interlace order, transparency,
 * first-frame-only decoding, out-of-range indices, truncation and invalid codes.
 */
#include "Renderer/ImageFiles/GifReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Vela;

namespace {

// Writes GIF files for the tests with a real LZW encoder, so that table
// growth, code-size changes and the code-equals-next-entry case all occur.
class GifWriter
{
public:
    // Palette entries are 0xAARRGGBB; PutTable writes only the red, green and blue bytes, so alpha
    // never reaches the file. With globalTable false each image carries its own copy of the table
    // instead.
    explicit GifWriter(std::vector<uint32_t> palette, bool globalTable = true)
        : mPalette(std::move(palette)), mGlobal(globalTable)
    {}

    // Appends one image; `indices` holds its rows top to bottom.
    void AddImage(int width, int height, const std::vector<uint8_t>& indices, int transparent = -1,
                  bool interlaced = false, bool clearWhenFull = true)
    {
        // Graphic control extension: block size 4, flags 0x01 marking the transparent index as
        // used, zero delay, the index, then the terminator; it applies to the image descriptor
        // written right after it.
        if (transparent >= 0)
            mBody.insert(mBody.end(), {0x21, 0xF9, 4, 0x01, 0, 0, uint8_t(transparent), 0});
        mBody.push_back(0x2C);
        PutU16(mBody, 0);
        PutU16(mBody, 0);
        PutU16(mBody, uint16_t(width));
        PutU16(mBody, uint16_t(height));
        // Packed byte: 0x80 flags a local table with its size field in the low three bits, and
        // 0x40 flags interlacing.
        const uint8_t local = mGlobal ? 0 : uint8_t(0x80 | TableBits());
        mBody.push_back(uint8_t(local | (interlaced ? 0x40 : 0)));
        if (!mGlobal)
            PutTable(mBody);
        // Interlaced data is stored in pass order, so the rows are reordered before compression
        // while the caller still passes them top to bottom.
        std::vector<uint8_t> stored = interlaced ? Interlace(width, height, indices) : indices;
        // The code size follows the table depth with a floor of 2: the 8-colour kPalette gives
        // TableBits 2 and size 3, a 2-colour palette gives TableBits 0 and size 2.
        const int minCodeSize = std::max(2, TableBits() + 1);
        mBody.push_back(uint8_t(minCodeSize));
        const std::vector<uint8_t> data = Compress(stored, minCodeSize, clearWhenFull);
        // The code stream goes out as sub-blocks of at most 255 bytes, each led by its length; 600
        // bytes become blocks of 255, 255 and 90, and a zero-length block ends the data.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t count = std::min<std::size_t>(255, data.size() - at);
            mBody.push_back(uint8_t(count));
            mBody.insert(mBody.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + count));
        }
        mBody.push_back(0);
    }

    void AddRaw(const std::vector<uint8_t>& bytes) { mBody.insert(mBody.end(), bytes.begin(), bytes.end()); }

    // The logical screen is always 1 x 1; the round-trip tests expect the decoded size to come
    // from the image descriptor instead.
    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
        PutU16(out, 1);
        PutU16(out, 1);
        // Packed screen byte: global table flag and size field, or 0 for no global table; the next
        // two bytes are background index and aspect ratio, both 0.
        out.push_back(mGlobal ? uint8_t(0x80 | TableBits()) : 0);
        out.push_back(0);
        out.push_back(0);
        if (mGlobal)
            PutTable(out);
        out.insert(out.end(), mBody.begin(), mBody.end());
        out.push_back(0x3B);
        return out;
    }

private:
    static void PutU16(std::vector<uint8_t>& out, uint16_t value)
    {
        out.push_back(uint8_t(value));
        out.push_back(uint8_t(value >> 8));
    }

    // Table size field: 2^(bits + 1) entries cover the palette.
    int TableBits() const
    {
        // Finds the smallest bits with 2 << bits at least the palette size: 8 entries and 5
        // entries both stop at bits 2 (8 slots), 2 entries at bits 0.
        int bits = 0;
        while ((2 << bits) < int(mPalette.size()))
            ++bits;
        return bits;
    }

    void PutTable(std::vector<uint8_t>& out) const
    {
        // Entries past the palette are padded with black so the table always holds 2 <<
        // TableBits() colours.
        for (int i = 0; i < (2 << TableBits()); ++i) {
            const uint32_t c = i < int(mPalette.size()) ? mPalette[std::size_t(i)] : 0;
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    }

    static std::vector<uint8_t> Interlace(int width, int height, const std::vector<uint8_t>& rows)
    {
        std::vector<uint8_t> out;
        // The four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd
        // from 1; 10 rows come out 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                out.insert(out.end(), rows.begin() + y * width, rows.begin() + (y + 1) * width);
        return out;
    }

    // Clear code is 2^minCodeSize, end code one above it, the first free entry two above it; codes
    // start one bit wider than minCodeSize and are packed least significant bit first. The table
    // maps (prefix code, next index) to a code, and current holds the code of the longest prefix
    // matched so far.
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull)
    {
        std::vector<uint8_t> out;
        uint32_t bits = 0;
        int bitCount = 0;
        int codeSize = minCodeSize + 1;
        const int clear = 1 << minCodeSize;
        // Puts the code above the bits still waiting and writes out each full byte; at most 7 bits
        // wait, so a 12-bit code fits the 32-bit buffer.
        auto emit = [&](int code) {
            bits |= uint32_t(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) {
                out.push_back(uint8_t(bits));
                bits >>= 8;
                bitCount -= 8;
            }
        };
        std::map<std::pair<int, int>, int> table;
        int next = clear + 2;
        emit(clear);
        int current = -1;
        // True while no code has been emitted since the last clear; the decoder adds no entry for
        // the first code after a clear, so the final width check is skipped then.
        bool firstAfterClear = true;
        for (uint8_t index : indices) {
            if (current < 0) {
                current = index;
                continue;
            }
            const auto found = table.find({current, index});
            if (found != table.end()) {
                current = found->second;
                continue;
            }
            // A miss emits the prefix code and records prefix plus index as a new entry.
            emit(current);
            firstAfterClear = false;
            // 4096 entries is the 12-bit limit. With minimum size 3 (codes of 4 bits), adding
            // entry 16 widens the codes to 5 bits.
            if (next < 4096) {
                table[{current, index}] = next++;
                // The decoder widens its codes one code later than the encoder adds.
                if (next - 1 == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            } else if (clearWhenFull) {
                // The clear code goes out at the full 12-bit width before the reset. Without
                // clearWhenFull the full table is kept and later strings use only existing
                // entries.
                emit(clear);
                table.clear();
                next = clear + 2;
                codeSize = minCodeSize + 1;
                firstAfterClear = true;
            }
            current = index;
        }
        // Flushes the pending string; an empty input emits only the clear and end codes.
        if (current >= 0)
            emit(current);
        // The decoder adds an entry for that last code too, and may widen.
        if (!firstAfterClear && next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
        emit(clear + 1);
        // The last partial byte is written with its unused high bits zero.
        if (bitCount > 0)
            out.push_back(uint8_t(bits));
        return out;
    }

    std::vector<uint32_t> mPalette;
    bool mGlobal;
    std::vector<uint8_t> mBody;
};

// Eight distinct colours, so TableBits is 2 and the minimum code size 3; alpha is not written, yet
// Expected compares against these values, so decoded pixels must come out fully opaque.
const std::vector<uint32_t> kPalette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFF123456, 0xFFABCDEF, 0xFFFFFFFF, 0xFF808080};

// Maps indices through the palette, giving 0 (transparent black) for the transparent index;
// indices must stay within the palette, as none is checked.
std::vector<uint32_t> Expected(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette,
                               int transparent = -1)
{
    std::vector<uint32_t> out;
    for (uint8_t i : indices)
        out.push_back(int(i) == transparent ? 0u : palette[i]);
    return out;
}

std::vector<uint32_t> Pixels(const ImageLib::Image& image)
{
    return std::vector<uint32_t>(image.mPixels.get(), image.mPixels.get() + image.PixelCount());
}

std::unique_ptr<ImageLib::Image> DecodeGif(const std::vector<uint8_t>& file, std::string& message)
{
    return ImageLib::DecodeGifImage(file.data(), file.size(), message);
}

// Indices from a fixed formula with long repeats and changes, enough to fill
// the 4096-entry table several times over at the larger sizes.
std::vector<uint8_t> IndexPattern(int width, int height, int colours)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(uint8_t(((x / 3) * 7 + (y * y) / 5 + (x * y) % 11) % colours));
    return out;
}

struct GifCase
{
    const char* name;
    int width, height;
    bool globalTable, interlaced, clearWhenFull;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const GifCase& c, std::ostream* os)
{
    *os << c.name;
}

class GifRoundTripTest : public ::testing::TestWithParam<GifCase>
{};

TEST_P(GifRoundTripTest, DecodesWhatTheEncoderWrote)
{
    const GifCase& c = GetParam();
    const std::vector<uint8_t> indices = IndexPattern(c.width, c.height, int(kPalette.size()));
    GifWriter gif(kPalette, c.globalTable);
    gif.AddImage(c.width, c.height, indices, -1, c.interlaced, c.clearWhenFull);
    std::string message;
    auto image = DecodeGif(gif.File(), message);
    ASSERT_TRUE(image) << message;
    // A well-formed file must decode without any notice.
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_EQ(image->mWidth, c.width);
    EXPECT_EQ(image->mHeight, c.height);
    EXPECT_EQ(Pixels(*image), Expected(indices, kPalette));
}

// 300 x 200 gives 60000 indices, enough to fill the 4096-entry table repeatedly, so both the
// cleared and the kept full table paths run; InterlacedFewRows has 3 rows, leaving the pass that
// starts at row 4 empty.
INSTANTIATE_TEST_SUITE_P(Table, GifRoundTripTest,
                         ::testing::Values(GifCase{"OnePixel", 1, 1, true, false, true},
                                           GifCase{"Small", 7, 5, true, false, true},
                                           GifCase{"LocalTable", 7, 5, false, false, true},
                                           GifCase{"TableClearedWhenFull", 300, 200, true, false, true},
                                           GifCase{"FullTableKeptWithoutClear", 300, 200, true, false, false},
                                           GifCase{"Interlaced", 13, 10, true, true, true},
                                           GifCase{"InterlacedFewRows", 5, 3, true, true, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GifReaderTest, InterlacedRowsArriveInPassOrder)
{
    // Row r of the file holds the colour r, so the decoded row y shows which
    // stored row landed there: 10 rows go 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const std::vector<uint32_t> palette = [] {
        // Sixteen colours differing only in the low byte, so a pixel's low byte names its stored
        // row; 16 entries give TableBits 3.
        std::vector<uint32_t> p;
        for (uint32_t i = 0; i < 16; ++i)
            p.push_back(0xFF000000u | i);
        return p;
    }();
    const int order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<uint8_t> stored;
    for (int r = 0; r < 10; ++r)
        stored.insert(stored.end(), 2, uint8_t(r));
    GifWriter gif(palette);
    // Written without interlacing so the stored order is exactly `stored`;
    // the interlace flag is then set in the descriptor by hand.
    gif.AddImage(2, 10, stored);
    std::vector<uint8_t> file = gif.File();
    // Header 6 bytes, screen descriptor 7, global table 16 x 3; no transparency was asked for, so
    // the descriptor follows directly.
    const std::size_t descriptor = 6 + 7 + 16 * 3;
    ASSERT_EQ(file[descriptor], 0x2C);
    // Byte 9 after the separator (one separator byte plus four 16-bit fields) is the packed byte;
    // 0x40 sets interlacing.
    file[descriptor + 9] |= 0x40;
    std::string message;
    auto image = DecodeGif(file, message);
    ASSERT_TRUE(image) << message;
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(image->Row(order[r])[0], 0xFF000000u | uint32_t(r)) << "stored row " << r;
}

TEST(GifReaderTest, TransparentIndexGivesTransparentBlackOthersStayOpaque)
{
    const std::vector<uint8_t> indices = IndexPattern(9, 4, int(kPalette.size()));
    GifWriter gif(kPalette);
    gif.AddImage(9, 4, indices, 5);
    std::string message;
    auto image = DecodeGif(gif.File(), message);
    ASSERT_TRUE(image) << message;
    // Pixels of index 5 must be 0 and all others their opaque palette colour.
    EXPECT_EQ(Pixels(*image), Expected(indices, kPalette, 5));
}

TEST(GifReaderTest, OnlyTheFirstFrameIsDecodedAndExtensionsBeforeItAreSkipped)
{
    // The second frame is sixteen pixels of index 3 with 3 transparent, so decoding it instead
    // would give all-zero pixels.
    const std::vector<uint8_t> first = IndexPattern(4, 4, 8), second(16, 3);
    GifWriter gif(kPalette);
    // Comment and application extensions, then a stray byte, which is passed over.
    gif.AddRaw({0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.',
                '0', 3, 1, 0, 0, 0, 0x00});
    gif.AddImage(4, 4, first);
    gif.AddImage(4, 4, second, 3);
    std::string message;
    auto image = DecodeGif(gif.File(), message);
    ASSERT_TRUE(image) << message;
    EXPECT_EQ(Pixels(*image), Expected(first, kPalette));
}

TEST(GifReaderTest, IndicesBeyondTheColourTableAreOpaqueBlack)
{
    // A two-entry table while the codes (minimum code size 2) carry indices up to 3.
    const std::vector<uint8_t> indices = IndexPattern(6, 3, 4);
    // TableBits 0 gives a 2-entry table, while the minimum code size is max(2, 1) = 2.
    GifWriter gif({0xFF111111, 0xFF222222});
    gif.AddImage(6, 3, indices);
    std::string message;
    auto image = DecodeGif(gif.File(), message);
    ASSERT_TRUE(image) << message;
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(image->mPixels[i], indices[i] == 0 ? 0xFF111111u : indices[i] == 1 ? 0xFF222222u : 0xFF000000u);
}

TEST(GifReaderTest, DataEndingEarlyLeavesTheRestTransparentWithANotice)
{
    const std::vector<uint8_t> indices = IndexPattern(40, 30, 8);
    GifWriter gif(kPalette);
    gif.AddImage(40, 30, indices);
    std::vector<uint8_t> file = gif.File();
    // Halving cuts the file inside the image data and drops the trailer.
    file.resize(file.size() / 2);
    std::string message;
    auto image = DecodeGif(file, message);
    ASSERT_TRUE(image);
    EXPECT_NE(message.find("ends before the last pixel"), std::string::npos) << message;
    // The first pixel, decoded before the cut, keeps its colour while the last stays 0.
    EXPECT_EQ(image->Row(0)[0], kPalette[indices[0]]);
    EXPECT_EQ(image->Row(29)[39], 0u);
}

// reason is a substring the error message must contain.
struct BadGif
{
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
};

std::vector<BadGif> BadGifFiles()
{
    // A GIF89a header with a 1 x 1 screen and a global table of size field 0, two entries held in
    // the 6 bytes 1 to 6; then appends each case's tail to it.
    const std::vector<uint8_t> head{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
    auto then = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> out = head;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    // Each cut-off case ends inside the named block: GlobalTableCut declares size field 7, 256
    // entries, but holds one, and ScreenDescriptorCut uses GIF87a, which passes the signature
    // check. The size cases carry a valid two-byte stream (clear, 1, end) so only the dimensions
    // can fail: zero width or height, width 65535, or 8192 x 8192 pixels. Minimum code sizes 0 and
    // 12 must be refused.
    return {
        {"Empty", {}, "signature"},
        {"OtherSignature", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, "signature"},
        {"ScreenDescriptorCut", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1}, "logical screen"},
        {"GlobalTableCut", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0, 1, 2, 3}, "global colour table"},
        {"TrailerOnly", then({0x3B}), "no image"},
        {"EndsBeforeAnyBlock", then({}), "no image"},
        {"ExtensionCut", then({0x21, 0xFE, 10, 'a'}), "extension"},
        {"GraphicControlCut", then({0x21, 0xF9, 4, 1}), "graphic control"},
        {"DescriptorCut", then({0x2C, 0, 0, 0, 0, 1}), "image descriptor"},
        {"LocalTableCut", then({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x83, 1, 2}), "local colour table"},
        {"ZeroWidth", then({0x2C, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0}), "outside"},
        {"ZeroHeight", then({0x2C, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 2, 0x4C, 0x01, 0}), "outside"},
        {"Oversized", then({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 1, 0, 0, 2, 2, 0x4C, 0x01, 0}), "outside"},
        {"LyingSize", then({0x2C, 0, 0, 0, 0, 0x00, 0x20, 0x00, 0x20, 0, 2, 2, 0x4C, 0x01, 0}), "cannot come from"},
        {"NoCodeSize", then({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}), "before the image data"},
        {"CodeSizeZero", then({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2, 0x4C, 0x01, 0}), "minimum code size 0"},
        {"CodeSizeTwelve", then({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 2, 0x4C, 0x01, 0}), "minimum code size 12"},
    };
}

void PrintTo(const BadGif& c, std::ostream* os)
{
    *os << c.name;
}

class BadGifTest : public ::testing::TestWithParam<BadGif>
{};

// A malformed file gives a null image, and the message names the failing part.
TEST_P(BadGifTest, GivesNoImageAndSaysWhy)
{
    std::string message;
    EXPECT_FALSE(DecodeGif(GetParam().file, message));
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Table, BadGifTest, ::testing::ValuesIn(BadGifFiles()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Image data that is not a valid code stream stops decoding at the bad code;
// the pixels decoded so far are kept and the rest stays transparent.
TEST(GifReaderTest, InvalidCodesStopDecodingWithANotice)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data; // one sub-block's bytes, 3-bit codes, min code size 2
        const char* reason;
    };
    // Codes packed least significant bit first: clear = 4, end = 5.
    const std::vector<Case> cases = {
        {"FirstCodeNotAColour", {0x34, 0x00}, "starts with code 6"}, // clear, 6
        {"CodeBeyondTheTable", {0xCC, 0x01}, "code 7 beyond"},        // clear, 1, 7
        {"EndCodeEarly", {0x4C, 0x01}, "end code"},                   // clear, 1, end
    };
    for (const Case& c : cases) {
        // A 4 x 1 screen with packed 0x81: a global table of size field 1, four entries.
        std::vector<uint8_t> file{'G', 'I', 'F', '8', '9', 'a', 4, 0, 1, 0, 0x81, 0, 0};
        for (int i = 0; i < 4; ++i)
            file.insert(file.end(), {uint8_t(i * 60), 0, 0});
        // Descriptor for a 4 x 1 image with no local table, minimum code size 2, then the single
        // sub-block's length.
        file.insert(file.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2, uint8_t(c.data.size())});
        file.insert(file.end(), c.data.begin(), c.data.end());
        file.insert(file.end(), {0, 0x3B});
        std::string message;
        auto image = DecodeGif(file, message);
        // An error inside the code stream still returns an image.
        ASSERT_TRUE(image) << c.name;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
        // No case decodes more than one pixel, so the last of the four stays transparent.
        EXPECT_EQ(image->Row(0)[3], 0u) << c.name;
    }
}

} // namespace
