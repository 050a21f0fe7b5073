// Bounds-checked little-endian reading over a byte buffer, shared by the image
// decoders: every read either succeeds whole or fails without moving.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vela::ImageLib {

class ByteReader
{
public:
    ByteReader(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::size_t Position() const { return mPosition; }
    std::size_t Remaining() const { return mSize - mPosition; }

    // The next `count` bytes, or null (position unchanged) when fewer remain.
    const uint8_t* Take(std::size_t count)
    {
        if (count > Remaining())
            return nullptr;
        const uint8_t* bytes = mData + mPosition;
        mPosition += count;
        return bytes;
    }

    bool Skip(std::size_t count) { return Take(count) != nullptr; }

    bool Seek(std::size_t position)
    {
        if (position > mSize)
            return false;
        mPosition = position;
        return true;
    }

    bool ReadU8(uint8_t& value)
    {
        const uint8_t* bytes = Take(1);
        if (!bytes)
            return false;
        value = bytes[0];
        return true;
    }

    bool ReadU16(uint16_t& value)
    {
        const uint8_t* bytes = Take(2);
        if (!bytes)
            return false;
        value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        return true;
    }

    bool ReadU32(uint32_t& value)
    {
        const uint8_t* bytes = Take(4);
        if (!bytes)
            return false;
        value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        return true;
    }

private:
    const uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

} // namespace Vela::ImageLib
