// Window messages as the framework and the input layer expect them: message ids,
// parameter packing and the record the queue hands out. The numbers are the ones
// the window procedure and the input manager test against, so they are fixed.
#pragma once

#include <cstdint>

namespace Platform {

class TWindow;
using HWND = TWindow*;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Posting to this handle reaches every top-level window (and, for registered
// messages, the running copies of the program that registered the same name).
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(std::uintptr_t{0xFFFF});

// Window life cycle and state.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;

// Keyboard.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_UNICHAR = 0x0109;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;

// Mouse: WM_MOUSEMOVE .. WM_MOUSEWHEEL is the range 512..522 the input layer takes.
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_TOUCH = 0x0240;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

constexpr UINT WM_USER = 0x0400;
// Ids handed out by RegisterWindowMessage.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

// WM_UNICHAR's "no character" probe value.
constexpr WPARAM UNICODE_NOCHAR = 0xFFFF;

// WM_SIZE codes.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND codes (low four bits are reserved and masked off by receivers).
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// Key and button flags in the wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// One wheel notch.
constexpr int WHEEL_DELTA = 120;

// Bits of the lParam of key messages above the repeat count.
constexpr LPARAM kKeyExtendedBit = LPARAM{1} << 24;
constexpr LPARAM kKeyContextBit = LPARAM{1} << 29;   // Alt was held
constexpr LPARAM kKeyPreviousBit = LPARAM{1} << 30;  // key was already down (auto-repeat)
constexpr LPARAM kKeyTransitionBit = LPARAM{1} << 31; // key is being released

// Extra information of mouse messages that a touch contact produced; the input
// layer tests that all of these bits are set.
constexpr std::uintptr_t kTouchMouseSignature = 0xFF515700;

// PeekMessage flags.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;       // millisecond clock when the message was made
    POINT pt;                     // cursor position in screen coordinates then
    std::uintptr_t extraInfo = 0; // kTouchMouseSignature for touch-made mouse input
};

// Packing. Words are 16 bits; a coordinate is stored as a signed 16-bit value so
// that a captured drag left of or above the window keeps its sign for readers
// that sign-extend (GetXLParam) and reads near 65535 for readers that do not.
constexpr std::uint16_t LoWord(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }

constexpr LPARAM MakeLParam(std::uint16_t low, std::uint16_t high)
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

constexpr WPARAM MakeWParam(std::uint16_t low, std::uint16_t high)
{
    return static_cast<WPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

// A coordinate clamped into the signed 16-bit range, then packed.
constexpr std::uint16_t CoordinateWord(int value)
{
    const int clamped = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
}

constexpr LPARAM MakePointLParam(int x, int y) { return MakeLParam(CoordinateWord(x), CoordinateWord(y)); }
constexpr int GetXLParam(LPARAM lParam) { return static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(lParam))); }
constexpr int GetYLParam(LPARAM lParam) { return static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(lParam))); }
constexpr int GetWheelDeltaWParam(WPARAM wParam) { return static_cast<std::int16_t>(HiWord(wParam)); }
constexpr int GetKeyStateWParam(WPARAM wParam) { return LoWord(wParam); }

} // namespace Platform
