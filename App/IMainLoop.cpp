/*
 * Gives the desktop answers to the main loop's hooks: a sequel page request is answered by marking
 * the sequel as answered, sign-in is refused, and each platform flag change refreshes the
 * application's top screen.
 */
#include "App/IMainLoop.h"

#include "App/ScreenManager.h"
#include "App/System.h"
#include "Widgets/Widget.h"

namespace Vela {

bool IMainLoop::RequestSequelPage()
{
    MarkSequelAnswered();
    return true;
}

bool IMainLoop::RequestSignIn(std::function<void(bool)>)
{
    return false;
}

void IMainLoop::SetPlatformFlag(bool& flag, bool on)
{
    flag = on;
    RefreshTopScreen();
}

void IMainLoop::RefreshTopScreen()
{
    const auto screens = std::dynamic_pointer_cast<ScreenManager>(System::GetApp());
    if (!screens)
        return;
    const auto top = screens->GetTopScreen();
    if (!top)
        return;
    // Hiding and then showing leaves the visibility as it was, while the screen still goes through
    // both changes.
    top->SetVisible(!top->IsVisible());
    top->SetVisible(!top->IsVisible());
}

} // namespace Vela
