// A count followed by the noun it counts, the noun agreeing with its number,
// for the program's own English lines (the log); the player's texts come from
// the string table instead. "1 patient", "0 patients", "2 patients".
#pragma once

#include <string>

namespace Vela {

// The plural is given, not made, so that any noun can be counted.
std::string CountedNoun(long long count, const char* singular, const char* plural);

} // namespace Vela
