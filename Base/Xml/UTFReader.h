// Reads text out of one file (or byte buffer) held whole in memory.
//
// The reader recognises a byte-order mark, decodes characters in one of three
// encodings (single byte, UTF-8, UTF-16 in either byte order) into wide
// characters, one wchar_t per code point, and offers two families of scanners:
// byte-level ones, with which the XML parser scans markup, and character-level
// ones for character data and the bitmap-font descriptors.
//
// The buffer is mutable and owned by the reader: the XML parser writes
// terminating zero bytes into it and hands out pointers into it. One zero byte
// always follows the last byte of the data, so a name that runs to the end of
// the input is still terminated.
#pragma once

#include "Base/Files/Pak.h"
#include "Base/Text/ByteSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vela {

class UTFReader {
public:
    // Encoding codes. Codes 3, 4 and 5 read alike: little-endian unless the
    // data starts with the mark FE FF.
    enum : uint32_t {
        EncodingDefaultUtf8 = 0,
        EncodingSingleByte = 1,
        EncodingUtf8 = 2,
        EncodingUtf16Le = 3,
        EncodingUtf16 = 4,
        EncodingUtf16Be = 5,
    };

    UTFReader() = default;
    UTFReader(PakFile* file, uint32_t encoding) { Attach(file, encoding); }

    // Copies the whole file into memory; the file is left at its start and
    // stays open for its owner to close. A byte-order mark is skipped by the
    // first read only when the file was at its start, and may replace the
    // encoding. False, with an empty reader, when the file cannot be read.
    bool Attach(PakFile* file, uint32_t encoding);
    // Takes the bytes over. The first read skips a byte-order mark, which may
    // also replace the encoding. False (an empty reader) for data of 2 GB or more.
    bool AttachBuffer(std::vector<uint8_t> bytes, uint32_t encoding);
    // Same over a copy of the bytes, made in the memory the reader already
    // holds when it is large enough.
    bool AttachMemory(const void* data, std::size_t size, uint32_t encoding);
    // Looks at the first three bytes: EF BB BF selects 2, FE FF 5, FF FE 3.
    bool DetectByteOrderMark();
    void SetEncoding(uint32_t encoding) { mEncoding = encoding; }
    uint32_t GetEncoding() const { return mEncoding; }
    void Close();

    // In-place access for the XML parser.
    uint8_t* GetData() { return mBuffer.empty() ? nullptr : mBuffer.data(); }
    const uint8_t* GetData() const { return mBuffer.empty() ? nullptr : mBuffer.data(); }
    int GetPosition() const { return mPosition; }
    int GetSize() const { return mSize; }
    // Writes the byte when 0 <= index < size; answers the index.
    int PokeByte(int index, uint8_t byte)
    {
        if (index >= 0 && index < mSize)
            mBuffer[static_cast<std::size_t>(index)] = byte;
        return index;
    }
    // Seek(-1, 1) without its cases: one byte back, never before the start.
    void StepBack()
    {
        if (mPosition > 0)
            --mPosition;
    }
    // origin 0 from the start, 1 from the position, 2 from the end; the result
    // is clamped into [0, size]. 0, or -1 for an unknown origin.
    int Seek(int offset, int origin);
    // Copies up to elementSize * count bytes; answers the number of bytes copied.
    int ReadBytes(void* destination, int elementSize, int count);

    // One character in the current encoding. False with invalid false: end of
    // input; false with invalid true: bytes that do not decode (consumed).
    bool ReadChar(wchar_t& c, bool& invalid);
    // One byte; the first read skips a pending byte-order mark.
    bool ReadByte(uint8_t& b, bool& invalid)
    {
        b = 0;
        invalid = false;
        SkipPendingByteOrderMark();
        return NextByte(b);
    }

    // Byte-level scanners; a byte that ends the scan is consumed.
    bool SkipPastByte(uint8_t b);
    bool ReadBytesUntilAnyOf(const char* set, uint8_t& b) { return ReadBytesUntilAnyOf(ByteSet(set), b); }
    bool SkipBytesWhileAnyOf(const char* set, uint8_t& b) { return SkipBytesWhileAnyOf(ByteSet(set), b); }
    // The scans keep the position in a local: a byte store through the buffer
    // could otherwise alias the member and force it to memory at every byte.
    bool ReadBytesUntilAnyOf(const ByteSet& set, uint8_t& b)
    {
        SkipPendingByteOrderMark();
        const uint8_t* data = mBuffer.data();
        for (int position = mPosition; position < mSize;) {
            const uint8_t byte = data[position++];
            if (set.Contains(byte)) {
                mPosition = position;
                b = byte;
                return true;
            }
        }
        mPosition = std::max(mPosition, mSize);
        b = 0;
        return false;
    }
    bool SkipBytesWhileAnyOf(const ByteSet& set, uint8_t& b)
    {
        SkipPendingByteOrderMark();
        const uint8_t* data = mBuffer.data();
        for (int position = mPosition; position < mSize;) {
            const uint8_t byte = data[position++];
            if (!set.Contains(byte)) {
                mPosition = position;
                b = byte;
                return true;
            }
        }
        mPosition = std::max(mPosition, mSize);
        b = 0;
        return false;
    }
    // Stops at a byte of the set or at a zero byte inside the data (b = 0,
    // true); false, b = 0, at the end of the data. The zero byte that follows
    // the data ends the loop, which tests no position against the end.
    bool ReadBytesUntilAnyOf(const ZeroStopSet& set, uint8_t& b)
    {
        SkipPendingByteOrderMark();
        b = 0;
        if (mPosition >= mSize)
            return false;
        const uint8_t* data = mBuffer.data();
        const uint8_t* p = data + mPosition;
        while (!set.Contains(*p))
            ++p;
        const int position = static_cast<int>(p - data);
        if (position >= mSize) {
            mPosition = mSize;
            return false;
        }
        mPosition = position + 1;
        b = *p;
        return true;
    }
    // The same, reading on past zero bytes inside the data: the result of
    // ReadBytesUntilAnyOf with a ByteSet of the same bytes, sooner.
    bool ReadBytesUntilAnyOfPastZeros(const ZeroStopSet& set, uint8_t& b)
    {
        do {
            if (!ReadBytesUntilAnyOf(set, b))
                return false;
        } while (b == 0);
        return true;
    }
    bool SkipPastByteWord(const char* word);

    // Appends the run of printable ASCII characters other than '<' and '&'
    // that starts at the position, when the encoding reads them as single
    // bytes (single byte or UTF-8); else appends nothing. The bulk of XML
    // character data, without a call per character.
    void AppendPlainText(std::wstring& text);
    // Skips blanks (space, tab, carriage return, line feed) as bytes when the
    // encoding reads them as single bytes (single byte or UTF-8) and no
    // byte-order mark is pending; false, skipping nothing, otherwise.
    bool SkipSingleByteBlanks();

    // Character-level scanners; they stop at the end of input or at bytes that
    // do not decode. A character that ends the scan is consumed.
    bool SkipPastChar(wchar_t c);
    bool SkipPastAnyOf(const std::wstring& set, wchar_t& c);
    void SkipCharsWhileAnyOf(const std::wstring& set, wchar_t& c);
    bool SkipPastWord(const std::wstring& word);
    bool ReadUntilAnyOf(std::wstring& text, const std::wstring& set, wchar_t& c);

private:
    void Reset(uint32_t encoding, bool byteOrderMarkPending);
    void SkipPendingByteOrderMark()
    {
        if (mByteOrderMarkPending)
            SkipByteOrderMark();
    }
    void SkipByteOrderMark();
    // ASCII characters are single bytes at the position: no byte-order mark
    // is pending and the encoding is single byte or UTF-8.
    bool ReadsAsciiAsBytes() const;
    bool NextByte(uint8_t& b)
    {
        if (mPosition >= mSize)
            return false;
        b = mBuffer[static_cast<std::size_t>(mPosition++)];
        return true;
    }
    bool ReadUtf8Char(wchar_t& c, bool& invalid);
    bool ReadUtf16Unit(uint32_t& unit);
    bool ReadUtf16Char(wchar_t& c, bool& invalid);

    std::vector<uint8_t> mBuffer; // data plus one terminating zero byte
    int mSize = 0;
    int mPosition = 0;
    bool mByteOrderMarkPending = false;
    bool mSwapBytes = false;
    uint32_t mEncoding = EncodingDefaultUtf8;
};

} // namespace Vela
