/*
 * Builds a zip archive in memory from the entries added so far and writes it to a file in one go.
 * Add works out each entry's CRC-32 and uncompressed size, raw-deflates the content if asked, and
 * appends the entry to mEntries; AddLink goes through Add and then marks the new entry as a link.
 * Save makes one pass over the entries. It appends a local header and the data to the archive, and
 * a matching central directory record to a separate buffer. It then appends that directory and an
 * end record that points at it. Every multi-byte field is little-endian, and sizes, offsets and
 * counts are written as plain 32-bit or 16-bit fields.
 */
#include "ZipWriter.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace TestSupport {

namespace {

// Appends the low byte first, as zip fields need, and keeps only the low 16 bits: 0x1234 gives
// 0x34 then 0x12.
void Put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 is written as the bytes 50 4B 03 04.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::string RawDeflate(const std::string& content)
{
    // Value-initialised so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or Adler-32 trailer, which is what
    // zip method 8 stores; 8 is the memory level.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound is an upper bound for these settings, so one deflate call with Z_FINISH has
    // room to finish the whole stream.
    std::string out(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Shrinks to the bytes zlib actually produced.
    out.resize(stream.total_out);
    // Frees zlib's state before the result check, so the throw below does not leak it.
    deflateEnd(&stream);
    // Anything but Z_STREAM_END, such as Z_OK after running out of output space, means the stream
    // is incomplete.
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return out;
}

// The fields shared by the local header and the central directory record:
// version needed, flags, method, time, date, crc, sizes, name length.
void PutCommonFields(std::string& out, const std::string& name, bool compressed, unsigned long crc,
                     std::size_t storedSize, std::size_t size)
{
    // Version needed to extract, 2.0, which is enough for deflate.
    Put16(out, 20);
    // No flags and so no data descriptor: the CRC and sizes written here must already be final.
    Put16(out, 0);
    Put16(out, compressed ? 8 : 0);
    Put16(out, 0);
    // DOS date packing: (year - 1980) << 9 | month << 5 | day, here year 0, month 1, day 1.
    Put16(out, (1 << 5) | 1); // 1 January 1980
    Put32(out, static_cast<uint32_t>(crc));
    // Compressed size is the number of bytes actually stored. Uncompressed size follows.
    Put32(out, static_cast<uint32_t>(storedSize));
    Put32(out, static_cast<uint32_t>(size));
    // The caller must append exactly these name bytes after the header's remaining fields.
    Put16(out, static_cast<uint32_t>(name.size()));
}

} // namespace

void ZipWriter::Add(const std::string& name, const std::string& content, bool compress)
{
    Entry entry;
    entry.mName = name;
    entry.mSize = content.size();
    // crc32(0, nullptr, 0) yields the initial CRC. The CRC covers the uncompressed content even
    // when the entry is deflated.
    entry.mCrc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()),
                       static_cast<uInt>(content.size()));
    entry.mCompressed = compress;
    // mStored is what goes into the file, while mSize keeps the original length for the
    // uncompressed size field.
    entry.mStored = compress ? RawDeflate(content) : content;
    mEntries.push_back(std::move(entry));
}

void ZipWriter::AddLink(const std::string& name, const std::string& target)
{
    // A link is stored uncompressed, with the target path as its data.
    Add(name, target);
    // back() is the entry that Add has just pushed.
    mEntries.back().mLink = true;
}

// Const, so it can be called again to write the same archive to another path.
bool ZipWriter::Save(const std::string& path) const
{
    std::string archive;
    std::string directory;
    // The central records collect in their own buffer because the directory must follow all the
    // entry data.
    for (const Entry& entry : mEntries) {
        // Where this local header starts, recorded in the central record so a reader can find the
        // data.
        const uint32_t offset = static_cast<uint32_t>(archive.size());
        Put32(archive, 0x04034b50);
        PutCommonFields(archive, entry.mName, entry.mCompressed, entry.mCrc, entry.mStored.size(), entry.mSize);
        Put16(archive, 0); // extra field length
        archive += entry.mName;
        archive += entry.mStored;

        Put32(directory, 0x02014b50);
        // Made by version 2.0, on MS-DOS or, for a link, on Unix (whose file
        // mode is the high half of the external attributes).
        Put16(directory, entry.mLink ? (3 << 8) | 20 : 20);
        PutCommonFields(directory, entry.mName, entry.mCompressed, entry.mCrc, entry.mStored.size(), entry.mSize);
        Put16(directory, 0); // extra field length
        Put16(directory, 0); // comment length
        Put16(directory, 0); // disk number
        Put16(directory, 0); // internal attributes
        // Octal 0120777 is the Unix symbolic-link type with every permission bit set, moved into
        // the high half.
        Put32(directory, entry.mLink ? 0120777u << 16 : 0); // external attributes
        Put32(directory, offset);
        directory += entry.mName;
    }
    // The directory starts right after the last entry's data.
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054b50);
    // This disk is number 0, and the directory starts on disk 0.
    Put16(archive, 0);
    Put16(archive, 0);
    // Entries on this disk and entries in total are the same count, since there is only one disk.
    Put16(archive, static_cast<uint32_t>(mEntries.size()));
    Put16(archive, static_cast<uint32_t>(mEntries.size()));
    Put32(archive, static_cast<uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0); // comment length

    // Binary mode avoids newline translation; trunc replaces any existing file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    // The stream state is false if the open or the write failed.
    return static_cast<bool>(out);
}

} // namespace TestSupport
