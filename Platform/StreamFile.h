// A readable, seekable byte source that the audio decoders pull from. The
// framework implements it over its archive file layer, so compressed sound
// and music are read from the game's archives and never from the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

class StreamFile {
public:
    enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };

    virtual ~StreamFile() = default;
    // Bytes read, 0 at the end or on failure.
    virtual std::size_t Read(void* destination, std::size_t bytes) = 0;
    // kEnd counts from the end: the target is length + offset (offset <= 0).
    // False, position unchanged, for a target outside the file or an unknown origin.
    virtual bool Seek(std::int64_t offset, int origin) = 0;
    // -1 when unknown.
    virtual std::int64_t Tell() = 0;
};

} // namespace Platform
