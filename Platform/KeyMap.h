// Translation between the window system's key codes (SDL key codes) and
// virtual-key codes. Shift, Ctrl and Alt of either side map to the generic
// VK_SHIFT, VK_CONTROL and VK_MENU; the side travels in the extended-key bit.
#pragma once

#include <cstdint>

namespace Platform {

// 0 when the key has no virtual-key code.
int VirtualKeyFromSdlKeycode(std::int32_t keycode);
// The SDL key code that produces the virtual key (left side for modifiers); 0 when none.
std::int32_t SdlKeycodeFromVirtualKey(int virtualKey);
// Keys reported with the extended-key bit: right-side modifiers, the navigation
// block, keypad Enter and Divide.
bool IsExtendedSdlKeycode(std::int32_t keycode);

} // namespace Platform
