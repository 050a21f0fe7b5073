/*
 * Loads a file through the pak layer and copies its bytes into the string without decoding them.
 */
#include "Engine/PakText.h"

#include "Base/Files/Pak.h"

#include <cstdint>
#include <vector>

bool ReadPakText(const std::string& path, std::size_t maxBytes, std::string& text)
{
    std::vector<std::uint8_t> bytes;
    if (Vela::PakLoadFile(path, maxBytes, bytes) != Vela::PakLoadResult::Loaded)
        return false;
    // The text is changed only after a successful load.
    text.assign(bytes.begin(), bytes.end());
    return true;
}
