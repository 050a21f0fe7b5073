// Throws arbitrary bytes at the resource-manifest reader: it must answer
// without crashing or hanging, keep the definitions it read, and report a
// failure with an error text.
#include "Framework/ResourceManager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto manager = std::make_shared<Vela::ResourceManager>();
    const bool read = manager->LoadManifestBuffer(std::vector<std::uint8_t>(data, data + size), "fuzz.xml");
    if (!read && manager->GetErrorText().empty())
        std::abort();
    manager->CountGroupResources("");
    manager->FindImageRecord("IMAGE_a");
    return 0;
}
