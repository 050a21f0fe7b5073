#include "Renderer/Renderer/RendererAccess.h"

#include "Renderer/Renderer/Renderer.h"

namespace Vela {

namespace {
// Read and set on the main thread; the loading thread only reads the provider
// through RendererLock after start-up has installed it.
RendererAccess::Provider& ProviderSlot()
{
    static RendererAccess::Provider provider;
    return provider;
}
int gGameWidth = 1024;
int gGameHeight = 768;
} // namespace

void RendererAccess::SetProvider(Provider provider) { ProviderSlot() = std::move(provider); }

std::shared_ptr<Renderer> RendererAccess::GetShared()
{
    const Provider& provider = ProviderSlot();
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
