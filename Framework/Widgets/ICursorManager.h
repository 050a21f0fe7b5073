// The mouse pointer of the game. Each frame Tick decides between the system
// arrow (application inactive, or the application forces it), the game's own
// cursor drawn by DrawCursor (custom cursors on and an image set), or the
// system arrow when custom cursors are off.
#pragma once

#include <memory>

namespace Vela {

class Graphics;
class Image;

class ICursorManager {
public:
    enum class Choice { SystemArrow, GameDrawn };

    virtual ~ICursorManager() = default;

    virtual void CreateBuiltinCursors() = 0;
    virtual void DestroyBuiltinCursors() = 0;
    virtual void Tick(float seconds) = 0;
    virtual void DrawCursor(Graphics& g) = 0;
    virtual void SetCustomCursorsEnabled(bool enabled) = 0;
    virtual bool AreCustomCursorsActive() = 0;
};

} // namespace Vela
