// Asks for the name of a new player profile in a text box laid over the
// layout's "EditButton". The name is checked on every change: letters and
// digits the font can draw, at most the game's name length, trimmed, not
// empty and not the name of a stored profile. Create makes the profile,
// selects it and closes; in mandatory mode (the first profile) Cancel is off
// and the difficulty question follows. In naming mode (a kept career whose
// stored name is empty or its id) Create gives the current profile the name
// and saves it, and Cancel leaves the profile as it is: nameless, never named
// after its id.
#pragma once

#include "Engine/TMenuBase.h"
#include "Widgets/EditListener.h"

#include <functional>

namespace Vela {
class EditWidget;
class Font;
} // namespace Vela

class TMenuCreateProfileDialog : public TMenuBase, public Vela::EditListener {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    ~TMenuCreateProfileDialog() override;

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void RemovedFromManager(Vela::WidgetManager* manager) override;
    void GotFocus() override;
    void OnButtonClick(const ButtonPtr& button) override;

    virtual void SetMandatory();
    void SetNamingCurrentProfile() { mNamingCurrent = true; }
    bool IsNamingCurrentProfile() const { return mNamingCurrent; }
    void SetOnCreated(std::function<void()> onCreated) { mOnCreated = std::move(onCreated); }
    bool IsMandatory() const { return mMandatory; }
    const std::shared_ptr<Vela::EditWidget>& GetEdit() const { return mEdit; }

    // Text box events.
    void EditWidgetText(int id, const std::wstring& text) override;
    bool AllowChar(int id, wchar_t character) override;
    bool AllowText(int id, const std::wstring& text, bool& accept) override;

private:
    bool IsNameTaken(const std::wstring& name);
    void ShowNameHint(bool warning);
    void CreateProfile(const std::wstring& name);

    std::shared_ptr<Vela::EditWidget> mEdit;
    // The text box's font, kept to test which characters it can draw.
    Vela::Font* mFont = nullptr;
    ButtonPtr mCreateButton;
    ButtonPtr mCancelButton;
    std::function<void()> mOnCreated;
    bool mMandatory = false;
    bool mNamingCurrent = false;
};
