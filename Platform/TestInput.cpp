/*
 * Each injector builds a zeroed SDL event stamped with GetTimeMs and addresses it to the window's
 * SDL id. It hands the event straight to TranslateSdlEvent, so the messages the translation
 * produces exist by the time the call returns. Handles that are not live windows get id 0.
 * InjectKeyStroke is built from InjectKey and InjectText, and the three window events share
 * SendWindowEvent.
 */
#include "Platform/TestInput.h"

#include "Platform/Clock.h"
#include "Platform/EventTranslator.h"
#include "Platform/KeyMap.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace Platform {

namespace {

std::uint32_t SdlId(HWND hwnd)
{
    // Returns 0 for a handle that is not a live window.
    return IsWindow(hwnd) ? hwnd->GetSdlId() : 0;
}

SDL_Event MakeEvent(std::uint32_t type)
{
    SDL_Event event;
    // Zeroing leaves every field an injector does not set at 0 instead of leftover stack contents.
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.common.timestamp = GetTimeMs();
    return event;
}

void SendWindowEvent(HWND hwnd, std::uint8_t kind)
{
    SDL_Event event = MakeEvent(SDL_WINDOWEVENT);
    event.window.windowID = SdlId(hwnd);
    event.window.event = kind;
    TranslateSdlEvent(event);
}

} // namespace

void InjectKey(HWND hwnd, int virtualKey, bool down, bool repeat)
{
    const SDL_Keycode keycode = SdlKeycodeFromVirtualKey(virtualKey);
    // A virtual key without an SDL keycode is logged and dropped, and nothing is sent.
    if (keycode == 0) {
        PLATFORM_LOG_WARNING("virtual key %d cannot be injected", virtualKey);
        return;
    }
    SDL_Event event = MakeEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    event.key.windowID = SdlId(hwnd);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = keycode;
    // The scancode is derived from the keycode, so the two fields agree.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
    TranslateSdlEvent(event);
}

void InjectText(HWND hwnd, const std::string& utf8)
{
    SDL_Event event = MakeEvent(SDL_TEXTINPUT);
    event.text.windowID = SdlId(hwnd);
    // The event holds a short piece; longer text arrives as several events, as typed.
    constexpr std::size_t kPiece = sizeof event.text.text - 1;
    // With a 32-byte text array, kPiece is 31, so 70 bytes go out as pieces of 31, 31 and 8.
    for (std::size_t start = 0; start < utf8.size(); start += kPiece) {
        const std::string piece = utf8.substr(start, kPiece);
        // Cleared each time so that each piece is terminated and a shorter last piece keeps no
        // bytes of the one before.
        std::memset(event.text.text, 0, sizeof event.text.text);
        std::memcpy(event.text.text, piece.data(), piece.size());
        TranslateSdlEvent(event);
    }
}

void InjectKeyStroke(HWND hwnd, int virtualKey, const std::string& text)
{
    // The order is key down, then text, then key up, as real typing delivers them.
    InjectKey(hwnd, virtualKey, true);
    if (!text.empty())
        InjectText(hwnd, text);
    InjectKey(hwnd, virtualKey, false);
}

void InjectMouseMove(HWND hwnd, int x, int y, bool fromTouch)
{
    SDL_Event event = MakeEvent(SDL_MOUSEMOTION);
    event.motion.windowID = SdlId(hwnd);
    // SDL_TOUCH_MOUSEID marks the event as mouse input produced from touch.
    event.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.motion.x = x;
    event.motion.y = y;
    TranslateSdlEvent(event);
}

void InjectMouseButton(HWND hwnd, int button, bool down, int x, int y, bool fromTouch)
{
    SDL_Event event = MakeEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    event.button.windowID = SdlId(hwnd);
    event.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.button.button = static_cast<std::uint8_t>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Every injected press counts as a single click.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    TranslateSdlEvent(event);
}

void InjectMouseWheel(HWND hwnd, int notchesY, int notchesX)
{
    SDL_Event event = MakeEvent(SDL_MOUSEWHEEL);
    event.wheel.windowID = SdlId(hwnd);
    event.wheel.y = notchesY;
    event.wheel.x = notchesX;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    TranslateSdlEvent(event);
}

void InjectFinger(HWND hwnd, long long fingerId, int kind, float x, float y)
{
    static const std::uint32_t kTypes[] = {SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP};
    // Kinds outside 0..2 are ignored without any message.
    if (kind < 0 || kind > 2)
        return;
    SDL_Event event = MakeEvent(kTypes[kind]);
    event.tfinger.windowID = SdlId(hwnd);
    event.tfinger.fingerId = fingerId;
    event.tfinger.x = x;
    event.tfinger.y = y;
    TranslateSdlEvent(event);
}

void InjectCloseRequest(HWND hwnd)
{
    SendWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
}

void InjectFocus(HWND hwnd, bool gained)
{
    SendWindowEvent(hwnd, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectMinimized(HWND hwnd, bool minimized)
{
    SendWindowEvent(hwnd, minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

} // namespace Platform
