// The central directory of a zip archive, read on its own: what each entry's
// headers say about it (packing method, checksum, sizes). The file layer
// mounts archives through PhysicsFS, which inflates every packed entry as
// deflate and trusts the stated sizes; this record lets the layer refuse an
// entry it would read wrong and check what it reads against the headers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Vela {

struct ZipEntry {
    static constexpr uint16_t kStored = 0;
    static constexpr uint16_t kDeflated = 8;

    uint16_t mMethod = kStored;
    uint32_t mCrc = 0;
    uint64_t mPackedSize = 0;
    uint64_t mSize = 0;
};

class ZipDirectory {
public:
    // Reads the directory of the archive at the path (zip64 included). False,
    // with the reason in the error text, when the file holds no directory
    // this reader understands.
    bool Read(const std::string& path, std::string& error);

    // The entry stored under the name ("/" separators, the letter case of the
    // archive); null when there is none. Folders are not entries.
    const ZipEntry* Find(const std::string& name) const;

    // "stored", "deflate", "LZMA", "BZip2", "PPMd", "Deflate64"... or "method N".
    static std::string MethodName(uint16_t method);

private:
    std::unordered_map<std::string, ZipEntry> mEntries;
};

} // namespace Vela
