/*
 * Lays a text box over the layout's EditButton frame, using the frame's font and the context's
 * name length, and checks the name on every change. AllowChar admits only alphanumerics the font
 * can draw. AllowText trims the name, tests it against stored names and switches Create and the
 * hint clips. Both EditWidgetText and the Create button lead to CreateProfile, which either names
 * the current profile or creates, selects and closes. The text box joins and leaves the widget
 * manager together with the dialog, and it takes focus whenever the dialog does.
 */
#include "Engine/Menus/TMenuCreateProfileDialog.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileInfo.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Renderer/Font.h"
#include "Widgets/EditWidget.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"

#include <cwctype>

namespace {

// These characters are trimmed from both ends of a typed name before it is checked or used.
const wchar_t kNameBlanks[] = L" \t\r\n";

} // namespace

std::shared_ptr<TMenuBase> TMenuCreateProfileDialog::Create(const std::shared_ptr<TApplication>& application,
                                                            const std::string& layout)
{
    return CreateMenuOf<TMenuCreateProfileDialog>(application, layout);
}

TMenuCreateProfileDialog::~TMenuCreateProfileDialog() = default;

void TMenuCreateProfileDialog::Init(const std::shared_ptr<TMenuBase>& self,
                                    const std::shared_ptr<TApplication>& application, const std::string& layout,
                                    RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    // Both modes start off; the opener sets them after creation through SetMandatory or
    // SetNamingCurrentProfile.
    mMandatory = false;
    mNamingCurrent = false;
}

void TMenuCreateProfileDialog::OnInit()
{
    TMenuBase::OnInit();
    mCreateButton = FindButton("CreateButton");
    if (mCreateButton)
        mCreateButton->SetEnabled(false);
    mCancelButton = FindButton("CancelButton");
    // Covers a mandatory flag set before OnInit; SetMandatory covers one set afterwards.
    if (mCancelButton && mMandatory)
        mCancelButton->SetEnabled(false);
    const auto editButton = FindButton("EditButton");
    // Without the frame no text box exists, and every step below that needs mEdit checks for it.
    if (!editButton || !editButton->GetWidget()) {
        LOG_ERROR("layout '%s' has no EditButton; the profile name cannot be typed", GetName().c_str());
        return;
    }
    const auto& frame = editButton->GetWidget();
    mEdit = std::make_shared<Vela::EditWidget>(0, this);
    mFont = frame->GetFont();
    mEdit->SetFont(mFont);
    const auto context = TMenuContext::For(*this);
    // Falls back to 11 characters when no context is found.
    mEdit->SetMaxChars(context ? context->GetMaxProfileNameLength() : 11);
    // The box takes the frame's size, and its position truncated to whole pixels.
    mEdit->ResizeEdit(static_cast<int>(frame->GetX()), static_cast<int>(frame->GetY()), frame->GetWidth(),
                      frame->GetHeight());
    mEdit->SetDrawBackground(false);
    mEdit->SetDrawOutline(false);
}

void TMenuCreateProfileDialog::AddedToManager(Vela::WidgetManager* manager)
{
    TMenuBase::AddedToManager(manager);
    // The text box is a separate child of the manager, so it is added and removed with the dialog.
    // Otherwise it would stay a child after the dialog has gone.
    if (mEdit && manager)
        manager->AddChild(mEdit);
}

void TMenuCreateProfileDialog::RemovedFromManager(Vela::WidgetManager* manager)
{
    if (mEdit && manager)
        manager->RemoveChild(mEdit.get());
    TMenuBase::RemovedFromManager(manager);
}

void TMenuCreateProfileDialog::GotFocus()
{
    Widget::GotFocus();
    if (mEdit && GetManager())
        GetManager()->SetFocus(mEdit);
}

void TMenuCreateProfileDialog::SetMandatory()
{
    mMandatory = true;
    if (mCancelButton)
        mCancelButton->SetEnabled(false);
}

bool TMenuCreateProfileDialog::AllowChar(int, wchar_t character)
{
    // A character the font cannot draw is refused even when it is alphanumeric, and every
    // character is refused before the box exists.
    if (!mEdit || !mFont || !mFont->HasChar(character))
        return false;
    return std::iswalnum(static_cast<wint_t>(character)) || std::iswdigit(static_cast<wint_t>(character));
}

bool TMenuCreateProfileDialog::AllowText(int, const std::wstring& text, bool& accept)
{
    // "  Ann " becomes "Ann". If a stored profile has that name, Create is disabled, the warning
    // shows and the change is refused. Text of only blanks trims to empty, which disables Create
    // but is still accepted.
    const std::wstring name = Vela::TrimW(text, kNameBlanks);
    const bool taken = IsNameTaken(name);
    if (mCreateButton)
        mCreateButton->SetEnabled(!name.empty() && !taken);
    ShowNameHint(taken);
    accept = !taken;
    return true;
}

void TMenuCreateProfileDialog::EditWidgetText(int, const std::wstring& text)
{
    // A disabled Create means the last check failed, so the text is ignored; otherwise the name is
    // checked once more here.
    if (mCreateButton && !mCreateButton->IsEnabled())
        return;
    const std::wstring name = Vela::TrimW(text, kNameBlanks);
    if (IsNameTaken(name)) {
        ShowNameHint(true);
        return;
    }
    if (!name.empty())
        CreateProfile(name);
}

void TMenuCreateProfileDialog::OnButtonClick(const ButtonPtr& button)
{
    // Only the Create button is handled here.
    if (!mCreateButton || button != mCreateButton || !mEdit)
        return;
    CreateProfile(Vela::TrimW(mEdit->GetText(), kNameBlanks));
    // The callback is moved out and cleared before it runs, so a later click finds none.
    auto onCreated = std::move(mOnCreated);
    mOnCreated = nullptr;
    if (onCreated)
        onCreated();
}

bool TMenuCreateProfileDialog::IsNameTaken(const std::wstring& name)
{
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    if (!profiles)
        return false;
    // Names are compared exactly, character for character.
    for (int index = 0; index < profiles->GetProfileCount(); ++index) {
        const auto info = profiles->GetProfileInfo(index);
        if (info && info->GetName() == name)
            return true;
    }
    return false;
}

void TMenuCreateProfileDialog::ShowNameHint(bool warning)
{
    // Info shows while the name is acceptable and Warning only while it is taken; either clip may
    // be absent from the layout.
    if (const auto info = FindLayoutClip(*this, "Dialog.Info"))
        info->Show(!warning);
    if (const auto warningClip = FindLayoutClip(*this, "Dialog.Warning"))
        warningClip->Show(warning);
}

void TMenuCreateProfileDialog::CreateProfile(const std::wstring& name)
{
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    if (!profiles) {
        LOG_ERROR("no profile manager; profile not created");
        return;
    }
    // Naming mode changes no selection and opens nothing after the close.
    if (mNamingCurrent) {
        // Saved or kept in memory for the next save, the name is the profile's now.
        profiles->NameCurrentProfile(name);
        if (auto manager = GetMenuManager())
            manager->ChangeMenu(TMenuManager::kIdBack);
        return;
    }
    const auto profile = profiles->CreateNamedProfile(name);
    if (!profile) {
        LOG_ERROR("the profile store refused a new profile");
        return;
    }
    // Made current before the close, so the new profile is current once the dialog is gone.
    profiles->SelectProfile(profile->GetId());
    auto manager = GetMenuManager();
    if (!manager)
        return;
    manager->ChangeMenu(TMenuManager::kIdBack);
    // The difficulty question follows only in mandatory mode.
    if (mMandatory)
        manager->ShowDialog(kMenuIdChooseDifficultyDialog);
}
