/*
 * Wraps one archive file as a byte stream for the audio decoders: the constructor opens the name
 * only when the file layer reports it exists, the destructor closes it, and Read, Seek and Tell
 * forward to the file layer.
 */
#include "Base/Sound/TAudiereFile.h"

namespace Vela {

TAudiereFile::TAudiereFile(const std::string& name) : mFile(PakExists(name.c_str()) ? PakOpen(name.c_str()) : nullptr), mName(name) {}

TAudiereFile::~TAudiereFile()
{
    if (mFile != nullptr)
        PakClose(mFile);
}

std::shared_ptr<TAudiereFile> TAudiereFile::OpenMusic(const std::string& name)
{
    // The bare name is tried first, so a name that already ends in ".ogg" opens on the first pass.
    for (const char* extension : {"", ".ogg", ".mp3"}) {
        auto file = std::make_shared<TAudiereFile>(name + extension);
        if (file->IsOpen())
            return file;
    }
    return nullptr;
}

std::size_t TAudiereFile::Read(void* destination, std::size_t bytes)
{
    if (mFile == nullptr || bytes == 0)
        return 0;
    const int64_t got = PakRead(destination, 1, bytes, mFile);
    return got < 0 ? 0 : static_cast<std::size_t>(got);
}

bool TAudiereFile::Seek(std::int64_t offset, int origin)
{
    // The file layer answers 1 for success, 0 for failure and -1 for an unknown origin.
    return mFile != nullptr && PakSeek(mFile, offset, origin) > 0;
}

std::int64_t TAudiereFile::Tell()
{
    return PakTell(mFile);
}

} // namespace Vela
