#include "Renderer/RendererAccess.h"

#include "Renderer/Renderer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Vela {

namespace {
// Set on the main thread and read by every thread that takes the renderer's
// lock (the loading thread among them). Every draw call asks, so each thread
// keeps its own reference to the installed provider and takes the mutex only
// when the generation says that another one has been installed since. The
// provider is called without the mutex.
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
std::atomic<std::uint64_t> gProviderGeneration{0};

struct ProviderCache {
    std::uint64_t generation = 0;
    std::shared_ptr<const RendererAccess::Provider> provider;
};
thread_local ProviderCache tProviderCache;

// The calling thread's copy of the installed provider, refreshed when another was installed.
const std::shared_ptr<const RendererAccess::Provider>& CurrentProvider()
{
    ProviderCache& cache = tProviderCache;
    if (cache.generation != gProviderGeneration.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        cache.provider = ProviderSlot();
        cache.generation = gProviderGeneration.load(std::memory_order_relaxed);
    }
    return cache.provider;
}

thread_local Renderer* tFrameRenderer = nullptr;

int gGameWidth = 1024;
int gGameHeight = 768;
} // namespace

void RendererAccess::SetProvider(Provider provider)
{
    std::shared_ptr<const Provider> installed =
        provider ? std::make_shared<const Provider>(std::move(provider)) : nullptr;
    {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        ProviderSlot().swap(installed);
        gProviderGeneration.fetch_add(1, std::memory_order_release);
    }
    // This thread lets go of the previous provider now; other threads do at their next call.
    CurrentProvider();
}

std::shared_ptr<Renderer> RendererAccess::GetShared()
{
    const std::shared_ptr<const Provider>& provider = CurrentProvider();
    return provider ? (*provider)() : nullptr;
}

Renderer* RendererAccess::GetFrameRenderer() { return tFrameRenderer; }

Renderer* RendererAccess::SetFrameRenderer(Renderer* renderer)
{
    Renderer* replaced = tFrameRenderer;
    tFrameRenderer = renderer;
    return replaced;
}

void RendererAccess::SetGameSize(int width, int height)
{
    gGameWidth = width;
    gGameHeight = height;
}

int RendererAccess::GetGameWidth() { return gGameWidth; }
int RendererAccess::GetGameHeight() { return gGameHeight; }

} // namespace Vela
