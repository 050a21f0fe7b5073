#include "Base/Text/TextWrap.h"

namespace Vela {

void WrapText(std::vector<std::wstring>& lines, const CharWidthFunction& charWidth, const std::wstring& text,
              float width)
{
    lines.clear();
    if (!charWidth)
        return;
    constexpr std::size_t kNone = std::wstring::npos;
    std::size_t lineStart = 0;
    std::size_t lastSpace = kNone; // not reset when a new line starts
    float lineWidth = 0.0f;
    std::size_t i = 0;
    auto endLine = [&](std::size_t end, std::size_t next) {
        lines.push_back(text.substr(lineStart, end - lineStart));
        lineStart = next;
        lineWidth = 0.0f;
        i = next;
    };
    while (i < text.size()) {
        const wchar_t c = text[i];
        lineWidth += charWidth(c);
        if (c == L' ')
            lastSpace = i;
        if (c == L'\n') {
            endLine(i, i + 1);
        } else if (lineWidth < width) {
            ++i;
        } else if (c == L' ') {
            endLine(i, i + 1);
        } else if (lastSpace != kNone && lastSpace > lineStart) {
            // Scanning resumes after the space; those characters are measured again.
            endLine(lastSpace, lastSpace + 1);
        } else if (i > lineStart) {
            endLine(i, i); // the current character starts the next line
        } else {
            endLine(i + 1, i + 1); // too wide on its own: a line of its own
        }
    }
    if (lineStart < text.size())
        lines.push_back(text.substr(lineStart));
}

} // namespace Vela
