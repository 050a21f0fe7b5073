/*
 * Closes the yes-or-no dialog on Yes, No or an enabled Escape key. The stored function runs only
 * for Yes, after the close.
 */
#include "Engine/Menus/TMenuConfirmDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuConfirmDialog::Create(const std::shared_ptr<TApplication>& application,
                                                      const std::string& layout)
{
    return CreateMenuOf<TMenuConfirmDialog>(application, layout);
}

void TMenuConfirmDialog::OnButtonClick(const ButtonPtr& button)
{
    const std::string& name = button->GetName();
    if (name != "YesButton" && name != "NoButton")
        return;
    CloseTopMenu(*this);
    if (name == "YesButton" && mOnYes)
        mOnYes();
}

void TMenuConfirmDialog::OnKeyDown(int key)
{
    // Escape closes the dialog without running the Yes function.
    if (IsEnabledEscape(*this, key))
        CloseTopMenu(*this);
}
