// Screen facts: the primary screen's size and depth, the desktop work area and
// the few system metrics the framework and the input layer ask for.
#pragma once

#include "Platform/Messages.h"

namespace Platform {

int GetScreenWidth();
int GetScreenHeight();
int GetScreenBitsPerPixel();
// The desktop minus panels and docks; the whole screen when unknown.
RECT GetWorkArea();

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_DIGITIZER = 94;
// SM_DIGITIZER bits.
constexpr int NID_INTEGRATED_TOUCH = 0x01;
constexpr int NID_EXTERNAL_TOUCH = 0x02;
constexpr int NID_READY = 0x80;

int GetSystemMetrics(int index);

// Test hook: a pretend screen (size, depth, work area) that every query above
// answers from, and the WM_DISPLAYCHANGE a real mode change would post to every
// window. ClearDisplayOverride returns to the real screen.
void SetDisplayOverride(int width, int height, int bitsPerPixel, const RECT& workArea);
void ClearDisplayOverride();

// True when nobody can see or answer a window: no video, or the offscreen or
// dummy driver (tests, servers).
bool IsHeadless();

} // namespace Platform
