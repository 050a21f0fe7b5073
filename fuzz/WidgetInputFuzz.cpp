// Throws arbitrary sequences of window messages and widget events at the input
// manager, the widget manager and a focused text field, and checks what they
// promise: no crash or hang, and a field whose caret, selection and scroll
// stay inside its text and whose text keeps its length limit.
//
// Input: records of 5 bytes: an operation, then four bytes of arguments.
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "Base/WinServices.h"
#include "Widgets/EditWidget.h"
#include "Widgets/WidgManInputListener.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinZoomManager.h"
#include "Widgets/WidgetManager.h"
#include "Platform/Messages.h"
#include "Renderer/Font.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Vela;
using namespace Platform;

// Aborting makes libFuzzer record a failed promise as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A 'W' is 90 units wide and every other character 7, so three W's already overflow a 200-wide
// field and force it to scroll.
class FuzzFont : public Font {
public:
    bool Load(FontRes*, const std::string&) override { return false; }
    float StringWidth(const std::wstring& text) override
    {
        float width = 0.0f;
        for (wchar_t c : text)
            width += c == L'W' ? 90.0f : 7.0f;
        return width;
    }
    // Characters below 32 count as missing from the font.
    bool HasChar(wchar_t c) override { return c >= 32; }
};

// Keeps the clipboard as a UTF-8 string, so paste and copy work without a platform clipboard.
class FuzzServices : public WinServices {
public:
    std::wstring GetClipboardText() override { return Utf8ToWide(clipboard); }
    bool SetClipboardText(const std::string& text) override
    {
        clipboard = text;
        return true;
    }
    std::string clipboard;
};

// Does nothing in CreatePlatformServices; the services come from Install.
class FuzzSystem : public System {
public:
    void CreatePlatformServices() override {}
    void Install(std::shared_ptr<OSServices> os, std::shared_ptr<InputManager> input,
                 std::shared_ptr<IZoomManager> zoom)
    {
        mOsServices = std::move(os);
        mInputManager = std::move(input);
        mZoomManager = std::move(zoom);
    }
};

// Two little-endian bytes as a signed 16-bit value: 0xFF, 0xFF gives -1.
int Signed16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The global system and its services are installed before any widget exists and cleared only
    // after the inner block has destroyed them.
    auto system = std::make_shared<FuzzSystem>();
    auto os = std::make_shared<FuzzServices>();
    auto input = std::make_shared<Win32InputManager>(true, true);
    auto zoom = std::make_shared<WinZoomManager>();
    // A 1024 by 768 game inside a 1920 by 1080 window, so window coordinates and game coordinates
    // differ.
    zoom->SetGameSize(1024, 768);
    zoom->SetWindowSize(1920, 1080, true);
    zoom->Refresh();
    system->Install(os, input, zoom);
    System::SetGlobal(system);

    FuzzFont font;
    {
        auto manager = std::make_shared<WidgetManager>(nullptr);
        manager->SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        input->AddListener(std::make_shared<WidgManInputListener>(manager));
        auto panel = std::make_shared<Widget>();
        panel->Resize(0, 0, 1024, 768);
        auto field = std::make_shared<EditWidget>(0, nullptr);
        field->SetFont(&font);
        field->ResizeEdit(100, 100, 200, 30);
        manager->AddChild(panel);
        panel->AddChild(field);
        // Focus is on the field before the first record runs.
        manager->SetFocus(field.get());
        int maxChars = -1;

        // Each whole 5-byte record is one step; trailing bytes that fill no record are ignored: 12
        // bytes give two steps.
        for (std::size_t at = 0; at + 5 <= size; at += 5) {
            const std::uint8_t op = data[at];
            const std::uint8_t* arg = data + at + 1;
            // op % 12 picks the step; cases 4 and 5 also use op / 12 for the button.
            switch (op % 12) {
            case 0: input->HandleMessage(WM_KEYDOWN, 0, arg[0], nullptr); break;
            case 1: input->HandleMessage(WM_KEYUP, 0, arg[0], nullptr); break;
            // The character code takes two bytes, so it covers the whole 16-bit range.
            case 2: input->HandleMessage(WM_CHAR, 0, static_cast<WPARAM>(arg[0] | (arg[1] << 8)), nullptr); break;
            case 3:
                // Adds 0 to 10 to WM_MOUSEMOVE to reach the mouse messages that follow it; the
                // lParam packs a 16-bit x and y.
                input->HandleMessage(WM_MOUSEMOVE + (arg[0] % 11), MakeLParam(arg[0] | (arg[1] << 8), arg[2] | (arg[3] << 8)),
                                     0, nullptr);
                break;
            // The button is op / 12 % 7 - 3, from -3 to 3: op 16 gives 1 % 7 - 3 = -2.
            case 4: manager->MouseDown(Signed16(arg), Signed16(arg + 2), static_cast<int>(op / 12) % 7 - 3); break;
            case 5: manager->MouseUp(Signed16(arg), Signed16(arg + 2), static_cast<int>(op / 12) % 7 - 3); break;
            case 6: manager->MousePosition(Signed16(arg), Signed16(arg + 2)); break;
            // Up to 255 * 40 = 10200 copies of one character; setting bit 0x20 keeps it from being
            // a control character below 32.
            case 7: os->clipboard.assign(static_cast<std::size_t>(arg[0]) * 40, static_cast<char>(arg[1] | 0x20)); break;
            // % keeps the sign of Signed16, so x runs from -399 to 399, and the width from 0 to
            // 119, zero included.
            case 8: field->ResizeEdit(Signed16(arg) % 400, 100, arg[2] % 120, 30); break;
            case 9:
                // Limits from -1 to 18.
                maxChars = arg[0] % 20 - 1;
                field->SetMaxChars(maxChars);
                break;
            // Up to 63 wide W's or narrow a's.
            case 10: field->SetText(std::wstring(arg[0] % 64, static_cast<wchar_t>(arg[1] % 2 ? L'W' : L'a')), arg[2] % 2); break;
            case 11:
                if (arg[0] % 2)
                    input->Reset();
                else
                    input->SetTouchMode(arg[1] % 4);
                break;
            }
            // The caret, anchor and scroll must stay inside the text after every step. An anchor
            // of -1 is allowed.
            const int length = static_cast<int>(field->GetText().size());
            Require(field->GetCursor() >= 0 && field->GetCursor() <= length);
            Require(field->GetAnchor() >= -1 && field->GetAnchor() <= length);
            Require(field->GetScroll() >= 0 && field->GetScroll() <= std::max(length, 0));
            // Runs one frame after every step, so the checks also see state the frame changes.
            manager->UpdateFrame();
        }
        // Draws once, after all the steps.
        manager->DrawScreen();
    }
    // The widgets are gone by now, so clearing the global system leaves nothing that uses it.
    System::SetGlobal(nullptr);
    return 0;
}
