// A set of byte values as a 256-entry table, for scanners that test every
// byte of a buffer against a few delimiters: one load per byte instead of a
// search through a string of delimiters.
#pragma once

#include <cstdint>

namespace Vela {

class ByteSet {
public:
    // The bytes of the zero-terminated string; the zero byte is never a member.
    constexpr explicit ByteSet(const char* bytes) : mMembers{}
    {
        for (; *bytes != '\0'; ++bytes)
            mMembers[static_cast<unsigned char>(*bytes)] = true;
    }
    constexpr bool Contains(uint8_t b) const { return mMembers[b]; }

private:
    bool mMembers[256];
};

} // namespace Vela
