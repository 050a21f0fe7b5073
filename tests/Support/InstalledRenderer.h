// Makes a renderer the current one (as the services registry would) for the
// life of the object, and restores "no renderer" afterwards.
#pragma once

#include "Renderer/RendererAccess.h"

#include <memory>

namespace TestSupport {

template <class R>
class InstalledRenderer {
public:
    explicit InstalledRenderer(std::shared_ptr<R> renderer = std::make_shared<R>()) : mRenderer(std::move(renderer))
    {
        std::weak_ptr<R> weak = mRenderer;
        Vela::RendererAccess::SetProvider([weak] { return std::shared_ptr<Vela::Renderer>(weak.lock()); });
    }
    ~InstalledRenderer() { Vela::RendererAccess::SetProvider(nullptr); }
    InstalledRenderer(const InstalledRenderer&) = delete;
    InstalledRenderer& operator=(const InstalledRenderer&) = delete;

    R& operator*() const { return *mRenderer; }
    R* operator->() const { return mRenderer.get(); }
    const std::shared_ptr<R>& Shared() const { return mRenderer; }
    // Drops the test's own reference, as the registry does when it releases its renderer.
    void Release() { mRenderer.reset(); }

private:
    std::shared_ptr<R> mRenderer;
};

} // namespace TestSupport
