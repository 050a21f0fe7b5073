// The system clipboard, as UTF-8 text.
#pragma once

#include <string>

namespace Platform {

// Empty when the clipboard holds no text or cannot be reached (logged).
std::string GetClipboardText();
// False when the clipboard cannot be reached (logged). An empty text empties it.
bool SetClipboardText(const std::string& utf8);

} // namespace Platform
