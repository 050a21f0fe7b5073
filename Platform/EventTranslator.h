// Turns window-system events (SDL) into window messages in the main queue, as
// the keyboard, mouse, touch screen and window manager would send them:
//   key down/up        -> WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP while
//                         the left Alt is held without Ctrl (and for it and F10);
//                         the right Alt is AltGr and types characters;
//                         wParam the virtual key, lParam repeat 1, scan code,
//                         extended, Alt-context, previous-state and transition bits
//   text               -> WM_CHAR, one per code point (wParam the code point);
//                         control characters come from TranslateMessage
//   mouse motion       -> WM_MOUSEMOVE, wParam MK_ flags, lParam the client
//                         position as two signed 16-bit words
//   buttons            -> WM_L/R/M/XBUTTONDOWN/UP (never double-click messages)
//   wheel              -> WM_MOUSEWHEEL/WM_MOUSEHWHEEL, delta +-120 a notch in the
//                         high word of wParam, screen position in lParam
//   mouse from touch   -> as above with extra info kTouchMouseSignature
//   finger down/up/move-> WM_TOUCH, wParam 1 contact, lParam a handle for
//                         GetTouchInputInfo (positions in hundredths of a pixel);
//                         fingers on a touch pad are left to the pointer
//   window events      -> WM_SHOWWINDOW, WM_PAINT, WM_MOVE, WM_SIZE (SIZE_MINIMIZED
//                         1, SIZE_MAXIMIZED 2, SIZE_RESTORED 0), WM_ACTIVATEAPP +
//                         WM_SETFOCUS / WM_ACTIVATEAPP + WM_KILLFOCUS, WM_MOUSELEAVE,
//                         WM_CLOSE (the window is never closed by the system)
//   quit request (signal) -> WM_ENDSESSION with wParam 1 to every window
//   desktop mode change   -> WM_DISPLAYCHANGE, wParam bits per pixel, lParam size
#pragma once

#include "Platform/Messages.h"

#include <cstdint>

union SDL_Event;

namespace Platform {

// Touch contact record handed out by GetTouchInputInfo.
struct TOUCHINPUT {
    std::int32_t x = 0; // hundredths of a screen pixel
    std::int32_t y = 0;
    std::uint32_t dwID = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwTime = 0;
};
constexpr std::uint32_t TOUCHEVENTF_MOVE = 0x0001;
constexpr std::uint32_t TOUCHEVENTF_DOWN = 0x0002;
constexpr std::uint32_t TOUCHEVENTF_UP = 0x0004;
constexpr std::uint32_t TOUCHEVENTF_PRIMARY = 0x0010;

// Copies up to count records of the WM_TOUCH handle; false for an unknown handle.
bool GetTouchInputInfo(LPARAM handle, unsigned count, TOUCHINPUT* records);
bool CloseTouchInputHandle(LPARAM handle);

// Translates one event and posts what it makes.
void TranslateSdlEvent(const SDL_Event& event);
// Polls the window system and translates every pending event.
void PumpSdlEvents();
// Forgets held keys, buttons, touch contacts and the known desktop mode.
void ResetEventTranslator();

} // namespace Platform
