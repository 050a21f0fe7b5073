// UTF-8 from the platform layer into wide text; damaged sequences become U+FFFD.
#pragma once

#include <utf8.h>

#include <iterator>
#include <string>

namespace Vela {

inline std::string ValidUtf8(const std::string& text)
{
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    return valid;
}

inline std::wstring WidenPlatformText(const std::string& text)
{
    const std::string valid = ValidUtf8(text);
    std::wstring wide;
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(wide));
    return wide;
}

} // namespace Vela
