#include "Base/Files/ArchiveView.h"

#include "Base/Files/ZipDirectory.h"

#include <physfs.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace Vela {

namespace {

void PutLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The trimmed directory at `offset`, then a zip64 end record, its locator and
// the end record. Zip64 records are always written, so the counts and offsets
// fit whatever the archive, and PhysicsFS finds the locator it looks for just
// before the end record instead of whatever bytes the last entry ends with.
std::vector<uint8_t> TrimmedTail(const ZipDirectory& directory, uint64_t offset)
{
    std::vector<uint8_t> tail = directory.TrimmedDirectory();
    const uint64_t size = tail.size();
    const uint64_t count = directory.TrimmedCount();
    const uint64_t end64 = offset + size;
    PutLittleEndian(tail, 0x06064b50, 4);
    PutLittleEndian(tail, 44, 8);  // bytes of the record after this field
    PutLittleEndian(tail, 45, 2);  // made by: version 4.5
    PutLittleEndian(tail, 45, 2);  // needed to extract
    PutLittleEndian(tail, 0, 4);   // this disk
    PutLittleEndian(tail, 0, 4);   // the disk of the directory
    PutLittleEndian(tail, count, 8);
    PutLittleEndian(tail, count, 8);
    PutLittleEndian(tail, size, 8);
    PutLittleEndian(tail, offset, 8);
    PutLittleEndian(tail, 0x07064b50, 4);
    PutLittleEndian(tail, 0, 4);   // the disk of the zip64 end record
    PutLittleEndian(tail, end64, 8);
    PutLittleEndian(tail, 1, 4);   // disks
    PutLittleEndian(tail, 0x06054b50, 4);
    PutLittleEndian(tail, 0, 2);
    PutLittleEndian(tail, 0, 2);
    PutLittleEndian(tail, 0xFFFF, 2);
    PutLittleEndian(tail, 0xFFFF, 2);
    PutLittleEndian(tail, 0xFFFFFFFF, 4);
    PutLittleEndian(tail, 0xFFFFFFFF, 4);
    PutLittleEndian(tail, 0, 2);   // no comment
    return tail;
}

// One reader of the view: its own file stream and position, the tail shared
// with the other readers PhysicsFS makes of it (one per open entry).
struct ViewReader {
    std::string mPath;
    std::ifstream mFile;
    uint64_t mFileSize = 0;
    std::shared_ptr<const std::vector<uint8_t>> mTail;
    uint64_t mPosition = 0;
};

ViewReader& Reader(PHYSFS_Io* io)
{
    return *static_cast<ViewReader*>(io->opaque);
}

PHYSFS_Io* MakeIo(std::unique_ptr<ViewReader> reader);

PHYSFS_sint64 ViewRead(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 length)
{
    ViewReader& reader = Reader(io);
    auto* out = static_cast<char*>(buffer);
    const uint64_t total = reader.mFileSize + reader.mTail->size();
    const uint64_t count = std::min<uint64_t>(length, total - std::min(reader.mPosition, total));
    uint64_t done = 0;
    if (reader.mPosition < reader.mFileSize && count > 0) {
        const uint64_t fromFile = std::min(count, reader.mFileSize - reader.mPosition);
        reader.mFile.clear();
        reader.mFile.seekg(static_cast<std::streamoff>(reader.mPosition));
        reader.mFile.read(out, static_cast<std::streamsize>(fromFile));
        done = static_cast<uint64_t>(reader.mFile.gcount());
        reader.mPosition += done;
        if (done < fromFile) {
            PHYSFS_setErrorCode(PHYSFS_ERR_IO);
            return done > 0 ? static_cast<PHYSFS_sint64>(done) : -1;
        }
    }
    if (done < count) {
        const uint64_t inTail = reader.mPosition - reader.mFileSize;
        std::copy_n(reader.mTail->begin() + static_cast<long>(inTail), count - done, out + done);
        reader.mPosition += count - done;
    }
    return static_cast<PHYSFS_sint64>(count);
}

PHYSFS_sint64 ViewWrite(PHYSFS_Io*, const void*, PHYSFS_uint64)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return -1;
}

int ViewSeek(PHYSFS_Io* io, PHYSFS_uint64 offset)
{
    ViewReader& reader = Reader(io);
    if (offset > reader.mFileSize + reader.mTail->size()) {
        PHYSFS_setErrorCode(PHYSFS_ERR_PAST_EOF);
        return 0;
    }
    reader.mPosition = offset;
    return 1;
}

PHYSFS_sint64 ViewTell(PHYSFS_Io* io)
{
    return static_cast<PHYSFS_sint64>(Reader(io).mPosition);
}

PHYSFS_sint64 ViewLength(PHYSFS_Io* io)
{
    return static_cast<PHYSFS_sint64>(Reader(io).mFileSize + Reader(io).mTail->size());
}

PHYSFS_Io* ViewDuplicate(PHYSFS_Io* io)
{
    const ViewReader& reader = Reader(io);
    auto copy = std::make_unique<ViewReader>();
    copy->mPath = reader.mPath;
    copy->mFile.open(reader.mPath, std::ios::binary);
    copy->mFileSize = reader.mFileSize;
    copy->mTail = reader.mTail;
    if (!copy->mFile) {
        PHYSFS_setErrorCode(PHYSFS_ERR_IO);
        return nullptr;
    }
    return MakeIo(std::move(copy));
}

int ViewFlush(PHYSFS_Io*)
{
    return 1;
}

void ViewDestroy(PHYSFS_Io* io)
{
    delete static_cast<ViewReader*>(io->opaque);
    delete io;
}

PHYSFS_Io* MakeIo(std::unique_ptr<ViewReader> reader)
{
    auto* io = new PHYSFS_Io{};
    io->version = 0;
    io->opaque = reader.release();
    io->read = ViewRead;
    io->write = ViewWrite;
    io->seek = ViewSeek;
    io->tell = ViewTell;
    io->length = ViewLength;
    io->duplicate = ViewDuplicate;
    io->flush = ViewFlush;
    io->destroy = ViewDestroy;
    return io;
}

} // namespace

PHYSFS_Io* OpenArchiveView(const std::string& path, const ZipDirectory& directory)
{
    auto reader = std::make_unique<ViewReader>();
    reader->mPath = path;
    reader->mFile.open(path, std::ios::binary);
    reader->mFileSize = directory.ArchiveSize();
    if (!reader->mFile)
        return nullptr;
    reader->mTail = std::make_shared<const std::vector<uint8_t>>(TrimmedTail(directory, reader->mFileSize));
    return MakeIo(std::move(reader));
}

} // namespace Vela
