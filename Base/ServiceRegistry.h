// The services registry: one slot per service of the program, read through
// static accessors that answer a shared copy, or an empty pointer before the
// service exists and after shutdown. It sits below the layers whose services
// it holds (they are only named here), so that the renderers, scenes and
// widgets can look services up without seeing the program runner (System),
// which fills the slots.
//
// Threads: the accessors may be called from any thread. The registry is
// written on one thread only, the one that runs the program: slots are filled
// before any other thread runs, and a slot replaced later (the started
// renderer, every slot at shutdown) is replaced under the registry's lock
// (Publish). Other threads read under the lock; the writing thread reads
// without it, since no write can happen while it reads (its lookups are the
// many, made every frame).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vela {

class ICursorManager;
class IApplication;
class IMainLoop;
class IResourceManager;
class IZoomManager;
class InputManager;
class MusicInterface;
class OSServices;
class ProfileManager;
class Renderer;
class SoundManager;

class ServiceRegistry {
public:
    ServiceRegistry() = default;
    virtual ~ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    static std::shared_ptr<IApplication> GetApp();
    static std::shared_ptr<OSServices> GetOsServices();
    static std::shared_ptr<InputManager> GetInputManager();
    static std::shared_ptr<ICursorManager> GetCursorManager();
    static std::shared_ptr<IMainLoop> GetMainLoop();
    static std::shared_ptr<MusicInterface> GetMusic();
    static std::shared_ptr<SoundManager> GetSound();
    static std::shared_ptr<IZoomManager> GetZoomManager();
    static std::shared_ptr<Renderer> GetRendererShared();
    static std::shared_ptr<IResourceManager> GetResourceManager();
    static std::shared_ptr<ProfileManager> GetProfileManager();

    // The program arguments, program name first.
    static std::vector<std::string> GetArguments();
    // The arguments as one command line, each one holding a blank in double quotes.
    static std::string GetCommandLine();

protected:
    // Replaces a service slot under the registry's lock, so that a lookup on
    // another thread (the loader's) never sees it half written; the service
    // replaced is released after the lock.
    template <class Service>
    void Publish(std::shared_ptr<Service>& slot, std::shared_ptr<Service> service)
    {
        {
            const auto lock = LockForWriting();
            slot.swap(service);
        }
        // The service replaced, when this was its last holder, is destroyed
        // here, unlocked: its destructor may look services up.
    }
    // The registry's lock, held; the calling thread is noted as the one that
    // writes the registry.
    static std::unique_lock<std::mutex> LockForWriting();
    // The registry's lock, held, on any thread but the writing one; nothing
    // held on that one.
    static std::unique_lock<std::mutex> LockForReading();
    // The registry in use; written under LockForWriting, read under LockForReading. The runner
    // (System) is the only one that fills it.
    static std::shared_ptr<ServiceRegistry>& GlobalSlot();
    // The registry in use, without making one.
    static std::shared_ptr<ServiceRegistry> CurrentGlobal();

    std::shared_ptr<IApplication> mApp;
    std::shared_ptr<OSServices> mOsServices;
    std::shared_ptr<InputManager> mInputManager;
    std::shared_ptr<ICursorManager> mCursorManager;
    std::shared_ptr<IMainLoop> mMainLoop;
    std::shared_ptr<MusicInterface> mMusic;
    std::shared_ptr<SoundManager> mSound;
    std::shared_ptr<IZoomManager> mZoomManager;
    std::shared_ptr<Renderer> mRenderer;
    std::shared_ptr<IResourceManager> mResourceManager;
    std::shared_ptr<ProfileManager> mProfileManager;
    std::vector<std::string> mArguments;
};

} // namespace Vela
