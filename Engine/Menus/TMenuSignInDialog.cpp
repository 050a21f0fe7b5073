#include "Engine/Menus/TMenuSignInDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuSignInDialog::Create(const std::shared_ptr<TApplication>& application,
                                                     const std::string& layout)
{
    return CreateMenuOf<TMenuSignInDialog>(application, layout);
}

void TMenuSignInDialog::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                             const std::string& layout, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    mSelf = std::dynamic_pointer_cast<TMenuSignInDialog>(self);
}

void TMenuSignInDialog::OnInit()
{
    TMenuBase::OnInit();
    OnSignInResult(false, nullptr);
}

void TMenuSignInDialog::OnSignInResult(bool success, const std::shared_ptr<TProfile>&)
{
    if (success) {
        CloseWith(mOnSuccess);
        return;
    }
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    const std::weak_ptr<TMenuSignInDialog> weak = mSelf;
    const bool requested = profiles && profiles->SignIn([weak](bool ok, const std::shared_ptr<TProfile>& profile) {
        if (const auto dialog = weak.lock())
            dialog->OnSignInResult(ok, profile);
    });
    if (requested)
        return;
    const auto failed = FindLayoutClip(*this, "FailedDialog");
    if (!failed) {
        CloseWith(mOnFailure);
        return;
    }
    failed->Show(true);
    if (const auto waiting = FindLayoutClip(*this, "Dialog"))
        waiting->Show(false);
}

void TMenuSignInDialog::OnButtonClick(const ButtonPtr& button)
{
    if (button->GetName() == "OkButton")
        CloseWith(mOnFailure);
}

void TMenuSignInDialog::OnKeyDown(int key)
{
    const auto ok = FindButton("OkButton");
    if (IsEnabledEscape(*this, key) && ok && ok->IsVisible())
        CloseWith(mOnFailure);
}

void TMenuSignInDialog::CloseWith(const std::function<void()>& answer)
{
    CloseTopMenu(*this);
    if (answer)
        answer();
}
