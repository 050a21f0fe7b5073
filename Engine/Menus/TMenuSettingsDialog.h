// The options dialog: volumes, custom cursors, full screen, expert mode and
// tutorials, edited live. Yes keeps them, saves the player's profile and
// reports what changed; No puts back the values found at opening. The
// volumes, cursors and screen mode are application settings that the
// application itself writes into the global profile.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuContext;

class TMenuSettingsDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    ~TMenuSettingsDialog() override;

    void OnInit() override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnButtonSelect(const ButtonPtr& button) override;
    void OnSliderChange(const ButtonPtr& button) override;
    void OnSliderRelease(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    // Writes the value as a whole percentage into the slider's caption.
    virtual void ShowSliderValue(const ButtonPtr& slider, float value);
    virtual void Accept();
    virtual void Cancel();
    virtual void ResetProfile();

private:
    // Whether the check box exists and differs from its state at opening.
    static bool Changed(const ButtonPtr& box, bool atOpening);
    void ReportChanges(TMenuContext& context);

    float mSfxVolumeAtOpen = 0.0f;
    float mMusicVolumeAtOpen = 0.0f;
    bool mFullscreenAtOpen = false;
    bool mCustomCursorsAtOpen = false;
    bool mExpertAtOpen = false;
    bool mTutorialsSkippedAtOpen = false;
    ButtonPtr mMusicVolume;
    ButtonPtr mSoundVolume;
    ButtonPtr mFullscreen;
    ButtonPtr mCustomCursors;
    ButtonPtr mDifficulty;
    ButtonPtr mTutorial;
    ButtonPtr mFullscreenLabel;
    ButtonPtr mCustomCursorsLabel;
    ButtonPtr mDifficultyLabel;
    ButtonPtr mTutorialLabel;
};
