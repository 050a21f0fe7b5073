// The tutorial of a screen: a sequence of steps, each a child clip of the
// screen's "Tutorial" clip, shown one at a time while the player is expected
// to do one thing. A step ends when the player presses the shared Next button,
// when its automatic delay runs out, or when the game reports the step's
// action done (Finish, then Advance). The shared Skip button ends the whole
// tutorial.
//
// A step clip describes itself through children: "Next" (where the Next
// button goes), "AutoNext" whose first child is named by the delay in seconds
// ("2.5"), and "Action" whose first child is named by the action the step
// waits for. A clip with none of these is not a step; neither is one outside
// the scene's layer mask.
//
// Before the first step the current player profile decides: the player is
// asked once, through the skip-tutorial dialog, whether to play tutorials,
// and a stored "skip" answer skips them. Without a profile the tutorial plays.
//
// Life: the screen or world that creates the controller owns it. Button
// handlers hold it weakly; an automatic advance is bound to the controller
// weakly and to the step it was scheduled for, so it does nothing once that
// step has ended another way or the controller is gone.
#pragma once

#include "Scene/Clip.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGame;
class TGameProfile;
class TMenuBase;

namespace Vela {
class TButton;
}

class TTutorial {
public:
    using Callback = std::function<void()>;

    struct TStep {
        std::string mName;
        std::string mAction;
        Vela::Clip::ClipPtr mClip;
        Vela::Clip::ClipPtr mNextClip;
        // Seconds; below zero for a step without automatic advance.
        float mAutoNext = -1.0f;
    };
    using StepPtr = std::shared_ptr<TStep>;

    // Empty when the screen has no usable tutorial. An empty screen means the
    // game's owner screen; an empty clip means that screen's "_root.Tutorial".
    static std::shared_ptr<TTutorial> Create(const std::shared_ptr<IGame>& game, const std::string& id,
                                             const std::shared_ptr<TMenuBase>& screen = nullptr,
                                             const Vela::Clip::ClipPtr& tutorialClip = nullptr);

    TTutorial() = default;
    virtual ~TTutorial() = default;
    TTutorial(const TTutorial&) = delete;
    TTutorial& operator=(const TTutorial&) = delete;

    virtual bool Load(const std::shared_ptr<TTutorial>& self, const std::shared_ptr<IGame>& game,
                      const std::string& id, const std::shared_ptr<TMenuBase>& screen,
                      const Vela::Clip::ClipPtr& tutorialClip);

    // Starts the tutorial (first call) or shows the next step; the callback
    // runs when that step is finished.
    void Advance(Callback callback);
    // Hides the steps and buttons and runs the shown step's callback once.
    void Finish();
    void NextStep(Callback callback);
    void Skip();

    bool IsStepActive() const;
    bool IsCurrentStepHidden() const;
    // The shown step's action; empty while the step is hidden or none is shown.
    std::string GetCurrentAction() const;
    std::shared_ptr<IGame> GetGame() const { return mGame.lock(); }

    int GetIndex() const { return mIndex; }
    const std::vector<StepPtr>& GetSteps() const { return mSteps; }
    const std::string& GetId() const { return mId; }

protected:
    // The player's profile, reached through the screen's application; empty without one.
    virtual std::shared_ptr<TGameProfile> GetCurrentProfile() const;

private:
    bool IsSkippedInProfile(const TGameProfile& profile) const;
    bool IsAskedInProfile(const TGameProfile& profile) const;
    // Opens the skip-tutorial dialog, which runs Advance(callback) again once
    // answered; false when the dialog cannot be opened.
    bool AskWhetherToPlay(const Callback& callback);
    void ShowCurrentStep();
    void OnNextClicked();
    void OnAutoNext(int index, unsigned serial);
    // Reads a child of the tutorial clip; empty when it is not a step.
    static StepPtr ReadStep(const Vela::Clip::ClipPtr& clip);

    std::weak_ptr<TTutorial> mSelf;
    std::weak_ptr<IGame> mGame;
    std::weak_ptr<TMenuBase> mScreen;
    Vela::Clip::ClipPtr mTutorialClip;
    std::string mId;
    std::vector<StepPtr> mSteps;
    int mIndex = -1;
    std::shared_ptr<Vela::TButton> mSkipButton;
    std::shared_ptr<Vela::TButton> mNextButton;
    Callback mStepCallback;
    // Counts the steps shown, so a pending automatic advance knows whether its step is still the one shown.
    unsigned mShowSerial = 0;
};
