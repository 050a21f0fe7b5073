/*
 * Joins the decimal count and the noun, singular for 1 and -1.
 */
#include "Base/Text/CountedNoun.h"

namespace Vela {

std::string CountedNoun(long long count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 || count == -1 ? singular : plural);
}

} // namespace Vela
