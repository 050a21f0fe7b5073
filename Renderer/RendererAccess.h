// How drawing code reaches the one renderer of the process and the size of the
// game area without holding either. The services registry installs a provider
// that answers its current renderer (empty before creation and after
// shutdown); the application sets the game size when it starts. Tests install
// their own renderer the same way.
#pragma once

#include <functional>
#include <memory>

namespace Vela {

class Renderer;

class RendererAccess {
public:
    using Provider = std::function<std::shared_ptr<Renderer>()>;

    // An empty provider means "no renderer".
    static void SetProvider(Provider provider);
    // The current renderer, shared for the duration of the caller's use; empty when there is none.
    static std::shared_ptr<Renderer> GetShared();

    // The renderer of the frame open on the calling thread (a FrameScope), or
    // null. The scope's owner keeps that renderer alive until the frame ends,
    // so the draws of the frame reach it without sharing it: no lookup and no
    // reference count per draw.
    static Renderer* GetFrameRenderer();
    // Installed by FrameScope for its frame; answers the one it replaces.
    static Renderer* SetFrameRenderer(Renderer* renderer);
    // The open frame's renderer, else the current one, which `held` then keeps
    // for the caller; null when there is none.
    static Renderer* GetCurrent(std::shared_ptr<Renderer>& held)
    {
        if (Renderer* open = GetFrameRenderer())
            return open;
        held = GetShared();
        return held.get();
    }
    // Calls `use` with the open frame's renderer, else with the current one;
    // not at all when there is none.
    template <class Use>
    static void WithRenderer(Use&& use)
    {
        std::shared_ptr<Renderer> held;
        if (Renderer* renderer = GetCurrent(held))
            use(*renderer);
    }

    // The game area in game pixels; 1024 x 768 until the application sets it.
    static void SetGameSize(int width, int height);
    static int GetGameWidth();
    static int GetGameHeight();
};

} // namespace Vela
