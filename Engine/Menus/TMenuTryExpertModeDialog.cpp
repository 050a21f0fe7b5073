#include "Engine/Menus/TMenuTryExpertModeDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuTryExpertModeDialog::Create(const std::shared_ptr<TApplication>& application,
                                                            const std::string& layout)
{
    return CreateMenuOf<TMenuTryExpertModeDialog>(application, layout);
}

void TMenuTryExpertModeDialog::OnButtonClick(const ButtonPtr& button)
{
    const std::string& name = button->GetName();
    if (name != "YesButton" && name != "NoButton")
        return;
    const bool raise = name == "YesButton";
    const auto context = TMenuContext::For(*this);
    if (context && raise)
        context->SetExpertMode(true);
    if (const auto profile = CurrentGameProfile(context.get())) {
        profile->SetDifficultySelected(true);
        profile->SetExpertInRowAsked(true);
    }
    // The answer is written at once, as the first choice of difficulty is.
    if (const auto profiles = context ? context->GetProfileManager() : nullptr)
        profiles->Save();
    // The opener's answer runs while the dialog is still open, so that the
    // screen beneath never sees a moment without it (the shift's end would
    // otherwise take that moment to leave for the main menu). When the answer
    // itself moved to another screen, the dialog went with the change.
    // A copy: the answer may give the dialog a new callback while it runs.
    if (const auto callback = mCallback)
        callback();
    const auto manager = GetMenuManager();
    if (manager && manager->GetTopMenu().get() == this)
        CloseTopMenu(*this);
    if (context)
        context->ReportEvent("RAISE_DIFFICULTY", raise ? "raise=1" : "raise=0");
}
