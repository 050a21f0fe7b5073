// Scoped guard over Renderer::Lock / Renderer::Unlock for texture creation,
// upload, read-back and deletion. It keeps the renderer it locked and unlocks
// that same object, even when the registry has meanwhile replaced or released
// its renderer. Without a renderer it does nothing.
#pragma once

#include <memory>

namespace Vela {

class Renderer;

class RendererLock {
public:
    RendererLock();
    ~RendererLock();
    RendererLock(const RendererLock&) = delete;
    RendererLock& operator=(const RendererLock&) = delete;

private:
    std::shared_ptr<Renderer> mRenderer;
};

} // namespace Vela
