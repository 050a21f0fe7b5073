#include "Renderer/ImageFiles/ImageLib.h"

#include "Base/Files/Pak.h"
#include "Base/Log.h"
#include "Renderer/ImageFiles/GifReader.h"
#include "Renderer/ImageFiles/IcoReader.h"
#include "Renderer/ImageFiles/JpegReader.h"
#include "Renderer/ImageFiles/PngReader.h"
#include "Renderer/ImageFiles/TgaReader.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string_view>

namespace Vela::ImageLib {

namespace {

// An uncompressed TGA of the largest size with room for its headers; no
// image file of an accepted size is larger.
constexpr int64_t kMaxFileBytes = int64_t(kMaxImageSide) * kMaxImageSide * 4 + 1024 * 1024;

struct ReaderEntry
{
    const char* extension;
    Decoder decode;
};

// The order in which a name without extension is tried.
const ReaderEntry kReaders[] = {
    {".tga", DecodeTgaImage},
    {".jpg", DecodeJpegImage},
    {".png", DecodePngImage},
    {".gif", DecodeGifImage},
    {".ico", DecodeIcoImage},
};

// The files refused in this run, by name: the bytes refused (their size and
// hash) and why. A refusal can cost a decode (a file refused by the budget
// or found damaged part-way) and it would come out the same for every
// loader of the picture: the group, the decode-ahead workers, a font, a
// retry.
class Refusals {
public:
    static std::size_t HashOf(const std::vector<uint8_t>& bytes)
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The reason the same bytes were refused before; false when they were not.
    bool Find(const std::string& path, const std::vector<uint8_t>& bytes, std::string& reason)
    {
        std::lock_guard<std::mutex> lock(mLock);
        const auto found = mByPath.find(path);
        if (found == mByPath.end() || found->second.mSize != bytes.size() || found->second.mHash != HashOf(bytes))
            return false;
        reason = found->second.mReason;
        return true;
    }

    void Remember(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& reason)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mByPath[path] = {bytes.size(), HashOf(bytes), reason};
    }

private:
    struct Refused {
        std::size_t mSize = 0;
        std::size_t mHash = 0;
        std::string mReason;
    };
    std::mutex mLock;
    std::map<std::string, Refused> mByPath;
};

Refusals& TheRefusals()
{
    static Refusals refusals;
    return refusals;
}

// Files are decoded on the loader's and the decode-ahead workers' threads.
class DecodeTally {
public:
    void Count(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mLock);
        ++mByPath[path];
    }

    std::map<std::string, int> Counts()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mByPath;
    }

private:
    std::mutex mLock;
    std::map<std::string, int> mByPath;
};

DecodeTally& TheDecodeTally()
{
    static DecodeTally tally;
    return tally;
}

bool SameIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

} // namespace

bool Image::SizeAllowed(int width, int height, std::string& message)
{
    if (width >= 1 && width <= kMaxImageSide && height >= 1 && height <= kMaxImageSide)
        return true;
    message = "image size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1.." +
              std::to_string(kMaxImageSide);
    return false;
}

std::unique_ptr<Image> Image::Create(int width, int height, std::string& message)
{
    std::unique_ptr<Image> image = CreateUnset(width, height, message);
    if (image)
        std::fill_n(image->mPixels.get(), std::size_t(width) * std::size_t(height), 0u);
    return image;
}

std::unique_ptr<Image> Image::CreateUnset(int width, int height, std::string& message)
{
    if (!SizeAllowed(width, height, message))
        return nullptr;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    PixelShare share;
    if (!PixelBudget::Take(count * sizeof(uint32_t), share, message)) {
        message = "image of " + std::to_string(width) + " x " + std::to_string(height) + " refused: " + message;
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    try {
        image->mPixels = PixelArray(new uint32_t[count], PixelRelease{std::move(share)});
    } catch (const std::bad_alloc&) {
        message = "no memory for an image of " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    image->mWidth = width;
    image->mHeight = height;
    return image;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    PakFile* file = PakOpen(path.c_str());
    if (!file) {
        LOG_DEBUG("'%s' not found", path.c_str());
        return false;
    }
    // A file just opened is at its start: its size alone is asked (each call
    // into the file system is a system call on a folder).
    const int64_t length = PakLength(file);
    bool read = false;
    if (length < 0 || length > kMaxFileBytes) {
        LOG_ERROR("'%s': size %lld unreadable or beyond %lld bytes", path.c_str(), static_cast<long long>(length),
                  static_cast<long long>(kMaxFileBytes));
    } else {
        bytes.resize(std::size_t(length));
        read = length == 0 || PakRead(bytes.data(), 1, uint64_t(length), file) == length;
        if (!read)
            LOG_ERROR("'%s': could not read its %lld bytes", path.c_str(), static_cast<long long>(length));
    }
    PakClose(file);
    return read;
}

std::unique_ptr<Image> ReadImageFile(const std::string& path, Decoder decoder, ReadResult& result)
{
    result = ReadResult::kUnread;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        // The archive layer has said why. An archive entry that it lists and
        // cannot give is damaged data for the whole run, as bytes a reader
        // refuses are; a file of a folder may read on another try.
        if (PakIsArchiveEntry(path.c_str())) {
            result = ReadResult::kRefused;
            LOG_WARNING("image '%s' not decoded: its archive cannot give its bytes", path.c_str());
        }
        return nullptr;
    }
    // Nothing to judge yet: a file being written may still be empty.
    if (bytes.empty()) {
        LOG_WARNING("image '%s' is empty", path.c_str());
        return nullptr;
    }
    std::string message;
    if (TheRefusals().Find(path, bytes, message)) {
        result = ReadResult::kRefused;
        LOG_WARNING("image '%s' refused again, unread: %s", path.c_str(), message.c_str());
        return nullptr;
    }
    TheDecodeTally().Count(path);
    std::unique_ptr<Image> image = decoder(bytes.data(), bytes.size(), message);
    if (!image) {
        result = ReadResult::kRefused;
        TheRefusals().Remember(path, bytes, message);
        LOG_WARNING("image '%s' not decoded: %s", path.c_str(), message.c_str());
        return nullptr;
    }
    result = ReadResult::kDecoded;
    if (!message.empty())
        LOG_WARNING("image '%s' decoded with damage: %s", path.c_str(), message.c_str());
    return image;
}

std::unique_ptr<Image> GetImage(const std::string& path)
{
    ReadResult result = ReadResult::kUnread;
    return GetImage(path, result);
}

std::unique_ptr<Image> GetImage(const std::string& path, ReadResult& result)
{
    result = ReadResult::kUnread;
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    bool readerFound = false;
    for (const ReaderEntry& reader : kReaders) {
        if (hasExtension && !SameIgnoringCase(extension, reader.extension))
            continue;
        readerFound = true;
        const std::string name = base + reader.extension;
        if (!PakIsListed(name.c_str()))
            continue;
        ReadResult read = ReadResult::kUnread;
        std::unique_ptr<Image> image = ReadImageFile(name, reader.decode, read);
        if (image) {
            result = read;
            return image;
        }
        if (read == ReadResult::kRefused)
            result = read;
    }
    // A file that is missing or does not decode is reported by the caller
    // and the reader respectively.
    if (!readerFound)
        LOG_WARNING("image '%s': no reader for the extension '%s'", path.c_str(), extension.c_str());
    return nullptr;
}

std::map<std::string, int> DecodeCounts() { return TheDecodeTally().Counts(); }

} // namespace Vela::ImageLib
