// One budget for the decoded pictures held in memory at a time. Each picture
// is held to its own size cap (ImageLib::kMaxImageSide), but a pack of many
// small files that each decode to the largest size would otherwise decode
// them all: gigabytes and minutes on the loading screen.
//
// A decoder takes its picture's bytes from the budget before it makes the
// pixels, and is refused when they would pass the limit. The bytes travel with
// the pixels (a PixelShare in the pixel array's deleter) into the texture that
// keeps them, on the CPU until uploaded and on the device after, and go back
// to the budget when the pixels or the texture are freed. Everything else that
// decoding holds is taken the same way before it is made: the JPEG library's
// working memory (estimated from the header), blank textures that pictures are
// written into (an atlas whose file did not load, a picture padded to powers
// of two, at the padded size), the software PVRTC decode, and the null
// renderer's pictures, whose share stays as a device's texture would keep it.
// So several decoders at once cannot pass the limit together. The whole
// pack's pictures take a few per cent of the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Vela {

// Bytes taken from the budget, given back when the share goes (or earlier,
// by GiveBack). Movable only: bytes are given back once.
class PixelShare {
public:
    PixelShare() = default;
    PixelShare(PixelShare&& other) noexcept;
    PixelShare& operator=(PixelShare&& other) noexcept;
    PixelShare(const PixelShare&) = delete;
    PixelShare& operator=(const PixelShare&) = delete;
    ~PixelShare() { GiveBack(); }

    void GiveBack();

private:
    friend class PixelBudget;
    std::size_t mBytes = 0;
};

class PixelBudget {
public:
    // A comfortable multiple of what the whole pack needs (under 60 MiB of
    // pixels): four pictures of the largest size.
    static constexpr std::size_t kDefaultLimitBytes = std::size_t(1) << 30;

    // Takes `bytes` into `share` (added to what it holds); false, taking
    // nothing, when the bytes held would pass the limit, with the reason in
    // `message`. The first refusal under a limit is also logged as an error,
    // once: each refused picture is named by its reader's own warning.
    static bool Take(std::size_t bytes, PixelShare& share, std::string& message);
    static std::size_t HeldBytes();
    // Sets another limit (for tests) and tells of the next refusal again;
    // answers the old limit.
    static std::size_t SetLimitBytes(std::size_t bytes);
};

// Frees a pixel array and gives its bytes back to the budget.
struct PixelRelease {
    PixelShare mShare;
    void operator()(std::uint32_t* pixels)
    {
        delete[] pixels;
        mShare.GiveBack();
    }
};

// Decoded pixels with their share of the budget (none for pixels made other
// than by a decoder).
using PixelArray = std::unique_ptr<std::uint32_t[], PixelRelease>;

// The share of a pixel array, taken out of it: the pixels stay, no longer
// counted by the array.
inline PixelShare TakeShare(PixelArray& pixels)
{
    return std::move(pixels.get_deleter().mShare);
}

} // namespace Vela
