/*
 * Holds a whole file of the virtual file system in one heap buffer that serves as the streambuf's
 * get area, so a std::istream parses it with no further file calls. The overrides refuse
 * refilling, writing and outside buffers, as nothing lies beyond the loaded bytes.
 */
#include "Base/Files/PakStream.h"

#include "Base/Log.h"

#include <limits>

namespace Vela {

ipakstream::ipakstream(PakFile* file)
{
    if (file != nullptr)
        Load(file);
}

bool ipakstream::Open(const std::wstring& path)
{
    mBuffer.reset();
    mSize = 0;
    // Clears the get area too, since it still points into the buffer just freed.
    setg(nullptr, nullptr, nullptr);
    PakFile* file = PakOpenW(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    Load(file);
    PakClose(file);
    return mBuffer != nullptr;
}

void ipakstream::Load(PakFile* file)
{
    if (PakSeek(file, 0, 2) == 0) {
        LOG_ERROR("Could not find the end of the file");
        return;
    }
    const int64_t length = PakTell(file);
    // mSize is 32 bits, so larger files are refused.
    if (length < 0 || length > std::numeric_limits<uint32_t>::max() || PakSeek(file, 0, 0) == 0) {
        LOG_ERROR("Could not take the size of the file (%lld bytes)", static_cast<long long>(length));
        return;
    }
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(length));
    const int64_t read = PakRead(buffer.get(), 1, static_cast<uint64_t>(length), file);
    if (read < 0) {
        LOG_ERROR("Could not read the file");
        return;
    }
    mBuffer = std::move(buffer);
    // The bytes actually read, which may be fewer than length.
    mSize = static_cast<uint32_t>(read);
    setg(mBuffer.get(), mBuffer.get(), mBuffer.get() + mSize);
}

ipakstream::int_type ipakstream::underflow()
{
    return traits_type::eof();
}

ipakstream::int_type ipakstream::overflow(int_type)
{
    return traits_type::eof();
}

int ipakstream::sync()
{
    return -1;
}

std::streambuf* ipakstream::setbuf(char_type*, std::streamsize)
{
    return nullptr;
}

} // namespace Vela
