// Feeds arbitrary bytes to the profile-file reader. Whatever it accepts must
// write out again and read back to the same file: a profile that loads is one
// that can be saved without change.
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    std::wstring name;
    Vela::ProfileFile::ParseName(bytes, name, reason);

    Vela::PlayerProfile profile(1);
    if (Vela::ProfileFile::Parse(bytes, profile, reason) != Vela::ProfileFileStatus::Ok)
        return 0;
    std::string written;
    if (!Vela::ProfileFile::Format(profile, written))
        return 0;
    Vela::PlayerProfile again(1);
    std::string rewritten;
    if (Vela::ProfileFile::Parse(written, again, reason) != Vela::ProfileFileStatus::Ok ||
        !Vela::ProfileFile::Format(again, rewritten) || rewritten != written)
        std::abort();
    return 0;
}
