// The program runner. One System (a WinSystem) exists for the process; it
// fills the slots of the services registry it derives from, whose static
// accessors (System::GetApp() and the like) every service is reached through.
//
// Run creates, in this order: the OS services, the input manager, the cursor
// manager, the main loop, the music interface, the sound manager and the
// renderer (CreatePlatformServices), then the resource manager, the
// application, the per-user folder, the zoom manager and the profile store.
// Shutdown shuts the application down before the main loop stores its window
// settings, and releases the services in a fixed order with the renderer last.
//
// Threads: the renderer installed when the main loop starts and every slot
// released at shutdown are replaced under the registry's lock (Publish).
//
// Services that other parts of the program provide (the application, music,
// sound effects) are made by factories registered before Run; a missing
// factory leaves its slot empty and the program runs without that service
// (logged). The resource manager is the program's ResourceManager unless a
// factory supplies another (tests).
#pragma once

#include "Base/ServiceRegistry.h"

#include <functional>
#include <memory>

namespace Vela {

struct OsData;
class RendererSelection;

class System : public ServiceRegistry {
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
    std::unique_ptr<RendererSelection> mRendererSelection;
    bool mTimerPeriodBegun = false;

    static ServiceFactories& Factories();
};

// The program entry's way into the registry: System::Run on the global system.
int RunSystem(int argumentCount, char** arguments, int profileKeySection);

} // namespace Vela
