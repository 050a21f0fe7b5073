/*
 * Reads a zip archive's central directory straight from the file with std::ifstream, apart from
 * PhysicsFS, to judge each entry. Read finds the end record (taking the zip64 one when a field is
 * at its largest), walks every directory record, and refuses unreachable names, links and entries
 * beyond the mount bounds, keeping reasons in mRefused. Accepted files go into mEntries by name;
 * each folder gets a number keyed by its parent's number and its own name, with a name list per
 * folder for Folder. When anything is left out, the kept records are copied into
 * mTrimmedDirectory.
 */
#include "Base/Files/ZipDirectory.h"

#include "Base/Files/ByteOrder.h"
#include "Base/Text/StringUtils.h"

#include <algorithm>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace Vela {

namespace {

// Record signatures and fixed sizes of the zip format: the end of central directory record, the
// zip64 locator and end record, and a central directory entry; the comment length is a 16-bit
// field.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
// No archive of the game comes near this; a larger directory is damage.
constexpr uint64_t kMaxDirectoryBytes = 64u << 20;
// The host system "MS-DOS" in "version made by": such names may use '\'.
constexpr uint8_t kDosHost = 0;
// The host system "Unix": the high half of the external attributes is the file mode.
constexpr uint8_t kUnixHost = 3;
// The file type bits of a Unix mode, and the type of a symbolic link.
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixLink = 0120000;

class ArchiveFile {
public:
    // The size comes from seeking to the end; it stays 0 when that fails.
    explicit ArchiveFile(const std::string& path) : mStream(path, std::ios::binary)
    {
        if (mStream && mStream.seekg(0, std::ios::end))
            mSize = static_cast<uint64_t>(mStream.tellg());
    }

    // An empty file counts as unreadable, so Read refuses it.
    bool IsOpen() const { return mStream.is_open() && mSize > 0; }
    uint64_t Size() const { return mSize; }

    bool ReadAt(uint64_t offset, std::size_t count, std::vector<uint8_t>& bytes)
    {
        // Written as a subtraction, so an offset plus count near the 64-bit limit cannot wrap past
        // the check.
        if (offset > mSize || count > mSize - offset)
            return false;
        bytes.resize(count);
        // Clears the failure bits an earlier short read left, which would otherwise make seekg
        // fail.
        mStream.clear();
        mStream.seekg(static_cast<std::streamoff>(offset));
        mStream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        return static_cast<bool>(mStream);
    }

private:
    std::ifstream mStream;
    uint64_t mSize = 0;
};

struct DirectoryPlace {
    // Where the directory starts in the file, its length in bytes and its count of entry records,
    // as the end record declares them.
    uint64_t mOffset = 0;
    uint64_t mBytes = 0;
    uint64_t mEntries = 0;
    // A signature of the end record lies after the one taken, in its comment.
    bool mShadowed = false;
};

// The end record lies in the final 64 kB, and its comment may hold anything,
// the signature included. As zip readers do, the record taken is the one whose
// comment reaches the end of the file exactly, searched backwards from the
// end; when none does (bytes appended after the archive), the last signature.
// `shadowed` tells whether a signature lies after the record taken.
bool FindEnd(ArchiveFile& file, uint64_t& endOffset, std::vector<uint8_t>& end, bool& shadowed)
{
    // The record is kEndSize bytes and its comment at most kMaxComment, so it starts within this
    // tail.
    const uint64_t tail = std::min<uint64_t>(file.Size(), kEndSize + kMaxComment);
    std::vector<uint8_t> bytes;
    if (tail < kEndSize || !file.ReadAt(file.Size() - tail, static_cast<std::size_t>(tail), bytes))
        return false;
    std::size_t last = bytes.size();
    std::size_t exact = bytes.size();
    // at starts at the last place a whole record fits and counts down to 0; the loop ends at the
    // first exact match.
    for (std::size_t at = bytes.size() - kEndSize + 1; at-- > 0 && exact == bytes.size();) {
        if (ReadLittleEndian(&bytes[at], 4) != kEndSignature)
            continue;
        if (last == bytes.size())
            last = at;
        // Bytes 20 and 21 hold the comment length: a record at 100 in a tail of 132 bytes with a
        // comment of 10 ends exactly at the file's end.
        if (at + kEndSize + ReadLittleEndian(&bytes[at + 20], 2) == bytes.size())
            exact = at;
    }
    const std::size_t at = exact != bytes.size() ? exact : last;
    if (at == bytes.size())
        return false;
    shadowed = at != last;
    endOffset = file.Size() - tail + at;
    end.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + kEndSize));
    return true;
}

bool FindDirectory(ArchiveFile& file, DirectoryPlace& place, std::string& error)
{
    uint64_t endOffset = 0;
    std::vector<uint8_t> end;
    if (!FindEnd(file, endOffset, end, place.mShadowed)) {
        error = "no end of central directory record";
        return false;
    }
    // Entry count at 10, directory size at 12 and its offset at 16, all little-endian.
    place.mEntries = ReadLittleEndian(&end[10], 2);
    place.mBytes = ReadLittleEndian(&end[12], 4);
    place.mOffset = ReadLittleEndian(&end[16], 4);
    // A field at its largest value means the true one is in the zip64 end record.
    const bool zip64 = place.mEntries == 0xFFFF || place.mBytes == 0xFFFFFFFF || place.mOffset == 0xFFFFFFFF;
    if (!zip64)
        return true;
    std::vector<uint8_t> locator;
    std::vector<uint8_t> end64;
    // The zip64 locator lies directly before the end record, and its byte 8 gives the zip64
    // record's offset, which ReadAt checks against the file's size.
    if (endOffset < kZip64LocatorSize || !file.ReadAt(endOffset - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        ReadLittleEndian(&locator[0], 4) != kZip64LocatorSignature ||
        !file.ReadAt(ReadLittleEndian(&locator[8], 8), kZip64EndSize, end64) || ReadLittleEndian(&end64[0], 4) != kZip64EndSignature) {
        error = "zip64 end record missing or damaged";
        return false;
    }
    // The same three values, 64 bits wide, at 32, 40 and 48.
    place.mEntries = ReadLittleEndian(&end64[32], 8);
    place.mBytes = ReadLittleEndian(&end64[40], 8);
    place.mOffset = ReadLittleEndian(&end64[48], 8);
    return true;
}

// Sizes that do not fit the 32-bit fields are given in the zip64 extra field,
// in a fixed order and only for the fields marked 0xFFFFFFFF.
bool ReadZip64Sizes(const uint8_t* extra, std::size_t length, ZipEntry& entry)
{
    const bool size64 = entry.mSize == 0xFFFFFFFF;
    const bool packed64 = entry.mPackedSize == 0xFFFFFFFF;
    if (!size64 && !packed64)
        return true;
    // Each block is a 2-byte id and a 2-byte length followed by its data; a block running past the
    // field refuses the entry.
    for (std::size_t at = 0; at + 4 <= length;) {
        const uint16_t id = static_cast<uint16_t>(ReadLittleEndian(extra + at, 2));
        const std::size_t dataLength = static_cast<std::size_t>(ReadLittleEndian(extra + at + 2, 2));
        const std::size_t data = at + 4;
        if (data + dataLength > length)
            return false;
        if (id == kZip64ExtraId) {
            std::size_t field = data;
            // The uncompressed size comes first when marked; when only the packed size is marked,
            // it takes the first 8 bytes.
            if (size64) {
                if (field + 8 > data + dataLength)
                    return false;
                entry.mSize = ReadLittleEndian(extra + field, 8);
                field += 8;
            }
            if (packed64) {
                if (field + 8 > data + dataLength)
                    return false;
                entry.mPackedSize = ReadLittleEndian(extra + field, 8);
            }
            return true;
        }
        at = data + dataLength;
    }
    // Sizes were marked, but no zip64 block gives them.
    return false;
}

// Why no look-up could reach the entry under its name, or empty when one can.
// Look-ups give names without a leading '/', "." or ".." elements, and the
// file system beneath refuses ':' and '\' in them; a zero byte would cut the
// name short. A folder's name ends with one '/'.
std::string NameFault(const std::string& name)
{
    // Only one trailing '/' is dropped, so "a//" still ends in an empty element.
    const std::string path = !name.empty() && name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    if (path.empty())
        return "its name is empty";
    if (path.find('\0') != std::string::npos)
        return "its name holds a zero byte";
    if (path.front() == '/')
        return "its name starts with '/'";
    if (path.find_first_of(":\\") != std::string::npos)
        return "its name holds ':' or '\\'";
    std::size_t start = 0;
    // Walks the elements between '/' signs: "ui/../x" fails on "..", and "ui//x" on the empty one.
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string element = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (element.empty())
            return "its name holds an empty element";
        if (element == "." || element == "..")
            return "its name holds a '" + element + "' element";
        if (slash == std::string::npos)
            return std::string();
        start = slash + 1;
    }
}

// Why the name is refused for its size, or empty when it is not: longer than
// any path a file system takes, or deeper than the folders' limit.
std::string SizeFault(const std::string& name)
{
    if (name.size() > kZipMaxNameBytes)
        return StrFormat("its name is longer than %zu bytes", kZipMaxNameBytes);
    // The depth is the count of '/' before a folder's own trailing one: "a/b/c.png" and "a/b/c/"
    // are both 2 deep.
    const std::size_t end = name.back() == '/' ? name.size() - 1 : name.size();
    if (static_cast<std::size_t>(std::count(name.begin(), name.begin() + static_cast<long>(end), '/')) >
        kZipMaxFolderDepth)
        return StrFormat("its name lies more than %zu folders deep", kZipMaxFolderDepth);
    return std::string();
}

} // namespace

bool ZipDirectory::Read(const std::string& path, std::string& error)
{
    *this = ZipDirectory();
    // Folder 0 is the archive's top, present even when reading fails.
    mFolderNames.emplace_back();
    ArchiveFile file(path);
    if (!file.IsOpen()) {
        error = "cannot be read";
        return false;
    }
    mArchiveSize = file.Size();
    DirectoryPlace place;
    if (!FindDirectory(file, place, error))
        return false;
    std::vector<uint8_t> bytes;
    // The size is capped before the buffer is allocated; ReadAt refuses a directory that ends past
    // the file.
    if (place.mBytes > kMaxDirectoryBytes ||
        !file.ReadAt(place.mOffset, static_cast<std::size_t>(place.mBytes), bytes)) {
        error = StrFormat("central directory of %llu bytes at %llu lies outside the file",
                          static_cast<unsigned long long>(place.mBytes),
                          static_cast<unsigned long long>(place.mOffset));
        return false;
    }
    std::unordered_set<std::string> folderEntries;
    // Keys of the files listed so far (folders are listed with their number).
    std::unordered_set<std::string> listedFiles;
    // The records PhysicsFS is to see when entries are left out.
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    std::size_t at = 0;
    for (uint64_t index = 0; index < place.mEntries; ++index) {
        // Each record needs its fixed 46 bytes and its signature; a declared count larger than the
        // directory holds ends here as damage.
        if (at + kEntrySize > bytes.size() || ReadLittleEndian(&bytes[at], 4) != kEntrySignature) {
            error = StrFormat("central directory entry %llu damaged", static_cast<unsigned long long>(index));
            return false;
        }
        const uint8_t* record = &bytes[at];
        const std::size_t nameLength = static_cast<std::size_t>(ReadLittleEndian(record + 28, 2));
        const std::size_t extraLength = static_cast<std::size_t>(ReadLittleEndian(record + 30, 2));
        const std::size_t commentLength = static_cast<std::size_t>(ReadLittleEndian(record + 32, 2));
        // Name, extra field and comment follow the fixed part, their lengths at 28, 30 and 32.
        const std::size_t next = at + kEntrySize + nameLength + extraLength + commentLength;
        if (next > bytes.size()) {
            error = StrFormat("central directory entry %llu runs past the directory",
                              static_cast<unsigned long long>(index));
            return false;
        }
        ZipEntry entry;
        // Flags at 8, method at 10, checksum at 16, packed size at 20 and size at 24.
        entry.mFlags = static_cast<uint16_t>(ReadLittleEndian(record + 8, 2));
        entry.mMethod = static_cast<uint16_t>(ReadLittleEndian(record + 10, 2));
        entry.mCrc = static_cast<uint32_t>(ReadLittleEndian(record + 16, 4));
        entry.mPackedSize = ReadLittleEndian(record + 20, 4);
        entry.mSize = ReadLittleEndian(record + 24, 4);
        std::string name(reinterpret_cast<const char*>(record + kEntrySize), nameLength);
        if (!ReadZip64Sizes(record + kEntrySize + nameLength, extraLength, entry)) {
            error = "zip64 sizes of '" + name + "' missing";
            return false;
        }
        // The record's place is noted before at moves on, for the trimmed directory.
        const std::pair<std::size_t, std::size_t> bytesOfRecord(at, next - at);
        at = next;
        // Byte 5 is the high byte of "version made by", the host system.
        if (record[5] == kDosHost)
            std::replace(name.begin(), name.end(), '\\', '/');
        // The external attributes at 38; for a Unix host their high 16 bits are the file mode.
        const uint32_t mode = static_cast<uint32_t>(ReadLittleEndian(record + 38, 4) >> 16);
        // SizeFault reads the last character, so an empty name skips it and NameFault reports it;
        // the first fault found is the one kept.
        std::string fault = name.empty() ? std::string() : SizeFault(name);
        if (fault.empty())
            fault = NameFault(name);
        if (fault.empty() && record[5] == kUnixHost && (mode & kUnixTypeMask) == kUnixLink)
            fault = "it is a symbolic link";
        // kept counts every accepted entry, files and folders alike.
        if (fault.empty() && kept.size() == kZipMaxMountedEntries) {
            fault = StrFormat("the archive holds more than the %zu entries the game mounts of one archive",
                              kZipMaxMountedEntries);
            ++mBeyondMountBounds;
        }
        if (fault.empty())
            fault = AddToFolders(name, listedFiles);
        if (!fault.empty()) {
            // Only the first kZipMaxRefusedListed are kept with their reasons; mRefusedCount
            // counts all of them.
            if (mRefused.size() < kZipMaxRefusedListed)
                mRefused.push_back(ZipRefusedEntry{std::move(name), std::move(fault)});
            ++mRefusedCount;
            continue;
        }
        kept.push_back(bytesOfRecord);
        // A second file of the same name replaces the first in mEntries while both records stay in
        // kept; mTwiceGiven holds the first name given twice.
        const bool twice = name.back() == '/' ? !folderEntries.insert(name).second
                                              : !mEntries.insert_or_assign(name, entry).second;
        if (twice && mTwiceGiven.empty())
            mTwiceGiven = name;
    }
    // A shadowed end signature also calls for a trimmed directory, even when every entry was kept.
    mTrimmed = mRefusedCount > 0 || place.mShadowed;
    if (mTrimmed) {
        for (const auto& [start, length] : kept)
            mTrimmedDirectory.insert(mTrimmedDirectory.end(), bytes.begin() + static_cast<long>(start),
                                     bytes.begin() + static_cast<long>(start + length));
        mTrimmedCount = kept.size();
    }
    return true;
}

const ZipEntry* ZipDirectory::Find(const std::string& name) const
{
    const auto found = mEntries.find(name);
    return found == mEntries.end() ? nullptr : &found->second;
}

std::string ZipDirectory::FolderKey(std::size_t folder, const std::string& name, std::size_t start,
                                    std::size_t length)
{
    // The key is "<parent number>/<element>": "ui" under folder 3 is "3/ui", so equal names under
    // different parents never meet.
    std::string key = std::to_string(folder);
    key += '/';
    key.append(name, start, length);
    return key;
}

std::string ZipDirectory::AddToFolders(const std::string& name, std::unordered_set<std::string>& listedFiles)
{
    const bool isFolder = name.back() == '/';
    const std::size_t end = isFolder ? name.size() - 1 : name.size();
    // The elements of the name as (start, length); all but the last are folders.
    std::vector<std::pair<std::size_t, std::size_t>> elements;
    // For "ui/img/a.png" the elements are (0,2), (3,3) and (7,5); for the folder "ui/img/" the
    // last is (3,3), and both count as folders.
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        const std::size_t stop = slash == std::string::npos || slash > end ? end : slash;
        elements.emplace_back(start, stop - start);
        if (stop == end)
            break;
        start = stop + 1;
    }
    const std::size_t folders = isFolder ? elements.size() : elements.size() - 1;
    // The folders on the way that are there already, then what the new ones add.
    std::size_t folder = 0;
    std::size_t known = 0;
    // Follows the folders already numbered from the top; folder ends as the deepest one found.
    for (; known < folders; ++known) {
        const auto found = mFolderNumbers.find(FolderKey(folder, name, elements[known].first, elements[known].second));
        if (found == mFolderNumbers.end())
            break;
        folder = found->second;
    }
    uint64_t added = 0;
    for (std::size_t i = known; i < folders; ++i)
        added += elements[i].first + elements[i].second;
    // Compared by subtraction so the sum cannot wrap; the tables stay untouched when either bound
    // is met.
    if (added > kZipMaxFolderPathBytes - mFolderPathBytes)
        return StrFormat("its folders would take the archive's folder paths beyond %llu bytes",
                         static_cast<unsigned long long>(kZipMaxFolderPathBytes));
    // Folder 0, the top, is no folder PhysicsFS makes.
    if (folders - known > kZipMaxMountedFolders - (mFolderNames.size() - 1)) {
        ++mBeyondMountBounds;
        return StrFormat("its folders would take the archive beyond the %zu folders the game mounts of one archive",
                         kZipMaxMountedFolders);
    }
    mFolderPathBytes += added;
    for (std::size_t i = known; i < folders; ++i) {
        const auto [start, length] = elements[i];
        std::string key = FolderKey(folder, name, start, length);
        // A file of the same name may have listed it already.
        if (listedFiles.count(key) == 0)
            mFolderNames[folder].push_back(name.substr(start, length));
        // A new folder's number is the index its name list gets in mFolderNames on the next line.
        mFolderNumbers.emplace(std::move(key), mFolderNames.size());
        folder = mFolderNames.size();
        mFolderNames.emplace_back();
    }
    if (isFolder)
        return std::string();
    const auto [start, length] = elements.back();
    std::string key = FolderKey(folder, name, start, length);
    // The file is listed unless a folder or an earlier file with the same key already is.
    if (mFolderNumbers.count(key) == 0 && listedFiles.insert(std::move(key)).second)
        mFolderNames[folder].push_back(name.substr(start, length));
    return std::string();
}

std::size_t ZipDirectory::FolderTableBytes() const
{
    // Sums the bytes of every listed name and every folder key, leaving out the containers' own
    // overhead.
    std::size_t bytes = 0;
    for (const std::vector<std::string>& names : mFolderNames) {
        for (const std::string& name : names)
            bytes += name.size();
    }
    for (const auto& [key, number] : mFolderNumbers)
        bytes += key.size();
    return bytes;
}

const std::vector<std::string>* ZipDirectory::Folder(const std::string& folder) const
{
    std::size_t number = 0;
    // Walks the path from the top: "ui/img" looks up "0/ui", then "<its number>/img"; an empty
    // path gives the top folder, and an empty element or an unknown name gives null.
    for (std::size_t start = 0; start < folder.size();) {
        const std::size_t slash = std::min(folder.find('/', start), folder.size());
        const auto found = mFolderNumbers.find(FolderKey(number, folder, start, slash - start));
        if (found == mFolderNumbers.end())
            return nullptr;
        number = found->second;
        start = slash + 1;
    }
    return &mFolderNames[number];
}

std::string ZipDirectory::MethodName(uint16_t method)
{
    // Names for messages; a method with no case here is given by its number.
    switch (method) {
    case ZipEntry::kStored:
        return "stored";
    case ZipEntry::kDeflated:
        return "deflate";
    case 1:
        return "Shrink";
    case 6:
        return "Implode";
    case 9:
        return "Deflate64";
    case 12:
        return "BZip2";
    case 14:
        return "LZMA";
    case 93:
        return "Zstandard";
    case 95:
        return "XZ";
    case 98:
        return "PPMd";
    case 99:
        return "AES encryption";
    default:
        return "method " + std::to_string(method);
    }
}

} // namespace Vela
