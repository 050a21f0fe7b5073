// Throws arbitrary bytes at the resource-manifest reader: it must answer
// without crashing or hanging, keep the definitions it read, and report a
// failure with an error text.
#include "FuzzLargeFile.h"
#include "FuzzQuietRun.h"
#include "Scene/Resources/ResourceManager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzQuietRun::QuietRun quiet;
    auto manager = std::make_shared<Vela::ResourceManager>();
    if (FuzzLargeFile::IsLargeFileInput(data, size)) {
        const bool tooLarge = FuzzLargeFile::WriteLargeFile(data, size, Vela::kPakMaxManifest, "manifest.xml");
        const bool loaded = manager->LoadManifest("manifest.xml");
        if ((loaded && tooLarge) || (!loaded && manager->GetErrorText().empty()))
            std::abort();
        return 0;
    }
    const bool read = manager->LoadManifestBuffer(std::vector<std::uint8_t>(data, data + size), "fuzz.xml");
    if (!read && manager->GetErrorText().empty())
        std::abort();
    manager->CountGroupResources("");
    manager->FindImageRecord("IMAGE_a");
    return 0;
}
