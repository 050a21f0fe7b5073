#include "Renderer/Renderer/RendererAccess.h"

#include "Renderer/Renderer/Renderer.h"

#include <mutex>

namespace Vela {

namespace {
// Set on the main thread and read by every thread that takes the renderer's
// lock (the loading thread among them): copied out under its own mutex and
// called without it.
RendererAccess::Provider& ProviderSlot()
{
    static RendererAccess::Provider provider;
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
    std::lock_guard<std::mutex> lock(ProviderMutex());
    ProviderSlot().swap(provider);
}

std::shared_ptr<Renderer> RendererAccess::GetShared()
{
    Provider provider;
    {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        provider = ProviderSlot();
    }
    return provider ? provider() : nullptr;
}

void RendererAccess::SetGameSize(int width, int height)
{
    gGameWidth = width;
    gGameHeight = height;
}

int RendererAccess::GetGameWidth() { return gGameWidth; }
int RendererAccess::GetGameHeight() { return gGameHeight; }

} // namespace Vela
