// The text field driven as the player drives it: keys and characters injected
// through the window, the input manager and the widget manager into the
// focused field; clipboard through the OS services; drawing recorded.
#include "Widgets/EditListener.h"
#include "Widgets/EditWidget.h"
#include "Widgets/WidgManInputListener.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WidgetManager.h"
#include "Platform/TestInput.h"
#include "Platform/VirtualKeys.h"
#include "Support/RecordingFont.h"
#include "Support/RecordingRenderer.h"
#include "Support/WidgetServices.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace Platform;
using TestSupport::WidgetServices;
using Vela::EditWidget;

namespace {

// Every printable character is 10 pixels wide except 'W' (100); control
// characters have no glyph.
class FieldFont : public TestSupport::RecordingFont {
public:
    // The height of 16 is what the drawing tests find as the caret height.
    FieldFont() : RecordingFont(10.0f, 12) { mHeight = 16; }
    // Sums a fixed width per character, for example "abW" = 10 + 10 + 100 = 120, so positions in
    // the tests can be worked out by hand.
    float StringWidth(const std::wstring& text) override
    {
        float width = 0.0f;
        for (wchar_t c : text)
            width += c == L'W' ? 100.0f : 10.0f;
        return width;
    }
    // Characters below 32, such as tab, CR and LF, have no glyph, so a paste drops them.
    bool HasChar(wchar_t c) override { return c >= 32; }
};

class Owner : public Vela::EditListener {
public:
    // Records "id:text" each time text is entered; the field below has id 0.
    void EditWidgetText(int id, const std::wstring& text) override { entered.push_back(std::to_wstring(id) + L":" + text); }
    // Digits are refused only while refuseDigits is set; every other character passes.
    bool AllowChar(int, wchar_t c) override { return !refuseDigits || !std::iswdigit(static_cast<wint_t>(c)); }
    // Always sets accept to true. Returns false for any text containing "xyz", which the veto test
    // reaches by typing z after "xy".
    bool AllowText(int, const std::wstring& text, bool& accept) override
    {
        accept = true;
        return text.find(L"xyz") == std::wstring::npos;
    }

    std::vector<std::wstring> entered;
    bool refuseDigits = false;
};

class TextEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        WidgetServices::Options options;
        options.window = true;
        // The services own a window, so input goes in as window messages and reaches the field
        // only through the input manager and the widget manager's listener.
        mServices = std::make_unique<WidgetServices>(options);
        mManager = std::make_shared<Vela::WidgetManager>(nullptr);
        mManager->SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        mServices->Input().AddListener(std::make_shared<Vela::WidgManInputListener>(mManager));
        // Id 0 and the owner are what EditWidgetText reports; the field also receives a pointer to
        // itself and the fixed-width font.
        mField = std::make_shared<EditWidget>(0, &mOwner);
        mField->SetSelfPointer(mField);
        mField->SetFont(&mFont);
        // The field's box starts at (100, 100) and is 200 wide. Mouse and drawing positions below
        // are measured from that corner.
        mField->ResizeEdit(100, 100, 200, 30);
        mManager->AddChild(mField);
        // Keys reach only the focused widget, so the field must be focused before anything is
        // typed.
        mManager->SetFocus(mField.get());
    }

    void Type(const std::string& text)
    {
        for (char c : text) {
            // Virtual key codes for letters and digits are the upper-case ASCII codes, so 'n'
            // becomes 'N'. The character itself travels with the keystroke.
            const int key = c == ' ' ? VK_SPACE : std::toupper(static_cast<unsigned char>(c));
            InjectKeyStroke(Window(), key, std::string(1, c));
        }
        Pump();
    }

    // Sends a full down and up for each repeat, then pumps once so all messages reach the field.
    void Press(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            InjectKey(Window(), key, true);
            InjectKey(Window(), key, false);
        }
        Pump();
    }

    // Sends only one edge, so Shift or Ctrl stays down across the Press calls that follow.
    void Hold(int key, bool down)
    {
        InjectKey(Window(), key, down);
        Pump();
    }

    void Ctrl(char letter)
    {
        Hold(VK_LCONTROL, true);
        // The letter is passed as its upper-case virtual key code, with Ctrl held around it.
        Press(letter);
        Hold(VK_LCONTROL, false);
    }

    void Pump() { mServices->Pump(); }
    HWND Window() { return mServices->Window(); }
    std::wstring Text() { return mField->GetText(); }
    // The clipboard is a narrow string; pastes below put UTF-8 bytes in it and expect decoded
    // text.
    std::string& Clipboard() { return mServices->Os().clipboard; }

    std::unique_ptr<WidgetServices> mServices;
    std::shared_ptr<Vela::WidgetManager> mManager;
    FieldFont mFont;
    Owner mOwner;
    std::shared_ptr<EditWidget> mField;
};

TEST_F(TextEntry, TypingInsertsEachCharacterOnce)
{
    Type("nurse joy");
    EXPECT_EQ(Text(), L"nurse joy");
    EXPECT_EQ(mField->GetCursor(), 9);
    // An anchor of -1 means there is no selection.
    EXPECT_EQ(mField->GetAnchor(), -1);
    // A letter key alone types nothing; its character does.
    mField->KeyDown('A');
    EXPECT_EQ(Text(), L"nurse joy");
}

TEST_F(TextEntry, SetTextSelectsEverythingAndTypingReplacesIt)
{
    mField->SetText(L"abc", false);
    // Anchor 0 and cursor 3 select all three characters, so the next keystroke replaces them.
    EXPECT_EQ(mField->GetAnchor(), 0);
    EXPECT_EQ(mField->GetCursor(), 3);
    Type("x");
    EXPECT_EQ(Text(), L"x");
    EXPECT_EQ(mField->GetCursor(), 1);
}

// Undo swaps the current text with the saved one, so a second Ctrl+Z redoes the first.
TEST_F(TextEntry, UndoSwapsWithTheTextBeforeTheLastRun)
{
    Type("abc");
    Ctrl('Z');
    EXPECT_EQ(Text(), L"");
    Ctrl('Z');
    EXPECT_EQ(Text(), L"abc");
    // Backspaces at adjacent positions form one step too.
    Press(VK_BACK, 2);
    EXPECT_EQ(Text(), L"a");
    Ctrl('Z');
    EXPECT_EQ(Text(), L"abc");
}

TEST_F(TextEntry, BackspaceAndDeleteAtTheEnds)
{
    mField->SetText(L"ab", false);
    Press(VK_HOME);
    EXPECT_EQ(mField->GetAnchor(), -1);
    // At position 0, backspace removes nothing, while delete removes the character after the
    // caret.
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"ab");
    EXPECT_EQ(mField->GetCursor(), 0);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), L"b");
    Press(VK_END);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), L"b");
    EXPECT_EQ(mField->GetCursor(), 1);
    // "b" has one character, so only the first of the three backspaces removes anything.
    Press(VK_BACK, 3);
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(mField->GetCursor(), 0);
}

TEST_F(TextEntry, LengthLimitKeepsTheFirstCharacters)
{
    // With room for 3, the fourth character "d" is dropped, and the caret stays at the end of what
    // fits.
    mField->SetMaxChars(3);
    Type("abcd");
    EXPECT_EQ(Text(), L"abc");
    EXPECT_EQ(mField->GetCursor(), 3);
}

TEST_F(TextEntry, ShiftArrowsSelectAndPlainArrowsCollapse)
{
    mField->SetText(L"hello", false);
    Press(VK_HOME);
    Hold(VK_LSHIFT, true);
    Press(VK_RIGHT, 3);
    Hold(VK_LSHIFT, false);
    EXPECT_EQ(mField->GetAnchor(), 0);
    EXPECT_EQ(mField->GetCursor(), 3);
    // Left with a selection collapses to the selection's start, 0, instead of stepping from 3 to
    // 2.
    Press(VK_LEFT);
    EXPECT_EQ(mField->GetCursor(), 0);
    EXPECT_EQ(mField->GetAnchor(), -1);
    Press(VK_LEFT);
    EXPECT_EQ(mField->GetCursor(), 0);
    // Nine presses on a five-character text stop at 5.
    Press(VK_RIGHT, 9);
    EXPECT_EQ(mField->GetCursor(), 5);
}

TEST_F(TextEntry, CtrlArrowsJumpByWords)
{
    mField->SetText(L"foo bar", false);
    Press(VK_HOME);
    Hold(VK_LCONTROL, true);
    // From 0 in "foo bar", the word jump lands on 4, past the space at the start of "bar".
    Press(VK_RIGHT);
    EXPECT_EQ(mField->GetCursor(), 4);
    Press(VK_END);
    Press(VK_LEFT);
    EXPECT_EQ(mField->GetCursor(), 4);
    Press(VK_LEFT);
    EXPECT_EQ(mField->GetCursor(), 0);
    Hold(VK_LCONTROL, false);
    EXPECT_EQ(Text(), L"foo bar");
}

TEST_F(TextEntry, CopyCutAndPasteGoThroughTheClipboard)
{
    mField->SetText(L"abc", false);
    // SetText left everything selected, so the whole text is copied.
    Ctrl('C');
    EXPECT_EQ(Clipboard(), "abc");
    EXPECT_EQ(Text(), L"abc");
    EXPECT_EQ(mField->GetAnchor(), 0); // copying keeps the selection
    Ctrl('X');
    EXPECT_EQ(Clipboard(), "abc");
    EXPECT_EQ(Text(), L"");
    // The paste stops at the line break, so only "ab" goes in.
    Clipboard() = "ab\r\ncd";
    Ctrl('V');
    EXPECT_EQ(Text(), L"ab");
    EXPECT_EQ(mField->GetCursor(), 2);
    // Without a selection copy and cut do nothing.
    const int sets = mServices->Os().setCount;
    Ctrl('C');
    Ctrl('X');
    EXPECT_EQ(mServices->Os().setCount, sets);
    EXPECT_EQ(Text(), L"ab");
}

TEST_F(TextEntry, PasteReplacesTheSelectionAndKeepsOnlyAllowedCharacters)
{
    mOwner.refuseDigits = true;
    mField->SetText(L"xx", false);
    // The paste replaces the selected "xx". AllowChar drops the digits and HasChar drops the tab.
    // The bytes C3 A9 decode to é.
    Clipboard() = "n1u\tr2se \xC3\xA9";
    Ctrl('V');
    EXPECT_EQ(Text(), L"nurse \u00e9");
    // The whole paste is undone as one step.
    Ctrl('Z');
    EXPECT_EQ(Text(), L"xx");
}

TEST_F(TextEntry, HugePastesAreCutToTheRoomLeft)
{
    Clipboard() = std::string(200000, 'q');
    Ctrl('V');
    // The 200000 characters are cut to kMaxPaste. That text is far wider than the 200-pixel field,
    // so the view has scrolled.
    EXPECT_EQ(Text().size(), static_cast<std::size_t>(EditWidget::kMaxPaste));
    EXPECT_GT(mField->GetScroll(), 0);
    mField->SetText(L"", true);
    mField->SetMaxChars(11);
    // With a limit of 11 and an empty field, the room left is 11 characters.
    Ctrl('V');
    EXPECT_EQ(Text(), std::wstring(11, L'q'));
}

TEST_F(TextEntry, KeysWithoutACharacterChangeNothing)
{
    mField->SetText(L"ab", false);
    Press(VK_F1);
    Press(VK_UP);
    Press(VK_ESCAPE);
    Press(VK_LCONTROL);
    Press(VK_TAB);
    // Ctrl+A neither changes the text nor moves the selection; the anchor is still 0 from SetText.
    Ctrl('A');
    EXPECT_EQ(Text(), L"ab");
    EXPECT_EQ(mField->GetAnchor(), 0);
}

TEST_F(TextEntry, EnterHandsTheTextToTheOwner)
{
    Type("ann");
    Press(VK_RETURN);
    EXPECT_EQ(mOwner.entered, (std::vector<std::wstring>{L"0:ann"}));
    // Enter hands over the text but leaves it in the field.
    EXPECT_EQ(Text(), L"ann");
}

TEST_F(TextEntry, OwnerVetoRestoresTheText)
{
    Type("xy");
    // AllowText refuses "xyz", so the text and caret go back to "xy" at 2.
    Type("z");
    EXPECT_EQ(Text(), L"xy");
    EXPECT_EQ(mField->GetCursor(), 2);
    mOwner.refuseDigits = true;
    // AllowChar refuses the digit before it reaches the text.
    Type("7");
    EXPECT_EQ(Text(), L"xy");
}

TEST_F(TextEntry, PasswordFieldShowsAndCopiesOnlyTheMask)
{
    mField->SetPasswordChar(L'*');
    Type("secret");
    // The display text holds one mask character per real character.
    EXPECT_EQ(mField->GetDisplayText(), L"******");
    Hold(VK_LSHIFT, true);
    Press(VK_HOME);
    Hold(VK_LSHIFT, false);
    Ctrl('C');
    // Copying a password field writes the mask, never the real text.
    EXPECT_EQ(Clipboard(), "******");
    EXPECT_EQ(Text(), L"secret");
}

TEST_F(TextEntry, DoubleClickSelectsTheWordAndDraggingSelects)
{
    mField->SetText(L"foo bar", false);
    // The field is at (100, 100); 55 pixels in is right of the middle of "b".
    mManager->MouseDown(155, 110, 2);
    EXPECT_EQ(mField->GetAnchor(), 4);
    EXPECT_EQ(mField->GetCursor(), 7);
    mManager->MouseUp(155, 110, 2);
    EXPECT_EQ(mField->GetAnchor(), 4);
    EXPECT_EQ(mField->GetCursor(), 7);
    // A single press places the caret (right of a character's middle: after
    // it); a drag selects from there.
    InjectMouseMove(Window(), 120, 110);
    InjectMouseButton(Window(), 1, true, 120, 110);
    Pump();
    EXPECT_EQ(mField->GetCursor(), 2);
    EXPECT_EQ(mField->GetAnchor(), -1);
    InjectMouseMove(Window(), 150, 110);
    InjectMouseButton(Window(), 1, false, 150, 110);
    Pump();
    // The drag end at 150 falls after the fifth character, so the selection runs from 2 to 5.
    EXPECT_EQ(mField->GetAnchor(), 2);
    EXPECT_EQ(mField->GetCursor(), 5);
}

TEST_F(TextEntry, ScrollingFollowsTheCaretAndStopsOnAWideLastCharacter)
{
    // 26 characters at 10 pixels make 260, which is wider than the 200-pixel field, so the view
    // scrolls to follow the caret.
    Type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_GT(mField->GetScroll(), 0);
    Press(VK_HOME);
    EXPECT_EQ(mField->GetScroll(), 0);
    // A field narrower than 9 pixels never scrolls right.
    mField->SetText(L"", true);
    mField->ResizeEdit(100, 100, 8, 30);
    Type("abcdefghij");
    EXPECT_EQ(mField->GetScroll(), 0);
    // The last character alone is wider than the field: scrolling stops before it.
    mField->SetText(L"", true);
    mField->ResizeEdit(100, 100, 50, 30);
    Type("ab");
    InjectKeyStroke(Window(), 'W', "W");
    Pump();
    EXPECT_EQ(Text(), L"abW");
    // "ab" (20) plus W (100) is 120 in a 50-pixel field. A scroll of 2 hides "a" and "b" but does
    // not go past W.
    EXPECT_EQ(mField->GetScroll(), 2);
}

TEST_F(TextEntry, WidthLimitCutsTheText)
{
    // "abcd" is 40 pixels. Adding "e" would make 50, over the limit of 45, so "e" and "f" are
    // dropped, and so is the 100-pixel W later.
    mField->SetMaxWidth(45);
    Type("abcdef");
    EXPECT_EQ(Text(), L"abcd");
    Type("W");
    EXPECT_EQ(Text(), L"abcd");
}

TEST_F(TextEntry, CaretBlinksWhileFocused)
{
    EXPECT_TRUE(mField->IsCaretVisible());
    // The caret stays shown for GetBlinkPeriod frames and hides on the frame after.
    for (int i = 0; i < mField->GetBlinkPeriod(); ++i)
        mManager->UpdateFrame();
    EXPECT_TRUE(mField->IsCaretVisible());
    mManager->UpdateFrame();
    EXPECT_FALSE(mField->IsCaretVisible());
    Type("a");
    // Typing shows the caret again at once.
    EXPECT_TRUE(mField->IsCaretVisible());
    // Losing focus hides the caret, and later frames never blink it back.
    mManager->SetFocus(nullptr);
    EXPECT_FALSE(mField->IsCaretVisible());
    for (int i = 0; i < 100; ++i)
        mManager->UpdateFrame();
    EXPECT_FALSE(mField->IsCaretVisible());
}

class TextEntryDrawing : public TextEntry {
protected:
    void SetUp() override
    {
        TextEntry::SetUp();
        mRenderer = std::make_shared<TestSupport::RecordingRenderer>();
        mServices->SetRenderer(mRenderer);
        // The selection colour is also the caret's colour, so MarkedAreas picks out both caret and
        // selection draws.
        mField->SetColor(EditWidget::kSelection, Vela::Color(255, 0, 0, 255));
    }

    // The clip rectangles of the device draws in the selection colour.
    std::vector<Vela::Rect> MarkedAreas()
    {
        // Clearing the recording and marking everything dirty makes DrawScreen redraw the whole
        // field, not just the parts that changed.
        mRenderer->Clear();
        mManager->MarkAllDirty();
        mManager->DrawScreen();
        std::vector<Vela::Rect> areas;
        for (const auto& draw : mRenderer->draws) {
            // 0xFF0000FF is the selection colour as the renderer records it in the vertex.
            if (!draw.vertices.empty() && draw.vertices[0].glColor == 0xFF0000FFu)
                areas.push_back(draw.clip);
        }
        return areas;
    }

    std::shared_ptr<TestSupport::RecordingRenderer> mRenderer;
};

TEST_F(TextEntryDrawing, CaretIsATwoPixelBarThatBlinksAway)
{
    Type("abc");
    auto areas = MarkedAreas();
    ASSERT_EQ(areas.size(), 1u);
    // The caret sits at field x 100, plus a 4-pixel text inset, plus 30 for "abc". It is 2 wide,
    // starts 7 below the field's top, and is as tall as the font's 16.
    EXPECT_FLOAT_EQ(areas[0].x, 100.0f + 4.0f + 30.0f);
    EXPECT_FLOAT_EQ(areas[0].width, 2.0f);
    EXPECT_FLOAT_EQ(areas[0].y, 100.0f + 7.0f);
    EXPECT_FLOAT_EQ(areas[0].height, 16.0f);
    mField->SetCaretVisible(false);
    EXPECT_TRUE(MarkedAreas().empty());
}

TEST_F(TextEntryDrawing, HiddenCaretMovesTheSelectionStartTwoPixels)
{
    mField->SetText(L"abcd", false);
    Press(VK_END);
    Hold(VK_LSHIFT, true);
    Press(VK_LEFT, 2);
    Hold(VK_LSHIFT, false);
    ASSERT_EQ(mField->GetCursor(), 2);
    ASSERT_EQ(mField->GetAnchor(), 4);
    mField->SetCaretVisible(true);
    auto areas = MarkedAreas();
    ASSERT_EQ(areas.size(), 1u);
    // The selection covers characters 2 to 4: x is 100 + 4 + 20 and width 20. With the caret
    // hidden, the selection starts 2 pixels later and is 2 pixels narrower.
    EXPECT_FLOAT_EQ(areas[0].x, 124.0f);
    EXPECT_FLOAT_EQ(areas[0].width, 20.0f);
    mField->SetCaretVisible(false);
    areas = MarkedAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_FLOAT_EQ(areas[0].x, 126.0f);
    EXPECT_FLOAT_EQ(areas[0].width, 18.0f);
}

TEST_F(TextEntryDrawing, NothingIsDrawnWithoutAFont)
{
    // Without a font, typing inserts nothing and drawing sends no primitives to the renderer.
    mField->SetFont(nullptr);
    Type("abc");
    EXPECT_EQ(Text(), L"");
    mRenderer->Clear();
    mManager->MarkAllDirty();
    mManager->DrawScreen();
    EXPECT_TRUE(mRenderer->prims.empty());
}

} // namespace
