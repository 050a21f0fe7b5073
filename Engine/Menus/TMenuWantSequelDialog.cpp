#include "Engine/Menus/TMenuWantSequelDialog.h"

#include "App/IMainLoop.h"
#include "App/System.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Widgets/TButton.h"

std::shared_ptr<TMenuBase> TMenuWantSequelDialog::Create(const std::shared_ptr<TApplication>& application,
                                                         const std::string& layout)
{
    return CreateMenuOf<TMenuWantSequelDialog>(application, layout);
}

void TMenuWantSequelDialog::OnButtonClick(const ButtonPtr& button)
{
    if (button->GetName() != "RateButton")
        return;
    // This platform has no rating page; the main loop keeps that the rate
    // action ran, which hides the main menu's sequel button.
    if (const auto loop = Vela::System::GetMainLoop())
        loop->MarkSequelAnswered();
    CloseTopMenu(*this);
}
