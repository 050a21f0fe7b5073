// Feeds arbitrary bytes to the archive side of the file layer. The bytes are
// written as an archive and mounted (its central directory read, its names
// checked, its folders listed); each entry of the directory is then looked up
// under its own name and in capitals, read whole, and read in pieces of a
// size the input chooses, with a seek back to its start after the first
// piece. Whatever a read hands out must be what the headers promise: a whole
// read that succeeds gives the stated size and checksum of an entry the
// look-up may answer with (names are found without regard to ASCII letter
// case, so "imageS/x" may rightly read as "images/x"), and a piecewise read
// that reaches the end without a failure gives the same bytes.
#include "Base/Files/Pak.h"
#include "Base/Files/ZipDirectory.h"
#include "FuzzQuietRun.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

// The entries of the directory by their names in lower case.
using EntriesByLowerName = std::unordered_map<std::string, std::vector<const Vela::ZipEntry*>>;

// Entries are read up to this size; more is a bomb for the reads' limits.
constexpr std::uint64_t kReadLimit = 1u << 20;
constexpr int kEntriesRead = 48;

class ScratchArchive {
public:
    ScratchArchive()
        : mPath(std::filesystem::temp_directory_path() /
                ("corvelle-archive-fuzz-" + std::to_string(getpid()) + ".zip"))
    {
    }
    ~ScratchArchive()
    {
        std::error_code error;
        std::filesystem::remove(mPath, error);
    }
    const std::string& Write(const std::uint8_t* data, std::size_t size)
    {
        std::ofstream(mPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
        return mPath;
    }

private:
    std::string mPath;
};

std::string Capitals(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Whether the bytes are those the headers of one of the entries promise.
bool MatchesOneOf(const std::vector<std::uint8_t>& bytes, const std::vector<const Vela::ZipEntry*>& entries)
{
    const uLong crc = crc32_z(crc32_z(0, Z_NULL, 0), bytes.data(), bytes.size());
    for (const Vela::ZipEntry* entry : entries) {
        if (bytes.size() == entry->mSize && crc == entry->mCrc)
            return true;
    }
    return false;
}

// Reads the open file in pieces of `piece` bytes, going back to the start
// after the first one. False when a read failed; `complete` tells whether
// the end was reached within the limit.
bool ReadInPieces(Vela::PakFile* file, std::size_t piece, std::vector<std::uint8_t>& bytes, bool& complete)
{
    std::vector<std::uint8_t> buffer(piece);
    complete = false;
    bool rewound = false;
    while (bytes.size() <= kReadLimit) {
        const int64_t got = Vela::PakRead(buffer.data(), 1, piece, file);
        if (got < 0)
            return false;
        if (got == 0) {
            complete = Vela::PakEof(file) != 0;
            return true;
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
        if (!rewound) {
            rewound = true;
            Vela::PakSeek(file, 0, 2);
            Vela::PakTell(file);
            if (Vela::PakSeek(file, 0, 0) == 0)
                return false;
            bytes.clear();
        }
    }
    return true;
}

// `entries`: those whose names equal the entry's in ASCII letter case, itself among them.
void ReadEntry(const std::string& name, const std::vector<const Vela::ZipEntry*>& entries, std::size_t piece)
{
    Vela::PakIsListed(name.c_str());
    Vela::PakIsListed(Capitals(name).c_str());
    Vela::PakExists(Capitals(name).c_str());
    std::vector<std::uint8_t> whole;
    const bool loaded = Vela::PakLoadFile(name, kReadLimit, whole) == Vela::PakLoadResult::Loaded;
    if (loaded && !MatchesOneOf(whole, entries))
        __builtin_trap();
    Vela::PakFile* file = Vela::PakOpen(name.c_str());
    if (file == nullptr)
        return;
    std::vector<std::uint8_t> pieces;
    bool complete = false;
    const bool read = ReadInPieces(file, piece, pieces, complete);
    Vela::PakClose(file);
    if (loaded && read && complete && pieces != whole)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScratchArchive scratch;
    const FuzzQuietRun::QuietRun quiet;
    const std::string& path = scratch.Write(data, size);
    Vela::ZipDirectory directory;
    std::string error;
    const bool readable = directory.Read(path, error);
    if (!Vela::PakInit(nullptr))
        return 0;
    // Under a folder of its own, so that no file of the working folder answers.
    if (Vela::PakMount(path.c_str(), "fz", false) && readable) {
        const std::size_t piece = 1 + (size > 0 ? data[size - 1] : 0u) % 300;
        EntriesByLowerName byLowerName;
        for (const auto& [name, entry] : directory.AllEntries())
            byLowerName[Lower(name)].push_back(&entry);
        int read = 0;
        for (const auto& [name, entry] : directory.AllEntries()) {
            if (++read > kEntriesRead)
                break;
            ReadEntry("fz/" + name, byLowerName[Lower(name)], piece);
        }
        for (const Vela::ZipRefusedEntry& refused : directory.RefusedEntries())
            Vela::PakIsListed(("fz/" + refused.mName).c_str());
    }
    Vela::PakDeinit();
    return 0;
}
