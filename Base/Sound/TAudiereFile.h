// A file of the archive file layer as a byte source for the audio decoders.
// Sounds and music are read only through the archives and the mounted
// folders, never by a host path taken from data.
#pragma once

#include "Base/Files/Pak.h"
#include "Platform/StreamFile.h"

#include <memory>
#include <string>

namespace Vela {

class TAudiereFile : public Platform::StreamFile {
public:
    // Opens exactly this name; IsOpen tells whether it exists.
    explicit TAudiereFile(const std::string& name);
    ~TAudiereFile() override;
    TAudiereFile(const TAudiereFile&) = delete;
    TAudiereFile& operator=(const TAudiereFile&) = delete;

    // The name itself, else name + ".ogg", else name + ".mp3"; null when none exists.
    static std::shared_ptr<TAudiereFile> OpenMusic(const std::string& name);

    bool IsOpen() const { return mFile != nullptr; }
    const std::string& GetName() const { return mName; }

    std::size_t Read(void* destination, std::size_t bytes) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override;

private:
    PakFile* mFile = nullptr;
    std::string mName;
};

} // namespace Vela
