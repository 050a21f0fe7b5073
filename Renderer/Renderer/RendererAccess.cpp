#include "Renderer/Renderer/RendererAccess.h"

#include "Renderer/Renderer/Renderer.h"

#include <mutex>

namespace Vela {

namespace {
// Set on the main thread and read by every thread that takes the renderer's
// lock (the loading thread among them): shared out under its own mutex and
// called without it. Every draw call asks, so a reader takes a reference
// instead of copying the function and what it holds.
std::shared_ptr<const RendererAccess::Provider>& ProviderSlot()
{
    static std::shared_ptr<const RendererAccess::Provider> provider;
    return provider;
}
std::mutex& ProviderMutex()
{
    static std::mutex mutex;
    return mutex;
}
int gGameWidth = 1024;
int gGameHeight = 768;
} // namespace

void RendererAccess::SetProvider(Provider provider)
{
    std::shared_ptr<const Provider> installed =
        provider ? std::make_shared<const Provider>(std::move(provider)) : nullptr;
    std::lock_guard<std::mutex> lock(ProviderMutex());
    // The previous provider is released after the lock, by whoever holds it last.
    ProviderSlot().swap(installed);
}

std::shared_ptr<Renderer> RendererAccess::GetShared()
{
    std::shared_ptr<const Provider> provider;
    {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        provider = ProviderSlot();
    }
    return provider ? (*provider)() : nullptr;
}

void RendererAccess::SetGameSize(int width, int height)
{
    gGameWidth = width;
    gGameHeight = height;
}

int RendererAccess::GetGameWidth() { return gGameWidth; }
int RendererAccess::GetGameHeight() { return gGameHeight; }

} // namespace Vela
