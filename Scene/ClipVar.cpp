/*
 * Builds each typed value once, deriving its text, integer and float readings from the given
 * value.
 */
#include "Scene/ClipVar.h"

#include "Base/Text/StringUtils.h"

#include <climits>
#include <cmath>

namespace Vela {

namespace {
// Truncation toward zero, held inside the int range (and 0 for NaN).
int TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^31 as a float, so values that large saturate instead of overflowing
    // the cast.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

TClipVar::TClipVar(bool value) : mText(value ? "true" : "false"), mInt(value ? 1 : 0), mFloat(value ? 1.0f : 0.0f) {}

TClipVar::TClipVar(int value) : mText(StrFormat("%d", value)), mInt(value), mFloat(static_cast<float>(value)) {}

// "%f" writes six decimals: 2.5f gives "2.500000" and integer 2; -2.7f gives -2.
TClipVar::TClipVar(float value)
    : mText(StrFormat("%f", static_cast<double>(value))), mInt(TruncateToInt(value)), mFloat(value)
{
}

TClipVar::TClipVar(const std::string& value) : mText(value) {}

} // namespace Vela
