// The file form of a profile: a wide-character XML serialization archive (archive
// version 5) holding the items "name" and "profile", UTF-8 encoded with CR LF line
// ends. Writing goes through a temporary file that is read back and compared
// with the profile before it is renamed over the old one; reading takes the
// whole file, so a damaged file never yields a partial profile.
#pragma once

#include <string>

namespace Vela {

class PlayerProfile;

enum class ProfileFileStatus {
    Ok,
    Missing,     // no such file
    Unreadable,  // the file exists but cannot be opened
    BadHeader,   // the archive header (declaration, document type, signature, version) is wrong
    BadContent,  // the header is fine but an item cannot be read
};

class ProfileFile {
public:
    // The bytes of the file for the profile; false (logged) when a key cannot be written.
    static bool Format(const PlayerProfile& profile, std::string& bytes);
    // Reads "name" and "profile"; the profile's name and keys are replaced only on
    // success. On failure the reason is put in the text.
    static ProfileFileStatus Parse(const std::string& bytes, PlayerProfile& profile, std::string& reason);
    // Reads the header and the first item, "name", only.
    static ProfileFileStatus ParseName(const std::string& bytes, std::wstring& name, std::string& reason);

    // The same on a file; failures are logged with the path.
    static bool Write(const std::string& path, const PlayerProfile& profile);
    static ProfileFileStatus Read(const std::string& path, PlayerProfile& profile);
    static ProfileFileStatus ReadName(const std::string& path, std::wstring& name);

    // Files larger than this are not profiles this program wrote; they are refused as damaged.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;
};

} // namespace Vela
