// The profile list: one slot per stored profile (name, creation date, the
// ward and shift reached as the level map names them, points; no name for a
// kept career that has none a player gave, whose player is asked for one once
// it is chosen, see TMenuMain), in which the
// player selects, creates (through the creation dialog) and deletes (after a
// confirmation) profiles. Slots are the layout's
// "SelectSlot<i>Button" check boxes with their "List.Slot<i>" clips. Opened
// with no stored profile, it opens the creation dialog itself and closes once
// that dialog is gone.
#pragma once

#include "Engine/TMenuBase.h"
#include "Scene/Clip.h"

#include <vector>

class TProfileInfo;

class TMenuChooseProfile : public TMenuBase {
public:
    struct TProfileSlot {
        std::shared_ptr<TProfileInfo> mInfo;
        ButtonPtr mSlotButton;
        Vela::Clip::ClipPtr mSlotClip;
    };
    using SlotPtr = std::shared_ptr<TProfileSlot>;

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void SetDisabled(bool disabled) override;
    // Each time the list becomes the top screen: the screen list's last step.
    void OnActivated() override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnButtonSelect(const ButtonPtr& button) override;

    const std::vector<SlotPtr>& GetSlots() const { return mSlots; }
    const SlotPtr& GetSelectedSlot() const { return mSelectedSlot; }

private:
    void BuildSlots();
    void RefreshSlots();
    void DeleteSelectedProfile();
    void MarkForClose() { mCloseWhenActive = true; }
    std::wstring SelectedProfileId() const;

    std::weak_ptr<TMenuChooseProfile> mSelf;
    std::vector<SlotPtr> mSlots;
    SlotPtr mSelectedSlot;
    std::wstring mProfileIdAtOpen;
    ButtonPtr mCreateButton;
    ButtonPtr mDeleteButton;
    ButtonPtr mSelectButton;
    ButtonPtr mBackButton;
    bool mCloseWhenActive = false;
    bool mCreateWhenActive = false;
};
