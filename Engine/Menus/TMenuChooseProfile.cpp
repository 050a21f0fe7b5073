/*
 * Shows the stored profiles in the layout's numbered slots and turns slot choices and the Create,
 * Delete, Select and Back buttons into profile manager calls. BuildSlots pairs each slot button
 * with its clip once. RefreshSlots fills the slots in order from profile index 0, hides the unused
 * ones and enables the buttons from the selection. Dialogs opened here report back through weakly
 * held callbacks that only mark the list for closing. OnActivated then carries out that close, or
 * the first-run creation dialog, on the next update through the context's Defer. mProfileIdAtOpen
 * keeps the profile that was current at opening so that Back can return to it.
 */
#include "Engine/Menus/TMenuChooseProfile.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuConfirmDialog.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Menus/TMenuCreateProfileDialog.h"
#include "Engine/Menus/TMenuSelectLevel.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileInfo.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Scene/ClipHelpers.h"
#include "Scene/SceneServices.h"
#include "Widgets/TButton.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Create stays enabled only while fewer profiles than this are shown.
constexpr int kMaxShownProfiles = 8;

// A slot's child clip gets the text only when the layout has that child; a missing child is
// skipped.
void SetChildText(const Vela::Clip::ClipPtr& slot, const char* child, const std::wstring& text)
{
    if (const auto clip = slot->FindChild(child))
        Vela::SetClipTextWithShadowsW(clip, text);
}

// The wide string-table text of the key, or empty when the key is unknown.
std::wstring StringOf(const std::string& key)
{
    std::wstring text;
    if (!Vela::SceneTryGetString(key, text))
        text.clear();
    return text;
}

// The ward and the shift in the words and numbers of the level map and the
// briefing ("Ward 2", "Shift 15": shifts count on over the wards), from the
// progress kept inside the career's range as the map keeps it.
std::wstring WardText(int level)
{
    // Level 1 reads the key LEVEL_NAME_2; a negative level reads ward 1, and a level past the last
    // reads the last ward.
    const int ward = std::clamp(level, 0, TMenuSelectLevel::kLevelCount - 1) + 1;
    return StringOf("LEVEL_NAME_" + std::to_string(ward));
}

std::wstring ShiftText(int level, int stage)
{
    const int ward = std::clamp(level, 0, TMenuSelectLevel::kLevelCount - 1);
    // Shifts count on across wards. Level 1, stage 3 gives kStageCount + 3, shown as kStageCount +
    // 4 after the word. A stage out of range is held to the ward's first or last shift.
    const int shift = ward * TMenuSelectLevel::kStageCount + std::clamp(stage, 0, TMenuSelectLevel::kStageCount - 1);
    return StringOf("COMMON_LEVEL") + std::to_wstring(shift + 1);
}

// Zero-padded day/month/four-digit year in local time, or empty when the conversion fails.
std::wstring CreationDate(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return std::wstring();
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    // The format yields only ASCII, so each char widens to a wchar_t of the same value.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

std::shared_ptr<TMenuBase> TMenuChooseProfile::Create(const std::shared_ptr<TApplication>& application,
                                                      const std::string& layout)
{
    return CreateMenuOf<TMenuChooseProfile>(application, layout);
}

void TMenuChooseProfile::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                              const std::string& layout, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    // Kept weak so that deferred actions and dialog callbacks can reach the list without keeping
    // it alive. It is empty if self is not this type.
    mSelf = std::dynamic_pointer_cast<TMenuChooseProfile>(self);
}

void TMenuChooseProfile::OnInit()
{
    TMenuBase::OnInit();
    mCreateButton = FindButton("CreateButton");
    mDeleteButton = FindButton("DeleteButton");
    mSelectButton = FindButton("SelectButton");
    mBackButton = FindButton("BackButton");
    mCloseWhenActive = false;
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    // With no stored profile, the first activation opens the creation dialog itself.
    mCreateWhenActive = profiles && profiles->GetProfileCount() == 0;
    if (const auto current = profiles ? profiles->GetCurrentProfile() : nullptr)
        mProfileIdAtOpen = current->GetId();
    BuildSlots();
    RefreshSlots();
}

void TMenuChooseProfile::AddedToManager(Vela::WidgetManager* manager)
{
    TMenuBase::AddedToManager(manager);
    RefreshSlots();
}

void TMenuChooseProfile::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Skipped before the list is in a manager, since AddedToManager refreshes it then.
    if (WasAddedToManager())
        RefreshSlots();
}

void TMenuChooseProfile::OnActivated()
{
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    // The slots are filled first: a profile made while the list lay under the
    // creation dialog is in no slot yet, and the current profile is looked
    // for among what the list will show.
    RefreshSlots();
    // The slot showing the current profile becomes the selection. When no slot shows it, the
    // previous selection stays.
    if (const auto current = profiles ? profiles->GetCurrentProfile() : nullptr) {
        for (const auto& slot : mSlots) {
            if (slot->mInfo && slot->mInfo->GetProfileId() == current->GetId()) {
                mSelectedSlot = slot;
                break;
            }
        }
    }
    // Refreshed a second time because RefreshSlots reads the selection at its start; this makes
    // the check boxes and the Delete, Select and Back buttons match the new selection.
    RefreshSlots();
    if (!context)
        return;
    const std::weak_ptr<TMenuChooseProfile> weak = mSelf;
    // Both run from the next update, never inside the screen's own activation.
    if (mCreateWhenActive) {
        // Cleared first so the creation dialog opens only once. Its callback marks the list, and
        // the activation after the dialog closes the list.
        mCreateWhenActive = false;
        context->Defer([weak] {
            const auto self = weak.lock();
            const auto manager = self ? self->GetMenuManager() : nullptr;
            if (manager)
                manager->ShowDialog(kMenuIdCreateProfile, [weak](const std::shared_ptr<TMenuBase>&) {
                    if (const auto list = weak.lock())
                        list->MarkForClose();
                });
        });
        // Returning here means one activation never starts both the creation dialog and the close.
        return;
    }
    if (mCloseWhenActive) {
        context->Defer([weak] {
            const auto self = weak.lock();
            const auto manager = self ? self->GetMenuManager() : nullptr;
            // Only while the list is still on top: a second request must not close what lies below.
            if (manager && manager->GetTopMenu() == self)
                manager->ChangeMenu(TMenuManager::kIdBack);
        });
        return;
    }
    mCloseWhenActive = false;
}

void TMenuChooseProfile::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    TMenuBase::CollectResourceGroups(groups, atlasGroups);
    // Each group is added to both the ordinary and the atlas list.
    for (const char* group : {"Menu", "MainMenuBackground"}) {
        groups.push_back(group);
        atlasGroups.push_back(group);
    }
}

void TMenuChooseProfile::BuildSlots()
{
    mSlots.clear();
    // There is no fixed count: slots run from 0 up to the first index whose button or clip the
    // layout lacks.
    for (int index = 0;; ++index) {
        const std::string number = std::to_string(index);
        auto button = FindButton("SelectSlot" + number + "Button");
        auto clip = FindLayoutClip(*this, "List.Slot" + number);
        if (!button || !clip)
            return;
        auto slot = std::make_shared<TProfileSlot>();
        slot->mSlotButton = std::move(button);
        slot->mSlotClip = std::move(clip);
        mSlots.push_back(std::move(slot));
    }
}

void TMenuChooseProfile::RefreshSlots()
{
    // Slot i shows profile index i, so deleting a profile moves every later one up a slot. Once an
    // index has no profile, all later slots stay hidden.
    const SlotPtr old = mSelectedSlot;
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    int shown = 0;
    for (const auto& slot : mSlots) {
        slot->mInfo = profiles ? profiles->GetProfileInfo(shown) : nullptr;
        if (!slot->mInfo) {
            slot->mSlotClip->Show(false);
            slot->mSlotButton->Uncheck();
            continue;
        }
        slot->mSlotClip->Show(true);
        // A kept career whose stored name is its id (or empty) shows no name
        // until its player gives one; its ward, shift and points tell it.
        const std::wstring playerName = slot->mInfo->GetName();
        if (const auto name = slot->mSlotClip->FindChild("ProfileName"))
            Vela::SetClipTextWithShadowsW(name, TProfileManager::IsPlayerName(playerName) ? playerName : L"");
        SetChildText(slot->mSlotClip, "TimeStamp", CreationDate(slot->mInfo->GetCreationTime()));
        const int level = slot->mInfo->GetCurrentLevel();
        const int stage = slot->mInfo->GetCurrentStage();
        // A negative level blanks both the ward and the shift; a negative stage blanks only the
        // shift.
        SetChildText(slot->mSlotClip, "Level", level < 0 ? std::wstring() : WardText(level));
        SetChildText(slot->mSlotClip, "Stage", level < 0 || stage < 0 ? std::wstring() : ShiftText(level, stage));
        SetChildText(slot->mSlotClip, "Points",
                     StringOf("HUD_POINTS") + L": " + std::to_wstring(slot->mInfo->GetPointCount()));
        // Only the selected slot's check box is left checked, so the slots act as a single choice.
        if (slot == old) {
            slot->mSlotButton->Check();
            mSelectedSlot = slot;
        } else {
            slot->mSlotButton->Uncheck();
        }
        ++shown;
    }
    // Seven shown profiles keep Create on; eight turn it off.
    if (mCreateButton)
        mCreateButton->SetEnabled(shown < kMaxShownProfiles);
    // Delete, Select and Back are enabled only while a slot is selected.
    for (const auto& button : {mDeleteButton, mSelectButton, mBackButton}) {
        if (button)
            button->SetEnabled(old != nullptr);
    }
}

void TMenuChooseProfile::OnButtonSelect(const ButtonPtr& button)
{
    // Reset first, so a button that belongs to no slot leaves nothing selected.
    mSelectedSlot = nullptr;
    for (const auto& slot : mSlots) {
        if (slot->mSlotButton == button)
            mSelectedSlot = slot;
    }
    RefreshSlots();
}

std::wstring TMenuChooseProfile::SelectedProfileId() const
{
    // Empty with no selection or when the selected slot holds no profile; callers pass that empty
    // id on.
    return mSelectedSlot && mSelectedSlot->mInfo ? mSelectedSlot->mInfo->GetProfileId() : std::wstring();
}

void TMenuChooseProfile::OnButtonClick(const ButtonPtr& button)
{
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    if (!profiles || !button)
        return;
    const std::weak_ptr<TMenuChooseProfile> weak = mSelf;
    if (button == mCreateButton) {
        // The list stays open under the dialog. A creation only marks it, and OnActivated closes
        // it once it is on top again.
        auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(OpenDialog(*this, kMenuIdCreateProfile));
        if (dialog)
            dialog->SetOnCreated([weak] {
                if (const auto list = weak.lock())
                    list->MarkForClose();
            });
        context->ReportEvent("PROFILE", "action=create");
        return;
    }
    if (button == mDeleteButton) {
        // Deletion waits for Yes. Because the list is held weakly, a list that is gone before the
        // answer deletes nothing.
        auto confirm = std::dynamic_pointer_cast<TMenuConfirmDialog>(OpenDialog(*this, kMenuIdConfirmDialog));
        if (confirm)
            confirm->SetOnYes([weak] {
                if (const auto list = weak.lock())
                    list->DeleteSelectedProfile();
            });
        context->ReportEvent("PROFILE", "action=delete");
        return;
    }
    if (button == mSelectButton) {
        profiles->SelectProfile(SelectedProfileId());
        CloseTopMenu(*this);
        context->ReportEvent("PROFILE", "action=select");
        return;
    }
    if (button == mBackButton) {
        // Back chooses nothing: the profile current at the opening stays so
        // without being chosen again (a nameless career is not asked again).
        const std::wstring id = mProfileIdAtOpen.empty() ? SelectedProfileId() : mProfileIdAtOpen;
        const auto current = profiles->GetCurrentProfile();
        if (!current || current->GetId() != id)
            profiles->SelectProfile(id);
    }
}

void TMenuChooseProfile::DeleteSelectedProfile()
{
    const auto context = TMenuContext::For(*this);
    const auto profiles = context ? context->GetProfileManager() : nullptr;
    if (!profiles)
        return;
    const std::wstring id = SelectedProfileId();
    if (id.empty())
        return;
    // Deletion acts on the current profile, so the chosen one is made current first.
    profiles->SelectProfile(id);
    // Forgotten once deleted, so Back cannot select a profile that no longer exists.
    if (id == mProfileIdAtOpen)
        mProfileIdAtOpen.clear();
    profiles->DeleteCurrentProfile();
    // The slots are refilled first, so the first filled slot holds a remaining profile; that slot
    // becomes both the selection and the current profile.
    RefreshSlots();
    mSelectedSlot = nullptr;
    for (const auto& slot : mSlots) {
        if (slot->mInfo) {
            mSelectedSlot = slot;
            profiles->SelectProfile(slot->mInfo->GetProfileId());
            break;
        }
    }
}
