/*
 * Turns the SDL events drained by PumpSdlEvents into window messages posted to the message queue,
 * keeping what the devices hold (keys, buttons, cursor, touch contacts, the last desktop mode) in
 * one static DeviceState. Each event chooses a target window: the one with the event's SDL id,
 * else the capture window, else the active one, else the first window. Keys become key or
 * system-key messages with packed lParam bits, text becomes one WM_CHAR per code point, and mouse
 * and wheel messages carry MK_ flags. Fingers become WM_TOUCH messages whose handles
 * GetTouchInputInfo reads until CloseTouchInputHandle drops them. ResetEventTranslator wipes all
 * of it.
 */
#include "Platform/EventTranslator.h"

#include "Platform/Clock.h"
#include "Platform/KeyMap.h"
#include "Platform/MessageQueue.h"
#include "Platform/PlatformLog.h"
#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"

#include <SDL2/SDL.h>

#include <array>
#include <map>
#include <vector>

namespace Platform {

namespace {

// What the devices hold right now, as the events report it (the queue's key
// state instead follows retrieval).
struct DeviceState {
    // Indexed by virtual-key code; Shift, Ctrl and Alt are stored under their left or right code,
    // as TranslateKey stores the sided one.
    std::array<bool, kVirtualKeyCount> keys{};
    WPARAM buttons = 0; // MK_ button bits
    POINT cursor;       // screen coordinates
    // Contact ids count up from 1 and are not reused until a reset, even when SDL reuses a finger
    // id.
    std::map<SDL_FingerID, std::uint32_t> fingers; // finger -> contact id
    // The first finger to touch down while no primary exists; it stays primary until it lifts.
    SDL_FingerID primaryFinger = 0;
    bool hasPrimary = false;
    std::uint32_t nextContact = 1;
    // Each handle keeps its records until CloseTouchInputHandle erases it; handles start at 1, so
    // 0 is never one.
    std::map<LPARAM, std::vector<TOUCHINPUT>> touchHandles;
    LPARAM nextTouchHandle = 1;
    // Width 0 means no mode seen yet, so the first CheckDisplayMode only records.
    int desktopWidth = 0;
    int desktopHeight = 0;
    int desktopBits = 0;
};

DeviceState& Device()
{
    static DeviceState state;
    return state;
}

HWND TargetWindow(std::uint32_t windowId)
{
    if (HWND hwnd = FindWindowBySdlId(windowId))
        return hwnd;
    if (HWND captured = GetCapture())
        return captured;
    if (HWND active = GetActiveWindow())
        return active;
    const std::vector<HWND> windows = GetWindows();
    return windows.empty() ? nullptr : windows.front();
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::uintptr_t extraInfo = 0)
{
    MSG msg = MakeMessage(hwnd, message, wParam, lParam);
    msg.pt = Device().cursor;
    msg.extraInfo = extraInfo;
    PostMessageRecord(msg);
}

// vk must lie below kVirtualKeyCount.
bool Held(int vk)
{
    return Device().keys[static_cast<std::size_t>(vk)];
}

bool AltHeld() { return Held(VK_LMENU) || Held(VK_RMENU); }
// The right Alt is AltGr on most layouts: it types characters (like Ctrl+Alt
// does elsewhere), so only the left Alt makes system keys and characters.
bool MenuAltHeld() { return Held(VK_LMENU) && !Held(VK_LCONTROL) && !Held(VK_RCONTROL); }
bool CtrlHeld() { return Held(VK_LCONTROL) || Held(VK_RCONTROL); }
bool ShiftHeld() { return Held(VK_LSHIFT) || Held(VK_RSHIFT); }

// Button bits come from the button events; Shift and Control are added from the held keys.
WPARAM MouseFlags()
{
    WPARAM flags = Device().buttons;
    if (ShiftHeld())
        flags |= MK_SHIFT;
    if (CtrlHeld())
        flags |= MK_CONTROL;
    return flags;
}

// SDL reports each side as its own keycode, so releasing one Shift while the other is held still
// leaves ShiftHeld true.
int SidedKey(SDL_Keycode sym, int vk)
{
    switch (sym) {
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: return VK_RMENU;
    default: return vk;
    }
}

void TranslateKey(const SDL_KeyboardEvent& key)
{
    const int vk = VirtualKeyFromSdlKeycode(key.keysym.sym);
    if (vk == 0) {
        PLATFORM_LOG_DEBUG("key %d has no virtual-key code", static_cast<int>(key.keysym.sym));
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    const int sided = SidedKey(key.keysym.sym, vk);
    // Read before the store below, so a second key-down of a key already held sets the
    // previous-state bit.
    const bool wasDown = Held(sided);
    Device().keys[static_cast<std::size_t>(sided)] = down;

    // On the release of Alt itself the key is no longer held, so the VK_MENU term keeps the
    // context bit on that key-up.
    const bool alt = AltHeld() || (vk == VK_MENU && !down);
    // Releasing the left Alt without Ctrl gives a system key-up even though MenuAltHeld is already
    // false.
    const bool leftAltReleased = sided == VK_LMENU && !down && !CtrlHeld();
    const bool system = MenuAltHeld() || leftAltReleased || vk == VK_F10;
    // Repeat count 1 in the low bits, the scancode's low byte from bit 16: scancode 4 gives
    // 0x00040001 before the flag bits.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (IsExtendedSdlKeycode(key.keysym.sym))
        lParam |= kKeyExtendedBit;
    if (alt)
        lParam |= kKeyContextBit;
    if (!down || wasDown || key.repeat)
        lParam |= kKeyPreviousBit;
    if (!down)
        lParam |= kKeyTransitionBit;
    // Left Alt held and F pressed gives WM_SYSKEYDOWN with the context bit; with Ctrl also held it
    // gives WM_KEYDOWN, still with the context bit.
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(TargetWindow(key.windowID), message, static_cast<WPARAM>(vk), lParam);
}

// Decodes UTF-8; an invalid byte becomes U+FFFD and decoding goes on after it.
std::vector<std::uint32_t> CodePoints(const char* text)
{
    std::vector<std::uint32_t> result;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char lead = *p;
        // The lead byte sets the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4, anything
        // else 0; the next line keeps only its payload bits.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        std::uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length != 0;
        // Stops at the first byte not of the form 10xxxxxx, including the terminating zero, so a
        // sequence cut short at the end never reads past it.
        for (int i = 1; valid && i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (p[i] & 0x3F);
        }
        // Only one byte is skipped on failure, so "\xC3A" gives U+FFFD then 'A'; surrogates and
        // values above U+10FFFF are replaced too.
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            result.push_back(0xFFFD);
            ++p;
            continue;
        }
        result.push_back(code);
        p += length;
    }
    return result;
}

void TranslateText(const SDL_TextInputEvent& text)
{
    // With Alt held the characters come as WM_SYSCHAR from TranslateMessage.
    if (MenuAltHeld())
        return;
    const HWND hwnd = TargetWindow(text.windowID);
    // wParam holds the whole code point, even above U+FFFF; lParam is a repeat count of 1.
    for (std::uint32_t code : CodePoints(text.text))
        Post(hwnd, WM_CHAR, code, 1);
}

// x and y are client coordinates; with no window they are kept unconverted.
void NoteCursor(HWND hwnd, int x, int y)
{
    POINT point{x, y};
    if (hwnd)
        ClientToScreen(hwnd, point);
    Device().cursor = point;
}

// SDL_TOUCH_MOUSEID marks mouse events SDL makes from touches; the signature in extraInfo lets a
// receiver tell them apart.
std::uintptr_t MouseExtra(std::uint32_t which)
{
    return which == SDL_TOUCH_MOUSEID ? kTouchMouseSignature : 0;
}

void TranslateMotion(const SDL_MouseMotionEvent& motion)
{
    const HWND hwnd = TargetWindow(motion.windowID);
    NoteCursor(hwnd, motion.x, motion.y);
    Post(hwnd, WM_MOUSEMOVE, MouseFlags(), MakePointLParam(motion.x, motion.y), MouseExtra(motion.which));
}

void TranslateButton(const SDL_MouseButtonEvent& button)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    WPARAM flag = 0;
    WPARAM high = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; flag = MK_LBUTTON; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; flag = MK_RBUTTON; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; flag = MK_MBUTTON; break;
    case SDL_BUTTON_X1: message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; flag = MK_XBUTTON1; high = 1; break;
    case SDL_BUTTON_X2: message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; flag = MK_XBUTTON2; high = 2; break;
    default: return;
    }
    // Updated before MouseFlags is read, so a down message includes its own button and an up
    // message leaves it out.
    if (down)
        Device().buttons |= flag;
    else
        Device().buttons &= ~flag;
    const HWND hwnd = TargetWindow(button.windowID);
    NoteCursor(hwnd, button.x, button.y);
    // Low word the MK_ flags, high word the X button number, 1 or 2, else 0.
    const WPARAM wParam = MakeWParam(static_cast<std::uint16_t>(MouseFlags()), static_cast<std::uint16_t>(high));
    Post(hwnd, message, wParam, MakePointLParam(button.x, button.y), MouseExtra(button.which));
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel)
{
    // Flipped wheels are negated: wheel.y 2 gives 2 * WHEEL_DELTA, or minus that when flipped. The
    // position is the last noted cursor, not the event's.
    const int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const HWND hwnd = TargetWindow(wheel.windowID);
    const LPARAM where = MakePointLParam(Device().cursor.x, Device().cursor.y);
    const auto post = [&](UINT message, int notches) {
        if (notches == 0)
            return;
        const int delta = notches * sign * WHEEL_DELTA;
        const WPARAM wParam = MakeWParam(static_cast<std::uint16_t>(MouseFlags()), CoordinateWord(delta));
        Post(hwnd, message, wParam, where, MouseExtra(wheel.which));
    };
    // Vertical first, then horizontal; an axis with no notches posts nothing.
    post(WM_MOUSEWHEEL, wheel.y);
    post(WM_MOUSEHWHEEL, wheel.x);
}

void TranslateFinger(const SDL_TouchFingerEvent& finger)
{
    // A touch pad's fingers lie on the pad, not on the window, and already
    // move the pointer: only fingers on a screen are touch contacts.
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(finger.touchId);
    if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE)
        return;
    auto& device = Device();
    const HWND hwnd = TargetWindow(finger.windowID);
    RECT client;
    if (!hwnd || !GetClientRect(hwnd, client))
        return;
    // SDL gives 0 to 1 across the window: 0.5 on an 800-wide client is 400, then screen
    // coordinates, then hundredths of a pixel below.
    POINT point{static_cast<std::int32_t>(finger.x * static_cast<float>(client.right)),
                static_cast<std::int32_t>(finger.y * static_cast<float>(client.bottom))};
    ClientToScreen(hwnd, point);

    TOUCHINPUT record;
    record.x = point.x * 100;
    record.y = point.y * 100;
    record.dwTime = GetTimeMs();
    if (finger.type == SDL_FINGERDOWN) {
        record.dwFlags = TOUCHEVENTF_DOWN;
        device.fingers[finger.fingerId] = device.nextContact++;
        if (!device.hasPrimary) {
            device.hasPrimary = true;
            device.primaryFinger = finger.fingerId;
        }
    } else {
        record.dwFlags = finger.type == SDL_FINGERUP ? TOUCHEVENTF_UP : TOUCHEVENTF_MOVE;
    }
    // Moves and lifts of fingers never seen going down are dropped here.
    const auto found = device.fingers.find(finger.fingerId);
    if (found == device.fingers.end())
        return; // a contact that began before we were listening
    record.dwID = found->second;
    const bool primary = device.hasPrimary && device.primaryFinger == finger.fingerId;
    if (primary)
        record.dwFlags |= TOUCHEVENTF_PRIMARY;
    // Erased only after the record is built, so the lift still carries its id and primary flag.
    if (finger.type == SDL_FINGERUP) {
        device.fingers.erase(found);
        if (primary)
            device.hasPrimary = false;
    }
    // Each event gets its own handle holding one record; wParam 1 is that count.
    const LPARAM handle = device.nextTouchHandle++;
    device.touchHandles[handle] = {record};
    Post(hwnd, WM_TOUCH, 1, handle);
}

void PostSize(HWND hwnd, WPARAM kind)
{
    RECT client;
    GetClientRect(hwnd, client);
    Post(hwnd, WM_SIZE, kind, MakeLParam(static_cast<std::uint16_t>(client.right), static_cast<std::uint16_t>(client.bottom)));
}

void TranslateWindowEvent(const SDL_WindowEvent& window)
{
    // Only windows found by SDL id; there is no fallback target here.
    const HWND hwnd = FindWindowBySdlId(window.windowID);
    if (!hwnd)
        return;
    switch (window.event) {
    case SDL_WINDOWEVENT_SHOWN: Post(hwnd, WM_SHOWWINDOW, 1, 0); break;
    case SDL_WINDOWEVENT_HIDDEN: Post(hwnd, WM_SHOWWINDOW, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: Post(hwnd, WM_PAINT, 0, 0); break;
    case SDL_WINDOWEVENT_MOVED: Post(hwnd, WM_MOVE, 0, MakePointLParam(window.data1, window.data2)); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: PostSize(hwnd, SIZE_RESTORED); break;
    case SDL_WINDOWEVENT_MINIMIZED: PostSize(hwnd, SIZE_MINIMIZED); break;
    case SDL_WINDOWEVENT_MAXIMIZED: PostSize(hwnd, SIZE_MAXIMIZED); break;
    case SDL_WINDOWEVENT_RESTORED: PostSize(hwnd, SIZE_RESTORED); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(hwnd, WM_ACTIVATEAPP, 1, 0);
        Post(hwnd, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(hwnd, WM_ACTIVATEAPP, 0, 0);
        Post(hwnd, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE: Post(hwnd, WM_MOUSELEAVE, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: Post(hwnd, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

// Posts WM_DISPLAYCHANGE to every window when width, height or depth differs from the last mode
// seen, never on the first sighting.
void CheckDisplayMode()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return;
    auto& device = Device();
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    const bool known = device.desktopWidth != 0;
    const bool changed = mode.w != device.desktopWidth || mode.h != device.desktopHeight || bits != device.desktopBits;
    device.desktopWidth = mode.w;
    device.desktopHeight = mode.h;
    device.desktopBits = bits;
    if (!known || !changed)
        return;
    const LPARAM size = MakeLParam(static_cast<std::uint16_t>(mode.w), static_cast<std::uint16_t>(mode.h));
    for (HWND hwnd : GetWindows())
        Post(hwnd, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits), size);
}

} // namespace

// Copies at most count records, fewer when the handle holds fewer; false for an unknown handle or
// null records. The handle stays open.
bool GetTouchInputInfo(LPARAM handle, unsigned count, TOUCHINPUT* records)
{
    const auto found = Device().touchHandles.find(handle);
    if (found == Device().touchHandles.end() || !records) {
        PLATFORM_LOG_WARNING("unknown touch input handle %ld", static_cast<long>(handle));
        return false;
    }
    const std::size_t n = std::min<std::size_t>(count, found->second.size());
    std::copy_n(found->second.begin(), n, records);
    return true;
}

bool CloseTouchInputHandle(LPARAM handle)
{
    return Device().touchHandles.erase(handle) > 0;
}

void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key); break;
    case SDL_TEXTINPUT: TranslateText(event.text); break;
    case SDL_MOUSEMOTION: TranslateMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(event.wheel); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: TranslateFinger(event.tfinger); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
    // SDL_QUIT reaches every window as WM_ENDSESSION with wParam 1.
    case SDL_QUIT:
        for (HWND hwnd : GetWindows())
            Post(hwnd, WM_ENDSESSION, 1, 0);
        break;
    default: break;
    }
}

// Does nothing until SDL's events subsystem is up; drains every pending event, then checks the
// desktop mode once per pump.
void PumpSdlEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        TranslateSdlEvent(event);
    CheckDisplayMode();
}

// Drops held keys, contacts, unclosed touch handles and the remembered mode, so the next mode
// check only records.
void ResetEventTranslator()
{
    Device() = DeviceState{};
}

} // namespace Platform
