// GIF decoding: signature, logical screen, optional global colour table, then
// blocks until the first image descriptor, whose LZW data is decoded into
// palette colours. Pixels of the transparent index become 0 (transparent
// black); indices beyond the colour table become opaque black. When the
// image data ends early the rows not reached stay transparent black and the
// image is still given, with a notice.
#include "Renderer/ImageFiles/GifReader.h"

#include "Renderer/ImageFiles/ImageLibByteReader.h"

#include <array>
#include <cstring>

namespace Vela::ImageLib {

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeBits = 12;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

struct Palette
{
    std::array<uint32_t, 256> colours{};
    int size = 0;
};

// A colour table of 2^((packed & 7) + 1) red, green, blue triples.
bool ReadColourTable(ByteReader& in, uint8_t packed, Palette& palette)
{
    const int entries = 2 << (packed & 7);
    const uint8_t* rgb = in.Take(std::size_t(entries) * 3);
    if (!rgb)
        return false;
    for (int i = 0; i < entries; ++i, rgb += 3)
        palette.colours[i] = kOpaqueBlack | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    palette.size = entries;
    return true;
}

// Data sub-blocks: a count byte and that many bytes, until a count of 0.
bool SkipSubBlocks(ByteReader& in)
{
    for (;;) {
        uint8_t count = 0;
        if (!in.ReadU8(count))
            return false;
        if (count == 0)
            return true;
        if (!in.Skip(count))
            return false;
    }
}

// Codes are taken least significant bit first from the concatenated data
// sub-blocks of the image.
class CodeReader
{
public:
    explicit CodeReader(ByteReader& in) : mIn(in) {}

    bool Read(int bits, int& code)
    {
        while (mBitCount < bits) {
            if (mBlockLeft == 0 && !NextBlock())
                return false;
            uint8_t byte = 0;
            if (!mIn.ReadU8(byte)) {
                mEnded = true;
                return false;
            }
            --mBlockLeft;
            mBits |= uint32_t(byte) << mBitCount;
            mBitCount += 8;
        }
        code = int(mBits & ((1u << bits) - 1));
        mBits >>= bits;
        mBitCount -= bits;
        return true;
    }

private:
    bool NextBlock()
    {
        uint8_t count = 0;
        if (mEnded || !mIn.ReadU8(count) || count == 0) {
            mEnded = true;
            return false;
        }
        mBlockLeft = count;
        return true;
    }

    ByteReader& mIn;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mBlockLeft = 0;
    bool mEnded = false;
};

// Places decoded indices row by row, in the interlaced order when asked:
// rows 0, 8, 16, ...; 4, 12, ...; 2, 6, ...; 1, 3, 5, ...
class PixelWriter
{
public:
    PixelWriter(Image& image, const Palette& palette, int transparent, bool interlaced)
        : mImage(image), mPalette(palette), mTransparent(transparent), mInterlaced(interlaced),
          mRow(image.Row(0))
    {}

    bool Done() const { return mDone; }

    void Put(int index)
    {
        if (mDone)
            return;
        mRow[mX] = index == mTransparent   ? 0u
                   : index < mPalette.size ? mPalette.colours[index]
                                           : kOpaqueBlack;
        if (++mX == mImage.mWidth)
            NextRow();
    }

private:
    void NextRow()
    {
        static const int kStart[] = {0, 4, 2, 1};
        static const int kStep[] = {8, 8, 4, 2};
        mX = 0;
        mY += mInterlaced ? kStep[mPass] : 1;
        while (mY >= mImage.mHeight) {
            if (!mInterlaced || ++mPass == 4) {
                mDone = true;
                return;
            }
            mY = kStart[mPass];
        }
        mRow = mImage.Row(mY);
    }

    Image& mImage;
    const Palette& mPalette;
    int mTransparent;
    bool mInterlaced;
    uint32_t* mRow;
    int mX = 0;
    int mY = 0;
    int mPass = 0;
    bool mDone = false;
};

// Variable-length LZW as GIF uses it. Returns an empty text when the image
// was filled or the end code came, else why decoding stopped early.
std::string DecodeLzw(ByteReader& in, int minCodeSize, PixelWriter& out)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{};
    std::array<uint8_t, kMaxCodes + 1> stack{};
    for (int i = 0; i < clear; ++i)
        suffix[i] = uint8_t(i);

    CodeReader codes(in);
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    int previousFirst = 0;
    while (!out.Done()) {
        int code = 0;
        if (!codes.Read(codeSize, code))
            return "GIF image data ends before the last pixel";
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return "GIF image data ends (end code) before the last pixel";
        if (previous < 0) {
            if (code > clear)
                return "GIF image data starts with code " + std::to_string(code) + ", not a colour";
            out.Put(code);
            previous = previousFirst = code;
            continue;
        }
        if (code > next)
            return "GIF image data holds code " + std::to_string(code) + " beyond the table";
        // The stack receives the string backwards; a code equal to the next
        // free one stands for the previous string plus its first character.
        std::size_t depth = 0;
        int walk = code;
        if (code == next) {
            stack[depth++] = uint8_t(previousFirst);
            walk = previous;
        }
        while (walk >= clear) {
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        stack[depth++] = uint8_t(walk);
        const int first = walk;
        while (depth > 0)
            out.Put(stack[--depth]);
        // A full table stays as it is until the next clear code.
        if (next < kMaxCodes) {
            prefix[next] = uint16_t(previous);
            suffix[next] = uint8_t(first);
            ++next;
            if (next == 1 << codeSize && codeSize < kMaxCodeBits)
                ++codeSize;
        }
        previous = code;
        previousFirst = first;
    }
    return std::string();
}

std::unique_ptr<Image> DecodeFrame(ByteReader& in, const Palette& global, int transparent, std::string& message)
{
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t packed = 0;
    if (!(in.ReadU16(left) && in.ReadU16(top) && in.ReadU16(width) && in.ReadU16(height) && in.ReadU8(packed))) {
        message = "GIF file ends inside an image descriptor";
        return nullptr;
    }
    Palette local;
    if ((packed & 0x80) && !ReadColourTable(in, packed, local)) {
        message = "GIF file ends inside a local colour table";
        return nullptr;
    }
    uint8_t minCodeSize = 0;
    if (!in.ReadU8(minCodeSize)) {
        message = "GIF file ends before the image data";
        return nullptr;
    }
    // Indices are bytes: minimum code sizes above 8 have no meaning.
    if (minCodeSize < 1 || minCodeSize > 8) {
        message = "GIF LZW minimum code size " + std::to_string(minCodeSize) + " is not in 1..8";
        return nullptr;
    }
    if (!Image::SizeAllowed(width, height, message))
        return nullptr;
    // No code yields more than a table entry's worth of pixels, so a header
    // claiming more than the rest of the file could ever fill is refused
    // before the pixel array is made.
    const std::size_t mostCodes = in.Remaining() * 8 / std::size_t(minCodeSize + 1);
    if (std::size_t(width) * height > mostCodes * kMaxCodes) {
        message = "GIF image of " + std::to_string(width) + " x " + std::to_string(height) +
                  " cannot come from the " + std::to_string(in.Remaining()) + " bytes left in the file";
        return nullptr;
    }
    std::unique_ptr<Image> image = Image::Create(width, height, message);
    if (!image)
        return nullptr;
    PixelWriter out(*image, (packed & 0x80) ? local : global, transparent, packed & 0x40);
    message = DecodeLzw(in, minCodeSize, out);
    if (!message.empty())
        message += "; the rest is left transparent";
    return image;
}

} // namespace

std::unique_ptr<Image> DecodeGifImage(const uint8_t* data, std::size_t size, std::string& message)
{
    ByteReader in(data, size);
    const uint8_t* signature = in.Take(6);
    if (!signature || (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)) {
        message = "not a GIF file (no GIF87a or GIF89a signature)";
        return nullptr;
    }
    uint16_t screenWidth = 0, screenHeight = 0;
    uint8_t packed = 0, background = 0, aspect = 0;
    if (!(in.ReadU16(screenWidth) && in.ReadU16(screenHeight) && in.ReadU8(packed) && in.ReadU8(background) &&
          in.ReadU8(aspect))) {
        message = "GIF file ends inside its logical screen descriptor";
        return nullptr;
    }
    Palette global;
    if ((packed & 0x80) && !ReadColourTable(in, packed, global)) {
        message = "GIF file ends inside its global colour table";
        return nullptr;
    }
    int transparent = -1;
    uint8_t block = 0;
    while (in.ReadU8(block) && block != kTrailer) {
        if (block == kImageDescriptor)
            return DecodeFrame(in, global, transparent, message);
        if (block != kExtension)
            continue;
        uint8_t label = 0;
        if (!in.ReadU8(label))
            break;
        if (label == kGraphicControl) {
            uint8_t count = 0;
            const uint8_t* control = in.ReadU8(count) ? in.Take(count) : nullptr;
            if (!control) {
                message = "GIF file ends inside a graphic control extension";
                return nullptr;
            }
            if (count >= 4 && (control[0] & 1))
                transparent = control[3];
            if (count == 0)
                continue;
        }
        if (!SkipSubBlocks(in)) {
            message = "GIF file ends inside an extension block";
            return nullptr;
        }
    }
    message = "GIF file holds no image";
    return nullptr;
}

} // namespace Vela::ImageLib
