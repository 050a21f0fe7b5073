// The program's small image library: files in the archives (TGA, JPEG, PNG,
// GIF) are decoded into plain 32-bit pixel arrays that the texture code takes
// over. Every reader decodes from a byte buffer; reading by name loads the
// whole file through the archive file layer first.
//
// Limits: each side of a decoded image lies in 1..kMaxImageSide, and its pixels
// are taken from the budget of decoded pictures (PixelBudget). A header that
// claims more, or promises more data than the file holds, or pixels beyond the
// budget, gives no image and a logged reason; decoders never write past the
// pixel array.
//
// A file whose bytes a reader refuses (for its size, the work its data would
// take, damage, or the budget) is refused once a run: the same bytes would
// come to the same answer, so a later read of them is answered from the
// first refusal without decoding (ReadImageFile). An entry of a mounted
// archive that the archive lists but cannot give (its checksum, size or
// packing) is refused as well: an archive does not change while the game
// runs. Only a file of a folder that could not be read may read otherwise on
// another try.
#pragma once

#include "Renderer/ImageFiles/PixelBudget.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "pixels are stored as 0xAARRGGBB words, read as bytes B, G, R, A");

namespace Vela::ImageLib {

// Larger than any texture a renderer accepts, small enough that the pixel
// array (256 MiB at most) stays allocatable.
constexpr int kMaxImageSide = 8192;

// A decoded image: rows from top to bottom without padding, each pixel a word
// 0xAARRGGBB (bytes blue, green, red, alpha in memory); opaque pixels have
// alpha 0xFF. A caller may take the array over by moving mPixels out, with
// its share of the budget.
class Image
{
public:
    Image() = default;
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A zeroed (transparent black) image of the given size; none, with the
    // reason in `message`, when a side lies outside 1..kMaxImageSide, its
    // pixels would pass the budget of decoded pictures or memory runs out.
    static std::unique_ptr<Image> Create(int width, int height, std::string& message);
    // The same with the pixels left unset, for a reader that writes every
    // pixel before it answers the image (a fault discards the image): no
    // pass of zeroes over memory that is about to be written anyway.
    static std::unique_ptr<Image> CreateUnset(int width, int height, std::string& message);
    // True when both sides lie in 1..kMaxImageSide; else the reason in `message`.
    static bool SizeAllowed(int width, int height, std::string& message);

    uint32_t* Row(int y) { return mPixels.get() + static_cast<std::size_t>(y) * mWidth; }
    const uint32_t* Row(int y) const { return mPixels.get() + static_cast<std::size_t>(y) * mWidth; }
    std::size_t PixelCount() const { return static_cast<std::size_t>(mWidth) * mHeight; }

    int mWidth = 0;
    int mHeight = 0;
    PixelArray mPixels;
};

// How reading a picture's file came out; shared by every reader, since the
// answer is decided on the bytes each reader is handed whole.
enum class ReadResult {
    kDecoded,
    // Missing, or a file of a folder that could not be read: it may read on
    // another try.
    kUnread,
    // The reader refused its bytes (refused again, undecoded, for the rest
    // of the run while the file holds the same bytes), or the file is an
    // entry of a mounted archive whose bytes the archive cannot give.
    kRefused,
};

// A decoder turns a whole file held in memory into an image. On failure it
// gives none and says why in `message`; on success `message` may carry a
// notice about damage it worked around (data ending early, for instance).
using Decoder = std::unique_ptr<Image> (*)(const uint8_t* data, std::size_t size, std::string& message);

// Picks the reader by the extension of `path` (".tga", ".jpg", ".png",
// ".gif", any letter case); a path without extension tries base.tga,
// base.jpg, base.png and base.gif in that order. Any other extension selects
// no reader. Failures are logged. `result` is kRefused when a file was there
// and refused, kUnread when none could be read.
std::unique_ptr<Image> GetImage(const std::string& path);
std::unique_ptr<Image> GetImage(const std::string& path, ReadResult& result);

// The whole file `path` of the archive file layer; false when it is missing
// (logged at debug level only: GetImage probes names), unreadable or larger
// than any image file can be (logged as errors).
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// Loads the file `path` with ReadFileBytes and decodes it, with `result`
// telling how; damaged data (in the file, or an archive entry that cannot be
// read) is logged as a warning. Bytes refused before in this run are refused again
// without decoding.
std::unique_ptr<Image> ReadImageFile(const std::string& path, Decoder decoder, ReadResult& result);

// How many times each file's bytes have been handed to its reader in this
// run, by file name (a refusal answered from an earlier one is no decode).
// A whole-program run reports it, to show that every picture is decoded once.
std::map<std::string, int> DecodeCounts();

} // namespace Vela::ImageLib
