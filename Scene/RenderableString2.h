// A block of text centred in a box on the clip's origin: a string-table key
// (or a text set directly), a font, alignment, optional word wrap. The lines
// are laid out again only when the text, font or wrap width changes.
#pragma once

#include "Renderer/Color.h"
#include "Scene/ClipContent.h"

#include <string>
#include <vector>

namespace Vela {

class Font;

class TRenderableString2 : public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    enum HAlign { kLeft = -1, kCenter = 0, kRight = 1 };
    enum VAlign { kVCenter = 0, kTop = 1, kBottom = 2 };

    struct Line {
        std::wstring text;
        float width = 0.0f;
    };

    TRenderableString2(const std::string& textKey, Font* font);

    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<TRenderableString2>(*this); }
    void Draw(Graphics& graphics, const Matrix3& m) override;
    void SetColor(const Color& color) override;

    // The string table's text of the key; an unknown key shows the key, an
    // empty key leaves the text as it is.
    void SetTextKey(const std::string& key);
    const std::string& GetTextKey() const { return mTextKey; }
    // Clears the key.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return mText; }
    Font* GetFont() const { return mFont; }
    const Color& GetColor() const { return mColor; }
    const Color& GetFinalColor() const { return mFinalColor; }
    void SetTint(const Color& tint);
    void SetTint(int red, int green, int blue, int alpha) { SetTint(Color(red, green, blue, alpha)); }
    const Color& GetTint() const { return mTint; }
    void SetWrapWidth(float width);
    void SetBoxSize(float width, float height);
    float GetBoxWidth() const { return mBoxWidth; }
    float GetBoxHeight() const { return mBoxHeight; }
    void SetHAlign(int align) { mHAlign = align; }
    void SetVAlign(int align) { mVAlign = align; }
    int GetHAlign() const { return mHAlign; }
    int GetVAlign() const { return mVAlign; }

    // Lays the text out when it changed; the lines are then current.
    const std::vector<Line>& GetLines();
    float GetTotalHeight() { GetLines(); return mTotalHeight; }

private:
    void Layout();
    void UpdateFinalColor() { mFinalColor = Color::Modulate(mTint, mColor); }

    std::string mTextKey;
    std::wstring mText;
    Font* mFont;
    Color mTint{255, 255, 255, 255};
    Color mColor{255, 255, 255, 255};
    Color mFinalColor{255, 255, 255, 255};
    int mHAlign = kLeft;
    int mVAlign = kTop;
    float mWrapWidth = 0.0f;
    float mBoxWidth = 0.0f;
    float mBoxHeight = 0.0f;
    bool mLayoutDirty = true;
    std::vector<Line> mLines;
    float mWidestLine = 0.0f;
    float mTotalHeight = 0.0f;
};

} // namespace Vela
