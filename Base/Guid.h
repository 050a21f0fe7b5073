// Identifiers for player profiles.
#pragma once

#include <string>

namespace Vela {

// "{" + a new random UUID in lower-case 8-4-4-4-12 form + "}": 38 characters.
std::string MakeGuidString();

} // namespace Vela
