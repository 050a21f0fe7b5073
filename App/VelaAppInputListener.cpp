/*
 * Maps two key combinations onto application actions; each key press checks the modifiers already
 * held, and both checks run independently.
 */
#include "App/VelaAppInputListener.h"

#include "App/VelaAppBase.h"
#include "Platform/VirtualKeys.h"
#include "Widgets/InputManager.h"

namespace Vela {

namespace {

constexpr int kLetterS = 83;

} // namespace

void VelaAppInputListener::KeyDown(int key)
{
    const InputManager* input = GetInputManager();
    // Without an application or input manager, key presses are ignored.
    if (!mApp || !input)
        return;
    if (input->IsKeyDown(InputManager::kAlt) && key == Platform::VK_RETURN)
        mApp->ToggleFullscreenRequest();
    if (input->IsKeyDown(InputManager::kCtrl) && input->IsKeyDown(InputManager::kShift) && key == kLetterS)
        mApp->SaveScreenshot();
}

} // namespace Vela
