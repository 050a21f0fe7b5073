/*
 * Turns two key chords into application actions; both checks run on every key-down, and nothing
 * happens without an application or an input manager.
 */
#include "Framework/Widgets/VelaAppInputListener.h"

#include "Framework/VelaAppBase.h"
#include "Framework/Widgets/InputManager.h"

namespace Vela {

namespace {

constexpr int kEnterKey = 13;
constexpr int kLetterS = 83;

} // namespace

void VelaAppInputListener::KeyDown(int key)
{
    const InputManager* input = GetInputManager();
    if (!mApp || !input)
        return;
    if (input->IsKeyDown(InputManager::kAlt) && key == kEnterKey)
        mApp->ToggleFullscreenRequest();
    if (input->IsKeyDown(InputManager::kCtrl) && input->IsKeyDown(InputManager::kShift) && key == kLetterS)
        mApp->SaveScreenshot();
}

} // namespace Vela
