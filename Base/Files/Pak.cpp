#include "Base/Files/Pak.h"

#include "Base/Files/ArchiveView.h"
#include "Base/Files/ZipDirectory.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"

#include <physfs.h>
#include <zlib.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vela {

namespace {

const char* LastPhysfsError()
{
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

// The name in its own letter case with "/" separators, the only separator of
// the virtual file system on every platform.
std::string PlatformForm(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

std::string PortableForm(const std::string& path)
{
    return AsciiLower(PlatformForm(path));
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start)
            parts.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

std::string TrimSlashes(const char* mountPoint)
{
    std::string point = mountPoint == nullptr ? std::string() : PlatformForm(mountPoint);
    const auto first = point.find_first_not_of('/');
    if (first == std::string::npos)
        return std::string();
    return point.substr(first, point.find_last_not_of('/') - first + 1);
}

// The part of a name of the virtual file system below a mount point (without
// leading or trailing '/'); false when the name is not below it.
bool InsideMount(const std::string& name, const std::string& point, std::string& inside)
{
    if (point.empty()) {
        inside = name;
        return true;
    }
    if (name == point) {
        inside.clear();
        return true;
    }
    if (name.compare(0, point.size() + 1, point + "/") != 0)
        return false;
    inside = name.substr(point.size() + 1);
    return true;
}

// Whether the real folder answers for the name as PhysicsFS reads it: the
// name is there and neither it nor a folder on the way to it is a link.
// PhysicsFS follows no link and looks for the name in the next mount instead,
// as it does past an archive's link, which the archive's directory leaves out.
bool InRealFolder(const std::string& realDir, const std::string& inside)
{
    std::filesystem::path path(realDir);
    for (const std::string& part : SplitPath(inside)) {
        path /= part;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (!std::filesystem::exists(status) || std::filesystem::is_symlink(status))
            return false;
    }
    return true;
}

// Names of one folder of the virtual file system by their lower-case form;
// the first mount in the search order that lists a name gives its letter case.
using FolderNames = std::unordered_map<std::string, std::string>;

// A folder of the virtual file system as listed: its names, and the links in
// its real folders, which the layer leaves out, each by its lower-case form
// with the words that place it ("'name' in 'folder'") for the line that
// tells why a look-up of it finds nothing.
struct FolderListing {
    FolderNames mNames;
    FolderNames mLinks;
};

// The directories of the mounted zip archives, by the path they were mounted
// from, and what is known of each open archive entry. PhysicsFS inflates any
// packed entry as deflate and trusts the stated sizes: an entry packed with
// another method, or damaged, would read short, empty or garbled as though
// all were well. Entries are refused or checked here instead.
class ArchiveChecks {
public:
    struct Mounted {
        std::string mMountPoint; // without leading or trailing '/'
        ZipDirectory mDirectory;
    };

    // What a read of an open entry has seen: the checksum of the bytes from
    // its start as far as they were read in order.
    struct OpenEntry {
        std::string mName;
        ZipEntry mEntry;
        uLong mCrc = 0;
        uint64_t mChecked = 0;
    };

    enum class Lookup { NotInArchive, Found, Unlisted };

    void AddArchive(const std::string& path, const std::string& mountPoint, ZipDirectory directory)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mArchives[path] = Mounted{mountPoint, std::move(directory)};
    }

    // The entry behind a name of the virtual file system, found as PhysicsFS
    // finds it: in the first mount of the search order that holds the name,
    // from the directories read here, so that an entry PhysicsFS cannot even
    // examine is still found. NotInArchive when a real folder answers for the
    // name, or nothing does; Unlisted when no directory lists it but PhysicsFS
    // answers from a mounted archive all the same.
    Lookup FindEntry(const std::string& name, ZipEntry& entry, std::string& archive)
    {
        std::unique_ptr<char*, void (*)(void*)> mounts(PHYSFS_getSearchPath(), PHYSFS_freeList);
        for (char** mount = mounts ? mounts.get() : nullptr; mount != nullptr && *mount != nullptr; ++mount) {
            std::string inside;
            if (!InsideMount(name, TrimSlashes(PHYSFS_getMountPoint(*mount)), inside))
                continue;
            if (IsArchive(*mount)) {
                if (FindIn(*mount, inside, entry)) {
                    archive = *mount;
                    return Lookup::Found;
                }
                continue;
            }
            if (InRealFolder(*mount, inside))
                return Lookup::NotInArchive;
        }
        const char* realDir = PHYSFS_getRealDir(name.c_str());
        if (realDir == nullptr || !IsArchive(realDir))
            return Lookup::NotInArchive;
        archive = realDir;
        return Lookup::Unlisted;
    }

    // Adds the names in the folder `inside` of the archive mounted from
    // `realDir`; false when no archive was mounted from there.
    bool ListFolder(const std::string& realDir, const std::string& inside, FolderNames& names)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        const auto mounted = mArchives.find(realDir);
        if (mounted == mArchives.end())
            return false;
        if (const std::vector<std::string>* listed = mounted->second.mDirectory.Folder(inside)) {
            for (const std::string& name : *listed)
                names.emplace(AsciiLower(name), name);
        }
        return true;
    }

    void RemoveArchive(const std::string& path)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mArchives.erase(path);
    }

    bool IsArchive(const std::string& realDir)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return mArchives.count(realDir) != 0;
    }

    bool FindIn(const std::string& realDir, const std::string& inside, ZipEntry& entry)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        const auto mounted = mArchives.find(realDir);
        const ZipEntry* found = mounted == mArchives.end() ? nullptr : mounted->second.mDirectory.Find(inside);
        if (found == nullptr)
            return false;
        entry = *found;
        return true;
    }

    void Track(PakFile* file, OpenEntry open)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mOpen[file] = std::move(open);
    }

    // Elements of the map stay where they are while others come and go; a
    // file is used by one thread at a time, so its entry needs no lock.
    OpenEntry* Tracked(PakFile* file)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        const auto found = mOpen.find(file);
        return found == mOpen.end() ? nullptr : &found->second;
    }

    void Forget(PakFile* file)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mOpen.erase(file);
    }

private:
    std::mutex mMutex;
    std::unordered_map<std::string, Mounted> mArchives;
    std::unordered_map<PakFile*, OpenEntry> mOpen;
};

ArchiveChecks& Checks();


// Adds the names in `inside` of the real folder `realDir`. Links are left
// out, as PhysicsFS leaves them out: the layer never follows one.
void ListRealFolder(const std::string& realDir, const std::string& inside, FolderListing& listing)
{
    std::error_code error;
    const std::filesystem::path folder =
        inside.empty() ? std::filesystem::path(realDir) : std::filesystem::path(realDir) / inside;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const bool link = it->is_symlink(error);
        if (error)
            continue;
        if (link)
            listing.mLinks.emplace(AsciiLower(name),
                                   "'" + (inside.empty() ? name : inside + "/" + name) + "' in '" + realDir + "'");
        else
            listing.mNames.emplace(AsciiLower(name), name);
    }
}

// The names of a folder of the virtual file system ("" is its root, stored
// letter case, no leading or trailing '/'), taken mount by mount in the
// search order: from the directory of each mounted archive, and from the
// real folders themselves. PhysicsFS's own listing is not used: it fails for
// the whole folder when a single entry in it cannot be examined (a name
// starting with '/', headers that disagree), which would hide every good
// file beside it.
FolderListing ListFolder(const std::string& folder)
{
    FolderListing listing;
    FolderNames& names = listing.mNames;
    std::unique_ptr<char*, void (*)(void*)> mounts(PHYSFS_getSearchPath(), PHYSFS_freeList);
    if (!mounts)
        return listing;
    for (char** mount = mounts.get(); *mount != nullptr; ++mount) {
        const std::string point = TrimSlashes(PHYSFS_getMountPoint(*mount));
        std::string inside;
        if (!InsideMount(folder, point, inside)) {
            // A mount point below the folder shows as a folder in it.
            if (folder.empty() || point.compare(0, folder.size() + 1, folder + "/") == 0) {
                const std::size_t start = folder.empty() ? 0 : folder.size() + 1;
                const std::string child = point.substr(start, point.find('/', start) - start);
                names.emplace(AsciiLower(child), child);
            }
            continue;
        }
        if (!Checks().ListFolder(*mount, inside, names))
            ListRealFolder(*mount, inside, listing);
    }
    return listing;
}

// Stored names of each folder of the virtual file system by their lower-case
// form, filled the first time a folder is searched case-blind. Listing a large
// folder takes milliseconds, and readers probe for files that do not exist
// (".dds" before ".png"), so each folder is listed once. Emptied whenever the
// mounts change. Data files do not change while the game runs; a file added
// later is still found by its portable or its own form.
class FolderIndex {
public:
    // The stored name in `folder` equal to `name` in ASCII letter case; empty
    // when none. A link of that name in a real folder is told once a listing,
    // so that the reader's "not loaded" has its reason beside it.
    std::string Find(const std::string& folder, const std::string& name)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        auto listed = mFolders.find(folder);
        if (listed == mFolders.end())
            listed = mFolders.emplace(folder, ListFolder(folder)).first;
        const std::string lower = AsciiLower(name);
        const auto stored = listed->second.mNames.find(lower);
        if (stored != listed->second.mNames.end())
            return stored->second;
        const auto link = listed->second.mLinks.find(lower);
        if (link != listed->second.mLinks.end()) {
            LOG_ERROR("%s is left out: it is a symbolic link", link->second.c_str());
            listed->second.mLinks.erase(link);
        }
        return std::string();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mFolders.clear();
    }

private:
    std::mutex mMutex;
    std::unordered_map<std::string, FolderListing> mFolders;
};

// The layer's own state. It is made by the first call after a start
// (PakInit makes it before any loader thread runs) and freed by PakDeinit.
// The pointer is all that has static storage: the program's exit destroys
// nothing of it, so a PakDeinit from a static object's destructor at exit
// frees the state once, whatever order exit runs the destructors in.
struct PakState {
    FolderIndex mIndex;
    ArchiveChecks mChecks;
};

PakState* gLayerState = nullptr;

PakState& LayerState()
{
    if (gLayerState == nullptr)
        gLayerState = std::make_unique<PakState>().release();
    return *gLayerState;
}

FolderIndex& Index()
{
    return LayerState().mIndex;
}

ArchiveChecks& Checks()
{
    return LayerState().mChecks;
}

// Whether an archive entry reads as its headers say; a refused entry is
// logged with its name and the reason: encrypted, packed with a method other
// than stored or deflate, or stored with a packed size other than its size.
bool EntryReadable(const std::string& name, const ZipEntry& entry, const std::string& archive)
{
    if ((entry.mFlags & ZipEntry::kEncryptedFlag) != 0) {
        LOG_ERROR("'%s' in '%s' is encrypted, which the game cannot read; not read", name.c_str(), archive.c_str());
        return false;
    }
    if (entry.mMethod != ZipEntry::kStored && entry.mMethod != ZipEntry::kDeflated) {
        LOG_ERROR("'%s' in '%s' is packed with %s, which the game cannot unpack; not read", name.c_str(),
                  archive.c_str(), ZipDirectory::MethodName(entry.mMethod).c_str());
        return false;
    }
    if (entry.mMethod == ZipEntry::kStored && entry.mPackedSize != entry.mSize) {
        LOG_ERROR("'%s' in '%s' is stored as %llu bytes for a size of %llu; not read", name.c_str(), archive.c_str(),
                  static_cast<unsigned long long>(entry.mPackedSize), static_cast<unsigned long long>(entry.mSize));
        return false;
    }
    return true;
}

// Opens the name, refusing an archive entry that would read wrong (see
// EntryReadable), or that the archive's directory left out when it was
// mounted.
PakFile* OpenChecked(const std::string& name)
{
    ZipEntry entry;
    std::string archive;
    const ArchiveChecks::Lookup lookup = Checks().FindEntry(name, entry, archive);
    const bool inArchive = lookup == ArchiveChecks::Lookup::Found;
    if (lookup == ArchiveChecks::Lookup::Unlisted) {
        LOG_ERROR("'%s' in '%s' is no entry of the archive's directory; not read", name.c_str(), archive.c_str());
        return nullptr;
    }
    if (inArchive && !EntryReadable(name, entry, archive))
        return nullptr;
    PakFile* file = PHYSFS_openRead(name.c_str());
    if (file == nullptr && inArchive) {
        // PhysicsFS compares the entry's local header with the directory here.
        LOG_ERROR("'%s' in '%s' could not be opened: %s", name.c_str(), archive.c_str(), LastPhysfsError());
        return nullptr;
    }
    if (file == nullptr) {
        LOG_ERROR("Could not open '%s': %s", name.c_str(), LastPhysfsError());
        return nullptr;
    }
    if (inArchive)
        Checks().Track(file, ArchiveChecks::OpenEntry{name + "' in '" + archive, entry});
    return file;
}

// Reads through PhysicsFS and, for an archive entry, holds the bytes to its
// headers: an entry that ends before its stated size is a failed read, and so
// is one whose bytes, once read from the start to the end, do not give the
// stated checksum.
int64_t ReadChecked(PakFile* file, void* destination, uint64_t length, std::string& error)
{
    const PHYSFS_sint64 position = PHYSFS_tell(file);
    const PHYSFS_sint64 got = PHYSFS_readBytes(file, destination, length);
    if (got < 0) {
        error = LastPhysfsError();
        return -1;
    }
    ArchiveChecks::OpenEntry* open = Checks().Tracked(file);
    if (open == nullptr || position < 0)
        return got;
    const auto start = static_cast<uint64_t>(position);
    const auto read = static_cast<uint64_t>(got);
    if (start == 0) {
        open->mCrc = crc32_z(0, Z_NULL, 0);
        open->mChecked = 0;
    }
    if (start == open->mChecked) {
        open->mCrc = crc32_z(open->mCrc, static_cast<const Bytef*>(destination), static_cast<z_size_t>(read));
        open->mChecked += read;
    }
    const uint64_t size = open->mEntry.mSize;
    if (read < length && start + read < size) {
        error = StrFormat("'%s' ends after %llu of the %llu bytes its headers give", open->mName.c_str(),
                          static_cast<unsigned long long>(start + read), static_cast<unsigned long long>(size));
        return -1;
    }
    // Checked whenever a read ends at the stated size, so an empty entry, which
    // no read gives a byte of, is held to its checksum as well.
    if (start + read == size && open->mChecked == size && open->mCrc != open->mEntry.mCrc) {
        error = StrFormat("'%s' is damaged: its bytes do not give the checksum its headers give", open->mName.c_str());
        return -1;
    }
    return got;
}

// Walks the path one element at a time, taking the stored name that matches
// each element without regard to ASCII letter case. Empty when some element
// has no match.
std::string ResolveIgnoringCase(const std::string& path)
{
    std::string resolved;
    for (const std::string& part : SplitPath(path)) {
        const std::string match = Index().Find(resolved, part);
        if (match.empty())
            return std::string();
        resolved = resolved.empty() ? match : resolved + "/" + match;
    }
    return resolved;
}

// A name that is there but cannot be examined (an archive entry whose local
// header disagrees with the directory, a damaged archive) is reported with
// the reason; a name that is not there, or that no file can have, is an
// ordinary answer.
void ReportUnexaminable(const std::string& name, PHYSFS_ErrorCode code)
{
    if (code == PHYSFS_ERR_NOT_FOUND || code == PHYSFS_ERR_BAD_FILENAME || code == PHYSFS_ERR_SYMLINK_FORBIDDEN)
        return;
    ZipEntry entry;
    std::string archive;
    if (Checks().FindEntry(name, entry, archive) != ArchiveChecks::Lookup::Found) {
        LOG_ERROR("'%s' cannot be read: %s", name.c_str(), PHYSFS_getErrorByCode(code));
        return;
    }
    if (EntryReadable(name, entry, archive))
        LOG_ERROR("'%s' in '%s' cannot be read: %s", name.c_str(), archive.c_str(), PHYSFS_getErrorByCode(code));
}

// Folders answer to PHYSFS_exists and even open in some archives, but are not
// files. Nor is a FIFO or a device in a mounted folder: opening one would
// block the reader for ever.
bool IsFile(const std::string& name)
{
    PHYSFS_Stat stat;
    if (!PHYSFS_stat(name.c_str(), &stat)) {
        ReportUnexaminable(name, PHYSFS_getLastErrorCode());
        return false;
    }
    if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
        return false;
    if (stat.filetype == PHYSFS_FILETYPE_REGULAR)
        return true;
    LOG_ERROR("'%s' is not a regular file; not read", name.c_str());
    return false;
}

// PhysicsFS must not be called while stopped: its locks are gone then.
bool Running()
{
    if (PHYSFS_isInit())
        return true;
    LOG_ERROR("The file system is not running");
    return false;
}

bool AcceptablePath(const char* path)
{
    if (!Running())
        return false;
    if (path == nullptr) {
        LOG_ERROR("No file name given");
        return false;
    }
    if (std::char_traits<char>::length(path) > kPakMaxPath) {
        LOG_ERROR("File name longer than %zu bytes refused: %.60s...", kPakMaxPath, path);
        return false;
    }
    return true;
}

// Tries the portable form, the name's own form and then the case-blind match;
// answers the first form for which the probe succeeds.
template <typename Probe>
auto LookUp(const char* path, Probe probe) -> decltype(probe(std::string()))
{
    const std::string portable = PortableForm(path);
    if (auto found = probe(portable))
        return found;
    const std::string platform = PlatformForm(path);
    if (platform != portable) {
        if (auto found = probe(platform))
            return found;
    }
    const std::string resolved = ResolveIgnoringCase(portable);
    if (resolved.empty() || resolved == portable || resolved == platform)
        return decltype(probe(std::string()))();
    return probe(resolved);
}

// The game's archives are zip archives, and the entry checks read only
// those: PhysicsFS's readers of other kinds (its own choice by the file's
// extension comes first, and ".pak" is one of theirs) are taken away.
void KeepOnlyZipArchives()
{
    std::vector<std::string> others;
    const PHYSFS_ArchiveInfo** kinds = PHYSFS_supportedArchiveTypes();
    for (const PHYSFS_ArchiveInfo** info = kinds; info != nullptr && *info != nullptr; ++info) {
        if (AsciiLower((*info)->extension) != "zip")
            others.emplace_back((*info)->extension);
    }
    for (const std::string& extension : others) {
        if (!PHYSFS_deregisterArchiver(extension.c_str()))
            LOG_WARNING("The file system's reader of '%s' archives stays: %s", extension.c_str(), LastPhysfsError());
    }
}

// Each entry the archive's directory left out is named once, when the archive
// is mounted; a look-up of it later finds nothing.
void LogRefusedEntries(const std::string& archive, const ZipDirectory& directory)
{
    constexpr std::size_t kNamed = 20;
    // A name of kilobytes is shown by its start.
    constexpr int kShown = 200;
    const std::vector<ZipRefusedEntry>& refused = directory.RefusedEntries();
    for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i)
        LOG_ERROR("'%.*s%s' in '%s' is left out: %s", kShown, refused[i].mName.c_str(),
                  refused[i].mName.size() > kShown ? "..." : "", archive.c_str(), refused[i].mReason.c_str());
    if (directory.RefusedCount() > kNamed)
        LOG_ERROR("%llu more entries of '%s' are left out",
                  static_cast<unsigned long long>(directory.RefusedCount() - kNamed), archive.c_str());
    if (directory.BeyondMountBounds() > 0)
        LOG_ERROR("'%s' holds more than the %zu entries and %zu folders the game mounts of one archive: "
                  "%llu entries beyond them are left out",
                  archive.c_str(), kZipMaxMountedEntries, kZipMaxMountedFolders,
                  static_cast<unsigned long long>(directory.BeyondMountBounds()));
}

std::string AbsoluteFolder(const char* path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.lexically_normal().string();
}

} // namespace

bool PakInit(const char* programPath)
{
    LayerState();
    if (PHYSFS_isInit())
        return true;
    if (!PHYSFS_init(programPath)) {
        LOG_ERROR("The file system could not start: %s", LastPhysfsError());
        return false;
    }
    KeepOnlyZipArchives();
    return PakMount(".", nullptr, false);
}

void PakDeinit()
{
    const std::unique_ptr<PakState> state(std::exchange(gLayerState, nullptr));
    if (PHYSFS_isInit() && !PHYSFS_deinit())
        LOG_ERROR("The file system did not stop cleanly: %s", LastPhysfsError());
}

bool PakMount(const char* path, const char* mountPoint, bool append)
{
    if (!Running())
        return false;
    if (path == nullptr || *path == '\0') {
        LOG_ERROR("No folder or archive given to mount");
        return false;
    }
    const std::string absolute = AbsoluteFolder(path);
    // PhysicsFS answers a second mount of the same path with success and
    // leaves the first one as it is, taking nothing it is handed.
    if (PHYSFS_getMountPoint(absolute.c_str()) != nullptr)
        return true;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(absolute, error);
    // Reading a FIFO or a device would wait for a writer for ever.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status) &&
        !std::filesystem::is_regular_file(status)) {
        LOG_ERROR("Could not mount '%s': it is not a regular file", absolute.c_str());
        return false;
    }
    const bool archive = std::filesystem::is_regular_file(status);
    ZipDirectory directory;
    std::string reason;
    if (archive && !directory.Read(absolute, reason)) {
        LOG_ERROR("Could not mount '%s': it is no zip archive the game reads (%s)", absolute.c_str(), reason.c_str());
        return false;
    }
    // PhysicsFS never sees the entries left out: it would spend on them
    // what the limits keep away.
    PHYSFS_Io* view = archive && directory.Trimmed() ? OpenArchiveView(absolute, directory) : nullptr;
    if (archive && directory.Trimmed() && view == nullptr) {
        LOG_ERROR("Could not mount '%s': it cannot be read", absolute.c_str());
        return false;
    }
    // PhysicsFS refuses a name given twice, saying only that the archive is damaged.
    const std::string twice = archive ? directory.TwiceGivenName() : std::string();
    // The directory is in place before PhysicsFS shows the archive, so that
    // no look-up from another thread meets the archive without it.
    if (archive) {
        LogRefusedEntries(absolute, directory);
        Checks().AddArchive(absolute, TrimSlashes(mountPoint), std::move(directory));
    }
    const int mounted = view != nullptr ? PHYSFS_mountIo(view, absolute.c_str(), mountPoint, append ? 1 : 0)
                                        : PHYSFS_mount(absolute.c_str(), mountPoint, append ? 1 : 0);
    if (!mounted) {
        if (twice.empty())
            LOG_ERROR("Could not mount '%s': %s", absolute.c_str(), LastPhysfsError());
        else
            LOG_ERROR("Could not mount '%s': %s ('%s' is given twice in it)", absolute.c_str(), LastPhysfsError(),
                      twice.c_str());
        if (view != nullptr)
            view->destroy(view);
        if (archive)
            Checks().RemoveArchive(absolute);
        return false;
    }
    Index().Clear();
    return true;
}

PakFile* PakOpen(const char* path)
{
    if (!AcceptablePath(path))
        return nullptr;
    // A missing name is an ordinary answer (readers probe for alternatives); a
    // file that exists and does not open is a failure worth a line.
    return LookUp(path, [](const std::string& name) -> PakFile* { return IsFile(name) ? OpenChecked(name) : nullptr; });
}

PakFile* PakOpenW(const wchar_t* path, const wchar_t* /*mode*/)
{
    if (path == nullptr) {
        LOG_ERROR("No file name given");
        return nullptr;
    }
    // Characters without a UTF-8 form become U+FFFD, which no stored name holds.
    const std::string narrow = WideToUtf8(path);
    return PakOpen(narrow.c_str());
}

int64_t PakRead(void* destination, uint64_t itemSize, uint64_t itemCount, PakFile* file)
{
    if (file == nullptr || destination == nullptr) {
        LOG_ERROR("Read without a file or a destination");
        return -1;
    }
    if (itemSize == 0 || itemCount == 0)
        return 0;
    if (itemCount > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / itemSize) {
        LOG_ERROR("Read of %llu items of %llu bytes is too large",
                  static_cast<unsigned long long>(itemCount), static_cast<unsigned long long>(itemSize));
        return -1;
    }
    std::string error;
    const int64_t bytes = ReadChecked(file, destination, itemSize * itemCount, error);
    if (bytes < 0) {
        LOG_ERROR("Read failed: %s", error.c_str());
        return -1;
    }
    return static_cast<int64_t>(static_cast<uint64_t>(bytes) / itemSize);
}

int PakSeek(PakFile* file, int64_t offset, int origin)
{
    if (origin < 0 || origin > 2)
        return -1;
    if (file == nullptr) {
        LOG_ERROR("Seek without a file");
        return 0;
    }
    const int64_t length = PHYSFS_fileLength(file);
    const int64_t base = origin == 0 ? 0 : origin == 1 ? PHYSFS_tell(file) : length;
    if (base < 0 || length < 0) {
        LOG_ERROR("Seek failed, position or length unknown: %s", LastPhysfsError());
        return 0;
    }
    // Folders would let a seek pass the end and archives would not; the layer only
    // reads, so a position beyond the end is refused everywhere. base >= 0, so the
    // sum can only overflow upwards.
    if (offset > length - base || offset < -base)
        return 0;
    return PHYSFS_seek(file, static_cast<PHYSFS_uint64>(base + offset)) ? 1 : 0;
}

int64_t PakTell(PakFile* file)
{
    return file == nullptr ? -1 : PHYSFS_tell(file);
}

int64_t PakLength(PakFile* file)
{
    return file == nullptr ? -1 : PHYSFS_fileLength(file);
}

int PakEof(PakFile* file)
{
    return file == nullptr || PHYSFS_eof(file) ? -1 : 0;
}

int PakClose(PakFile* file)
{
    if (file == nullptr)
        return -1;
    Checks().Forget(file);
    if (!PHYSFS_close(file)) {
        LOG_ERROR("Close failed: %s", LastPhysfsError());
        return -1;
    }
    return 0;
}

int PakExists(const char* path)
{
    if (!AcceptablePath(path))
        return 0;
    return LookUp(path, IsFile) ? 1 : 0;
}

bool PakIsListed(const char* path)
{
    return AcceptablePath(path) && !ResolveIgnoringCase(PortableForm(path)).empty();
}

bool PakIsArchiveEntry(const char* path)
{
    if (!AcceptablePath(path))
        return false;
    return LookUp(path, [](const std::string& name) {
        ZipEntry entry;
        std::string archive;
        return Checks().FindEntry(name, entry, archive) == ArchiveChecks::Lookup::Found;
    });
}

void PakRefreshListing()
{
    Index().Clear();
}

bool PakReadAll(PakFile* file, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    if (file == nullptr) {
        error = "no file";
        return false;
    }
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    if (length < 0) {
        error = std::string("size unknown: ") + LastPhysfsError();
        return false;
    }
    if (static_cast<uint64_t>(length) > maxBytes) {
        error = StrFormat("%lld bytes, more than the %llu a file of its kind may hold", static_cast<long long>(length),
                          static_cast<unsigned long long>(maxBytes));
        return false;
    }
    if (PHYSFS_tell(file) != 0 && !PHYSFS_seek(file, 0)) {
        error = std::string("cannot go back to its start: ") + LastPhysfsError();
        return false;
    }
    // The declared size only sizes the buffer; the reading itself is bounded
    // too, so an entry that inflates beyond its declaration is refused as well.
    // One byte more holds the terminating zero a text reader appends, which
    // then costs no second buffer and copy. The declared bytes are read
    // straight into the buffer, so a large file is not copied a second time;
    // past the declared size, reads go through a chunk: usually only the one
    // that finds the end.
    bytes.reserve(static_cast<std::size_t>(length) + 1);
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t filled = 0;
    uint8_t chunk[16384];
    for (;;) {
        const bool declared = filled < bytes.size();
        uint8_t* const target = declared ? bytes.data() + filled : chunk;
        const std::size_t room = declared ? bytes.size() - filled : sizeof chunk;
        std::string reason;
        const int64_t got = ReadChecked(file, target, room, reason);
        if (got < 0) {
            error = "read failed: " + reason;
            bytes.clear();
            return false;
        }
        if (got == 0) {
            bytes.resize(filled);
            return true;
        }
        if (!declared)
            bytes.insert(bytes.end(), chunk, chunk + got);
        filled += static_cast<std::size_t>(got);
        if (filled > maxBytes) {
            error = StrFormat("more than the %llu bytes a file of its kind may hold",
                              static_cast<unsigned long long>(maxBytes));
            bytes.clear();
            bytes.shrink_to_fit();
            return false;
        }
    }
}

PakLoadResult PakLoadFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (!PakExists(path.c_str()))
        return PakLoadResult::Missing;
    PakFile* file = PakOpen(path.c_str());
    if (file == nullptr)
        return PakLoadResult::Refused;
    std::string error;
    const bool read = PakReadAll(file, maxBytes, bytes, error);
    PakClose(file);
    if (read)
        return PakLoadResult::Loaded;
    LOG_ERROR("'%s' refused: %s", path.c_str(), error.c_str());
    return PakLoadResult::Refused;
}

} // namespace Vela
