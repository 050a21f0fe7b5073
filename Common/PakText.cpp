/*
 * Reads a whole pak-layer file into a string, capped at maxBytes: it checks that the file exists,
 * opens it, takes its size from a seek to the end, seeks back to the start and reads once before
 * closing.
 */
#include "Common/PakText.h"

#include "Framework/Log.h"
#include "Framework/Pak.h"

#include <cstdint>
#include <vector>

bool ReadPakText(const std::string& path, std::size_t maxBytes, std::string& text)
{
    if (!Vela::PakExists(path.c_str()))
        return false;
    Vela::PakFile* file = Vela::PakOpen(path.c_str());
    if (!file) {
        LOG_ERROR("\"%s\" exists but cannot be opened", path.c_str());
        return false;
    }
    std::int64_t size = -1;
    // Origin 2 seeks to the end so that tell gives the size. A failure here, or in the seek back
    // to the start (origin 0), closes the file and returns false.
    if (Vela::PakSeek(file, 0, 2))
        size = Vela::PakTell(file);
    if (size < 0 || !Vela::PakSeek(file, 0, 0)) {
        LOG_ERROR("the size of \"%s\" cannot be read", path.c_str());
        Vela::PakClose(file);
        return false;
    }
    if (static_cast<std::uint64_t>(size) > maxBytes) {
        LOG_WARNING("\"%s\" holds %lld bytes; only the first %zu are read", path.c_str(), static_cast<long long>(size),
                    maxBytes);
        size = static_cast<std::int64_t>(maxBytes);
    }
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read call, and the text keeps only as many bytes as the read
    // returned.
    const std::int64_t read = size > 0 ? Vela::PakRead(bytes.data(), 1, static_cast<std::uint64_t>(size), file) : 0;
    Vela::PakClose(file);
    if (read < 0) {
        LOG_ERROR("\"%s\" cannot be read", path.c_str());
        return false;
    }
    text.assign(bytes.data(), static_cast<std::size_t>(read));
    return true;
}
