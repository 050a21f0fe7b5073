/*
 * Tests the byte-buffer reader that decodes single-byte, UTF-8 and UTF-16 text into wide
 * characters, along with its byte scanning, seeking and poking. Buffers are attached with
 * AttachMemory and an encoding number. A leading byte-order mark can override that number unless
 * SetEncoding forces it afterwards. The cases show 1 as single-byte, 2 as UTF-8, and 3 and 5 as
 * UTF-16 read little- and big-endian. ReadAll drains a reader into a list with kInvalid at each
 * failed decode, and the parameterized table compares that list case by case.
 */
#include "Base/Xml/UTFReader.h"

#include "Support/TestDataFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vela::UTFReader;

namespace {

// Entry that ReadAll records for each read reporting invalid input, so the expected lists can
// place failures among the characters.
constexpr long kInvalid = -1;

// Lets cases mix character literals such as 'a' with byte values above 0x7F. Each int is cut to
// its low eight bits.
std::vector<uint8_t> ByteList(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// Every read up to the end: the characters, and kInvalid for bytes that do not decode.
std::vector<long> ReadAll(UTFReader& reader)
{
    std::vector<long> read;
    for (;;) {
        const int before = reader.GetPosition();
        wchar_t c = 0;
        bool invalid = false;
        // ReadChar returns false both at the end and on a failed decode; the invalid flag tells
        // the two apart.
        if (reader.ReadChar(c, invalid)) {
            read.push_back(static_cast<long>(c));
            continue;
        }
        if (!invalid)
            return read;
        read.push_back(kInvalid);
        // If a failed read did not advance, another attempt would fail the same way forever, so
        // reading stops after one kInvalid. This is how the unknown-encoding case ends with just
        // {kInvalid}.
        if (reader.GetPosition() == before)
            return read;
    }
}

// A label for test output, the input bytes, the encoding passed to AttachMemory, whether
// SetEncoding forces that encoding after attaching, and the expected ReadAll result.
struct DecodeCase {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t encoding;
    bool force;
    std::vector<long> expected;
};

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.what;
}

class UTFReaderDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(UTFReaderDecodeTest, ReadsCharactersInItsEncoding)
{
    const DecodeCase& c = GetParam();
    UTFReader reader;
    ASSERT_TRUE(reader.AttachMemory(c.bytes.data(), c.bytes.size(), c.encoding));
    // Forcing after AttachMemory replaces any encoding a leading mark chose. This is why the
    // forced single-byte case with a UTF-8 mark still reads one byte per character.
    if (c.force)
        reader.SetEncoding(c.encoding);
    EXPECT_EQ(ReadAll(reader), c.expected) << c.what;
}

// Single-byte reads sign-extend, so 0xE9 gives 0xFFE9. Each rejected UTF-8 form yields kInvalid
// without consuming a following ASCII byte. UTF-16 without a mark reads little-endian, so 00 41
// gives 0x4100. A mark counts only at the very start. Test names use the case index because labels
// contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UTFReaderDecodeTest,
    testing::Values(
        DecodeCase{"UTF-8 mark is not a character", ByteList({0xEF, 0xBB, 0xBF, 'a', 'b'}), 2, false, {'a', 'b'}},
        DecodeCase{"UTF-8 mark skipped in forced single-byte mode",
                   ByteList({0xEF, 0xBB, 0xBF, 'a', 0xE9}), 1, true, {'a', 0xFFE9}},
        DecodeCase{"single byte sign-extends", ByteList({0x41, 0x7F, 0x80, 0xE9}), 1, true, {0x41, 0x7F, 0xFF80, 0xFFE9}},
        DecodeCase{"UTF-8 mark selects UTF-8 over a single-byte request",
                   ByteList({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}), 1, false, {0xE9}},
        DecodeCase{"big-endian mark", ByteList({0xFE, 0xFF, 0x00, 0x41, 0x04, 0x10}), 5, false, {0x41, 0x410}},
        DecodeCase{"little-endian mark", ByteList({0xFF, 0xFE, 0x41, 0x00, 0x10, 0x04}), 2, false, {0x41, 0x410}},
        DecodeCase{"UTF-16 without mark is little-endian", ByteList({0x00, 0x41, 0x41, 0x00}), 3, false, {0x4100, 0x41}},
        DecodeCase{"UTF-16 surrogate pair is one code point", ByteList({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), 3, false,
                   {0x1F600}},
        DecodeCase{"UTF-16 big-endian surrogate pair", ByteList({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), 5, false,
                   {0x1F600}},
        DecodeCase{"UTF-16 lone high surrogate keeps the next unit",
                   ByteList({0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}), 3, false, {kInvalid, 0x41}},
        DecodeCase{"UTF-16 lone low surrogate", ByteList({0xFF, 0xFE, 0x00, 0xDC, 0x41, 0x00}), 3, false,
                   {kInvalid, 0x41}},
        DecodeCase{"UTF-16 high surrogate at the end", ByteList({0xFF, 0xFE, 0x00, 0xD8}), 3, false, {kInvalid}},
        DecodeCase{"UTF-16 odd last byte is the end", ByteList({0xFF, 0xFE, 0x41, 0x00, 0x42}), 3, false, {0x41}},
        DecodeCase{"two, three and four byte UTF-8", ByteList({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}),
                   2, false, {0xE9, 0x20AC, 0x1F600}},
        DecodeCase{"overlong C0 80", ByteList({0xC0, 0x80, 'x'}), 2, false, {kInvalid, 'x'}},
        DecodeCase{"overlong E0 80 AF", ByteList({0xE0, 0x80, 0xAF}), 2, false, {kInvalid}},
        DecodeCase{"surrogate ED A0 80", ByteList({0xED, 0xA0, 0x80}), 2, false, {kInvalid}},
        DecodeCase{"U+FFFE", ByteList({0xEF, 0xBF, 0xBE}), 2, false, {kInvalid}},
        DecodeCase{"lone continuation byte", ByteList({0x80, 'x'}), 2, false, {kInvalid, 'x'}},
        DecodeCase{"sequence cut by the end", ByteList({'a', 0xE2, 0x82}), 2, false, {'a', kInvalid}},
        DecodeCase{"lead byte before ASCII keeps the ASCII", ByteList({0xC3, '<', 'b'}), 2, false, {kInvalid, '<', 'b'}},
        DecodeCase{"above U+10FFFF", ByteList({0xF4, 0x90, 0x80, 0x80}), 2, false, {kInvalid}},
        DecodeCase{"five-byte form", ByteList({0xF8, 0x88}), 2, false, {kInvalid, kInvalid}},
        DecodeCase{"mark in the middle is a character", ByteList({'a', 0xEF, 0xBB, 0xBF}), 2, false, {'a', 0xFEFF}},
        DecodeCase{"unknown encoding reads nothing", ByteList({'a'}), 9, true, {kInvalid}}),
    [](const testing::TestParamInfo<DecodeCase>& testInfo) { return "Case" + std::to_string(testInfo.index); });

TEST(UTFReaderTest, DetectsTheMarkThatSelectsTheEncoding)
{
    // Each case gives the buffer, whether DetectByteOrderMark should find a mark, and the encoding
    // AttachMemory should settle on when asked for 1. Two bytes of the UTF-8 mark are not enough,
    // so that case keeps 1.
    const struct {
        std::vector<uint8_t> bytes;
        bool found;
        uint32_t encoding;
    } cases[] = {
        {ByteList({0xEF, 0xBB, 0xBF}), true, 2},
        {ByteList({0xFE, 0xFF, 0x00}), true, 5},
        {ByteList({0xFF, 0xFE, 0x00}), true, 3},
        {ByteList({'a', 'b', 'c'}), false, 1},
        {ByteList({0xEF, 0xBB}), false, 1},
    };
    for (const auto& c : cases) {
        UTFReader reader;
        reader.AttachMemory(c.bytes.data(), c.bytes.size(), 1);
        EXPECT_EQ(reader.GetEncoding(), c.encoding);
        EXPECT_EQ(reader.DetectByteOrderMark(), c.found);
        // Neither attaching nor detecting moves the read position past the mark.
        EXPECT_EQ(reader.GetPosition(), 0);
    }
}

TEST(UTFReaderTest, SeekStaysInsideTheBuffer)
{
    // Each case gives a start, an offset, an origin, the expected return and the expected position
    // in the five-byte text. Origin 0 counts from the start, 1 from the current position and 2
    // from the end, with results clamped to 0..5. From 2, +100 from the current position lands on
    // 5; 3 - 7 from the start gives 0; 5 - 2 from the end gives 3. Origin 3 returns -1 and the
    // position stays at 2.
    const struct {
        int start, offset, origin, result, position;
    } cases[] = {
        {0, -1, 1, 0, 0}, {2, 100, 1, 0, 5}, {1, 3, 0, 0, 3}, {1, 0, 2, 0, 5},
        {3, -7, 0, 0, 0}, {3, -2, 2, 0, 3},  {2, 1, 3, -1, 2},
    };
    const std::string text = "hello";
    for (const auto& c : cases) {
        UTFReader reader;
        reader.AttachMemory(text.data(), text.size(), 1);
        reader.Seek(c.start, 0);
        EXPECT_EQ(reader.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(reader.GetPosition(), c.position) << c.start << " " << c.offset << " " << c.origin;
    }
}

TEST(UTFReaderTest, PokeAndReadBytesStayInsideTheBuffer)
{
    const std::string text = "abcdef";
    UTFReader reader;
    reader.AttachMemory(text.data(), text.size(), 1);
    // Each call returns the index it was given. Only index 1 lies inside the six bytes, and the
    // final GetData check shows that only that byte changed.
    EXPECT_EQ(reader.PokeByte(-1, 'x'), -1);
    EXPECT_EQ(reader.PokeByte(6, 'x'), 6);
    EXPECT_EQ(reader.PokeByte(1, 'X'), 1);
    char out[16] = {};
    reader.Seek(4, 0);
    // From position 4 only two bytes remain, so the read stops at the end and returns 2. A further
    // read at the end returns 0.
    EXPECT_EQ(reader.ReadBytes(out, 2, 3), 2);
    EXPECT_STREQ(out, "ef");
    EXPECT_EQ(reader.ReadBytes(out, 1, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData())), "aXcdef");

    // A reader with nothing attached has no data, reads nothing and finds nothing.
    UTFReader empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.ReadBytes(out, 1, 4), 0);
    EXPECT_FALSE(empty.SkipPastByte('a'));
}

TEST(UTFReaderTest, ByteWordIsFoundAfterAPartialMatch)
{
    // After "a", the first '-' starts a match that breaks at the third '-'. The scan must resume
    // right after that start, not after the failed bytes, to find "-->" at 2..4 and end at 5. The
    // third call fails at the end, position 10.
    const std::string text = "a--->b-->c";
    UTFReader reader;
    reader.AttachMemory(text.data(), text.size(), 1);
    ASSERT_TRUE(reader.SkipPastByteWord("-->"));
    EXPECT_EQ(reader.GetPosition(), 5);
    ASSERT_TRUE(reader.SkipPastByteWord("-->"));
    EXPECT_EQ(reader.GetPosition(), 9);
    EXPECT_FALSE(reader.SkipPastByteWord("-->"));
    EXPECT_EQ(reader.GetPosition(), 10);
}

TEST(UTFReaderTest, ByteScannersReportTheByteThatEndsThem)
{
    // Ten bytes: the three-byte UTF-8 mark, two spaces, "<a", a NUL and "b>". The explicit length
    // keeps the NUL, which ReadBytesUntilAnyOf(">") must step over. The space scan starts after
    // the mark and ends past '<', at 6.
    const std::string text = std::string("\xEF\xBB\xBF  <a\0b>", 10);
    UTFReader reader;
    reader.AttachMemory(text.data(), text.size(), 2);
    uint8_t b = 1;
    ASSERT_TRUE(reader.SkipBytesWhileAnyOf(" ", b));
    EXPECT_EQ(b, '<');
    EXPECT_EQ(reader.GetPosition(), 6);
    ASSERT_TRUE(reader.ReadBytesUntilAnyOf(">", b));
    EXPECT_EQ(b, '>');
    EXPECT_FALSE(reader.ReadBytesUntilAnyOf("<", b));
    EXPECT_EQ(b, 0);
    reader.Seek(0, 0);
    EXPECT_FALSE(reader.SkipPastByte('z'));
    // With no 'z' present, SkipPastByte fails and leaves the position at the end of the buffer.
    EXPECT_EQ(reader.GetPosition(), reader.GetSize());
}

TEST(UTFReaderTest, CharacterScannersWorkOnDecodedText)
{
    // The u8 literal stores é as two bytes that decode to one character under encoding 2. The
    // doubled leading L makes SkipPastWord recover from a partial match.
    const std::string text = u8"LLayerSetAscent \u00e9 12,34)rest";
    UTFReader reader;
    reader.AttachMemory(text.data(), text.size(), 2);
    ASSERT_TRUE(reader.SkipPastWord(L"LayerSetAscent"));
    wchar_t c = 0;
    // Skips the blank and é, then leaves c set to '1', the character that stopped the scan.
    reader.SkipCharsWhileAnyOf(L" \u00e9", c);
    EXPECT_EQ(c, L'1');
    std::wstring number = L"1";
    // Stops at ',', the first of the stop characters met, and reports it in c.
    ASSERT_TRUE(reader.ReadUntilAnyOf(number, L",)", c));
    EXPECT_EQ(number, L"12");
    EXPECT_EQ(c, L',');
    ASSERT_TRUE(reader.SkipPastAnyOf(L")", c));
    EXPECT_TRUE(reader.SkipPastChar(L's'));
    std::wstring rest;
    // With no '!', the read runs to the end and returns false but still yields what it read: "t",
    // after the 's' just skipped.
    EXPECT_FALSE(reader.ReadUntilAnyOf(rest, L"!", c));
    EXPECT_EQ(rest, L"t");
    EXPECT_FALSE(reader.SkipPastChar(L'x'));
    EXPECT_FALSE(reader.SkipPastWord(L"x"));
}

TEST(UTFReaderTest, CharacterScannersStopAtBytesThatDoNotDecode)
{
    // 0xFF does not decode. The first search stops having consumed it, at position 3, and fails; a
    // second search then finds ';'.
    const std::string text = "ab\xFF;cd";
    UTFReader reader;
    reader.AttachMemory(text.data(), text.size(), 2);
    EXPECT_FALSE(reader.SkipPastChar(L';'));
    EXPECT_EQ(reader.GetPosition(), 3);
    EXPECT_TRUE(reader.SkipPastChar(L';'));
}

TEST(UTFReaderTest, CloseEmptiesTheReader)
{
    const std::string text = "abc";
    UTFReader reader;
    reader.AttachMemory(text.data(), text.size(), 1);
    // After Close, ReadChar reports a plain end and clears invalid, rather than reporting a decode
    // failure.
    reader.Close();
    EXPECT_EQ(reader.GetSize(), 0);
    EXPECT_EQ(reader.GetData(), nullptr);
    wchar_t c = L'x';
    bool invalid = true;
    EXPECT_FALSE(reader.ReadChar(c, invalid));
    EXPECT_FALSE(invalid);
}

TEST(UTFReaderTest, FileIsReadWholeAndTheMarkSkippedOnlyFromItsStart)
{
    TestSupport::TestDataFiles files;
    ASSERT_TRUE(files.IsMounted());
    // Whatever the file's position, the reader takes the whole file and the mark still selects
    // UTF-8. From offset 0 the mark is skipped; from offset 1 the first character read is U+FEFF
    // itself.
    for (const int start : {0, 1}) {
        Vela::PakFile* file = Vela::PakOpen("strings/Workbook.xml");
        ASSERT_NE(file, nullptr);
        Vela::PakSeek(file, start, 0);
        UTFReader reader(file, 1);
        // The reader leaves the file at position 0. The reads below use only the reader, so the
        // file is closed first.
        EXPECT_EQ(Vela::PakTell(file), 0);
        Vela::PakClose(file);
        EXPECT_EQ(reader.GetEncoding(), 2u) << "the mark selects UTF-8";
        wchar_t c = 0;
        bool invalid = false;
        ASSERT_TRUE(reader.ReadChar(c, invalid));
        EXPECT_EQ(c, start == 0 ? L'<' : L'\xFEFF');
    }
    UTFReader reader;
    // Attaching a null file fails and leaves the reader without data.
    EXPECT_FALSE(reader.Attach(nullptr, 2));
    EXPECT_EQ(reader.GetData(), nullptr);
}

} // namespace
