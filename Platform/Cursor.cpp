/*
 * Keeps one process-wide cursor state, made of the current shape and a display count, and mirrors
 * it onto SDL after each change, but only once SDL video is up. Each shape factory checks the
 * size, builds an SDL cursor when it can, and wraps the result, even a null one, in a shared
 * TCursor, so callers still get an object when headless. Position queries and warps go straight to
 * SDL. WindowFromPoint hit-tests the program's windows by their rectangles.
 */
#include "Platform/Cursor.h"

#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <SDL2/SDL.h>

#include <vector>

namespace Platform {

namespace {

struct CursorState {
    CursorPtr current;
    int displayCount = 0;
};

CursorState& Cursors()
{
    static CursorState state;
    return state;
}

bool ValidShape(int width, int height, int hotX, int hotY)
{
    // Accepts sides from 1 to 256 with the hot spot inside the image; for a 32x32 shape the hot
    // spot may be anywhere from (0,0) to (31,31).
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || hotX < 0 || hotY < 0 || hotX >= width
        || hotY >= height) {
        PLATFORM_LOG_WARNING("cursor %dx%d with hot spot (%d, %d) refused", width, height, hotX, hotY);
        return false;
    }
    return true;
}

void Apply()
{
    // Without video nothing is pushed to SDL; the state is still kept and is applied by the next
    // change once video is up.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const auto& state = Cursors();
    const bool visible = IsCursorVisible();
    // The shape is set only while visible, and showing is turned off whenever the count is
    // negative or no shape is set, the same test IsCursorVisible makes.
    if (visible && state.current && state.current->GetSdlCursor())
        SDL_SetCursor(state.current->GetSdlCursor());
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

SDL_SystemCursor SdlKind(SystemCursor kind)
{
    switch (kind) {
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
    // No help shape exists here; the arrow is the nearest.
    case SystemCursor::Help:
    case SystemCursor::Arrow:
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

SDL_Cursor* Made(SDL_Cursor* cursor)
{
    if (!cursor)
        PLATFORM_LOG_DEBUG("window system cursor not made: %s", SDL_GetError());
    return cursor;
}

} // namespace

TCursor::TCursor(SDL_Cursor* cursor, int hotX, int hotY, bool system, SystemCursor kind)
    : mCursor(cursor), mHotX(hotX), mHotY(hotY), mSystem(system), mKind(kind)
{
}

TCursor::~TCursor()
{
    if (mCursor)
        SDL_FreeCursor(mCursor);
}

CursorPtr LoadSystemCursor(SystemCursor kind)
{
    // The TCursor is made even when video cannot start, with a null SDL cursor and hot spot (0,0),
    // so its kind is still remembered.
    SDL_Cursor* cursor = StartVideo() ? Made(SDL_CreateSystemCursor(SdlKind(kind))) : nullptr;
    return std::make_shared<TCursor>(cursor, 0, 0, true, kind);
}

CursorPtr CreateMonochromeCursor(const std::uint8_t* andMask, const std::uint8_t* xorMask, int width, int height,
                                 int hotX, int hotY)
{
    if (!andMask || !xorMask || !ValidShape(width, height, hotX, hotY))
        return nullptr;
    // Bytes per mask, with rows rounded up to whole bytes: width 12 and height 10 give 2 * 10 = 20
    // bytes.
    const std::size_t size = static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height);
    // The window system's masks: data 1 mask 1 black, data 0 mask 1 white,
    // data 0 mask 0 transparent, data 1 mask 0 inverted.
    std::vector<Uint8> data(size);
    std::vector<Uint8> mask(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Worked per bit: AND 1 XOR 0 gives data 0 mask 0 (transparent); AND 0 XOR 0 gives 1,1
        // (black); AND 0 XOR 1 gives 0,1 (white); AND 1 XOR 1 gives 1,0 (inverted).
        data[i] = static_cast<Uint8>(~(andMask[i] ^ xorMask[i]));
        mask[i] = static_cast<Uint8>(~andMask[i]);
    }
    SDL_Cursor* cursor = nullptr;
    // The window system wants a width that is a whole number of bytes.
    if (StartVideo() && width % 8 == 0)
        cursor = Made(SDL_CreateCursor(data.data(), mask.data(), width, height, hotX, hotY));
    return std::make_shared<TCursor>(cursor, hotX, hotY, false, SystemCursor::Arrow);
}

CursorPtr CreateColorCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    if (!pixels || !ValidShape(width, height, hotX, hotY))
        return nullptr;
    SDL_Cursor* cursor = nullptr;
    if (StartVideo()) {
        // The surface wraps the caller's pixels with a pitch of four bytes a pixel, and it is
        // freed straight after the cursor is made.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height,
                                                                  32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            cursor = Made(SDL_CreateColorCursor(surface, hotX, hotY));
            SDL_FreeSurface(surface);
        }
    }
    return std::make_shared<TCursor>(cursor, hotX, hotY, false, SystemCursor::Arrow);
}

CursorPtr SetCursor(CursorPtr cursor)
{
    // The old shape is moved out first, so it is handed back to the caller rather than released
    // here.
    CursorPtr previous = std::move(Cursors().current);
    Cursors().current = std::move(cursor);
    Apply();
    return previous;
}

CursorPtr GetCursor()
{
    return Cursors().current;
}

int ShowCursor(bool show)
{
    // The counter has no bounds: two hides followed by one show leave -1, so the pointer stays
    // hidden.
    Cursors().displayCount += show ? 1 : -1;
    Apply();
    return Cursors().displayCount;
}

bool IsCursorVisible()
{
    return Cursors().displayCount >= 0 && Cursors().current != nullptr;
}

bool GetCursorPos(POINT& point)
{
    if (!StartVideo())
        return false;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point = POINT{x, y};
    return true;
}

bool SetCursorPos(int x, int y)
{
    if (!StartVideo())
        return false;
    if (SDL_WarpMouseGlobal(x, y) != 0) {
        PLATFORM_LOG_DEBUG("pointer not moved: %s", SDL_GetError());
        return false;
    }
    return true;
}

HWND WindowFromPoint(POINT point)
{
    const std::vector<HWND> windows = GetWindows();
    // Searches from the end of the list GetWindows returns, so a later window wins where
    // rectangles overlap. Hidden and minimised windows are skipped, and so is any window without a
    // rectangle.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        HWND hwnd = *it;
        RECT rect;
        if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || !GetWindowRect(hwnd, rect))
            continue;
        // Right and bottom are excluded: a rectangle with left 0 and right 100 holds x from 0 to
        // 99.
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom)
            return hwnd;
    }
    return nullptr;
}

void ResetCursorState()
{
    // Drops the reference to the shape and zeroes the count without calling Apply, so SDL's
    // pointer is left as it was.
    Cursors() = CursorState{};
}

} // namespace Platform
