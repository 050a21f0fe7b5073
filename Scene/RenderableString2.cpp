/*
 * Keeps a text block's text, colours and box, and lays its lines out lazily. Setters that change
 * the text or the wrap width mark the layout dirty. GetLines runs Layout on demand. Draw places
 * each line by the two alignments.
 */
#include "Scene/RenderableString2.h"

#include "Base/Text/StringUtils.h"
#include "Base/Text/TextWrap.h"
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Scene/SceneServices.h"

#include <algorithm>

namespace Vela {

TRenderableString2::TRenderableString2(const std::string& textKey, Font* font) : mFont(font) { SetTextKey(textKey); }

void TRenderableString2::SetTextKey(const std::string& key)
{
    mTextKey = key;
    if (key.empty())
        return;
    SceneTryGetString(key, mText);
    // The text is unescaped once, here, so Layout measures the final characters.
    UnescapeText(mText);
    mLayoutDirty = true;
}

void TRenderableString2::SetText(const std::wstring& text)
{
    mTextKey.clear();
    mText = text;
    UnescapeText(mText);
    mLayoutDirty = true;
}

void TRenderableString2::SetColor(const Color& color)
{
    mColor = color;
    UpdateFinalColor();
}

void TRenderableString2::SetTint(const Color& tint)
{
    mTint = tint;
    UpdateFinalColor();
}

void TRenderableString2::SetWrapWidth(float width)
{
    // An unchanged width keeps the current lines. The box size never marks the layout dirty
    // because it only moves lines in Draw.
    if (width == mWrapWidth)
        return;
    mWrapWidth = width;
    mLayoutDirty = true;
}

void TRenderableString2::SetBoxSize(float width, float height)
{
    mBoxWidth = width;
    mBoxHeight = height;
}

const std::vector<TRenderableString2::Line>& TRenderableString2::GetLines()
{
    if (mLayoutDirty)
        Layout();
    return mLines;
}

void TRenderableString2::Layout()
{
    // Everything is cleared first, so a missing font or empty text leaves no lines and zero sizes.
    mLayoutDirty = false;
    mLines.clear();
    mWidestLine = 0.0f;
    mTotalHeight = 0.0f;
    if (!mFont || mText.empty())
        return;
    std::vector<std::wstring> texts;
    // A positive wrap width wraps by measured widths. Otherwise only the text's own newlines break
    // lines.
    if (mWrapWidth > 0.0f)
        WrapText(texts, mFont, mText, mWrapWidth);
    else
        SplitStringW(mText, texts, L"\n", false);
    for (std::wstring& text : texts) {
        Line line;
        line.width = mFont->StringWidth(text);
        line.text = std::move(text);
        mWidestLine = std::max(mWidestLine, line.width);
        mLines.push_back(std::move(line));
    }
    // Each line takes one line spacing: 3 lines at spacing 20 give 60.
    mTotalHeight = mFont->GetLineSpacing() * static_cast<float>(mLines.size());
}

void TRenderableString2::Draw(Graphics& graphics, const Matrix3& m)
{
    if (!mFont || mText.empty())
        return;
    GetLines();
    graphics.SetColor(mFinalColor);
    graphics.SetFont(mFont);
    // Negative box sizes act as zero.
    const float boxWidth = std::max(mBoxWidth, 0.0f);
    const float boxHeight = std::max(mBoxHeight, 0.0f);
    float y = 0.0f;
    // With box height 100 and total height 60: top gives y -50, bottom gives -10, and anything
    // else centres the block at -30.
    switch (mVAlign) {
    case kTop:
        y = -boxHeight / 2.0f;
        break;
    case kBottom:
        y = boxHeight / 2.0f - mTotalHeight;
        break;
    default:
        y = -mTotalHeight / 2.0f;
        break;
    }
    y += mFont->GetAscent();
    for (const Line& line : mLines) {
        // With box width 200 and line width 80: centred gives x -40, left gives -100, right gives
        // 20.
        float x = -line.width / 2.0f;
        if (mHAlign == kLeft)
            x = -boxWidth / 2.0f;
        else if (mHAlign == kRight)
            x = boxWidth / 2.0f - line.width;
        mFont->DrawString(graphics, x, y, m, line.text, mFinalColor);
        y += mFont->GetLineSpacing();
    }
}

} // namespace Vela
