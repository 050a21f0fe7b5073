// The central directory of a zip archive, read on its own: what each entry's
// headers say about it (packing method, flags, checksum, sizes), and the
// folders its names make. The file layer mounts archives through PhysicsFS,
// which inflates every packed entry as deflate and trusts the stated sizes;
// this record lets the layer refuse an entry it would read wrong, check what
// it reads against the headers, and list the archive's folders without
// PhysicsFS (whose listing of a folder fails whole for one bad entry in it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// Longest entry name kept, in bytes (the longest path Linux accepts), and the
// most folders a name may lie in. The game's own names are a few dozen bytes
// and a few folders deep.
constexpr std::size_t kZipMaxNameBytes = 4096;
constexpr std::size_t kZipMaxFolderDepth = 256;
// Most bytes the full paths of all the folders of one archive may add up to.
// PhysicsFS keeps every folder under its full path, so one name of n folders
// costs it about n times the name's length; this bounds what the names of a
// hostile archive can cost it together. The game's archives use a few kB.
constexpr std::uint64_t kZipMaxFolderPathBytes = 16u << 20;
// Most entries (files and folders alike) and most folders PhysicsFS is handed
// of one archive. Its mount takes time that grows faster than the count
// (tens of seconds at ten times these bounds); the game's archives hold a few
// hundred entries in a few dozen folders.
constexpr std::size_t kZipMaxMountedEntries = 8192;
constexpr std::size_t kZipMaxMountedFolders = 16384;
constexpr std::size_t kZipMaxRefusedListed = 1024;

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
    // "." or ".." element, a zero byte, ':' or '\', links, names longer or
    // deeper than the limits above or whose new folders would take the
    // archive's folders beyond kZipMaxFolderPathBytes or
    // kZipMaxMountedFolders, and the entries after the first
    // kZipMaxMountedEntries kept.
    // Only the first kZipMaxRefusedListed are listed, with their reasons (a
    // directory of a million names would otherwise be copied whole);
    // RefusedCount counts them all.
    const std::vector<ZipRefusedEntry>& RefusedEntries() const { return mRefused; }
    std::uint64_t RefusedCount() const { return mRefusedCount; }
    // How many of them were left out for the bounds of what is mounted
    // (kZipMaxMountedEntries, kZipMaxMountedFolders).
    std::uint64_t BeyondMountBounds() const { return mBeyondMountBounds; }

    // A name given by two entries of the directory; empty when each name is
    // given once. PhysicsFS refuses such an archive whole.
    const std::string& TwiceGivenName() const { return mTwiceGiven; }

    // Whether PhysicsFS must see the archive through TrimmedDirectory: some
    // entry was left out (PhysicsFS would spend on it the memory and time
    // that the limits keep away, and what it mounts is what the limits
    // count), or the archive's comment holds the end record's signature
    // (PhysicsFS would take the end record at it and refuse the archive).
    bool Trimmed() const { return mTrimmed; }
    // The central directory records of the entries that are not left out,
    // as the archive holds them, and how many there are.
    const std::vector<std::uint8_t>& TrimmedDirectory() const { return mTrimmedDirectory; }
    std::uint64_t TrimmedCount() const { return mTrimmedCount; }
    // The archive's size in bytes when it was read.
    std::uint64_t ArchiveSize() const { return mArchiveSize; }

    // Bytes of names the folder table holds (its lists and its keys): a few
    // times the bytes of the names kept at most, however deep they lie.
    std::size_t FolderTableBytes() const;

    // "stored", "deflate", "LZMA", "BZip2", "PPMd", "Deflate64"... or "method N".
    static std::string MethodName(uint16_t method);

private:
    // Adds every folder on the way to the name, and the name itself, to the
    // lists of the folders that hold them; the reason, with nothing added,
    // when its new folders would take the folders' paths or their count
    // beyond their limits, else empty. `listedFiles` holds the keys of the
    // files listed so far.
    std::string AddToFolders(const std::string& name, std::unordered_set<std::string>& listedFiles);
    // The key of a name in a folder of the table: the folder's number and the name.
    static std::string FolderKey(std::size_t folder, const std::string& name, std::size_t start, std::size_t length);

    Entries mEntries;
    // Folders by number (0 is the top), each with the names directly in it.
    // A folder is found by its parent's number and its own name, so no full
    // path is stored and the table grows with the bytes of the names alone.
    std::vector<std::vector<std::string>> mFolderNames;
    std::unordered_map<std::string, std::size_t> mFolderNumbers;
    std::uint64_t mFolderPathBytes = 0;
    std::vector<ZipRefusedEntry> mRefused;
    std::uint64_t mRefusedCount = 0;
    std::uint64_t mBeyondMountBounds = 0;
    std::string mTwiceGiven;
    bool mTrimmed = false;
    std::vector<std::uint8_t> mTrimmedDirectory;
    std::uint64_t mTrimmedCount = 0;
    std::uint64_t mArchiveSize = 0;
};

} // namespace Vela
