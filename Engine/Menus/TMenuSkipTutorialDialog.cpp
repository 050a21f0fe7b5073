#include "Engine/Menus/TMenuSkipTutorialDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TTutorial.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuSkipTutorialDialog::Create(const std::shared_ptr<TApplication>& application,
                                                           const std::string& layout)
{
    return CreateMenuOf<TMenuSkipTutorialDialog>(application, layout);
}

void TMenuSkipTutorialDialog::SetTutorial(const std::string& id, const std::shared_ptr<TTutorial>& tutorial)
{
    mTutorialId = id;
    mTutorial = tutorial;
}

void TMenuSkipTutorialDialog::SetAllTutorials(const std::shared_ptr<TTutorial>& tutorial)
{
    SetTutorial(std::string(), tutorial);
}

void TMenuSkipTutorialDialog::OnButtonClick(const ButtonPtr& button)
{
    const std::string& name = button->GetName();
    if (name != "YesButton" && name != "NoButton")
        return;
    const bool skip = name == "NoButton";
    CloseTopMenu(*this);
    const auto context = TMenuContext::For(*this);
    if (const auto profile = CurrentGameProfile(context.get())) {
        if (mTutorialId.empty())
            profile->SetAllTutorialFlags(skip, true);
        else
            profile->SetTutorialFlags(mTutorialId, skip, true);
    }
    if (!skip && mOnYes)
        mOnYes();
    if (skip && mTutorial && mTutorial->IsStepActive())
        mTutorial->Skip();
    if (!context)
        return;
    // Written at once, so that a run that ends before the next save does not ask again.
    if (const auto profiles = context->GetProfileManager())
        profiles->Save();
    context->ReportEvent("SKIP_TUTORIAL_DIALOG", skip ? "skip=1" : "skip=0");
}

void TMenuSkipTutorialDialog::OnKeyDown(int key)
{
    if (IsEnabledEscape(*this, key))
        CloseTopMenu(*this);
}
