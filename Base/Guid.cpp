/*
 * Makes identifiers for player profiles as braced lower-case UUID strings. It takes a version-4
 * UUID from boost's system-random generator and falls back to the program's own generator when
 * that throws. IsGuidString checks a text against the same 38-character form.
 */
#include "Base/Guid.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cctype>
#include <exception>

namespace Vela {

namespace {

// Used only when the system's entropy source fails: a version-4 UUID from the
// global generator, so that a profile can still be created.
boost::uuids::uuid FallbackUuid()
{
    boost::uuids::uuid id;
    for (auto& byte : id.data)
        byte = static_cast<std::uint8_t>(Random() >> 11);
    // Sets the version nibble to 4 and the variant bits to binary 10, so a fallback id has the
    // same form as a system-generated one.
    id.data[6] = static_cast<std::uint8_t>((id.data[6] & 0x0F) | 0x40);
    id.data[8] = static_cast<std::uint8_t>((id.data[8] & 0x3F) | 0x80);
    return id;
}

} // namespace

std::string MakeGuidString()
{
    boost::uuids::uuid id;
    try {
        boost::uuids::random_generator generator;
        id = generator();
    } catch (const std::exception& e) {
        LOG_WARNING("No system randomness for a new identifier (%s); using the program's generator", e.what());
        id = FallbackUuid();
    }
    return "{" + boost::uuids::to_string(id) + "}";
}

bool IsGuidString(const std::string& text)
{
    static const char kForm[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    // sizeof counts the terminating zero, so the expected length is 38.
    if (text.size() != sizeof kForm - 1)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Positions marked 'x' take a hex digit of either case; every other position must equal
        // the form's character.
        const bool matches = kForm[at] == 'x' ? std::isxdigit(static_cast<unsigned char>(text[at])) != 0
                                              : text[at] == kForm[at];
        if (!matches)
            return false;
    }
    return true;
}

} // namespace Vela
