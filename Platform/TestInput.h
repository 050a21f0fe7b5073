// Test hooks: input injected as the keyboard, mouse and touch screen would send
// it. Each call builds the window-system event and runs it through the same
// translation as real input, so the test sees exactly the messages (and their
// order) that the window procedure would get. Works without a display.
#pragma once

#include "Platform/Messages.h"

#include <string>

namespace Platform {

// A key press or release by virtual-key code (VK_LCONTROL, VK_RMENU ... pick a side).
void InjectKey(HWND hwnd, int virtualKey, bool down, bool repeat = false);
// Text typed (UTF-8), as the input method delivers it after the key press.
void InjectText(HWND hwnd, const std::string& utf8);
// A key press that types a character: key down, its text (when printable and
// Ctrl/Alt are not held), key up.
void InjectKeyStroke(HWND hwnd, int virtualKey, const std::string& text);
// Client coordinates; may lie outside the window (a captured drag).
void InjectMouseMove(HWND hwnd, int x, int y, bool fromTouch = false);
// button: 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
void InjectMouseButton(HWND hwnd, int button, bool down, int x, int y, bool fromTouch = false);
void InjectMouseWheel(HWND hwnd, int notchesY, int notchesX = 0);
// A finger at a position relative to the client area (0..1); kind 0 down, 1 move, 2 up.
void InjectFinger(HWND hwnd, long long fingerId, int kind, float x, float y);
// The window's close box, a focus change, a minimize.
void InjectCloseRequest(HWND hwnd);
void InjectFocus(HWND hwnd, bool gained);
void InjectMinimized(HWND hwnd, bool minimized);

} // namespace Platform
