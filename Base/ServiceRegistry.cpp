#include "Base/ServiceRegistry.h"

#include <atomic>
#include <thread>

namespace Vela {

namespace {

// The loading thread looks services up (the renderer for every texture) while
// the main thread fills the slots, installs the started renderer and releases
// everything at shutdown. Only copies and swaps happen under this mutex;
// nothing is destroyed or called while it is held.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The thread that wrote the registry last; with a single writing thread,
// that one's reads cannot meet a write.
std::atomic<std::thread::id>& WritingThread()
{
    static std::atomic<std::thread::id> thread;
    return thread;
}

} // namespace

std::unique_lock<std::mutex> ServiceRegistry::LockForWriting()
{
    std::unique_lock<std::mutex> lock(RegistryMutex());
    WritingThread().store(std::this_thread::get_id(), std::memory_order_relaxed);
    return lock;
}

std::unique_lock<std::mutex> ServiceRegistry::LockForReading()
{
    if (WritingThread().load(std::memory_order_relaxed) == std::this_thread::get_id())
        return {};
    return std::unique_lock<std::mutex>(RegistryMutex());
}

std::shared_ptr<ServiceRegistry>& ServiceRegistry::GlobalSlot()
{
    static std::shared_ptr<ServiceRegistry> slot;
    return slot;
}

std::shared_ptr<ServiceRegistry> ServiceRegistry::CurrentGlobal()
{
    const auto lock = LockForReading();
    return GlobalSlot();
}

#define VELA_REGISTRY_ACCESSOR(Type, Name, member)                                                                   \
    std::shared_ptr<Type> ServiceRegistry::Name()                                                                    \
    {                                                                                                                \
        const auto lock = LockForReading();                                                                          \
        const auto& global = GlobalSlot();                                                                           \
        return global ? global->member : nullptr;                                                                    \
    }

VELA_REGISTRY_ACCESSOR(IApplication, GetApp, mApp)
VELA_REGISTRY_ACCESSOR(OSServices, GetOsServices, mOsServices)
VELA_REGISTRY_ACCESSOR(InputManager, GetInputManager, mInputManager)
VELA_REGISTRY_ACCESSOR(ICursorManager, GetCursorManager, mCursorManager)
VELA_REGISTRY_ACCESSOR(IMainLoop, GetMainLoop, mMainLoop)
VELA_REGISTRY_ACCESSOR(MusicInterface, GetMusic, mMusic)
VELA_REGISTRY_ACCESSOR(SoundManager, GetSound, mSound)
VELA_REGISTRY_ACCESSOR(IZoomManager, GetZoomManager, mZoomManager)
VELA_REGISTRY_ACCESSOR(Renderer, GetRendererShared, mRenderer)
VELA_REGISTRY_ACCESSOR(IResourceManager, GetResourceManager, mResourceManager)
VELA_REGISTRY_ACCESSOR(ProfileManager, GetProfileManager, mProfileManager)

#undef VELA_REGISTRY_ACCESSOR

std::vector<std::string> ServiceRegistry::GetArguments()
{
    const auto global = CurrentGlobal();
    return global ? global->mArguments : std::vector<std::string>{};
}

std::string ServiceRegistry::GetCommandLine()
{
    std::string line;
    for (const std::string& argument : GetArguments()) {
        if (!line.empty())
            line += ' ';
        const bool quote = argument.find(' ') != std::string::npos || argument.empty();
        line += quote ? "\"" + argument + "\"" : argument;
    }
    return line;
}

} // namespace Vela
