/*
 * Builds the profile-corruption notice through the shared menu factory; it closes itself as the
 * top menu on its OK button or an enabled escape key.
 */
#include "Engine/Menus/TMenuReportProfileCorruptionDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuReportProfileCorruptionDialog::Create(
    const std::shared_ptr<TApplication>& application, const std::string& layout)
{
    return CreateMenuOf<TMenuReportProfileCorruptionDialog>(application, layout);
}

void TMenuReportProfileCorruptionDialog::OnButtonClick(const ButtonPtr& button)
{
    if (button->GetName() == "OKButton")
        CloseTopMenu(*this);
}

void TMenuReportProfileCorruptionDialog::OnKeyDown(int key)
{
    if (IsEnabledEscape(*this, key))
        CloseTopMenu(*this);
}
