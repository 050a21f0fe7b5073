// One glyph of a bitmap font: its rectangle in the font image, the offset
// added to the pen position when it is drawn, and its advance width; pixels.
#pragma once

namespace Vela {

struct CharData {
    explicit CharData(wchar_t character = 0) : mChar(character) {}

    wchar_t mChar;
    int mRectX = 0;
    int mRectY = 0;
    int mRectW = 0;
    int mRectH = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mWidth = 0;
};

} // namespace Vela
