// Read-only virtual file system for every data file of the game, with an
// interface shaped like the C standard file functions.
//
// Search order: PakInit mounts the working folder at the root, at the front;
// PakMount adds folders and zip archives at the front or (append) at the end.
// The first mount in the order that holds a name answers for it.
//
// Names: "/" and "\" are both separators. A name is looked up first in its
// portable form (ASCII letters in lower case, "/" separators), then in its own
// letter case, and finally by matching each path element against the stored
// names without regard to ASCII letter case, so that a name written with
// different capitals than the stored one is found on case-sensitive folders
// and archives as well. "." and ".." elements are refused: a name never leaves
// the mounted folders.
//
// Every path handed to PhysicsFS as a real folder or archive is made absolute
// first: a later change of the working folder does not move the mounts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PHYSFS_File;

namespace Vela {

// An open file of the virtual file system, passed around opaquely; null means failure.
using PakFile = PHYSFS_File;

// Longest narrow path accepted, in bytes; longer paths are refused, never cut.
constexpr std::size_t kPakMaxPath = 359;

bool PakInit(const char* programPath);
void PakDeinit();
// Mounts a folder or a zip archive. Anything else is refused with a logged
// reason: a FIFO or a device (reading one would wait for a writer), and a
// file that holds no zip directory. Entries of the archive that no look-up
// could reach under their names, links, and the entries beyond the bounds of
// what one archive mounts (see ZipDirectory.h) are logged by name and left
// out; the others stay readable. A path mounted already stays as it is.
bool PakMount(const char* path, const char* mountPoint, bool append);

PakFile* PakOpen(const char* path);
// The mode (callers pass "rb") is accepted for the callers' sake; the layer only reads.
PakFile* PakOpenW(const wchar_t* path, const wchar_t* mode);

// Whole items read, or -1 when the read failed before any byte arrived.
int64_t PakRead(void* destination, uint64_t itemSize, uint64_t itemCount, PakFile* file);
// origin 0 = from the start, 1 = from the current position, 2 = from the end.
// Nonzero on success, 0 on failure, -1 for an unknown origin (position unchanged).
int PakSeek(PakFile* file, int64_t offset, int origin);
int64_t PakTell(PakFile* file);
// The file's size in bytes (for an archive entry, its declared inflated
// size), or -1 when unknown; the position is left where it is.
int64_t PakLength(PakFile* file);
// -1 at the end of the file, 0 otherwise.
int PakEof(PakFile* file);
// 0 on success, -1 on failure.
int PakClose(PakFile* file);
// 1 when the file exists in the mounted file system, else 0.
int PakExists(const char* path);
// Whether the index of the mounted file system lists the name, ignoring ASCII
// letter case: answered from memory once its folders have been listed, so
// readers that try several names (".tga", ".jpg", ".png"...) open only the
// one that is there. Archives are listed from their own directories, so a
// damaged entry is listed (and refused by name when opened) without hiding
// the good entries beside it. A file added while the game runs is listed from
// the next change of the mounts or call of PakRefreshListing on.
bool PakIsListed(const char* path);
// Whether an entry of a mounted archive's directory answers for the name (no
// folder before the archive in the search order holds it). An archive's
// bytes do not change while the game runs, so such an entry that cannot be
// opened or read (its checksum, its size, its packing) is damaged data, where
// a file of a folder that cannot be read may read on another try.
bool PakIsArchiveEntry(const char* path);
// Lists the folders anew on their next look-up.
void PakRefreshListing();

// Largest files each kind of reader takes from the pack. A damaged or hostile
// archive can declare an entry that inflates to gigabytes; each reader
// refuses anything beyond what its kind of file ever needs (particle files,
// game.ini and the trophy file have their limits beside their readers).
constexpr uint64_t kPakMaxFontDescriptor = 1u << 20;
constexpr uint64_t kPakMaxManifest = 4u << 20;          // resource manifests and atlas descriptions
constexpr uint64_t kPakMaxStringTable = 4u << 20;
constexpr uint64_t kPakMaxScene = 8u << 20;             // layouts, scenes, level files, music sets

enum class PakLoadResult { Loaded, Missing, Refused };

// Reads the whole open file, at most maxBytes: a file whose size (for an
// archive entry, its declared inflated size) is larger is refused before any
// byte is read, and the reading stops as soon as more bytes arrive than that.
// False with the reason in `error` when refused or unreadable.
bool PakReadAll(PakFile* file, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

// Opens, reads (as PakReadAll) and closes the named file. Missing is an
// ordinary answer and logs nothing; a refused file is logged with its name
// and the reason.
PakLoadResult PakLoadFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

} // namespace Vela
