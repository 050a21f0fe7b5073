#include "Framework/Widgets/VelaAppInputListener.h"

#include "Framework/VelaAppBase.h"
#include "Platform/MessageQueue.h"
#include "Platform/VirtualKeys.h"

namespace Vela {

namespace {

bool IsHeld(int virtualKey)
{
    return (Platform::GetKeyState(virtualKey) & 0x8000) != 0;
}

} // namespace

bool VelaAppInputListener::OnKeyDown(int key, bool repeat)
{
    if (repeat)
        return false;
    if (key == Platform::VK_RETURN && IsHeld(Platform::VK_MENU)) {
        mApp->ToggleFullscreenRequest();
        return true;
    }
    if (key == 'S' && IsHeld(Platform::VK_CONTROL) && IsHeld(Platform::VK_SHIFT)) {
        mApp->SaveScreenshot();
        return true;
    }
    return false;
}

} // namespace Vela
