/*
 * Holds a whole text in one owned byte buffer followed by a zero byte, and reads it either as raw
 * bytes or as characters decoded from single-byte, UTF-8 or UTF-16 data. The Attach functions fill
 * the buffer, set mEncoding and mark a byte-order mark as pending. Every read then advances the
 * shared mPosition cursor, which stays within [0, mSize]. Byte-level scanners drop a pending mark
 * through SkipByteOrderMark before looking at the data, while the character decoders recognise the
 * mark in decoded form and clear the flag after the first character. The character scanners are
 * built on ReadChar, so they stop at the first sequence that does not decode.
 */
#include "Base/Xml/UTFReader.h"

#include "Base/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Vela {

namespace {

// Scans units until the last units read equal the word. A mismatch keeps
// whatever suffix of the window may still begin the word, so "-->" is found in
// "--->" as well.
template <typename Unit, typename ReadUnit>
bool SkipPastSequence(const std::basic_string<Unit>& word, ReadUnit readUnit)
{
    // An empty word matches at once, without reading anything.
    if (word.empty())
        return true;
    // The window holds at most word.size() units, the last ones read.
    std::basic_string<Unit> window;
    Unit unit;
    while (readUnit(unit)) {
        window.push_back(unit);
        // Dropping the oldest unit keeps the window the length of the word, so each comparison is
        // against exactly the last word.size() units read.
        if (window.size() > word.size())
            window.erase(0, 1);
        if (window == word)
            return true;
    }
    // End of input, or a unit that does not decode, ends the scan without a match.
    return false;
}

// The UTF-16 surrogate range, which no decoded character may fall in.
bool IsSurrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

} // namespace

bool UTFReader::AttachBuffer(std::vector<uint8_t> bytes, uint32_t encoding)
{
    // The old data goes first, so a refusal below leaves an empty reader rather than the previous
    // text.
    mBuffer.clear();
    mSize = 0;
    Reset(encoding, true);
    // mSize and mPosition are int, so the limit keeps every position, including the one just past
    // the data, within an int.
    if (bytes.size() >= static_cast<std::size_t>(INT_MAX)) {
        LOG_ERROR("text of %zu bytes is too large to read", bytes.size());
        return false;
    }
    mSize = static_cast<int>(bytes.size());
    mBuffer = std::move(bytes);
    // The terminating zero is not counted in mSize; scans that stop on a zero byte rely on it
    // being there past the last byte.
    mBuffer.push_back(0);
    // Only the encoding can change here. The mark stays in the data and is skipped later because
    // Reset left it pending.
    DetectByteOrderMark();
    return true;
}

bool UTFReader::Attach(PakFile* file, uint32_t encoding)
{
    // Close drops the previous buffer, and Reset starts a fresh cursor with a mark pending.
    Close();
    Reset(encoding, true);
    if (!file)
        return false;
    // Whether a mark counts depends on where the file stood when it was handed over, although the
    // whole file is read from its start below.
    const bool atStart = PakTell(file) == 0;
    // The length is taken with PakTell after seeking to the end. When that seek reports failure
    // the length is -1, which is refused below along with lengths an int cannot hold.
    const int64_t length = PakSeek(file, 0, 2) ? PakTell(file) : -1;
    if (length < 0 || length >= INT_MAX || !PakSeek(file, 0, 0)) {
        LOG_ERROR("could not take the size of a text file (%lld bytes)", static_cast<long long>(length));
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    const int64_t read = PakRead(bytes.data(), 1, bytes.size(), file);
    // The file is rewound whether or not the read succeeded, so its owner always finds it at its
    // start.
    PakSeek(file, 0, 0);
    if (read < 0) {
        LOG_ERROR("could not read a text file of %lld bytes", static_cast<long long>(length));
        return false;
    }
    // A short read keeps only the bytes actually read.
    bytes.resize(static_cast<std::size_t>(read));
    const bool attached = AttachBuffer(std::move(bytes), encoding);
    // AttachBuffer always leaves a mark pending. A file handed over part-way through must not have
    // its first bytes taken for a mark.
    mByteOrderMarkPending = atStart;
    return attached;
}

bool UTFReader::AttachMemory(const void* data, std::size_t size, uint32_t encoding)
{
    // Cleared first for the same reason as in AttachBuffer: a refused size leaves the reader
    // empty.
    mBuffer.clear();
    mSize = 0;
    Reset(encoding, true);
    if (size >= static_cast<std::size_t>(INT_MAX)) {
        LOG_ERROR("text of %zu bytes is too large to read", size);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Room for the data and its terminating zero in one allocation.
    mBuffer.reserve(size + 1);
    mBuffer.assign(bytes, bytes + size);
    mBuffer.push_back(0);
    mSize = static_cast<int>(size);
    DetectByteOrderMark();
    return true;
}

void UTFReader::Reset(uint32_t encoding, bool byteOrderMarkPending)
{
    // Byte swapping starts off (little-endian) and is decided again by the next UTF-16 mark.
    mPosition = 0;
    mSwapBytes = false;
    mEncoding = encoding;
    mByteOrderMarkPending = byteOrderMarkPending;
}

bool UTFReader::DetectByteOrderMark()
{
    if (mSize < 3)
        return false;
    const uint8_t* p = mBuffer.data();
    // Only the encoding is changed. The position stays at 0 and the mark bytes are skipped by the
    // first read.
    if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        mEncoding = EncodingUtf8;
        return true;
    }
    // Whether UTF-16 bytes are swapped is settled by ReadUtf16Char when it meets the mark, not
    // here.
    if (p[0] == 0xFE && p[1] == 0xFF) {
        mEncoding = EncodingUtf16Be;
        return true;
    }
    if (p[0] == 0xFF && p[1] == 0xFE) {
        mEncoding = EncodingUtf16Le;
        return true;
    }
    return false;
}

void UTFReader::Close()
{
    mBuffer.clear();
    // Unlike the clear in the Attach functions, which keeps capacity, this also asks for the
    // memory back. The encoding is left as it was.
    mBuffer.shrink_to_fit();
    mSize = 0;
    mPosition = 0;
    mSwapBytes = false;
}

int UTFReader::Seek(int offset, int origin)
{
    int64_t target = 0;
    // The target is computed in 64 bits so that position plus offset cannot overflow before the
    // clamp. For example, Seek(-5, 1) at position 3 gives -2, which is clamped to 0.
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<int64_t>(mPosition) + offset;
        break;
    case 2:
        target = static_cast<int64_t>(mSize) + offset;
        break;
    default:
        return -1;
    }
    mPosition = static_cast<int>(std::clamp<int64_t>(target, 0, mSize));
    return 0;
}

int UTFReader::ReadBytes(void* destination, int elementSize, int count)
{
    if (elementSize <= 0 || count <= 0)
        return 0;
    // Widened so that elementSize times count cannot overflow int. For example, 4 x 10 with 25
    // bytes left copies 25 bytes, which is not a whole number of elements.
    const int64_t wanted = static_cast<int64_t>(elementSize) * count;
    const int copied = static_cast<int>(std::min<int64_t>(wanted, mSize - mPosition));
    if (copied <= 0)
        return 0;
    std::memcpy(destination, mBuffer.data() + mPosition, copied);
    mPosition += copied;
    return copied;
}

// Byte-level reads start after a byte-order mark of any of the three forms.
void UTFReader::SkipByteOrderMark()
{
    mByteOrderMarkPending = false;
    // The mark is looked for at the current position, not at byte 0, and it is consumed only when
    // complete.
    const int available = mSize - mPosition;
    const uint8_t* p = mBuffer.data() + mPosition;
    if (available >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        mPosition += 3;
        return;
    }
    if (available >= 2 && ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE)))
        mPosition += 2;
}

bool UTFReader::ReadChar(wchar_t& c, bool& invalid)
{
    bool read = false;
    switch (mEncoding) {
    case EncodingSingleByte: {
        uint8_t b;
        read = ReadByte(b, invalid);
        // Bytes from 0x80 on are sign-extended to 16 bits (U+FF80-U+FFFF), so
        // the byte value can always be recovered from the character.
        c = read ? static_cast<wchar_t>(b < 0x80 ? b : 0xFF00u | b) : 0;
        break;
    }
    case EncodingDefaultUtf8:
    case EncodingUtf8:
        read = ReadUtf8Char(c, invalid);
        break;
    case EncodingUtf16Le:
    case EncodingUtf16:
    case EncodingUtf16Be:
        read = ReadUtf16Char(c, invalid);
        break;
    default:
        // An unknown encoding reads and consumes nothing, so callers that stop on undecodable
        // input stop here.
        invalid = true;
        return false;
    }
    // Only a character actually read ends the time during which a mark may still be recognised.
    if (read)
        mByteOrderMarkPending = false;
    return read;
}

bool UTFReader::ReadUtf8Char(wchar_t& c, bool& invalid)
{
    // invalid stays true on every early return below except end of input, so each later failure
    // reports bytes that do not decode.
    invalid = true;
    uint8_t b0;
    if (!NextByte(b0)) {
        invalid = false;
        return false;
    }
    uint32_t code = b0;
    // Example: E2 82 AC has a 1110xxxx lead, so length is 3, smallest is 0x800 and code starts as
    // 0x2. Shifting in 0x02 gives 0x82, and then 0x2C gives 0x20AC.
    if (b0 >= 0x80) {
        int length;
        uint32_t smallest;
        if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            smallest = 0x80;
            code = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            smallest = 0x800;
            code = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            smallest = 0x10000;
            code = b0 & 0x07;
        } else {
            return false; // a continuation byte in lead position, or 0xF8-0xFF
        }
        for (int i = 1; i < length; ++i) {
            uint8_t b;
            // A sequence cut short by the end of the data is invalid, and its bytes stay consumed.
            if (!NextByte(b))
                return false;
            if ((b & 0xC0) != 0x80) {
                // Not part of the sequence: left for the next read, so that
                // markup after a broken sequence is still seen.
                --mPosition;
                return false;
            }
            code = (code << 6) | (b & 0x3F);
        }
        if (code < smallest)
            return false; // overlong form
    }
    // Surrogates, U+FFFE, U+FFFF and values past U+10FFFF are rejected after the whole sequence
    // has been consumed.
    if (IsSurrogate(code) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF)
        return false;
    // A decoded U+FEFF is taken for the mark only while no character has been read. It is dropped,
    // and the next character is returned in its place.
    if (code == 0xFEFF && mByteOrderMarkPending) {
        mByteOrderMarkPending = false;
        return ReadUtf8Char(c, invalid);
    }
    c = static_cast<wchar_t>(code);
    invalid = false;
    return true;
}

bool UTFReader::ReadUtf16Unit(uint32_t& unit)
{
    uint8_t low, high;
    // An odd trailing byte is consumed by the first NextByte, and the call then reports end of
    // input.
    if (!NextByte(low) || !NextByte(high))
        return false;
    // For example, bytes 41 00 give 0x0041 without swapping and 0x4100 with it.
    unit = mSwapBytes ? (static_cast<uint32_t>(low) << 8) | high : (static_cast<uint32_t>(high) << 8) | low;
    return true;
}

bool UTFReader::ReadUtf16Char(wchar_t& c, bool& invalid)
{
    invalid = false;
    uint32_t unit;
    if (!ReadUtf16Unit(unit))
        return false;
    if (mByteOrderMarkPending) {
        mByteOrderMarkPending = false;
        // This is the unit as unswapped bytes would give it, so the test below sees FF FE as
        // 0xFEFF and FE FF as 0xFFFE.
        const uint32_t littleEndian = mSwapBytes ? ((unit & 0xFF) << 8) | (unit >> 8) : unit;
        if (littleEndian == 0xFEFF || littleEndian == 0xFFFE) {
            // FE FF means big-endian data, so swapping is switched on. The mark itself is replaced
            // by the next unit, and end of input right after the mark reads as end of input.
            mSwapBytes = littleEndian == 0xFFFE;
            if (!ReadUtf16Unit(unit))
                return false;
        }
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        invalid = true; // a low surrogate without its high one
        return false;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint32_t low;
        if (!ReadUtf16Unit(low)) {
            invalid = true;
            return false;
        }
        if (low < 0xDC00 || low > 0xDFFF) {
            mPosition -= 2; // the unit after a lone high surrogate is read again
            invalid = true;
            return false;
        }
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    c = static_cast<wchar_t>(unit);
    return true;
}

bool UTFReader::SkipPastByte(uint8_t b)
{
    SkipPendingByteOrderMark();
    // At or past the end there is nothing to search, and the position stays where it is.
    if (mPosition >= mSize)
        return false;
    const void* found = std::memchr(mBuffer.data() + mPosition, b, mSize - mPosition);
    if (!found) {
        // Not found: the whole remainder counts as skipped.
        mPosition = mSize;
        return false;
    }
    // The position moves to just past the byte that was found.
    mPosition = static_cast<int>(static_cast<const uint8_t*>(found) - mBuffer.data()) + 1;
    return true;
}

bool UTFReader::ReadsAsciiAsBytes() const
{
    return !mByteOrderMarkPending &&
           (mEncoding == EncodingDefaultUtf8 || mEncoding == EncodingSingleByte || mEncoding == EncodingUtf8);
}

void UTFReader::AppendPlainText(std::wstring& text)
{
    if (!ReadsAsciiAsBytes())
        return;
    const uint8_t* data = mBuffer.data();
    const int start = mPosition;
    int end = start;
    // Stops at control bytes, at any byte of 0x80 or above (which may begin a multi-byte
    // character), and at '<' and '&', which the caller must see one character at a time.
    while (end < mSize && data[end] >= 0x20 && data[end] < 0x80 && data[end] != '<' && data[end] != '&')
        ++end;
    // Each byte becomes the wchar_t of the same value, which is what ReadChar gives for bytes
    // below 0x80 in both single-byte and UTF-8 text.
    text.append(data + start, data + end);
    mPosition = end;
}

bool UTFReader::SkipSingleByteBlanks()
{
    // When bytes are not characters (UTF-16, or a mark still pending), the caller must read blanks
    // as characters instead.
    if (!ReadsAsciiAsBytes())
        return false;
    const uint8_t* data = mBuffer.data();
    int position = mPosition;
    while (position < mSize &&
           (data[position] == ' ' || data[position] == '\t' || data[position] == '\r' || data[position] == '\n'))
        ++position;
    mPosition = position;
    return true;
}

// The first occurrence of the word from the position on, found by its first
// byte (memchr) and then compared whole: every comment and processing
// instruction of a file passes through here.
bool UTFReader::SkipPastByteWord(const char* word)
{
    SkipPendingByteOrderMark();
    const std::size_t length = std::strlen(word);
    // An empty word is found at once, and the position does not move.
    if (length == 0)
        return true;
    const uint8_t* data = mBuffer.data();
    const std::size_t size = static_cast<std::size_t>(mSize);
    std::size_t position = static_cast<std::size_t>(mPosition);
    while (position < size && size - position >= length) {
        // The search covers only starts where the whole word still fits. For example, size 10,
        // position 0 and a 3-byte word search the first 8 bytes.
        const void* first = std::memchr(data + position, static_cast<unsigned char>(word[0]), size - position - length + 1);
        if (!first)
            break;
        position = static_cast<std::size_t>(static_cast<const uint8_t*>(first) - data);
        if (std::memcmp(data + position, word, length) == 0) {
            mPosition = static_cast<int>(position + length);
            return true;
        }
        // A first byte that did not begin the word: the search resumes one byte later, so "-->" is
        // still found inside "--->" at its second byte.
        ++position;
    }
    // Not found: the rest of the data counts as skipped.
    mPosition = mSize;
    return false;
}

bool UTFReader::SkipPastChar(wchar_t c)
{
    wchar_t read;
    bool invalid;
    // The loop ends on the character, on end of input or on bytes that do not decode; the return
    // value shows only whether the character was found.
    while (ReadChar(read, invalid)) {
        if (read == c)
            return true;
    }
    return false;
}

bool UTFReader::SkipPastAnyOf(const std::wstring& set, wchar_t& c)
{
    std::wstring skipped;
    // The characters passed over are collected and then thrown away.
    return ReadUntilAnyOf(skipped, set, c);
}

void UTFReader::SkipCharsWhileAnyOf(const std::wstring& set, wchar_t& c)
{
    bool invalid;
    // Ends on the first character not in the set, which is consumed and left in c, or on end of
    // input or undecodable bytes. The caller cannot tell these cases apart by a return value.
    while (ReadChar(c, invalid) && set.find(c) != std::wstring::npos) {
    }
}

bool UTFReader::SkipPastWord(const std::wstring& word)
{
    // SkipPastSequence sees decoded characters as its units, so the word is matched after
    // decoding, whatever the encoding.
    return SkipPastSequence(word, [this](wchar_t& c) {
        bool invalid;
        return ReadChar(c, invalid);
    });
}

bool UTFReader::ReadUntilAnyOf(std::wstring& text, const std::wstring& set, wchar_t& c)
{
    wchar_t read;
    bool invalid;
    while (ReadChar(read, invalid)) {
        if (set.find(read) != std::wstring::npos) {
            c = read;
            return true;
        }
        // Characters outside the set accumulate in text. On failure, text keeps whatever was read
        // so far.
        text.push_back(read);
    }
    return false;
}

} // namespace Vela
