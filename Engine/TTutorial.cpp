/*
 * Runs a step-by-step tutorial whose steps are child clips of a screen's tutorial clip, showing
 * one step at a time together with shared Next and Skip buttons. Load reads and hides the steps
 * and wires the buttons through weak pointers. Advance either starts the tutorial (asking the
 * player first when the profile says so) or moves one step on. ShowCurrentStep displays a step,
 * places the Next button and schedules any automatic advance, while Finish hides the steps and
 * fires the stored callback. mIndex is -1 before the start and equals the step count once the
 * tutorial is done or skipped. mShowSerial keeps stale timers from advancing.
 */
#include "Engine/TTutorial.h"

#include "Base/Log.h"
#include "Engine/GameplayLog.h"
#include "Engine/IGame.h"
#include "Engine/ITutorialQuestion.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TGameBase.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Scene/CommandManager.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonController.h"
#include "Widgets/TButtonEx.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

using Vela::Clip;

namespace {

// These are looked up by name in the screen's button controller.
const char* const kNextButtonName = "TutorialNextButton";
const char* const kSkipButtonName = "TutorialSkipButton";

// The name of the first child of `parent`'s child `name`; false when either is missing.
bool ReadMarker(const Clip::ClipPtr& parent, const char* name, std::string& value)
{
    // A marker keeps its value as the name of its first child: an "AutoNext" child whose first
    // child is named "2.5" yields "2.5".
    const auto marker = parent->FindChild(name);
    const auto first = marker ? marker->GetChildAt(0) : nullptr;
    if (!first)
        return false;
    value = first->GetName();
    return true;
}

void ShowButton(const std::shared_ptr<Vela::TButton>& button, bool visible)
{
    if (button)
        button->SetVisible(visible);
}

void BringButtonToFront(const std::shared_ptr<Vela::TButton>& button)
{
    // Raises the widget to the top of its parent's children so it draws above the step clips.
    const auto& widget = button ? button->GetWidget() : nullptr;
    if (widget && widget->GetParent())
        widget->GetParent()->BringToFront(widget.get());
}

} // namespace

std::shared_ptr<TTutorial> TTutorial::Create(const std::shared_ptr<IGame>& game, const std::string& id,
                                             const std::shared_ptr<TMenuBase>& screen,
                                             const Clip::ClipPtr& tutorialClip)
{
    // The object is made shared first because Load hands its own pointer to the click handlers; a
    // failed Load yields null.
    auto tutorial = std::make_shared<TTutorial>();
    if (!tutorial->Load(tutorial, game, id, screen, tutorialClip))
        return nullptr;
    return tutorial;
}

TTutorial::StepPtr TTutorial::ReadStep(const Clip::ClipPtr& clip)
{
    auto step = std::make_shared<TStep>();
    step->mName = clip->GetName();
    step->mClip = clip;
    // The "Next" child marks the spot where the Next button is placed for this step.
    step->mNextClip = clip->FindChild("Next");
    std::string delay;
    if (ReadMarker(clip, "AutoNext", delay)) {
        // A delay that is not a plain decimal number is a data error: the step
        // keeps its other ways to end.
        char* end = nullptr;
        errno = 0;
        // Only a whole, finite number is accepted: "2.5" gives 2.5, while "2.5s" stops at 's' and
        // is rejected.
        const float seconds = std::strtof(delay.c_str(), &end);
        if (delay.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds))
            LOG_ERROR("tutorial step '%s' has an automatic delay '%s' that is not a number", step->mName.c_str(),
                      delay.c_str());
        else
            step->mAutoNext = seconds;
    }
    ReadMarker(clip, "Action", step->mAction);
    // A step needs some way to end, whether an action, an automatic delay or a Next marker; a
    // child with none of these is not a step.
    if (step->mAction.empty() && step->mAutoNext < 0.0f && !step->mNextClip)
        return nullptr;
    return step;
}

bool TTutorial::Load(const std::shared_ptr<TTutorial>& self, const std::shared_ptr<IGame>& game,
                     const std::string& id, const std::shared_ptr<TMenuBase>& screen,
                     const Clip::ClipPtr& tutorialClip)
{
    mSelf = self;
    mGame = game;
    mId = id;
    // An explicitly passed screen wins; otherwise the game's owner screen is used.
    std::shared_ptr<TMenuBase> owner = screen;
    if (!owner && game)
        owner = game->GetOwnerScreen();
    if (!owner) {
        LOG_ERROR("tutorial '%s' has no screen", id.c_str());
        return false;
    }
    mScreen = owner;
    const auto& scene = owner->GetScene();
    const auto& buttons = owner->GetButtonController();
    mNextButton = buttons ? buttons->GetButton(kNextButtonName) : nullptr;
    mSkipButton = buttons ? buttons->GetButton(kSkipButtonName) : nullptr;
    // Without a controller the screen's tutorial buttons would stand there
    // doing nothing when pressed: a screen without a working tutorial hides them.
    const auto refuse = [this] {
        ShowButton(mNextButton, false);
        ShowButton(mSkipButton, false);
        return false;
    };
    mTutorialClip = tutorialClip;
    if (!mTutorialClip && scene && scene->GetRoot())
        mTutorialClip = scene->GetRoot()->FindChild("Tutorial");
    // Many screens and stages have no tutorial: that is no error.
    if (!mTutorialClip)
        return refuse();
    // Without a scene every group passes. A tutorial clip in group 0x2 under a mask of 0x1 is
    // treated as absent, and no log is written.
    const std::uint32_t layerMask = scene ? scene->GetLayerMask() : 0xFFFFFFFFu;
    if ((mTutorialClip->GetGroup() & layerMask) == 0)
        return refuse();

    if (!mNextButton || !mSkipButton) {
        LOG_ERROR("tutorial clip '%s' has no '%s'", mTutorialClip->GetFullPath().c_str(),
                  mNextButton ? kSkipButtonName : kNextButtonName);
        return refuse();
    }
    // The buttons belong to the screen, which may outlive this controller.
    const std::weak_ptr<TTutorial> weak = self;
    // A click that arrives after the controller is gone does nothing.
    if (const auto& widget = mNextButton->GetWidget())
        widget->SetClickHandler([weak] {
            if (const auto tutorial = weak.lock())
                tutorial->OnNextClicked();
        });
    if (const auto& widget = mSkipButton->GetWidget())
        widget->SetClickHandler([weak] {
            if (const auto tutorial = weak.lock())
                tutorial->Skip();
        });
    mNextButton->SetVisible(false);
    mSkipButton->SetVisible(false);

    mSteps.clear();
    // Children outside the layer mask are ignored, and children that are not steps are left as
    // they are; only steps are hidden.
    for (const auto& child : mTutorialClip->GetChildren()) {
        if ((child->GetGroup() & layerMask) == 0)
            continue;
        if (const auto step = ReadStep(child)) {
            child->Show(false);
            mSteps.push_back(step);
        }
    }
    if (mSteps.empty()) {
        LOG_ERROR("tutorial clip '%s' has no steps", mTutorialClip->GetFullPath().c_str());
        return refuse();
    }
    // -1 marks "not started", which Advance uses to decide between starting and moving on.
    mIndex = -1;
    const auto profile = GetCurrentProfile();
    // A tutorial the profile has already skipped is pushed straight to the done state, and Load
    // still succeeds.
    if (profile && !id.empty() && profile->IsTutorialSkipped(id))
        Skip();
    return true;
}

std::shared_ptr<TGameProfile> TTutorial::GetCurrentProfile() const
{
    const auto screen = mScreen.lock();
    const auto application = screen ? screen->GetApplication() : nullptr;
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    return profiles ? profiles->GetCurrentProfile() : nullptr;
}

bool TTutorial::IsSkippedInProfile(const TGameProfile& profile) const
{
    // An empty id stands for the profile's setting that covers all tutorials.
    return mId.empty() ? profile.IsAllTutorialsSkipped() : profile.IsTutorialSkipped(mId);
}

bool TTutorial::IsAskedInProfile(const TGameProfile& profile) const
{
    return mId.empty() ? profile.IsAllTutorialsAsked() : profile.IsTutorialAsked(mId);
}

bool TTutorial::AskWhetherToPlay(const Callback& callback)
{
    const auto screen = mScreen.lock();
    const auto menus = screen ? screen->GetMenuManager() : nullptr;
    const auto self = mSelf.lock();
    if (!menus || !self) {
        LOG_ERROR("tutorial '%s' cannot ask whether to play: no menu manager", mId.c_str());
        return false;
    }
    bool asked = false;
    // asked is set only when the opened dialog is a tutorial question; otherwise false is returned
    // and Advance plays the tutorial.
    menus->ShowDialog(kMenuIdSkipTutorialDialog, [&](const std::shared_ptr<TMenuBase>& dialog) {
        const auto question = std::dynamic_pointer_cast<ITutorialQuestion>(dialog);
        if (!question)
            return;
        if (mId.empty())
            question->SetAllTutorials(self);
        else
            question->SetTutorial(mId, self);
        // The dialog keeps the controller alive until it has been answered.
        question->SetCallback([self, callback] { self->Advance(callback); });
        asked = true;
    });
    if (!asked)
        LOG_ERROR("tutorial '%s' cannot ask whether to play: the skip-tutorial dialog did not open", mId.c_str());
    return asked;
}

void TTutorial::Advance(Callback callback)
{
    // Moves one step on, clamped at the count: with 3 steps, index 2 becomes 3 (done), and 3 stays
    // at 3.
    if (mIndex >= 0) {
        mIndex = std::min(mIndex + 1, static_cast<int>(mSteps.size()));
    } else {
        if (const auto profile = GetCurrentProfile()) {
            const bool skipped = IsSkippedInProfile(*profile);
            // Without the dialog the player cannot answer: the tutorial then plays.
            if (!skipped && !IsAskedInProfile(*profile) && AskWhetherToPlay(callback))
                return;
            if (skipped) {
                Skip();
                return;
            }
        }
        // This is reached when there is no profile or the player is neither skipping nor being
        // asked.
        mIndex = 0;
    }
    // The callback is stored only after the step is shown, so the next Finish runs the callback
    // passed in here.
    mStepCallback = nullptr;
    ShowCurrentStep();
    mStepCallback = std::move(callback);
}

void TTutorial::ShowCurrentStep()
{
    // The serial rises on every showing, even one that shows nothing, so timers from earlier
    // showings fail the check in OnAutoNext.
    ++mShowSerial;
    const bool active = IsStepActive();
    // step is null before the start and after the last step.
    const StepPtr step = active ? mSteps[static_cast<std::size_t>(mIndex)] : nullptr;
    if (step)
        step->mClip->Show(true);

    const auto nextButtonClip = mNextButton ? mNextButton->GetClip() : nullptr;
    // The Next button goes to the world position of the step's "Next" marker.
    if (step && step->mNextClip && nextButtonClip) {
        mNextButton->SetVisible(true);
        const auto position = step->mNextClip->GetWorldPosition();
        nextButtonClip->SetWorldPosition(position.x, position.y);
        BringButtonToFront(mNextButton);
    } else {
        ShowButton(mNextButton, false);
    }

    const auto game = GetGame();
    const auto commands = game ? game->GetCommandManager() : nullptr;
    // A timer is scheduled only for a delay above zero, and only when the game has a command
    // manager; it carries the index and serial of this showing.
    if (step && step->mAutoNext > 0.0f && commands) {
        const std::weak_ptr<TTutorial> weak = mSelf;
        const int index = mIndex;
        const unsigned serial = mShowSerial;
        commands->AddCommand(
            [weak, index, serial] {
                if (const auto tutorial = weak.lock())
                    tutorial->OnAutoNext(index, serial);
            },
            0.0f, step->mAutoNext);
    }

    BringButtonToFront(mSkipButton);
    // The Skip button stays visible for as long as any step index is current.
    ShowButton(mSkipButton, active);
}

void TTutorial::OnAutoNext(int index, unsigned serial)
{
    // Only for the very showing of the step it was scheduled for, and only
    // while that step is still on screen.
    if (index != mIndex || serial != mShowSerial || !IsStepActive() || IsCurrentStepHidden())
        return;
    NextStep(nullptr);
}

void TTutorial::OnNextClicked()
{
    // Clicks are ignored while no step is current or while the current step's clip has been
    // hidden.
    if (IsStepActive() && !IsCurrentStepHidden())
        NextStep(nullptr);
}

void TTutorial::Finish()
{
    // Every step clip is hidden, not only the current one.
    for (const auto& step : mSteps)
        step->mClip->Show(false);
    ShowButton(mNextButton, false);
    ShowButton(mSkipButton, false);
    // The stored callback is cleared before it runs, so a new step that the callback starts keeps
    // its own callback.
    const Callback callback = std::move(mStepCallback);
    mStepCallback = nullptr;
    if (callback)
        callback();
}

void TTutorial::NextStep(Callback callback)
{
    // The current step's callback fires first, and only then does the tutorial move on to the next
    // step.
    Finish();
    Advance(std::move(callback));
}

void TTutorial::Skip()
{
    // A step that is already hidden is not finished again, and its callback does not fire.
    if (IsStepActive() && !IsCurrentStepHidden())
        Finish();
    // Setting the count marks the tutorial as done; a later Advance keeps it there.
    mIndex = static_cast<int>(mSteps.size());
    GameplayLog("\tTUTORIAL SKIPPED!");
}

bool TTutorial::IsStepActive() const { return mIndex >= 0 && mIndex < static_cast<int>(mSteps.size()); }

bool TTutorial::IsCurrentStepHidden() const
{
    return IsStepActive() && !mSteps[static_cast<std::size_t>(mIndex)]->mClip->IsVisible();
}

std::string TTutorial::GetCurrentAction() const
{
    // No step on screen means no action is awaited.
    if (!IsStepActive() || IsCurrentStepHidden())
        return std::string();
    return mSteps[static_cast<std::size_t>(mIndex)]->mAction;
}
