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
    friend class ZeroStopSet;
    bool mMembers[256];
};

// A set of stop bytes that always holds the zero byte as well, for scanners
// that run to the zero byte after a buffer's last byte instead of testing the
// position against the end at every byte.
class ZeroStopSet {
public:
    constexpr explicit ZeroStopSet(const char* bytes) : mSet(bytes) { mSet.mMembers[0] = true; }
    constexpr bool Contains(uint8_t b) const { return mSet.Contains(b); }

private:
    ByteSet mSet;
};

} // namespace Vela
