// A scratch folder mounted at the root of the archive file layer, so a test
// can write files and read them back by their archive names; the file layer
// is stopped again when the object goes away.
#pragma once

#include "Base/Files/Pak.h"
#include "Support/ScratchFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class MountedScratchFolder {
public:
    MountedScratchFolder() { mMounted = Vela::PakInit(nullptr) && Vela::PakMount(mFolder.Path().c_str(), nullptr, false); }
    ~MountedScratchFolder() { Vela::PakDeinit(); }
    MountedScratchFolder(const MountedScratchFolder&) = delete;
    MountedScratchFolder& operator=(const MountedScratchFolder&) = delete;

    bool IsMounted() const { return mMounted; }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        mFolder.Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void Remove(const std::string& relative) const { std::filesystem::remove(mFolder.Path() / relative); }

private:
    ScratchFolder mFolder;
    bool mMounted = false;
};

} // namespace TestSupport
