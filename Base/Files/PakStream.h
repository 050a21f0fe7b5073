// A whole file of the virtual file system held in memory as a read-only
// standard stream buffer, for readers that parse from a std::istream.
#pragma once

#include "Base/Files/Pak.h"

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

namespace Vela {

class ipakstream : public std::streambuf {
public:
    // Loads the whole file when a handle is given; the caller keeps and closes it.
    explicit ipakstream(PakFile* file = nullptr);

    // Drops any loaded file, then opens, loads and closes the named one.
    // True when a buffer exists afterwards (an empty file gives an empty one).
    bool Open(const std::wstring& path);

    uint32_t Size() const { return mSize; }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;
    std::streambuf* setbuf(char_type* buffer, std::streamsize size) override;

private:
    void Load(PakFile* file);

    std::unique_ptr<char[]> mBuffer;
    uint32_t mSize = 0;
};

} // namespace Vela
