// The single-line text field (the player types a profile name into it). It
// keeps a wide text with a caret (cursor), an optional selection (from the
// anchor to the cursor), a horizontal scroll (first visible character), a
// one-step undo, clipboard copy, cut and paste, word-wise movement and word
// selection, a length limit, and draws itself with one font and five colours
// (0 background, 1 outline, 2 text, 3 selection and caret, 4 text inside them).
//
// Input arrives as a real keyboard sends it: editing keys through KeyDown
// (letter keys are left to the character path), typed characters and the
// control characters of copy (3), paste (22), cut (24) and undo (26) through
// KeyChar. A run of typing, Backspace or Delete at adjacent positions is one
// undo step; undo swaps the text with the one before the step.
//
// Pasted text stops at the first line break and is cut to the room left
// (at most kMaxPaste characters), so a huge clipboard cannot stall the field.
#pragma once

#include "Widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Vela {

class EditListener;
class Font;

class EditWidget : public Widget {
public:
    static constexpr wchar_t kCopy = 3;
    static constexpr wchar_t kPaste = 22;
    static constexpr wchar_t kCut = 24;
    static constexpr wchar_t kUndo = 26;
    static constexpr int kMaxPaste = 4096;
    static constexpr int kTextMargin = 4;
    enum ColorIndex { kBackground = 0, kOutline = 1, kText = 2, kSelection = 3, kSelectedText = 4 };

    EditWidget(int id, EditListener* listener);

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics& g) override;
    bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t character) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDownBtn(int x, int y, int button, int clicks) override;
    void MouseUpBtn(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y) override;

    virtual void ProcessKey(int key, wchar_t character);
    virtual void SelectWord();
    // The font is not owned; the width font is, and limits the text by its width.
    virtual void SetFont(Font* font, std::unique_ptr<Font> widthFont = nullptr);
    // Selects the whole text (anchor 0, cursor at the end).
    virtual void SetText(const std::wstring& text, bool resetScroll);
    virtual std::wstring GetText() const { return mText; }
    virtual bool IsWordChar(wchar_t character) const;
    virtual int GetCharAt(int x, int y);
    virtual void ResizeEdit(int x, int y, int width, int height);
    virtual void ScrollToCursor(bool fast);

    const std::wstring& GetDisplayText();
    void SetMaxChars(int count) { mMaxChars = count; }
    void SetMaxWidth(int pixels) { mMaxWidth = pixels; }
    void SetPasswordChar(wchar_t character) { mPasswordChar = character; }
    void SetDrawBackground(bool draw) { mDrawBackground = draw; }
    void SetDrawOutline(bool draw) { mDrawOutline = draw; }
    int GetId() const { return mId; }
    int GetCursor() const { return mCursor; }
    int GetAnchor() const { return mAnchor; }
    int GetScroll() const { return mScroll; }
    bool IsCaretVisible() const { return mCaretVisible; }
    void SetCaretVisible(bool visible) { mCaretVisible = visible; }
    int GetBlinkPeriod() const { return mBlinkPeriod; }

private:
    struct WidthFont {
        std::unique_ptr<Font> font;
        int limit;
    };

    bool HasSelection() const { return mAnchor != -1 && mAnchor != mCursor; }
    int SelectionStart() const { return std::min(mCursor, mAnchor); }
    int SelectionEnd() const { return std::max(mCursor, mAnchor); }
    // Width in whole pixels of the display text's characters [begin, end).
    int DisplayWidth(int begin, int end);
    bool Allows(wchar_t character) const;
    bool TypesCharacter(wchar_t character) const;
    void DeleteSelection();
    void CopySelection();
    void Paste();
    void Undo();
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void Backspace();
    void Delete();
    void Type(wchar_t character);
    void FitToWidth();

    int mId;
    std::wstring mText;
    std::wstring mDisplayText;
    Font* mFont = nullptr;
    std::vector<WidthFont> mWidthFonts;
    EditListener* mListener;
    bool mCaretVisible = false;
    bool mWordSelect = false;
    bool mDrawBackground = true;
    bool mDrawOutline = true;
    int mCursor = 0;
    int mAnchor = -1;
    int mBlinkCounter = 0;
    int mBlinkPeriod = 40;
    int mScroll = 0;
    int mMaxChars = -1;
    int mMaxWidth = -1;
    wchar_t mPasswordChar = 0;
    std::wstring mUndoText;
    int mUndoCursor = 0;
    int mUndoAnchor = 0;
    int mLastEdit = 0;
    // Per key: whether this change is the start of an undo step.
    bool mChanged = false;
    bool mClearSelection = false;
};

} // namespace Vela
