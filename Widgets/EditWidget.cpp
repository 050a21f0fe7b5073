/*
 * Implements a single-line text field. Keys and characters that pass the listener's filters go to
 * ProcessKey, which applies one edit, trims the text to the character limit and width, clamps the
 * cursor, scrolls, and lets the listener veto the result, keeping one level of undo. Cursor and
 * anchor are character indexes into the text, and an anchor of -1 means no selection; mScroll is
 * the index of the first visible character. Mouse presses, drags and double clicks move the cursor
 * and select words. Draw paints the text twice: once plain, once clipped to the selection or
 * caret.
 */
#include "Widgets/EditWidget.h"

#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Base/ServiceRegistry.h"
#include "Base/Text/TextEncoding.h"
#include "Platform/VirtualKeys.h"
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Widgets/EditListener.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/InputManager.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace Vela {

namespace {

// Key codes from kFirstLetter up to, but not including, kLastCharacterKey never reach ProcessKey
// from KeyDown; they are left to KeyChar.
constexpr int kFirstLetter = 65;
constexpr int kLastCharacterKey = 90;
constexpr int kCaretWidth = 2;
// A click moves past a character only when it lands at least this many pixels beyond the
// character's middle.
constexpr int kClickMargin = 5;
// Fields narrower than this never scroll right.
constexpr int kMinScrollWidth = 9;
// The step in characters that ScrollToCursor uses when fast.
constexpr int kFastStep = 10;

// The user's locale for the word-character test, made once as a locale
// object of its own. Neither making it nor finding its name (from the
// environment) switches the process-wide locale, which the loader, decoder
// and audio threads may be using meanwhile.
locale_t UserLocale()
{
    // The lambda runs only on the first call, and its result is kept for the whole process.
    static const locale_t locale = [] {
        std::string name = "C.UTF-8";
        if (auto os = ServiceRegistry::GetOsServices())
            name = os->GetLocaleName();
        locale_t made = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
        // An unknown locale name falls back to C.UTF-8; if that fails too, the null result makes
        // IsWordChar use the global locale.
        if (!made)
            made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made;
    }();
    return locale;
}

void SetCursorKind(int kind)
{
    if (auto cursor = ServiceRegistry::GetCursorManager())
        cursor->SetCursor(kind);
}

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener)
{
    // Five RGB triples for the colour table.
    static const int kColors[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255};
    SetColorsRGB(kColors, 5);
}

void EditWidget::MarkDirty()
{
    // A see-through background needs what lies below repainted as well.
    if (GetColor(kBackground).alpha == 255)
        WidgetContainer::MarkDirty();
    else
        WidgetContainer::MarkDirtyFull();
}

void EditWidget::SetFont(Font* font, std::unique_ptr<Font> widthFont)
{
    mFont = font;
    mWidthFonts.clear();
    // Each call replaces every width font. A limit of -1 makes FitToWidth use mMaxWidth for this
    // font.
    if (widthFont)
        mWidthFonts.push_back(WidthFont{std::move(widthFont), -1});
}

void EditWidget::SetText(const std::wstring& text, bool resetScroll)
{
    mText = text;
    // The cursor goes to the end of the new text.
    mCursor = static_cast<int>(mText.size());
    mAnchor = 0;
    if (resetScroll)
        mScroll = 0;
    else
        ScrollToCursor(true);
    MarkDirty();
}

const std::wstring& EditWidget::GetDisplayText()
{
    if (mPasswordChar == 0)
        return mText;
    // The mask is rebuilt only when its length no longer matches the text.
    if (mDisplayText.size() != mText.size())
        mDisplayText.assign(mText.size(), mPasswordChar);
    return mDisplayText;
}

void EditWidget::ResizeEdit(int x, int y, int width, int height)
{
    Resize(static_cast<float>(x), static_cast<float>(y), width, height);
    ScrollToCursor(false);
}

bool EditWidget::IsWordChar(wchar_t character) const
{
    if (character == L'_')
        return true;
    const locale_t locale = UserLocale();
    // Underscores and the letters and digits of the user's locale make up words.
    return locale ? iswalnum_l(static_cast<wint_t>(character), locale) != 0
                  : std::iswalnum(static_cast<wint_t>(character)) != 0;
}

int EditWidget::DisplayWidth(int begin, int end)
{
    const std::wstring& d = GetDisplayText();
    const int size = static_cast<int>(d.size());
    // Both indexes are clamped into the text, so an end before the begin gives a width of 0.
    begin = std::clamp(begin, 0, size);
    end = std::clamp(end, begin, size);
    if (!mFont || begin == end)
        return 0;
    return static_cast<int>(mFont->StringWidth(d.substr(static_cast<std::size_t>(begin),
                                                        static_cast<std::size_t>(end - begin))));
}

bool EditWidget::Allows(wchar_t character) const
{
    return !mListener || mListener->AllowChar(mId, character);
}

void EditWidget::KeyDown(int key)
{
    const bool characterKey = key >= kFirstLetter && key < kLastCharacterKey;
    // Other keys reach ProcessKey with no character when the listener allows them; Widget sees
    // every key afterwards.
    if (!characterKey && (!mListener || mListener->AllowKey(mId, key)))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(wchar_t character)
{
    if (!mFont)
        return;
    // The clipboard and undo commands work whatever glyphs the font has.
    const bool command = character == kCopy || character == kPaste || character == kCut || character == kUndo;
    // A character is processed only when the font can draw it and the listener allows it.
    if ((command || mFont->HasChar(character)) && Allows(character))
        ProcessKey(0, character);
}

void EditWidget::MouseEnter()
{
    SetCursorKind(ICursorManager::kTextBeam);
}

void EditWidget::MouseLeave()
{
    SetCursorKind(ICursorManager::kArrow);
}

void EditWidget::MouseDownBtn(int x, int y, int button, int clicks)
{
    Widget::MouseDownBtn(x, y, button, clicks);
    // A press drops any selection and puts the cursor at the clicked character; a following drag
    // anchors the selection there.
    mAnchor = -1;
    mCursor = GetCharAt(x, y);
    // A double or later click selects the word under the pointer and sets mWordSelect, so the
    // release selects the word at the release point.
    if (clicks > 1) {
        mWordSelect = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step anchors the selection where the press put the cursor.
    if (mAnchor == -1)
        mAnchor = mCursor;
    mCursor = GetCharAt(x, y);
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseUpBtn(int x, int y, int, int)
{
    // A press and release on the same character leaves no selection.
    if (mAnchor == mCursor)
        mAnchor = -1;
    if (mWordSelect) {
        mAnchor = -1;
        mCursor = GetCharAt(x, y);
        mWordSelect = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mCaretVisible = true;
    mBlinkCounter = 0;
    MarkDirty();
    if (auto input = ServiceRegistry::GetInputManager())
        input->StartTextInput(this);
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mCaretVisible = false;
    MarkDirty();
    if (auto input = ServiceRegistry::GetInputManager())
        input->StopTextInput();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // The caret toggles once every mBlinkPeriod + 1 updates: with a period of 30 it flips on the
    // 31st.
    if (++mBlinkCounter <= mBlinkPeriod)
        return;
    MarkDirty();
    mBlinkCounter = 0;
    mCaretVisible = !mCaretVisible;
}

void EditWidget::DeleteSelection()
{
    const int start = SelectionStart();
    mText.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelectionEnd() - start));
    mCursor = start;
    mAnchor = -1;
    // Deleting a selection always counts as a separate undo step.
    mChanged = true;
}

void EditWidget::CopySelection()
{
    // This copies what is shown, so a password field puts mask characters on the clipboard.
    const std::wstring& d = GetDisplayText();
    const std::wstring part = d.substr(static_cast<std::size_t>(SelectionStart()),
                                       static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
    const auto os = ServiceRegistry::GetOsServices();
    if (!os || !os->SetClipboardText(WideToUtf8(part)))
        LOG_WARNING("the selected text could not be put on the clipboard");
}

void EditWidget::Paste()
{
    const auto os = ServiceRegistry::GetOsServices();
    const std::wstring clip = os ? os->GetClipboardText() : std::wstring();
    if (clip.empty())
        return;
    // With a 20-character limit, 18 characters of text and 3 selected, the room is 20 - (18 - 3) =
    // 5 characters. It is never more than kMaxPaste and never below 0.
    const int replaced = mAnchor == -1 ? 0 : SelectionEnd() - SelectionStart();
    int room = kMaxPaste;
    if (mMaxChars != -1)
        room = std::clamp(mMaxChars - (static_cast<int>(mText.size()) - replaced), 0, kMaxPaste);
    std::wstring filtered;
    for (wchar_t c : clip) {
        // Pasting stops at the first line break or when the room is full. Characters the font
        // lacks or the listener refuses are skipped without using up room.
        if (c == L'\r' || c == L'\n' || static_cast<int>(filtered.size()) >= room)
            break;
        // mFont is non-null here because ProcessKey returns early without a font.
        if (mFont->HasChar(c) && Allows(c))
            filtered += c;
    }
    if (mAnchor == -1) {
        mText.insert(static_cast<std::size_t>(mCursor), filtered);
    } else {
        const int start = SelectionStart();
        mText.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(replaced), filtered);
        mCursor = start;
        mAnchor = -1;
    }
    mCursor += static_cast<int>(filtered.size());
    mChanged = true;
}

void EditWidget::Undo()
{
    // Undo swaps the current state with the saved one, so a second Undo restores the edit. Setting
    // mLastEdit to -1 makes the next typed character start a new undo step.
    mLastEdit = -1;
    std::swap(mText, mUndoText);
    std::swap(mCursor, mUndoCursor);
    std::swap(mAnchor, mUndoAnchor);
    // The restored anchor is kept, so a restored selection survives ProcessKey's clearing.
    mClearSelection = false;
}

void EditWidget::Backspace()
{
    if (mText.empty())
        return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const int old = mCursor;
    if (mCursor > 0)
        mText.erase(static_cast<std::size_t>(mCursor - 1), 1);
    --mCursor;
    mAnchor = -1;
    // Backspaces in a row share one undo step. After deleting before cursor 5, mLastEdit is 3, so
    // the next backspace (old cursor 4, which is mLastEdit + 1) is no new change.
    mChanged = old != mLastEdit + 1;
    mLastEdit = old - 2;
}

void EditWidget::Delete()
{
    if (mText.empty())
        return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (mCursor < static_cast<int>(mText.size()))
        mText.erase(static_cast<std::size_t>(mCursor), 1);
    // Repeated Delete at the same cursor counts as a single change.
    mChanged = mCursor != mLastEdit;
    mLastEdit = mCursor;
}

void EditWidget::MoveLeft(bool shift, bool ctrl)
{
    if (ctrl) {
        const std::wstring& d = GetDisplayText();
        // Skips the non-word characters before the cursor, then the word itself, ending at the
        // word's start.
        while (mCursor > 0 && !IsWordChar(d[static_cast<std::size_t>(mCursor - 1)]))
            --mCursor;
        while (mCursor > 0 && IsWordChar(d[static_cast<std::size_t>(mCursor - 1)]))
            --mCursor;
        return;
    }
    // With a selection and no shift, Left moves the cursor to the selection's start instead of one
    // character left.
    if (shift || !HasSelection())
        --mCursor;
    else
        mCursor = SelectionStart();
}

void EditWidget::MoveRight(bool shift, bool ctrl)
{
    if (ctrl) {
        const std::wstring& d = GetDisplayText();
        const int last = static_cast<int>(d.size()) - 1;
        while (mCursor < last && IsWordChar(d[static_cast<std::size_t>(mCursor + 1)]))
            ++mCursor;
        while (mCursor < last && !IsWordChar(d[static_cast<std::size_t>(mCursor + 1)]))
            ++mCursor;
    }
    if (shift || mAnchor == -1)
        ++mCursor;
    else
        mCursor = SelectionEnd();
}

bool EditWidget::TypesCharacter(wchar_t character) const
{
    // Control characters below 32, glyphs of zero width and characters the listener refuses are
    // not typed.
    return character > 31 && mFont->StringWidth(std::wstring(1, character)) > 0.0f && Allows(character);
}

void EditWidget::Type(wchar_t character)
{
    if (!TypesCharacter(character)) {
        // A refused character keeps the selection.
        mClearSelection = false;
        return;
    }
    if (!HasSelection()) {
        mText.insert(static_cast<std::size_t>(mCursor), 1, character);
        // Characters typed one right after another count as one change, so one Undo removes the
        // whole run: after typing at 3, typing at 4 is no new change because 4 == 3 + 1.
        mChanged = mCursor != mLastEdit + 1;
        mLastEdit = mCursor;
    } else {
        const int start = SelectionStart();
        mText.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(SelectionEnd() - start), 1,
                      character);
        mCursor = start;
        mChanged = true;
    }
    ++mCursor;
    mAnchor = -1;
    ScrollToCursor(false);
}

void EditWidget::ProcessKey(int key, wchar_t character)
{
    if (!mFont || key == InputManager::kShift || key == InputManager::kCtrl || key == InputManager::kAlt)
        return;
    // Shift with no selection anchors one at the cursor, so movement extends the selection from
    // there.
    const bool shift = IsKeyHeld(InputManager::kShift);
    const bool ctrl = IsKeyHeld(InputManager::kCtrl);
    mClearSelection = !shift;
    mChanged = false;
    if (shift && mAnchor == -1)
        mAnchor = mCursor;
    // The state before the edit is kept both to restore a vetoed edit and to become the undo state
    // of an accepted change.
    const std::wstring oldText = mText;
    const int oldCursor = mCursor;
    const int oldAnchor = mAnchor;

    switch (character) {
    case kCopy:
    case kCut:
        if (!HasSelection())
            break;
        CopySelection();
        // Copy keeps the selection; Cut deletes it.
        if (character == kCopy)
            mClearSelection = false;
        else
            DeleteSelection();
        break;
    case kPaste: Paste(); break;
    case kUndo: Undo(); break;
    default:
        switch (key) {
        case Platform::VK_BACK: Backspace(); break;
        case Platform::VK_RETURN:
            if (mListener)
                mListener->EditWidgetText(mId, mText);
            break;
        case Platform::VK_END: mCursor = static_cast<int>(mText.size()); break;
        case Platform::VK_HOME: mCursor = 0; break;
        case Platform::VK_LEFT: MoveLeft(shift, ctrl); break;
        case Platform::VK_RIGHT: MoveRight(shift, ctrl); break;
        case Platform::VK_DELETE: Delete(); break;
        default: Type(character); break;
        }
        break;
    }

    // The character limit cuts off the end of the text, whichever edit made it too long.
    if (mMaxChars != -1 && static_cast<int>(mText.size()) > mMaxChars)
        mText.resize(static_cast<std::size_t>(std::max(mMaxChars, 0)));
    FitToWidth();
    // Clamped here because Backspace and the Left and Right moves can step the cursor past either
    // end.
    mCursor = std::clamp(mCursor, 0, static_cast<int>(mText.size()));
    mAnchor = std::min(mAnchor, static_cast<int>(mText.size()));
    if (mCursor != oldCursor) {
        mBlinkCounter = 0;
        mCaretVisible = true;
    }
    ScrollToCursor(true);
    // The selection ends when shift is up (unless the edit kept it) or when it has become empty.
    if (mClearSelection || mAnchor == mCursor)
        mAnchor = -1;
    bool accept = true;
    // The listener sees the trimmed text. On a veto the whole edit is reverted; otherwise a change
    // replaces the undo state.
    if (mListener && !mListener->AllowText(mId, mText, accept)) {
        mText = oldText;
        mCursor = oldCursor;
        mAnchor = oldAnchor;
    } else if (mChanged) {
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoAnchor = oldAnchor;
    }
    MarkDirty();
}

void EditWidget::FitToWidth()
{
    if (mMaxWidth <= 0 && mWidthFonts.empty())
        return;
    // Widths grow with the length, so the longest fitting prefix is found by halving.
    const auto cutToWidth = [this](Font& font, int limit) {
        if (font.StringWidth(mText) <= static_cast<float>(limit))
            return;
        std::size_t fits = 0;
        std::size_t tooLong = mText.size();
        // fits always fits and tooLong never does: for 10 characters the search tries 5, then 7 or
        // 2, until the two differ by one.
        while (tooLong - fits > 1) {
            const std::size_t middle = fits + (tooLong - fits) / 2;
            if (font.StringWidth(mText.substr(0, middle)) <= static_cast<float>(limit))
                fits = middle;
            else
                tooLong = middle;
        }
        mText.resize(fits);
    };
    if (mWidthFonts.empty()) {
        if (mFont)
            cutToWidth(*mFont, mMaxWidth);
        return;
    }
    for (const WidthFont& entry : mWidthFonts) {
        // Each width font cuts with its own limit, or with mMaxWidth when it has none. The cuts
        // apply in turn, so the tightest one wins.
        const int limit = entry.limit > 0 ? entry.limit : mMaxWidth;
        if (limit > 0)
            cutToWidth(*entry.font, limit);
    }
}

void EditWidget::ScrollToCursor(bool fast)
{
    const int step = fast ? kFastStep : 1;
    // Scrolls left until the cursor is visible, by step characters and never below 0; a fast
    // scroll may pass the cursor by up to nine characters.
    while (mCursor < mScroll && mScroll > 0) {
        mScroll = std::max(mScroll - step, 0);
        MarkDirty();
    }
    if (!mFont || mWidth < kMinScrollWidth)
        return;
    const int last = static_cast<int>(GetDisplayText().size()) - 1;
    const int caret = DisplayWidth(0, mCursor);
    // Scrolls right until the caret's distance from the first visible character is less than the
    // width minus both margins.
    while (caret - DisplayWidth(0, mScroll) >= mWidth - 2 * kTextMargin) {
        const int next = std::min(mScroll + step, last);
        // The last character alone may be wider than the field: stop there.
        if (next <= mScroll)
            break;
        mScroll = next;
        MarkDirty();
    }
}

int EditWidget::GetCharAt(int x, int)
{
    const int size = static_cast<int>(GetDisplayText().size());
    int answer = 0;
    // Widths are measured from the first visible character; the y coordinate is ignored.
    for (int i = mScroll; i < size; ++i) {
        const int a = DisplayWidth(mScroll, i);
        const int b = DisplayWidth(mScroll, i + 1);
        // Widths only grow: once a middle lies right of the point, all later ones do.
        if ((a + b) / 2 + kClickMargin > x)
            break;
        answer = i + 1;
    }
    return answer;
}

void EditWidget::SelectWord()
{
    const std::wstring& d = GetDisplayText();
    const int size = static_cast<int>(d.size());
    // Nothing is selected when the cursor is at or past the end.
    if (mCursor >= size)
        return;
    mAnchor = mCursor;
    while (mAnchor > 0 && IsWordChar(d[static_cast<std::size_t>(mAnchor - 1)]))
        --mAnchor;
    // The selection runs from the first word character before the cursor to one past the last word
    // character after it, and always includes the character at the cursor.
    while (mCursor < size - 1 && IsWordChar(d[static_cast<std::size_t>(mCursor + 1)]))
        ++mCursor;
    if (mCursor < size)
        ++mCursor;
}

void EditWidget::Draw(Graphics& g)
{
    const auto input = ServiceRegistry::GetInputManager();
    // The caret is never shown in touch mode.
    if (input && input->IsTouchMode())
        mCaretVisible = false;
    if (!mFont)
        return;
    const std::wstring visible = GetDisplayText().substr(static_cast<std::size_t>(
        std::clamp(mScroll, 0, static_cast<int>(GetDisplayText().size()))));
    const float width = static_cast<float>(mWidth);
    const float height = static_cast<float>(mHeight);
    const int fontHeight = static_cast<int>(mFont->GetHeight());
    const int top = (mHeight - fontHeight) / 2;
    const float baseline = static_cast<float>(top + static_cast<int>(mFont->GetAscent()));
    const float margin = static_cast<float>(kTextMargin);

    g.SetColor(GetColor(kBackground));
    if (mDrawBackground)
        g.FillRect(0.0f, 0.0f, width, height);

    // Two clones draw the text: this one draws all visible text clipped to the margins, and the
    // second draws it again clipped to the selection or caret strip.
    auto plain = g.Clone();
    plain->SetFont(mFont);
    plain->ClipRect(margin, 0.0f, width - 2.0f * margin, height);
    plain->SetColor(GetColor(kText));
    plain->DrawString(visible, margin, baseline, -1, nullptr);

    const int scrolled = DisplayWidth(0, mScroll);
    int caret = DisplayWidth(0, mCursor) - scrolled;
    // Without a selection the strip is the caret, kCaretWidth wide. A hidden caret moves one edge
    // onto the other, which leaves the strip empty.
    int other = HasSelection() ? DisplayWidth(0, mAnchor) - scrolled : caret + kCaretWidth;
    if (!mCaretVisible)
        caret += kCaretWidth;
    const int inner = std::max(mWidth - 2 * kTextMargin, 0);
    caret = std::clamp(caret, 0, inner);
    other = std::clamp(other, 0, inner);
    auto marked = g.Clone();
    marked->SetFont(mFont);
    marked->ClipRect(static_cast<float>(std::min(caret, other) + kTextMargin), static_cast<float>(top),
                     static_cast<float>(std::abs(caret - other)), static_cast<float>(fontHeight));
    // When unfocused the strip has no fill and uses the plain text colour, so a kept selection is
    // not visible.
    if (mHasFocus) {
        marked->SetColor(GetColor(kSelection));
        marked->FillRect(0.0f, 0.0f, width, height);
        marked->SetColor(GetColor(kSelectedText));
    } else {
        marked->SetColor(GetColor(kText));
    }
    marked->DrawString(visible, margin, baseline, -1, nullptr);

    g.SetColor(GetColor(kOutline));
    if (mDrawOutline)
        g.DrawRect(0.0f, 0.0f, width - 1.0f, height - 1.0f);
}

} // namespace Vela
