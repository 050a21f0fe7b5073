/*
 * Reads and writes the system clipboard through SDL, starting the video subsystem first because
 * SDL's clipboard needs it. Each failure is logged and answered with empty text or false.
 */
#include "Platform/Clipboard.h"

#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <SDL2/SDL.h>

namespace Platform {

std::string GetClipboardText()
{
    if (!StartVideo())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text) {
        PLATFORM_LOG_WARNING("clipboard unreadable: %s", SDL_GetError());
        return {};
    }
    // The text SDL allocated is copied into the result before it is released with SDL_free.
    std::string result(text);
    SDL_free(text);
    return result;
}

bool SetClipboardText(const std::string& utf8)
{
    if (!StartVideo())
        return false;
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
        PLATFORM_LOG_WARNING("clipboard not written: %s", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace Platform
