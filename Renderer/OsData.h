// The platform window record handed to Renderer::Init. A device renderer casts
// it to OsWinData and refuses to start when the cast fails or the window is null.
#pragma once

namespace Vela {

struct OsData {
    virtual ~OsData() = default;
};

struct OsWinData : OsData {
    void* mWindow = nullptr; // the platform layer's main window handle
};

} // namespace Vela
