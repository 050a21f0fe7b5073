// The OpenGL context of a window: our stand-in for the window-system layer
// of OpenGL (pixel format, context, extension look-up, swap control, present).
//
// A context is made on a window created with WindowDesc::openGl and is made
// current on the calling thread at once; it is used on that thread only. The
// context asks for a compatibility profile, so the fixed-function pipeline and
// the legacy extension string are available (Mesa llvmpipe gives one even
// without a display, under SDL_VIDEODRIVER=offscreen).
#pragma once

#include "Platform/Messages.h"

#include <memory>

namespace Platform {

class TGlContext {
public:
    // Null, with the reason logged, when the window is not a live OpenGL
    // window, the context cannot be made or cannot be made current, or the
    // window's framebuffer has fewer than 8 bits per colour channel.
    static std::unique_ptr<TGlContext> Create(HWND window);
    // Leaves no context current when this one was, then deletes it.
    ~TGlContext();
    TGlContext(const TGlContext&) = delete;
    TGlContext& operator=(const TGlContext&) = delete;

    bool MakeCurrent();
    // Presents the back buffer; false when the window is gone.
    bool SwapBuffers();
    HWND GetWindow() const { return mWindow; }
    // False once the window has been destroyed: the context cannot be made current again.
    bool HasWindow() const;
    // The size of the window's framebuffer in pixels; false when the window is gone.
    bool GetDrawableSize(int& width, int& height) const;

    // Takes ownership of a context made on the window; Create is the way in.
    TGlContext(HWND window, void* context) : mWindow(window), mContext(context) {}

private:
    HWND mWindow;
    void* mContext;
};

// Marks the OpenGL driver's libraries (Mesa's) that are loaded now as never to
// be unloaded. The driver keeps process-lifetime state; unloaded at exit, that
// state would be reported by the leak checker from an unnamed module, which no
// suppression can name. Called when a context is made; safe to call again.
void KeepGlDriverLoaded();

// An OpenGL entry point of the current driver by name; null when absent.
void* GlGetProcAddress(const char* name);
// A context is current on the calling thread.
bool GlHasCurrentContext();
// Swap interval of the current context (0 off, 1 wait for vertical retrace);
// false when the driver has no swap control.
bool GlSetSwapInterval(int interval);
// 0 when the driver has no swap control or no context is current.
int GlGetSwapInterval();

} // namespace Platform
