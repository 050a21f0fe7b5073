// pack_builder: zips folders into one game archive.
//
//   pack_builder <archive> <folder> [<folder> ...]
//
// Every regular file below each folder becomes an entry named by its path
// relative to that folder, with '/' separators and ASCII letters in lower
// case: the file layer looks names up in that portable form first. Two files
// that give the same entry name (in two folders, or differing only in letter
// case) are an error, never a silent choice. Entries are deflated, in sorted
// order and with a fixed time stamp, so the same input gives the same archive.
// The archive is written beside its final name and renamed over it, so a
// failed run never leaves a half-written pack behind.
#include "tools/ToolOutput.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const char kTool[] = "pack_builder";
// 1980-01-01 00:00 in the archive's date and time fields.
const std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
const std::uint16_t kDosTime = 0;

std::string EntryName(const std::filesystem::path& relative)
{
    std::string name = relative.generic_string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return name;
}

bool Deflate(const std::string& input, std::string& output)
{
    z_stream stream{};
    // Negative window bits: a raw deflate stream, as zip entries hold it.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    output.resize(deflateBound(&stream, static_cast<uLong>(input.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

class ZipOut {
public:
    void Add(const std::string& name, const std::string& content, const std::string& deflated)
    {
        const bool compress = deflated.size() < content.size();
        const std::string& stored = compress ? deflated : content;
        Entry entry{name, static_cast<std::uint32_t>(mBytes.size()),
                    static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                     static_cast<uInt>(content.size()))),
                    static_cast<std::uint32_t>(stored.size()), static_cast<std::uint32_t>(content.size()),
                    static_cast<std::uint16_t>(compress ? 8 : 0)};
        Put32(0x04034b50);
        PutCommon(entry);
        Put16(0);
        mBytes += name;
        mBytes += stored;
        mEntries.push_back(entry);
    }

    std::string Finish()
    {
        const std::uint32_t directory = static_cast<std::uint32_t>(mBytes.size());
        for (const Entry& entry : mEntries) {
            Put32(0x02014b50);
            Put16(20);
            PutCommon(entry);
            Put16(0); // extra field
            Put16(0); // comment
            Put16(0); // disk
            Put16(0); // internal attributes
            Put32(0); // external attributes
            Put32(entry.mOffset);
            mBytes += entry.mName;
        }
        const std::uint32_t size = static_cast<std::uint32_t>(mBytes.size()) - directory;
        Put32(0x06054b50);
        Put16(0);
        Put16(0);
        Put16(static_cast<std::uint16_t>(mEntries.size()));
        Put16(static_cast<std::uint16_t>(mEntries.size()));
        Put32(size);
        Put32(directory);
        Put16(0);
        return mBytes;
    }

    std::size_t Count() const { return mEntries.size(); }

private:
    struct Entry {
        std::string mName;
        std::uint32_t mOffset;
        std::uint32_t mCrc;
        std::uint32_t mStoredSize;
        std::uint32_t mSize;
        std::uint16_t mMethod;
    };

    // The fields that the local header and the directory entry share, from
    // "version needed" to the name length.
    void PutCommon(const Entry& entry)
    {
        Put16(20);
        Put16(0x0800); // names are UTF-8
        Put16(entry.mMethod);
        Put16(kDosTime);
        Put16(kDosDate);
        Put32(entry.mCrc);
        Put32(entry.mStoredSize);
        Put32(entry.mSize);
        Put16(static_cast<std::uint16_t>(entry.mName.size()));
    }

    void Put16(std::uint16_t value)
    {
        mBytes += static_cast<char>(value & 0xFF);
        mBytes += static_cast<char>(value >> 8);
    }
    void Put32(std::uint32_t value)
    {
        Put16(static_cast<std::uint16_t>(value & 0xFFFF));
        Put16(static_cast<std::uint16_t>(value >> 16));
    }

    std::string mBytes;
    std::vector<Entry> mEntries;
};

// Entry name -> source file, over every folder; false on a clash.
bool CollectFiles(int count, char** folders, std::map<std::string, std::filesystem::path>& files)
{
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path folder = folders[i];
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            PackTools::Fail(kTool, "not a folder: " + folder.string());
            return false;
        }
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file())
                continue;
            const std::string name = EntryName(std::filesystem::relative(it->path(), folder));
            const auto [place, added] = files.emplace(name, it->path());
            if (!added) {
                PackTools::Fail(kTool, "two files give the entry " + name + ": " + place->second.string() + " and " +
                                           it->path().string());
                return false;
            }
        }
        if (error) {
            PackTools::Fail(kTool, "cannot read " + folder.string() + ": " + error.message());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return PackTools::Fail(kTool, "usage: pack_builder <archive> <folder> [<folder> ...]");
    std::map<std::string, std::filesystem::path> files;
    if (!CollectFiles(argc - 2, argv + 2, files))
        return 1;
    if (files.size() > 0xFFFF)
        return PackTools::Fail(kTool, "too many files for one archive");
    ZipOut zip;
    for (const auto& [name, path] : files) {
        std::string content;
        std::string deflated;
        if (!PackTools::ReadWholeFile(path, content))
            return PackTools::Fail(kTool, "cannot read " + path.string());
        if (content.size() > 0x7FFFFFFF || !Deflate(content, deflated))
            return PackTools::Fail(kTool, "cannot compress " + path.string());
        zip.Add(name, content, deflated);
    }
    const std::filesystem::path archive = PackTools::PrepareOutput(".", argv[1]);
    const std::filesystem::path partial = archive.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << zip.Finish();
        if (!out.flush())
            return PackTools::Fail(kTool, "cannot write " + partial.string());
    }
    std::error_code error;
    std::filesystem::rename(partial, archive, error);
    if (error)
        return PackTools::Fail(kTool, "cannot rename " + partial.string() + ": " + error.message());
    return 0;
}
