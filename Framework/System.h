// The services registry and program runner. One System (a WinSystem) exists
// for the process; every service is reached through its static accessors,
// which answer a shared copy, or an empty pointer before the service exists
// and after shutdown.
//
// Run creates, in this order: the OS services, the input manager, the cursor
// manager, the main loop, the music interface, the sound manager and the
// renderer (CreatePlatformServices), then the resource manager, the
// application, the per-user folder, the zoom manager and the profile store.
// Shutdown shuts the application down before the main loop stores its window
// settings, and releases the services in a fixed order with the renderer last.
//
// Threads: the accessors may be called from any thread. Slots are filled
// before any other thread runs; the renderer installed when the main loop
// starts and every slot released at shutdown are replaced under the
// registry's lock (Publish).
//
// Services that other parts of the program provide (the application, music,
// sound effects) are made by factories registered before Run; a missing
// factory leaves its slot empty and the program runs without that service
// (logged). The resource manager is the program's ResourceManager unless a
// factory supplies another (tests).
#pragma once

#include <functional>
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
struct OsData;
class ProfileManager;
class Renderer;
class RendererSelection;
class SoundManager;

class System {
public:
    using ApplicationFactory = std::function<std::shared_ptr<IApplication>()>;
    struct ServiceFactories {
        std::function<std::shared_ptr<MusicInterface>()> music;
        std::function<std::shared_ptr<SoundManager>()> sound;
        std::function<std::shared_ptr<IResourceManager>()> resourceManager;
    };

    // Exit codes of Run.
    static constexpr int kExitNoApplication = -1;
    // The main loop could not start: no main window (the player was told).
    static constexpr int kExitNoWindow = 1;

    System();
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    virtual int Run(int argumentCount, char** arguments, int profileKeySection);
    virtual void CreatePlatformServices() = 0;
    virtual void Shutdown();

    // The global registry (created on first use) and its replacement by tests.
    static std::shared_ptr<System> GetGlobal();
    static void SetGlobal(std::shared_ptr<System> system);

    static void SetApplicationFactory(ApplicationFactory factory);
    static void SetServiceFactories(ServiceFactories factories);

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

    // Starts the created renderer on the window; when it cannot start, the
    // next renderer of the command line's order is created and started, down
    // to the null renderer, which always starts. Answers the renderer in use.
    static std::shared_ptr<Renderer> StartRenderer(OsData* window, int width, int height);
    // Whether the chosen renderer draws through OpenGL (the device renderers
    // all do), so that the main window must carry an OpenGL context.
    static bool RendererNeedsOpenGl();

protected:
    // Creates the renderer of the command line's order (never empty).
    void CreateRenderer();
    // Replaces a service slot under the registry's lock, so that a lookup on
    // another thread (the loader's) never sees it half written; the service
    // replaced is released after the lock.
    template <class Service>
    void Publish(std::shared_ptr<Service>& slot, std::shared_ptr<Service> service)
    {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            slot.swap(service);
        }
        // The service replaced, when this was its last holder, is destroyed
        // here, unlocked: its destructor may look services up.
    }
    // Guards the global registry and its service slots.
    static std::mutex& RegistryMutex();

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
    std::unique_ptr<RendererSelection> mRendererSelection;
    bool mTimerPeriodBegun = false;

    static ServiceFactories& Factories();
};

// The program entry's way into the registry: System::Run on the global system.
int RunSystem(int argumentCount, char** arguments, int profileKeySection);

} // namespace Vela
