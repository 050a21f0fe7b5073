/*
 * Answers screen questions from SDL's desktop mode of display 0, or from a pretend screen set by
 * SetDisplayOverride, which the size, depth and work-area queries check before anything else. When
 * video cannot start or SDL cannot report the mode, the sizes fall back to 1024 x 768 and the
 * depth to 32 bits. GetSystemMetrics maps a handful of indices onto these queries and reports
 * touch only for touch screens.
 */
#include "Platform/Display.h"

#include "Platform/MessageQueue.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace Platform {

namespace {

// A stand-in screen for when no video driver can start, so callers get sane sizes.
constexpr int kFallbackWidth = 1024;
constexpr int kFallbackHeight = 768;
constexpr int kCursorSize = 32;

// While active is true, the width, height, depth and work-area queries return these fields instead
// of asking SDL; the default value has active false.
struct DisplayOverride {
    bool active = false;
    int width = 0;
    int height = 0;
    int bits = 0;
    RECT workArea;
};

DisplayOverride gOverride;

// Fills mode from display 0 and returns false when video cannot start or SDL cannot report the
// mode, so each caller uses its own fallback.
bool DesktopMode(SDL_DisplayMode& mode)
{
    if (!StartVideo())
        return false;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        PLATFORM_LOG_WARNING("desktop mode unknown: %s", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

int GetScreenWidth()
{
    if (gOverride.active)
        return gOverride.width;
    SDL_DisplayMode mode;
    return DesktopMode(mode) ? mode.w : kFallbackWidth;
}

int GetScreenHeight()
{
    if (gOverride.active)
        return gOverride.height;
    SDL_DisplayMode mode;
    return DesktopMode(mode) ? mode.h : kFallbackHeight;
}

int GetScreenBitsPerPixel()
{
    if (gOverride.active)
        return gOverride.bits;
    SDL_DisplayMode mode;
    if (!DesktopMode(mode))
        return 32;
    // SDL_BITSPERPIXEL reads the depth packed into the pixel format, so a 16-bit mode answers 16
    // unchanged.
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // 24-bit colour is stored in 32-bit pixels, as the screen device reports it.
    return bits == 24 ? 32 : bits;
}

RECT GetWorkArea()
{
    if (gOverride.active)
        return gOverride.workArea;
    SDL_Rect area;
    // SDL gives an origin and a size, turned into edges: x 0, y 30, w 1920, h 1050 becomes {0, 30,
    // 1920, 1080}.
    if (StartVideo() && SDL_GetDisplayUsableBounds(0, &area) == 0)
        return RECT{area.x, area.y, area.x + area.w, area.y + area.h};
    return RECT{0, 0, GetScreenWidth(), GetScreenHeight()};
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return GetScreenWidth();
    case SM_CYSCREEN: return GetScreenHeight();
    case SM_CXCURSOR:
    case SM_CYCURSOR: return kCursorSize;
    case SM_MOUSEPRESENT: return 1;
    case SM_DIGITIZER:
        // Touch screens only: a touch pad drives the pointer like a mouse.
        if (StartVideo()) {
            for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
                if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT)
                    return NID_READY | NID_INTEGRATED_TOUCH;
            }
        }
        return 0;
    default: return 0;
    }
}

void SetDisplayOverride(int width, int height, int bitsPerPixel, const RECT& workArea)
{
    gOverride = DisplayOverride{true, width, height, bitsPerPixel, workArea};
    // Width and height are cut to 16 bits each before packing, so a side above 65535 wraps.
    const LPARAM size = MakeLParam(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    PostMessage(HWND_BROADCAST, WM_DISPLAYCHANGE, static_cast<WPARAM>(bitsPerPixel), size);
}

void ClearDisplayOverride()
{
    // Clearing posts no WM_DISPLAYCHANGE, unlike setting.
    gOverride = DisplayOverride{};
}

bool IsHeadless()
{
    if (!StartVideo())
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver name also counts as headless.
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

} // namespace Platform
