/*
 * Implements the menu context over a TApplication held only weakly. Each call locks mApplication
 * and forwards to the application; when the application is gone, it answers a neutral value (0,
 * false, empty, a default size) or does nothing. Music, fullscreen state, cursors and input are
 * asked of the system services instead. Install registers the provider that gives menus one
 * context per application.
 */
#include "Engine/Menus/TApplicationMenuContext.h"

#include "App/IMainLoop.h"
#include "App/System.h"
#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Base/Text/ParameterList.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/IGame.h"
#include "Engine/TApplication.h"
#include "Engine/TMenuManager.h"
#include "Scene/CommandManager.h"
#include "Scene/Music/MusicInterface.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/InputManager.h"

namespace {

// The application's own default size, for a context that has outlived it.
constexpr int kDefaultGameWidth = 1024;
constexpr int kDefaultGameHeight = 768;

} // namespace

void TApplicationMenuContext::Install()
{
    // One context per application, made on first use and kept with it.
    std::weak_ptr<TApplication> owner;
    std::shared_ptr<TMenuContext> context;
    // owner and context are captured by value and the lambda is mutable, so these copies live
    // inside the provider and act as its cache between calls. owner is weak, so the cache never
    // keeps an application alive.
    SetProvider([owner, context](const std::shared_ptr<TApplication>& application) mutable {
        // A null application gets an empty context and leaves the cache untouched.
        if (!application)
            return std::shared_ptr<TMenuContext>();
        // A new context is made on the first call and whenever the asking application differs from
        // the cached one. This includes the case where the cached one has expired and lock()
        // answers empty.
        if (!context || owner.lock() != application) {
            context = std::make_shared<TApplicationMenuContext>(application);
            owner = application;
        }
        return context;
    });
}

std::shared_ptr<TProfileManager> TApplicationMenuContext::GetProfileManager()
{
    const auto application = mApplication.lock();
    return application ? application->GetGameProfileManager() : nullptr;
}

int TApplicationMenuContext::GetMaxProfileNameLength()
{
    // 0 as the longest name length once the application is gone.
    const auto application = mApplication.lock();
    return application ? application->GetMaxProfileNameLength() : 0;
}

bool TApplicationMenuContext::IsExpertMode()
{
    const auto application = mApplication.lock();
    return application && application->IsExpertMode();
}

void TApplicationMenuContext::SetExpertMode(bool expert)
{
    if (const auto application = mApplication.lock())
        application->SetExpertMode(expert);
}

bool TApplicationMenuContext::IsInSession()
{
    const auto application = mApplication.lock();
    return application && application->IsInSession();
}

void TApplicationMenuContext::SetInSession(bool inSession)
{
    if (const auto application = mApplication.lock())
        application->SetInSession(inSession);
}

bool TApplicationMenuContext::IsEndlessMode()
{
    const auto application = mApplication.lock();
    return application && application->IsEndlessMode();
}

void TApplicationMenuContext::SetEndlessMode(bool endless)
{
    if (const auto application = mApplication.lock())
        application->SetEndlessMode(endless);
}

int TApplicationMenuContext::GetCurrentLevel()
{
    const auto application = mApplication.lock();
    return application ? application->GetCurrentLevel() : 0;
}

void TApplicationMenuContext::SetCurrentLevel(int level)
{
    if (const auto application = mApplication.lock())
        application->SetCurrentLevel(level);
}

int TApplicationMenuContext::GetCurrentStage()
{
    const auto application = mApplication.lock();
    return application ? application->GetCurrentStage() : 0;
}

void TApplicationMenuContext::SetCurrentStage(int stage)
{
    if (const auto application = mApplication.lock())
        application->SetCurrentStage(stage);
}

int TApplicationMenuContext::GetGameScreenId()
{
    const auto application = mApplication.lock();
    // Here kIdNone, not 0, is the answer when there is no application.
    return application ? application->GetGameScreenId() : TMenuManager::kIdNone;
}

void TApplicationMenuContext::SetNextScreenId(int id)
{
    if (const auto application = mApplication.lock())
        application->SetNextScreenId(id);
}

void TApplicationMenuContext::SetCutsceneShown(bool shown)
{
    if (const auto application = mApplication.lock())
        application->SetCutsceneShown(shown);
}

std::shared_ptr<IGame> TApplicationMenuContext::GetCurrentGame()
{
    const auto application = mApplication.lock();
    return application ? application->GetCurrentGame() : nullptr;
}

void TApplicationMenuContext::Mute()
{
    if (const auto application = mApplication.lock())
        application->Mute(true);
}

void TApplicationMenuContext::Unmute()
{
    if (const auto application = mApplication.lock())
        application->Unmute(true);
}

bool TApplicationMenuContext::TryGetText(const std::string& key, std::string& text)
{
    const auto application = mApplication.lock();
    std::wstring wide;
    // text is left unchanged when there is no application or no string for the key.
    if (!application || !application->TryGetString(key, wide))
        return false;
    text = Vela::WideToUtf8(wide);
    return true;
}

void TApplicationMenuContext::ReportEvent(const std::string& name, const std::string& parameters)
{
    // Forwarded even after the application is gone, since reporting does not pass through it.
    Vela::ReportEvent(name, parameters);
}

void TApplicationMenuContext::OpenLink(const std::string& address)
{
    // A link the desktop cannot open is only logged; the caller is not told.
    if (!Vela::OpenWithShell(address))
        LOG_WARNING("could not open '%s' with the desktop", address.c_str());
}

void TApplicationMenuContext::OpenMailDraft(const std::string& subject, const std::string& body)
{
    Vela::OpenMailDraft(subject, body);
}

void TApplicationMenuContext::SelectMusicSet(const std::string& name)
{
    // Music comes from the system services, so selecting a set works without the application.
    if (const auto music = Vela::System::GetMusic())
        music->SelectSet(name);
}

void TApplicationMenuContext::PlaySound(const std::string& soundId)
{
    if (const auto application = mApplication.lock())
        application->PlaySampleSimple(soundId);
}

float TApplicationMenuContext::GetMusicVolume()
{
    const auto application = mApplication.lock();
    return application ? application->GetMusicVolume() : 0.0f;
}

void TApplicationMenuContext::SetMusicVolume(float volume)
{
    if (const auto application = mApplication.lock())
        application->SetMusicVolume(volume);
}

float TApplicationMenuContext::GetSfxVolume()
{
    const auto application = mApplication.lock();
    return application ? application->GetSfxVolume() : 0.0f;
}

void TApplicationMenuContext::SetSfxVolume(float volume)
{
    if (const auto application = mApplication.lock())
        application->SetSfxVolume(volume);
}

bool TApplicationMenuContext::IsFullscreen()
{
    const auto loop = Vela::System::GetMainLoop();
    // The current state is read from the main loop, while SetFullscreenRequested hands a request
    // to the application, so the getter and the setter use different places.
    return loop && loop->IsFullscreen();
}

void TApplicationMenuContext::SetFullscreenRequested(bool fullscreen)
{
    if (const auto application = mApplication.lock())
        application->SetFullscreenRequested(fullscreen);
}

bool TApplicationMenuContext::IsWindowedModeAvailable()
{
    const auto application = mApplication.lock();
    // Without an application, windowed mode counts as available.
    return !application || application->IsWindowedModeAvailable();
}

bool TApplicationMenuContext::AreCustomCursorsActive()
{
    const auto cursors = Vela::System::GetCursorManager();
    return cursors && cursors->AreCustomCursorsActive();
}

void TApplicationMenuContext::SetCustomCursorsEnabled(bool enabled)
{
    if (const auto cursors = Vela::System::GetCursorManager())
        cursors->SetCustomCursorsEnabled(enabled);
}

bool TApplicationMenuContext::HasMouse()
{
    const auto input = Vela::System::GetInputManager();
    // Without an input manager, a mouse is assumed.
    return !input || input->HasMouse();
}

int TApplicationMenuContext::GetGameWidth()
{
    const auto application = mApplication.lock();
    // Falls back to 1024 by 768 for a context that has outlived its application.
    return application ? application->GetWidth() : kDefaultGameWidth;
}

int TApplicationMenuContext::GetGameHeight()
{
    const auto application = mApplication.lock();
    return application ? application->GetHeight() : kDefaultGameHeight;
}

float TApplicationMenuContext::GetLoadingProgress()
{
    const auto application = mApplication.lock();
    // The application's progress is converted to float; the answer is 0 without an application.
    return application ? static_cast<float>(application->GetLoadingProgress()) : 0.0f;
}

void TApplicationMenuContext::Defer(std::function<void()> action)
{
    const auto application = mApplication.lock();
    // The action goes to the application's command manager instead of running inside this call.
    // Without a manager it is dropped with an error and never runs.
    const auto commands = application ? application->GetCommandManager() : nullptr;
    if (!commands) {
        LOG_ERROR("no command manager; a deferred menu action is dropped");
        return;
    }
    commands->AddCommand(std::move(action), 0.0f, 0.0f);
}

void TApplicationMenuContext::RequestQuit()
{
    if (const auto application = mApplication.lock())
        application->RequestQuit();
}
