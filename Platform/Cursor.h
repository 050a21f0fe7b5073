// Pointer shapes and the pointer position. A cursor is a shared TCursor; on
// window systems that cannot show cursors (offscreen) the object still exists
// and remembers what it is, so the cursor logic runs the same headless.
//
// Visibility follows a display count: ShowCursor(true) adds one, ShowCursor(false)
// takes one away, and the pointer shows while the count is at least 0 and a
// shape is set (SetCursor(nullptr) removes the shape without touching the count).
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <memory>

struct SDL_Cursor;

namespace Platform {

enum class SystemCursor { Arrow, IBeam, Wait, Cross, No, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE, Hand, Help };

class TCursor {
public:
    TCursor(SDL_Cursor* cursor, int hotX, int hotY, bool system, SystemCursor kind);
    ~TCursor();
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    SDL_Cursor* GetSdlCursor() const { return mCursor; }
    int GetHotX() const { return mHotX; }
    int GetHotY() const { return mHotY; }
    bool IsSystem() const { return mSystem; }
    SystemCursor GetKind() const { return mKind; }

private:
    SDL_Cursor* mCursor; // null where the window system has no cursors
    int mHotX;
    int mHotY;
    bool mSystem;
    SystemCursor mKind;
};

using CursorPtr = std::shared_ptr<TCursor>;

CursorPtr LoadSystemCursor(SystemCursor kind);
// Monochrome masks, one bit a pixel, most significant bit first, rows of
// (width + 7) / 8 bytes: AND 1 XOR 0 transparent, AND 0 XOR 0 black,
// AND 0 XOR 1 white, AND 1 XOR 1 inverted. Null for a bad size or hot spot.
CursorPtr CreateMonochromeCursor(const std::uint8_t* andMask, const std::uint8_t* xorMask, int width, int height,
                                 int hotX, int hotY);
// 0xAARRGGBB pixels, rows top to bottom. Null for a bad size or hot spot.
CursorPtr CreateColorCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY);

// Answers the previous shape.
CursorPtr SetCursor(CursorPtr cursor);
CursorPtr GetCursor();
// Answers the new display count.
int ShowCursor(bool show);
bool IsCursorVisible();

// Screen coordinates.
bool GetCursorPos(POINT& point);
bool SetCursorPos(int x, int y);
// The program's window under a screen point, or null.
HWND WindowFromPoint(POINT point);

// Forgets the shape and the count (tests, shutdown).
void ResetCursorState();

} // namespace Platform
