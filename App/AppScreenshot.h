// Screenshots: the current screen, drawn into the back render target, written
// as "Screenshot.bmp" into the per-user folder (never into the working folder).
#pragma once

namespace Vela {

class AppFrameComposer;

class AppScreenshot {
public:
    // False (logged) without a per-user folder or a back render target, or
    // when the target cannot be read or the file written.
    static bool Save(AppFrameComposer& frames);
};

} // namespace Vela
