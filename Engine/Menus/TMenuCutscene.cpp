/*
 * Plays a cutscene file slide by slide. OnInit loads the scene, counts the children of its
 * "Slides" clip and calls GoToSlide(0). GoToSlide shows one slide, plays that slide's first
 * timeline and hooks the timeline's "finish" label to OnSlideFinished, which moves to the next
 * slide, or calls Finish after the last one. Button clicks and keys reach the same methods, and
 * JumpToLabel can wind the shown timeline forward to a label without leaving the slide.
 * mSlideEndWaiting postpones a slide end while one of this menu's buttons is captured, and UpdateF
 * replays it after the release.
 */
#include "Engine/Menus/TMenuCutscene.h"

#include "Base/Log.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Engine/Menus/TMenuContext.h"
#include "Scene/Scene.h"
#include "Scene/SoundXAudio.h"
#include "Scene/TimeAnimation.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonController.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"

#include <cstdio>

namespace {

// Key codes checked by OnKeyDown: Space steps forward and Escape leaves.
constexpr int kCutsceneSpaceKey = 32;
constexpr int kCutsceneEscapeKey = 27;
// Timeline labels: "finish" ends a slide, and "next" is the stop that a JumpButton winds to.
const char kFinishLabel[] = "finish";
const char kNextLabel[] = "next";

// Stops the clip's content when it is an XAudio sound; a null clip or any other content is passed
// over.
void StopSoundOf(const Vela::Clip::ClipPtr& clip)
{
    if (const auto sound = clip ? std::dynamic_pointer_cast<Vela::TSoundXAudio>(clip->GetContent()) : nullptr)
        sound->Stop();
}

// The sounds of the target's children, and of the children's children where
// a child holds no sound itself.
void StopTargetSounds(const Vela::Clip::ClipPtr& target)
{
    if (!target)
        return;
    for (const auto& child : target->GetChildren()) {
        if (!child)
            continue;
        // A child that is a sound itself is stopped and its own children are not searched. Only
        // children without sound content have their children stopped, so the search goes two
        // levels deep and no further.
        if (std::dynamic_pointer_cast<Vela::TSoundXAudio>(child->GetContent())) {
            StopSoundOf(child);
            continue;
        }
        for (const auto& grandchild : child->GetChildren())
            StopSoundOf(grandchild);
    }
}

} // namespace

std::shared_ptr<TMenuBase> TMenuCutscene::Create(const std::shared_ptr<TApplication>& application,
                                                 const std::string& layout)
{
    return CreateMenuOf<TMenuCutscene>(application, layout);
}

// Init sets mMode back to 0 but leaves mCutsceneFile alone, so SetCutscene must run after Init for
// the mode to hold.
void TMenuCutscene::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                         const std::string& layout, RecreateFunction recreate)
{
    TMenuBase::Init(self, application, layout, std::move(recreate));
    mMode = 0;
    mCurrentSlide = -1;
    mSlideCount = 0;
    mFinished = false;
    mSlideEndWaiting = false;
}

void TMenuCutscene::SetCutscene(const std::string& path, int mode)
{
    mCutsceneFile = path;
    mMode = mode;
}

// Each name goes to both lists. kModeOpening adds the intro groups, kModeClosing adds the outro
// group, and any other mode adds only "Cutscene", so mMode has to be set before resources are
// collected.
void TMenuCutscene::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    TMenuBase::CollectResourceGroups(groups, atlasGroups);
    NameList names = {"Cutscene"};
    if (mMode == kModeOpening)
        names.insert(names.end(), {"CutsceneIntro", "CutsceneIntroHQ", "MainMenuBackgroundForCutscene"});
    else if (mMode == kModeClosing)
        names.push_back("CutsceneOutro");
    for (const auto& name : names) {
        groups.push_back(name);
        atlasGroups.push_back(name);
    }
}

void TMenuCutscene::OnInit()
{
    TMenuBase::OnInit();
    const auto context = TMenuContext::For(*this);
    if (context) {
        // Music and the shown flag are set before any load check, so they hold even when the
        // cutscene is left at once below.
        context->SelectMusicSet("Cutscene");
        // Keeps the manager from starting this stage's cutscene again when
        // the game screen opens after it.
        context->SetCutsceneShown(true);
    }
    // Each failure path calls Finish, which marks the screen finished and asks the manager for the
    // next screen, so a broken file does not leave the player stuck on this screen.
    if (mCutsceneFile.empty()) {
        LOG_ERROR("The cutscene screen was opened without a cutscene file; going on to the next screen");
        Finish();
        return;
    }
    if (!mScene->Load(mCutsceneFile)) {
        LOG_ERROR("Cutscene '%s' could not be loaded (%s); going on to the next screen", mCutsceneFile.c_str(),
                  mScene->GetLastError().c_str());
        Finish();
        return;
    }
    // The button controller is pointed at the newly loaded scene before any slide is shown.
    if (mButtonController)
        mButtonController->SetScene(mScene);
    const auto slides = SlidesClip();
    // A missing "Slides" clip counts as zero slides.
    mSlideCount = slides ? static_cast<int>(slides->GetChildCount()) : 0;
    if (mSlideCount == 0) {
        LOG_ERROR("Cutscene '%s' has no slides under \"Slides\"; going on to the next screen", mCutsceneFile.c_str());
        Finish();
        return;
    }
    GoToSlide(0);
}

Vela::Clip::ClipPtr TMenuCutscene::SlidesClip() const
{
    return FindLayoutClip(*this, "Slides");
}

Vela::Clip::ClipPtr TMenuCutscene::SlideClip(int index) const
{
    const auto slides = SlidesClip();
    // Negative indices, including the -1 of "no slide", give an empty clip; an index past the end
    // is left to GetChildAt.
    return slides && index >= 0 ? slides->GetChildAt(index) : nullptr;
}

std::shared_ptr<Vela::TTimeAnimation> TMenuCutscene::FindTimeline(const Vela::Clip::ClipPtr& clip)
{
    if (!clip)
        return nullptr;
    // Depth first: the clip's own timeline wins over any timeline in its children, and an earlier
    // child wins over a later one.
    if (auto own = std::dynamic_pointer_cast<Vela::TTimeAnimation>(clip->GetContent()))
        return own;
    for (const auto& child : clip->GetChildren()) {
        if (auto found = FindTimeline(child))
            return found;
    }
    return nullptr;
}

void TMenuCutscene::AdvanceTimelines(const Vela::Clip::ClipPtr& clip, int frames)
{
    if (!clip)
        return;
    if (const auto timeline = std::dynamic_pointer_cast<Vela::TTimeAnimation>(clip->GetContent())) {
        // After each wind, the sounds under the timeline's target are stopped, so a stretch that
        // was skipped over is not heard.
        timeline->AdvanceFrames(frames);
        StopTargetSounds(timeline->GetTarget());
    }
    // A copy: winding runs frame commands, which may change the children.
    const Vela::Clip::ChildList children = clip->GetChildren();
    // The recursion reaches every clip below, so a subtree with several timelines winds all of
    // them by the same number of frames.
    for (const auto& child : children)
        AdvanceTimelines(child, frames);
}

void TMenuCutscene::UpdateF(float dt)
{
    TMenuBase::UpdateF(dt);
    // While a button is still captured, the postponed end keeps waiting.
    if (!mSlideEndWaiting || IsButtonHeld())
        return;
    mSlideEndWaiting = false;
    // The release clicked nothing that left or changed the slide.
    if (!mFinished)
        OnSlideFinished();
}

bool TMenuCutscene::IsButtonHeld() const
{
    // The pressed widget, whether or not the pointer is still over it; its
    // release ends the capture before it clicks.
    const Vela::Widget* captured = mManager ? mManager->GetCaptured() : nullptr;
    if (!captured)
        return false;
    // Only a capture by this menu's own buttons counts; a widget captured elsewhere gives false.
    for (const auto& button : GetButtons()) {
        if (button->GetWidget().get() == captured)
            return true;
    }
    return false;
}

void TMenuCutscene::GoToSlide(int index)
{
    // A pending slide end belongs to the slide being left, so any change of slide drops it.
    mSlideEndWaiting = false;
    // An out-of-range index becomes -1. Every slide is then hidden, no timeline plays and
    // ShowButtons shows only Play. OnKeyDown relies on this to notice a step past the last slide.
    if (index < 0 || index >= mSlideCount)
        index = -1;
    if (const auto slides = SlidesClip()) {
        // The slide left behind is wound to its end, so that what its timeline
        // would still have set (positions, texts) is in place and its sounds
        // stop. The first slide is never wound.
        if (index > mCurrentSlide && mCurrentSlide > 0) {
            const auto old = SlideClip(mCurrentSlide);
            if (const auto timeline = FindTimeline(old)) {
                // The finish callback is cleared first, so winding past the label cannot call
                // OnSlideFinished and move the slides a second time.
                timeline->SetNamedFrameCallback(kFinishLabel, {});
                // Frames from the current frame up to the first "finish" label: with the label at
                // 120 and the frame at 45, the slide is wound 75 frames.
                const int frames = timeline->GetNamedFrame(kFinishLabel, 0) - timeline->GetFrame();
                AdvanceTimelines(old, frames);
                timeline->Stop();
            }
        }
        const int count = static_cast<int>(slides->GetChildCount());
        // Every slide is shown or hidden and has its timeline stopped, so only the target slide is
        // visible and no other slide's timeline keeps running.
        for (int i = 0; i < count; ++i) {
            const auto slide = slides->GetChildAt(i);
            if (!slide)
                continue;
            slide->Show(i == index);
            if (const auto timeline = FindTimeline(slide))
                timeline->Stop();
        }
    }
    // mCurrentSlide changes only after the old slide is wound, because SlideClip(mCurrentSlide)
    // above still has to find that slide.
    mCurrentSlide = index;
    ShowButtons();
    const auto timeline = FindTimeline(SlideClip(index));
    if (!timeline)
        return;
    // Starts from the beginning even for a slide already seen, for example after PreviousButton.
    timeline->PlayFromStart();
    // The scene may outlive this screen in other hands; the label then does nothing.
    const std::weak_ptr<Vela::WidgetContainer> self = GetSelfPointer();
    // The self pointer is a widget container, so the callback casts it back to TMenuCutscene
    // before calling OnSlideFinished.
    timeline->SetNamedFrameCallback(kFinishLabel, [self] {
        if (const auto player = std::dynamic_pointer_cast<TMenuCutscene>(self.lock()))
            player->OnSlideFinished();
    });
}

void TMenuCutscene::ShowButtons()
{
    // Example with three slides. On slide 0, Next and Skip show. On slide 1, Previous joins them.
    // On slide 2, Next and Skip hide, Previous stays and Play shows. With no slide (-1) only Play
    // shows, and Continue never shows.
    const bool valid = mCurrentSlide >= 0 && mSlideCount > 0;
    const bool last = mCurrentSlide + 1 == mSlideCount;
    const struct {
        const char* name;
        bool shown;
    } rows[] = {
        {"NextButton", valid && mCurrentSlide + 1 < mSlideCount},
        {"PreviousButton", valid && mCurrentSlide >= 1},
        {"SkipButton", valid && mCurrentSlide + 1 < mSlideCount},
        {"PlayButton", !valid || last},
        {"ContinueButton", false},
    };
    for (const auto& row : rows) {
        // Buttons that the layout lacks are skipped.
        if (const auto button = FindButton(row.name))
            button->SetVisible(row.shown);
    }
}

void TMenuCutscene::OnSlideFinished()
{
    // A held button postpones the end to UpdateF, so the click made on release still acts on the
    // slide it was pressed on.
    if (IsButtonHeld()) {
        mSlideEndWaiting = true;
        return;
    }
    // After the last slide the screen is left, instead of stepping to index -1.
    if (mCurrentSlide == mSlideCount - 1) {
        Finish();
        return;
    }
    GoToSlide(mCurrentSlide + 1);
}

bool TMenuCutscene::IsCareerEnd() const
{
    if (mMode != kModeClosing)
        return false;
    // The ward has already moved the application on to the stage after the
    // one just played (and stays on the last stage at the career's end), so
    // the stage this cutscene closes is told by its own file.
    char lastPath[128];
    // The path is rebuilt from kClosingPathFormat with kLastLevel and kLastStage and compared as
    // an exact string, so the file must be named exactly as the format builds it.
    std::snprintf(lastPath, sizeof lastPath, kClosingPathFormat, kLastLevel, kLastStage);
    return mCutsceneFile == lastPath;
}

void TMenuCutscene::Finish()
{
    if (mFinished)
        return;
    // The flag is set before the manager check, so even a failed hand-over is not tried again, and
    // OnButtonClick ignores later clicks.
    mFinished = true;
    const auto manager = GetMenuManager();
    if (!manager) {
        LOG_ERROR("cutscene '%s' is on no menu stack and cannot lead on", mCutsceneFile.c_str());
        return;
    }
    const auto context = TMenuContext::For(*this);
    // Computed before ChangeMenu: the credits open only after the last stage's closing cutscene
    // and only when there is a current game profile.
    const bool credits = IsCareerEnd() && CurrentGameProfile(context.get());
    manager->ChangeMenu(TMenuManager::kIdNext);
    // The credits open as a dialog over the next screen, so ChangeMenu has to come first.
    if (credits)
        manager->ShowDialog(kMenuIdCredits);
}

void TMenuCutscene::OnKeyDown(int key)
{
    if (key == kCutsceneEscapeKey) {
        Finish();
        return;
    }
    if (key != kCutsceneSpaceKey)
        return;
    // Space steps forward without winding and without checking for a held button. Past the last
    // slide GoToSlide sets -1, which is then taken as the end.
    GoToSlide(mCurrentSlide + 1);
    if (mCurrentSlide == -1)
        Finish();
}

TMenuCutscene::EJump TMenuCutscene::JumpToLabel(const std::string& label, bool windChildren)
{
    const auto timeline = FindTimeline(SlideClip(mCurrentSlide));
    if (!timeline)
        return EJump::kNothingAhead;
    // The frame, label count and slide are read before the jump and compared afterwards, to tell a
    // plain wind from a move made by the label's callback.
    const int from = timeline->GetFrame();
    const int count = timeline->GetNamedFrameCount(label);
    const int slide = mCurrentSlide;
    // The jump runs the label's command and callback at once: a "finish"
    // callback may already have moved to the next slide or left.
    const int occurrence = timeline->GotoNamedFrame(label);
    // The frame of the occurrence jumped to: from frame 30 with "next" at 90, the slide is wound
    // 60 frames.
    const int to = timeline->GetNamedFrame(label, occurrence);
    const bool movedOn = mFinished || mCurrentSlide != slide;
    // Any -1 means there is no such label or occurrence; to <= from means the label is not ahead.
    if (count == -1 || occurrence == -1 || to == -1 || to <= from) {
        // A timeline already past "finish" jumps back to it and moves on
        // through the callback; that step must not be taken a second time.
        return movedOn ? EJump::kMovedOn : EJump::kNothingAhead;
    }
    const auto target = timeline->GetTarget();
    // NextButton winds the target itself and everything below it. A JumpButton winds only the
    // target's children, so the target's own content is left out of the wind.
    if (!windChildren) {
        AdvanceTimelines(target, to - from);
        return EJump::kWound;
    }
    // A timeline without a target winds nothing, yet still reports kWound.
    if (target) {
        const Vela::Clip::ChildList children = target->GetChildren();
        for (const auto& child : children)
            AdvanceTimelines(child, to - from);
    }
    return EJump::kWound;
}

// Sends a "CUTSCENE" event whose value is "action=" plus the given word; nothing is sent without a
// context.
void TMenuCutscene::Report(const char* action) const
{
    if (const auto context = TMenuContext::For(*this))
        context->ReportEvent("CUTSCENE", std::string("action=") + action);
}

void TMenuCutscene::OnButtonClick(const ButtonPtr& button)
{
    // Clicks after Finish are ignored, including a release that arrives after the screen was left.
    if (mFinished)
        return;
    const std::string& name = button->GetName();
    // Any name that contains "JumpButton" matches, so a slide may hold several jump buttons.
    if (name.find("JumpButton") != std::string::npos) {
        const EJump jump = JumpToLabel(kNextLabel, true);
        // A wind keeps the player on the slide and sends no report.
        if (jump == EJump::kWound)
            return;
        // kMovedOn skips both branches and only reports, because the label's callback has already
        // changed the slide or left the screen.
        if (jump == EJump::kNothingAhead && mCurrentSlide == mSlideCount - 1)
            Finish();
        else if (jump == EJump::kNothingAhead)
            GoToSlide(mCurrentSlide + 1);
        Report("forward");
    } else if (name == "NextButton") {
        // Next jumps to "finish" and winds the slide there; with no "finish" ahead, it steps to
        // the next slide itself.
        const EJump jump = JumpToLabel(kFinishLabel, false);
        if (jump == EJump::kWound)
            return;
        // ShowButtons hides Next on the last slide, so this step does not come from there through
        // the layout's own button.
        if (jump == EJump::kNothingAhead)
            GoToSlide(mCurrentSlide + 1);
        Report("forward");
    } else if (name == "PreviousButton") {
        // Previous on slide 0 gives -1, which hides every slide; ShowButtons keeps Previous hidden
        // on slide 0.
        GoToSlide(mCurrentSlide - 1);
        Report("rewind");
    } else if (name == "PlayButton" || name == "SkipButton") {
        // Play and Skip both leave at once and report "skip".
        Finish();
        Report("skip");
    } else if (name == "ContinueButton") {
        Finish();
        Report("done");
    }
}
