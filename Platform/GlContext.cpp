#include "Platform/GlContext.h"

#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace Platform {

namespace {

SDL_Window* LiveSdlWindow(HWND window)
{
    return IsWindow(window) ? window->GetSdlWindow() : nullptr;
}

int Attribute(SDL_GLattr attribute)
{
    int value = 0;
    return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

} // namespace

std::unique_ptr<TGlContext> TGlContext::Create(HWND window)
{
    SDL_Window* sdlWindow = LiveSdlWindow(window);
    if (!sdlWindow) {
        PLATFORM_LOG_ERROR("no OpenGL context without a live window");
        return nullptr;
    }
    if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL) == 0) {
        PLATFORM_LOG_ERROR("the window was not created for OpenGL");
        return nullptr;
    }
    // Read when the context is made: a compatibility context keeps the
    // fixed-function pipeline that the renderer is written for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        PLATFORM_LOG_ERROR("OpenGL context could not be created: %s", SDL_GetError());
        return nullptr;
    }
    KeepGlDriverLoaded();
    auto made = std::make_unique<TGlContext>(window, context);
    if (!made->MakeCurrent())
        return nullptr;
    const int red = Attribute(SDL_GL_RED_SIZE);
    const int green = Attribute(SDL_GL_GREEN_SIZE);
    const int blue = Attribute(SDL_GL_BLUE_SIZE);
    if (red < 8 || green < 8 || blue < 8) {
        PLATFORM_LOG_ERROR("the window's pixel format has %d/%d/%d colour bits, 8 per channel are needed", red, green,
                           blue);
        return nullptr;
    }
    return made;
}

TGlContext::~TGlContext()
{
    if (SDL_GL_GetCurrentContext() == mContext)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(mContext);
}

bool TGlContext::MakeCurrent()
{
    SDL_Window* sdlWindow = LiveSdlWindow(mWindow);
    if (!sdlWindow || SDL_GL_MakeCurrent(sdlWindow, mContext) != 0) {
        PLATFORM_LOG_ERROR("OpenGL context could not be made current: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool TGlContext::HasWindow() const
{
    return LiveSdlWindow(mWindow) != nullptr;
}

bool TGlContext::SwapBuffers()
{
    SDL_Window* sdlWindow = LiveSdlWindow(mWindow);
    if (!sdlWindow)
        return false;
    // The frame's commands go to the driver here whatever the swap does: an
    // off-screen window's surface is a pixel buffer, whose swap does nothing,
    // and a driver that is never flushed keeps every frame's commands queued
    // (llvmpipe grows by hundreds of megabytes over a shift). A presented
    // window's swap flushes anyway, so there the call finds nothing to send.
    glFlush();
    SDL_GL_SwapWindow(sdlWindow);
    return true;
}

bool TGlContext::GetDrawableSize(int& width, int& height) const
{
    SDL_Window* sdlWindow = LiveSdlWindow(mWindow);
    if (!sdlWindow)
        return false;
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
    return true;
}

void KeepGlDriverLoaded()
{
    std::vector<std::string> driver;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"_mesa.so", "libglapi.so", "_dri.so", "libgallium"})
                if (name.find(part) != std::string::npos)
                    static_cast<std::vector<std::string>*>(names)->push_back(name);
            return 0;
        },
        &driver);
    // The handles are never closed: each holds its library for the process's life.
    for (const std::string& library : driver)
        dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void* GlGetProcAddress(const char* name)
{
    return name ? SDL_GL_GetProcAddress(name) : nullptr;
}

bool GlHasCurrentContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

bool GlSetSwapInterval(int interval)
{
    if (SDL_GL_SetSwapInterval(interval) == 0)
        return true;
    PLATFORM_LOG_WARNING("swap interval %d not set: %s", interval, SDL_GetError());
    return false;
}

int GlGetSwapInterval()
{
    return GlHasCurrentContext() ? SDL_GL_GetSwapInterval() : 0;
}

} // namespace Platform
