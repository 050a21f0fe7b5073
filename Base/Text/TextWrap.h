// Word wrapping of display text by character widths. The font is reached only
// through a width callback, so any font (or a test table) can be used.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Vela {

using CharWidthFunction = std::function<float(wchar_t)>;

// Splits the text into lines no wider than `width` where it can: a line feed
// always ends a line; a line that reaches the width ends at a space (dropped),
// else at the last space after the line start, else before the current
// character. A character that alone reaches the width gets a line of its own,
// so wrapping always ends. An empty callback (no font) gives no lines.
void WrapText(std::vector<std::wstring>& lines, const CharWidthFunction& charWidth, const std::wstring& text,
              float width);

// Any font with CharWidth(wchar_t); a null font gives no lines.
template <typename Font, typename = std::enable_if_t<std::is_class_v<Font>>>
void WrapText(std::vector<std::wstring>& lines, Font* font, const std::wstring& text, float width)
{
    if (!font) {
        lines.clear();
        return;
    }
    WrapText(lines, CharWidthFunction([font](wchar_t c) { return static_cast<float>(font->CharWidth(c)); }),
             text, width);
}

} // namespace Vela
