/*
 * Builds and tears down the process's services registry. Run fills the slots one by one, hands
 * control to the main loop, and on each of its returns passes through Shutdown and PakDeinit. The
 * global System sits in the registry's global slot behind its read and write locks. A
 * RendererSelection chooses the renderer, and the main loop starts it through the static
 * StartRenderer.
 */
#include "App/System.h"

#include "App/IMainLoop.h"
#include "App/SystemSceneServices.h"
#include "App/WinSystem.h"
#include "Base/Console.h"
#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/IApplication.h"
#include "Base/IResourceManager.h"
#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Base/Profiles/ProfileManager.h"
#include "Base/Sound/SoundManager.h"
#include "Base/Text/TextEncoding.h"
#include "Renderer/DirectX/RendererModule.h"
#include "Renderer/OpenGl/GlWinRenderer.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"
#include "Renderer/RendererSelection.h"
#include "Scene/Music/MusicInterface.h"
#include "Scene/Particles/kpeResourceParticleFactory.h"
#include "Scene/Particles/kpeResourceParticleHost.h"
#include "Scene/Particles/kpeSoundInstanceSound.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/InputManager.h"

#include <mutex>

namespace Vela {

namespace {

System::ApplicationFactory& ApplicationFactorySlot()
{
    // A function-local static is built on first use, so registering a factory early does not
    // depend on the order of static initialisation.
    static System::ApplicationFactory factory;
    return factory;
}

} // namespace

System::ServiceFactories& System::Factories()
{
    static ServiceFactories factories;
    return factories;
}

System::System()
{
    // The provider reads the global registry at each call, so the renderer it answers follows
    // every Publish.
    RendererAccess::SetProvider([] { return System::GetRendererShared(); });
}

System::~System()
{
    // Shutdown empties mMainLoop, so this runs only for a System whose Run did not reach Shutdown.
    if (mMainLoop)
        Shutdown();
}

std::shared_ptr<System> System::GetGlobal()
{
    {
        // The fast path runs under the read lock. On a miss, the slot is checked again under the
        // write lock, so two first callers make only one WinSystem.
        const auto lock = LockForReading();
        if (const auto& slot = GlobalSlot())
            return std::static_pointer_cast<System>(slot);
    }
    const auto lock = LockForWriting();
    auto& slot = GlobalSlot();
    if (!slot)
        slot = std::make_shared<WinSystem>();
    // Only System fills the slot.
    return std::static_pointer_cast<System>(slot);
}

void System::SetGlobal(std::shared_ptr<System> system)
{
    std::shared_ptr<ServiceRegistry> registry = std::move(system);
    {
        const auto lock = LockForWriting();
        GlobalSlot().swap(registry);
    }
    // The previous registry, if this was its last holder, shuts down here, unlocked.
}

void System::SetApplicationFactory(ApplicationFactory factory)
{
    ApplicationFactorySlot() = std::move(factory);
}

void System::SetServiceFactories(ServiceFactories factories)
{
    Factories() = std::move(factories);
}

void System::CreateRenderer()
{
    // The arguments after the program path pick the renderer order; with none, the order is taken
    // from an empty list.
    std::vector<std::string> words;
    if (mArguments.size() > 1)
        words.assign(mArguments.begin() + 1, mArguments.end());
    RegisterD3DRendererFactories();
    GlWinRenderer::RegisterFactory();
    mRendererSelection = std::make_unique<RendererSelection>(GetRendererFactories(), RendererOrderFromArguments(words));
    Publish(mRenderer, mRendererSelection->Create());
}

std::shared_ptr<Renderer> System::StartRenderer(OsData* window, int width, int height)
{
    // Uses the current global without creating one; with no global there is nothing to start on,
    // and nullptr is answered.
    const auto global = std::static_pointer_cast<System>(CurrentGlobal());
    if (!global)
        return nullptr;
    // When no selection exists yet, one is made here from the stored arguments.
    if (!global->mRendererSelection)
        global->CreateRenderer();
    std::shared_ptr<Renderer> started = global->mRendererSelection->Start(global->mRenderer, window, width, height);
    global->Publish(global->mRenderer, started);
    LOG_INFO("renderer started: %s", RendererKindName(global->mRendererSelection->GetKind()));
    return started;
}

bool System::RendererNeedsOpenGl()
{
    const auto global = std::static_pointer_cast<System>(CurrentGlobal());
    // False before any selection exists and for the null renderer.
    return global && global->mRendererSelection && global->mRendererSelection->GetKind() != RendererKind::Null;
}

int System::Run(int argumentCount, char** arguments, int profileKeySection)
{
    mArguments.clear();
    // Null argument pointers become empty strings, so every index keeps its place.
    for (int i = 0; arguments && i < argumentCount; ++i)
        mArguments.emplace_back(arguments[i] ? arguments[i] : "");
    PakInit(mArguments.empty() ? nullptr : mArguments.front().c_str());
    ShowConsole(false);

    CreatePlatformServices();
    // A registered factory replaces the whole default set-up below, the particle host and the
    // music lookup included.
    if (Factories().resourceManager) {
        Publish(mResourceManager, Factories().resourceManager());
    } else {
        // The program's own manager loads sounds into the sound manager and
        // makes particle systems with the particle engine.
        auto manager = std::make_shared<ResourceManager>();
        manager->SetSoundLoader(mSound);
        manager->SetParticleFactory(std::make_shared<KPE::kpeResourceParticleFactory>());
        // Particle sprites and sounds come from the same manager; the host holds it weakly.
        std::weak_ptr<SoundManager> sounds = mSound;
        // Each particle sound locks the weak pointer when it is made, so it gets a null manager
        // once the sound manager is released.
        KPE::kpeParticleHost::Install(std::make_shared<KPE::kpeResourceParticleHost>(
            manager, [sounds](int soundId) { return KPE::kpeSoundInstanceSound::Create(sounds.lock(), soundId); }));
        // Music sets name their tracks by resource id; the files come from the same manager.
        if (mMusic) {
            std::weak_ptr<ResourceManager> resources = manager;
            mMusic->SetMusicFileLookup([resources](const std::string& id) {
                const std::shared_ptr<ResourceManager> lookup = resources.lock();
                // Once the manager is released, every lookup answers an empty path.
                return lookup ? lookup->GetMusicFileOrThrow(id) : std::string();
            });
        }
        Publish<IResourceManager>(mResourceManager, std::make_shared<ResourceManagerService>(manager));
    }
    if (!mResourceManager)
        LOG_WARNING("no resource manager: resources cannot be loaded");
    InstallSystemSceneServices();

    EnterProgramFolder();

    if (ApplicationFactorySlot())
        Publish(mApp, ApplicationFactorySlot()());
    // With no factory, or a factory that answers null, the run ends here with kExitNoApplication.
    if (!mApp) {
        LOG_ERROR("the application could not be created");
        Shutdown();
        PakDeinit();
        return kExitNoApplication;
    }

    // The folder is named from the application's company and product names; an empty result means
    // no private folder was found.
    const std::string userFolder = MakeUserFolder(mApp->GetCompanyName(), mApp->GetProductName());
    // A copy that is refused must not touch the running copy's logs or
    // settings: the lines so far are kept in memory until the folder is set.
    if (!mMainLoop->TakeSingleInstance(userFolder)) {
        // The refused copy exits with whatever code the application holds.
        const int exitCode = mApp->GetExitCode();
        Shutdown();
        PakDeinit();
        return exitCode;
    }
    if (userFolder.empty()) {
        // Never written elsewhere (the program's folder, the working folder):
        // the run goes on without saving.
        LOG_ERROR("no private per-user folder: settings, profiles and logs are not saved");
        if (mOsServices)
            mOsServices->ShowMessage("The game found no private folder of yours to keep its settings and your progress "
                                     "in. You can play, but nothing will be saved.");
    } else {
        SetAppDataFolder(Utf8ToWide(userFolder));
    }

    Publish(mZoomManager, mApp->CreateZoomManager());
    Publish(mProfileManager, std::make_shared<ProfileManager>(profileKeySection, userFolder));
    mProfileManager->LoadGlobalProfile();

    mOsServices->BeginTimerPeriod();
    // Recorded so that Shutdown ends the timer period only when it began.
    mTimerPeriodBegun = true;
    mCursorManager->CreateBuiltinCursors();
    if (mZoomManager)
        mZoomManager->Refresh();

    std::vector<char*> argumentPointers;
    // These pointers point into the strings that mArguments owns, and they stay valid while
    // mArguments is unchanged, through ParseArgs.
    for (std::string& argument : mArguments)
        argumentPointers.push_back(argument.data());
    bool started = true;
    // When ParseArgs refuses, the main loop never starts, yet the exit code still comes from the
    // application.
    if (mApp->ParseArgs(static_cast<int>(argumentPointers.size()), argumentPointers.data())) {
        started = mMainLoop->Init();
        if (started)
            mMainLoop->Run();
    }
    const int exitCode = started ? mApp->GetExitCode() : kExitNoWindow;
    Shutdown();
    PakDeinit();
    return exitCode;
}

void System::Shutdown()
{
    // The loader thread uses the application and the resource manager: it stops first.
    if (mResourceManager)
        mResourceManager->StopBackgroundLoading();
    // Each step is skipped when its slot is empty, so Shutdown also works on the partly built
    // registry left by Run's early exits.
    if (mApp)
        mApp->Shutdown();
    if (mMainLoop)
        mMainLoop->Shutdown();
    if (mZoomManager)
        mZoomManager->Shutdown();
    if (mCursorManager)
        mCursorManager->DestroyBuiltinCursors();
    if (mOsServices && mTimerPeriodBegun)
        mOsServices->EndTimerPeriod();
    mTimerPeriodBegun = false;

    Publish(mMainLoop, {});
    Publish(mApp, {});
    // Only a host of the resource particle kind, as Run installs, is removed; a host of another
    // kind stays.
    if (std::dynamic_pointer_cast<KPE::kpeResourceParticleHost>(KPE::kpeParticleHost::Get()))
        KPE::kpeParticleHost::Install(nullptr);
    Publish(mResourceManager, {});
    Publish(mOsServices, {});
    Publish(mInputManager, {});
    Publish(mCursorManager, {});
    Publish(mProfileManager, {});
    Publish(mMusic, {});
    Publish(mSound, {});
    Publish(mZoomManager, {});
    // The renderer is shut down before its slot is emptied, and the selection goes last.
    if (mRenderer)
        mRenderer->Shutdown();
    Publish(mRenderer, {});
    mRendererSelection.reset();
}

int RunSystem(int argumentCount, char** arguments, int profileKeySection)
{
    return System::GetGlobal()->Run(argumentCount, arguments, profileKeySection);
}

} // namespace Vela
