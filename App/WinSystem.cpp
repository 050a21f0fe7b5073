#include "App/WinSystem.h"

#include "Scene/Music/AudiereMusicInterface.h"
#include "Base/Sound/DSoundManager.h"
#include "Base/Log.h"
#include "Scene/Music/MusicInterface.h"
#include "Base/Sound/SoundManager.h"
#include "App/WinMainLoop.h"
#include "Base/WinServices.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinCursorManager.h"

namespace Vela {

namespace {

// Touch translated into mouse input, for machines with a touch screen and no mouse.
constexpr int kTouchModeMouse = 3;

} // namespace

void WinSystem::CreatePlatformServices()
{
    Publish<OSServices>(mOsServices, std::make_shared<WinServices>());
    Publish(mInputManager, Win32InputManager::Create());
    if (!mInputManager->HasMouse() && mInputManager->HasTouch())
        mInputManager->SetTouchMode(kTouchModeMouse);
    Publish<ICursorManager>(mCursorManager, std::make_shared<WinCursorManager>());
    Publish<IMainLoop>(mMainLoop, std::make_shared<WinMainLoop>());
    // Without a device both play silently; tests swap in their own doubles.
    Publish(mMusic, Factories().music ? Factories().music() : std::make_shared<AudiereMusicInterface>());
    if (!mMusic)
        LOG_WARNING("no music interface: the game runs without music");
    Publish(mSound, Factories().sound ? Factories().sound() : std::make_shared<DSoundManager>());
    if (!mSound)
        LOG_WARNING("no sound manager: the game runs without sound effects");
    CreateRenderer();
}

} // namespace Vela
