#include "Engine/Menus/TMenuSummaryDialog.h"

#include "Engine/IGame.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/TGameBase.h"

std::shared_ptr<TMenuBase> TMenuSummaryDialog::Create(const std::shared_ptr<TApplication>& application,
                                                      const std::string& layout)
{
    return CreateMenuOf<TMenuSummaryDialog>(application, layout);
}

void TMenuSummaryDialog::UpdateF(float dt)
{
    TMenuBase::UpdateF(dt);
    const auto context = TMenuContext::For(*this);
    const auto game = context ? context->GetCurrentGame() : nullptr;
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    // The widget tree passes over screens that are disabled (as a screen
    // covered by a dialog is) or detached; an enabled screen in the tree
    // has had its update already.
    if (screen && (!screen->GetManager() || screen->IsDisabled()))
        screen->UpdateF(dt);
}
