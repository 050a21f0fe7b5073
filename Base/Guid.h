// Identifiers for player profiles.
#pragma once

#include <string>

namespace Vela {

// "{" + a new random UUID in lower-case 8-4-4-4-12 form + "}": 38 characters.
std::string MakeGuidString();

// True for a text of that form (hex digits of either case): an id this
// program made, never a name a player typed.
bool IsGuidString(const std::string& text);

} // namespace Vela
