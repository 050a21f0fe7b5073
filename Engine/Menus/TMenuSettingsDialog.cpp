#include "Engine/Menus/TMenuSettingsDialog.h"

#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuConfirmDialog.h"
#include "Engine/Menus/TMenuContext.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Scene/ClipHelpers.h"
#include "Widgets/TButton.h"

#include <cstdio>
#include <initializer_list>

namespace {

void SetEnabled(std::initializer_list<TMenuBase::ButtonPtr> buttons, bool enabled)
{
    for (const auto& button : buttons) {
        if (button)
            button->SetEnabled(enabled);
    }
}

void SetChecked(const TMenuBase::ButtonPtr& box, bool checked)
{
    if (!box)
        return;
    if (checked)
        box->Check();
    else
        box->Uncheck();
}

bool IsNamed(const TMenuBase::ButtonPtr& button, const char* name)
{
    return button && button->GetName() == name;
}

void SaveProfile(TMenuContext& context)
{
    if (const auto profiles = context.GetProfileManager())
        profiles->Save();
}

} // namespace

std::shared_ptr<TMenuBase> TMenuSettingsDialog::Create(const std::shared_ptr<TApplication>& application,
                                                       const std::string& layout)
{
    return CreateMenuOf<TMenuSettingsDialog>(application, layout);
}

TMenuSettingsDialog::~TMenuSettingsDialog()
{
    const auto context = TMenuContext::For(*this);
    if (context && !context->IsInSession())
        SaveProfile(*context);
}

void TMenuSettingsDialog::OnInit()
{
    TMenuBase::OnInit();
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    const auto profile = CurrentGameProfile(context.get());
    mMusicVolume = FindButton("MusicVolumeButton");
    mSoundVolume = FindButton("SoundVolumeButton");
    mFullscreen = FindButton("FullscreenButton");
    mCustomCursors = FindButton("UseGameCursorsButton");
    mDifficulty = FindButton("DifficultyButton");
    mTutorial = FindButton("TutorialButton");
    mFullscreenLabel = FindButton("FullscreenLabelButton");
    mCustomCursorsLabel = FindButton("UseGameCursorsLabelButton");
    mDifficultyLabel = FindButton("DifficultyLabelButton");
    mTutorialLabel = FindButton("TutorialLabelButton");

    mMusicVolumeAtOpen = context->GetMusicVolume();
    mSfxVolumeAtOpen = context->GetSfxVolume();
    mCustomCursorsAtOpen = context->AreCustomCursorsActive();
    mFullscreenAtOpen = context->IsFullscreen();
    mExpertAtOpen = context->IsExpertMode();
    mTutorialsSkippedAtOpen = profile && profile->IsAllTutorialsSkipped();

    for (const auto& [slider, value] : {std::make_pair(mMusicVolume, mMusicVolumeAtOpen),
                                        std::make_pair(mSoundVolume, mSfxVolumeAtOpen)}) {
        if (!slider)
            continue;
        slider->SetSlideValue(value);
        ShowSliderValue(slider, value);
    }
    SetChecked(mCustomCursors, mCustomCursorsAtOpen);
    SetChecked(mFullscreen, mFullscreenAtOpen);
    SetChecked(mDifficulty, mExpertAtOpen);
    SetChecked(mTutorial, !mTutorialsSkippedAtOpen);
    if (context->IsInSession())
        SetEnabled({mDifficulty, mDifficultyLabel}, false);
    if (!context->IsWindowedModeAvailable()) {
        SetEnabled({mFullscreen, mFullscreenLabel}, false);
        if (const auto warning = FindLayoutClip(*this, "Fullscreen.Warning"))
            warning->Show(true);
    }
    if (!context->HasMouse()) {
        for (const auto& button : {mCustomCursorsLabel, mCustomCursors}) {
            if (button)
                button->SetVisible(false);
        }
    }
    if (const auto reset = FindButton("ResetProfileButton")) {
        const auto profiles = context->GetProfileManager();
        const int kind = profiles ? profiles->GetProfileKind() : 0;
        reset->SetVisible(kind == 1 || kind == 2);
    }
}

void TMenuSettingsDialog::ShowSliderValue(const ButtonPtr& slider, float value)
{
    if (!slider)
        return;
    const int percent = static_cast<int>(static_cast<double>(value) * 100.0 + 0.5);
    const std::string text = std::to_string(percent) + "%";
    const auto clip = slider->GetClip();
    const auto parent = clip ? clip->GetParent() : nullptr;
    const auto holder = parent ? parent->GetParent() : nullptr;
    if (!holder)
        return;
    for (const char* name : {"Text", "TextShadow"}) {
        if (const auto caption = holder->FindChild(name))
            Vela::SetClipTextWithShadowsUtf8(caption, text);
    }
}

void TMenuSettingsDialog::OnSliderChange(const ButtonPtr& button)
{
    const auto context = TMenuContext::For(*this);
    if (context && button == mMusicVolume && mMusicVolume)
        context->SetMusicVolume(button->GetSlideValue());
    ShowSliderValue(button, button->GetSlideValue());
}

void TMenuSettingsDialog::OnSliderRelease(const ButtonPtr& button)
{
    const auto context = TMenuContext::For(*this);
    if (!context || !button)
        return;
    if (button == mMusicVolume)
        context->SetMusicVolume(button->GetSlideValue());
    if (button == mSoundVolume) {
        context->SetSfxVolume(button->GetSlideValue());
        context->PlaySound("SND_COMMON_MENUCLICK");
    }
}

void TMenuSettingsDialog::OnButtonSelect(const ButtonPtr& button)
{
    const auto context = TMenuContext::For(*this);
    if (!context || !button)
        return;
    const bool checked = button->IsChecked();
    if (button == mCustomCursors)
        context->SetCustomCursorsEnabled(checked);
    if (button == mFullscreen)
        context->SetFullscreenRequested(checked);
    if (button == mDifficulty)
        context->SetExpertMode(checked);
    if (button == mTutorial) {
        if (const auto profile = CurrentGameProfile(context.get()))
            profile->SetAllTutorialFlags(!checked, profile->IsAllTutorialsAsked());
    }
}

void TMenuSettingsDialog::OnButtonClick(const ButtonPtr& button)
{
    if (IsNamed(button, "YesButton")) {
        Accept();
        return;
    }
    if (IsNamed(button, "NoButton") || IsNamed(button, "CreditsButton")) {
        Cancel();
        return;
    }
    const auto context = TMenuContext::For(*this);
    if (!context)
        return;
    if (IsNamed(button, "FeedbackButton")) {
        context->OpenLink(context->GetText("QZW_URL_SUPPORT"));
        return;
    }
    if (IsNamed(button, "TellAFriendButton")) {
        context->OpenMailDraft(context->GetText("TELLAFRIEND_SUBJECT"), context->GetText("TELLAFRIEND_TEXT"));
        return;
    }
    if (IsNamed(button, "ResetProfileButton")) {
        // The confirmation holds this dialog until it is answered or gone.
        const auto manager = GetMenuManager();
        auto self = manager ? std::dynamic_pointer_cast<TMenuSettingsDialog>(manager->GetTopMenu()) : nullptr;
        auto confirm = std::dynamic_pointer_cast<TMenuConfirmDialog>(
            OpenDialog(*this, kMenuIdConfirmResetProfileDialog));
        if (confirm && self)
            confirm->SetOnYes([self] { self->ResetProfile(); });
    }
}

void TMenuSettingsDialog::OnKeyDown(int key)
{
    const auto manager = GetMenuManager();
    if (!manager || !manager->IsEscapeKeyEnabled())
        return;
    if (key == 13)
        Accept();
    if (key == 27)
        Cancel();
}

bool TMenuSettingsDialog::Changed(const ButtonPtr& box, bool atOpening)
{
    return box && box->IsChecked() != atOpening;
}

void TMenuSettingsDialog::Accept()
{
    const auto context = TMenuContext::For(*this);
    if (context) {
        const auto profile = CurrentGameProfile(context.get());
        if (profile && Changed(mTutorial, !mTutorialsSkippedAtOpen))
            profile->SetAllTutorialFlags(!mTutorial->IsChecked(), true);
        SaveProfile(*context);
        ReportChanges(*context);
    }
    CloseTopMenu(*this);
}

void TMenuSettingsDialog::ReportChanges(TMenuContext& context)
{
    char text[64];
    const auto reportVolume = [&](const char* name, float now, float atOpen) {
        if (now == atOpen)
            return;
        std::snprintf(text, sizeof text, "name=%s;value=%.2f", name, static_cast<double>(now));
        context.ReportEvent("SETTING_DIALOG", text);
    };
    const auto reportBox = [&](const char* name, bool changed, int value) {
        if (!changed)
            return;
        std::snprintf(text, sizeof text, "name=%s;value=%d", name, value);
        context.ReportEvent("SETTING_DIALOG", text);
    };
    reportVolume("Music Volume", context.GetMusicVolume(), mMusicVolumeAtOpen);
    reportVolume("Sound Volume", context.GetSfxVolume(), mSfxVolumeAtOpen);
    reportBox("Show Custom Cursor", Changed(mCustomCursors, mCustomCursorsAtOpen),
              mCustomCursors && mCustomCursors->IsChecked());
    reportBox("Fullscreen Mode", Changed(mFullscreen, mFullscreenAtOpen), mFullscreen && mFullscreen->IsChecked());
    reportBox("Expert Mode", Changed(mDifficulty, mExpertAtOpen), mDifficulty && mDifficulty->IsChecked());
    if (CurrentGameProfile(&context))
        reportBox("Skip Tutorial", Changed(mTutorial, !mTutorialsSkippedAtOpen), mTutorial && !mTutorial->IsChecked());
}

void TMenuSettingsDialog::Cancel()
{
    const auto context = TMenuContext::For(*this);
    if (context) {
        context->SetMusicVolume(mMusicVolumeAtOpen);
        context->SetSfxVolume(mSfxVolumeAtOpen);
        if (Changed(mCustomCursors, mCustomCursorsAtOpen))
            context->SetCustomCursorsEnabled(mCustomCursorsAtOpen);
        if (Changed(mFullscreen, mFullscreenAtOpen))
            context->SetFullscreenRequested(mFullscreenAtOpen);
        if (Changed(mDifficulty, mExpertAtOpen))
            context->SetExpertMode(mExpertAtOpen);
        const auto profile = CurrentGameProfile(context.get());
        if (profile && Changed(mTutorial, !mTutorialsSkippedAtOpen))
            profile->SetAllTutorialFlags(mTutorialsSkippedAtOpen, profile->IsAllTutorialsAsked());
    }
    CloseTopMenu(*this);
}

void TMenuSettingsDialog::ResetProfile()
{
    const auto context = TMenuContext::For(*this);
    if (const auto profile = CurrentGameProfile(context.get()))
        profile->Reset();
}
