// The central directory of a zip archive, read on its own: what each entry's
// headers say about it (packing method, flags, checksum, sizes), and the
// folders its names make. The file layer mounts archives through PhysicsFS,
// which inflates every packed entry as deflate and trusts the stated sizes;
// this record lets the layer refuse an entry it would read wrong, check what
// it reads against the headers, and list the archive's folders without
// PhysicsFS (whose listing of a folder fails whole for one bad entry in it).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vela {

struct ZipEntry {
    static constexpr uint16_t kStored = 0;
    static constexpr uint16_t kDeflated = 8;
    // General-purpose flag bit 0: the entry's data is encrypted.
    static constexpr uint16_t kEncryptedFlag = 0x0001;

    uint16_t mMethod = kStored;
    uint16_t mFlags = 0;
    uint32_t mCrc = 0;
    uint64_t mPackedSize = 0;
    uint64_t mSize = 0;
};

// An entry left out of the directory, with the reason.
struct ZipRefusedEntry {
    std::string mName;
    std::string mReason;
};

class ZipDirectory {
public:
    using Entries = std::unordered_map<std::string, ZipEntry>;

    // Reads the directory of the archive at the path (zip64 included). False,
    // with the reason in the error text, when the file holds no directory
    // this reader understands. Entries whose names no look-up of the file
    // layer could reach as they are (see RefusedEntries) are left out; the
    // others are kept.
    bool Read(const std::string& path, std::string& error);

    // The entry stored under the name ("/" separators, the letter case of the
    // archive); null when there is none. Folders are not entries.
    const ZipEntry* Find(const std::string& name) const;

    const Entries& AllEntries() const { return mEntries; }

    // The names directly inside a folder of the archive ("" is its top, no
    // leading or trailing '/'), files and folders alike, each once; null
    // when the archive has no such folder.
    const std::vector<std::string>* Folder(const std::string& folder) const;

    // Entries left out: names that are empty, start with '/', hold an empty,
    // "." or ".." element, a zero byte, ':' or '\', and links.
    const std::vector<ZipRefusedEntry>& RefusedEntries() const { return mRefused; }

    // "stored", "deflate", "LZMA", "BZip2", "PPMd", "Deflate64"... or "method N".
    static std::string MethodName(uint16_t method);

private:
    Entries mEntries;
    std::unordered_map<std::string, std::vector<std::string>> mFolders;
    std::vector<ZipRefusedEntry> mRefused;
};

} // namespace Vela
