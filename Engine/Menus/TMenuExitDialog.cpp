/*
 * Quit confirmation. Only YesButton acts: it schedules a quit request through the context's Defer,
 * rather than quitting inside the click. Escape closes the dialog when the menu manager allows it.
 */
#include "Engine/Menus/TMenuExitDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuExitDialog::Create(const std::shared_ptr<TApplication>& application,
                                                   const std::string& layout)
{
    return CreateMenuOf<TMenuExitDialog>(application, layout);
}

void TMenuExitDialog::OnButtonClick(const ButtonPtr& button)
{
    if (button->GetName() != "YesButton")
        return;
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    // The deferred task holds the context weakly, so if the context is gone before the task runs,
    // no quit is requested.
    std::weak_ptr<TMenuContext> weak = context;
    context->Defer([weak] {
        if (const auto alive = weak.lock())
            alive->RequestQuit();
    });
}

void TMenuExitDialog::OnKeyDown(int key)
{
    if (IsEnabledEscape(*this, key))
        CloseTopMenu(*this);
}
