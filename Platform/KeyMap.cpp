/*
 * Maps SDL key codes to virtual-key codes and back: letters, digits and function keys are computed
 * from contiguous runs, every other key is looked up in one table searched in order, and a
 * separate list names the keys that carry the extended bit. Several SDL codes share a virtual key
 * (both Shifts, both Alts, Enter and keypad Enter, equals and plus), so the reverse lookup answers
 * the first row's code.
 */
#include "Platform/KeyMap.h"

#include "Platform/VirtualKeys.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <iterator>

namespace Platform {

namespace {

// One table row; row order matters because the reverse lookup stops at the first row holding the
// virtual key.
struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Letters, digits and F1..F24 are ranges handled in code; this table holds the rest.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},           {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},      {SDLK_KP_ENTER, VK_RETURN},   {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},       {SDLK_LCTRL, VK_CONTROL},     {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},          {SDLK_RALT, VK_MENU},         {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},   {SDLK_ESCAPE, VK_ESCAPE},     {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},       {SDLK_PAGEDOWN, VK_NEXT},     {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},          {SDLK_LEFT, VK_LEFT},         {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},        {SDLK_DOWN, VK_DOWN},         {SDLK_SELECT, VK_SELECT},
    {SDLK_EXECUTE, VK_EXECUTE},    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},      {SDLK_HELP, VK_HELP},         {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},          {SDLK_APPLICATION, VK_APPS},  {SDLK_SLEEP, VK_SLEEP},
    {SDLK_KP_0, VK_NUMPAD0},       {SDLK_KP_1, VK_NUMPAD0 + 1},  {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},   {SDLK_KP_4, VK_NUMPAD0 + 4},  {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},   {SDLK_KP_7, VK_NUMPAD0 + 7},  {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},   {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},  {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},    {SDLK_PLUS, VK_OEM_PLUS},     {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},       {SDLK_LESS, VK_OEM_102},
};

// Left Ctrl, Alt and Shift are absent, so only the right-side modifier sets the extended bit that
// tells the two sides apart.
constexpr SDL_Keycode kExtended[] = {
    SDLK_RCTRL, SDLK_RALT, SDLK_RSHIFT, SDLK_RGUI, SDLK_LGUI, SDLK_APPLICATION, SDLK_INSERT,
    SDLK_DELETE, SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_LEFT, SDLK_RIGHT,
    SDLK_UP, SDLK_DOWN, SDLK_KP_ENTER, SDLK_KP_DIVIDE, SDLK_PRINTSCREEN, SDLK_NUMLOCKCLEAR,
};

constexpr int kFunctionKeys = 24;

// Index 0 gives F1, 11 gives F12 and 12 gives F13.
SDL_Keycode FunctionKeycode(int index)
{
    // SDL numbers F1..F12 and F13..F24 as two separate runs.
    return index < 12 ? SDLK_F1 + index : SDLK_F13 + (index - 12);
}

} // namespace

int VirtualKeyFromSdlKeycode(std::int32_t keycode)
{
    // Each offset from SDLK_a maps to the same offset from VK_A, so 'c' gives VK_A + 2.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return VK_A + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return VK_0 + (keycode - SDLK_0);
    // Searched one by one because the two SDL runs form no single range.
    for (int i = 0; i < kFunctionKeys; ++i) {
        if (keycode == FunctionKeycode(i))
            return VK_F1 + i;
    }
    for (const auto& pair : kKeys) {
        if (pair.sdl == keycode)
            return pair.vk;
    }
    return 0;
}

std::int32_t SdlKeycodeFromVirtualKey(int virtualKey)
{
    if (virtualKey >= VK_A && virtualKey < VK_A + 26)
        return SDLK_a + (virtualKey - VK_A);
    if (virtualKey >= VK_0 && virtualKey < VK_0 + 10)
        return SDLK_0 + (virtualKey - VK_0);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return FunctionKeycode(virtualKey - VK_F1);
    // First row wins: VK_SHIFT answers SDLK_LSHIFT, VK_MENU SDLK_LALT, VK_RETURN SDLK_RETURN and
    // VK_OEM_PLUS SDLK_EQUALS.
    for (const auto& pair : kKeys) {
        if (pair.vk == virtualKey)
            return pair.sdl;
    }
    // Side-specific codes appear in no table row, so each is mapped to its own side here.
    switch (virtualKey) {
    case VK_LSHIFT: return SDLK_LSHIFT;
    case VK_RSHIFT: return SDLK_RSHIFT;
    case VK_LCONTROL: return SDLK_LCTRL;
    case VK_RCONTROL: return SDLK_RCTRL;
    case VK_LMENU: return SDLK_LALT;
    case VK_RMENU: return SDLK_RALT;
    default: return 0;
    }
}

bool IsExtendedSdlKeycode(std::int32_t keycode)
{
    return std::find(std::begin(kExtended), std::end(kExtended), keycode) != std::end(kExtended);
}

} // namespace Platform
