/*
 * Handles the two answers of the difficulty question. Either button closes the dialog, stores the
 * choice as the expert mode, marks the current profile as having chosen, saves the profiles and
 * reports the choice; any other button is ignored.
 */
#include "Engine/Menus/TMenuChooseDifficultyDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuChooseDifficultyDialog::Create(const std::shared_ptr<TApplication>& application,
                                                               const std::string& layout)
{
    return CreateMenuOf<TMenuChooseDifficultyDialog>(application, layout);
}

void TMenuChooseDifficultyDialog::OnButtonClick(const ButtonPtr& button)
{
    const std::string& name = button->GetName();
    if (name != "NormalButton" && name != "ExpertButton")
        return;
    const bool expert = name == "ExpertButton";
    // The dialog closes before the context is looked up, so it goes even when no context is found
    // and the rest is skipped.
    CloseTopMenu(*this);
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    context->SetExpertMode(expert);
    if (const auto profile = CurrentGameProfile(context.get()))
        profile->SetDifficultySelected(true);
    // Written at once, so that a run that ends before the next save does not ask again.
    if (const auto profiles = context->GetProfileManager())
        profiles->Save();
    context->ReportEvent("CHOOSE_DIFFICULTY", expert ? "expert=1" : "expert=0");
}
