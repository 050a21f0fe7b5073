// The story cutscene between stages. A cutscene file is a scene whose root
// clip "Slides" holds one child clip per slide; each slide plays the first
// timeline of its subtree and the player moves on when that timeline reaches
// its "finish" label. Buttons of the file step forward ("NextButton", any
// "...JumpButton..." to the slide's next "next" label), back
// ("PreviousButton") and out ("SkipButton", "PlayButton", "ContinueButton");
// Space steps forward and Escape leaves, whatever the Escape switch says.
// A slide that reaches its end while one of the buttons is held moves on only
// after the release, and only when the click did not lead elsewhere: the
// click belongs to the slide the player pressed on (Skip is gone from the
// last slide, and Next stands where Play does).
//
// The file comes after creation through SetCutscene, before the first
// attachment: mode 1 before a stage, mode 2 after one. Leaving opens the
// application's next screen, and after the closing cutscene of the career's
// last stage the credits over it. A file that cannot be loaded, or one
// without slides, is logged and left at once, so the game goes on.
#pragma once

#include "Engine/TCutscenePlayer.h"
#include "Engine/TMenuBase.h"
#include "Scene/Clip.h"

namespace Vela {
class TTimeAnimation;
}

class TMenuCutscene : public TMenuBase, public TCutscenePlayer {
public:
    // The career's last stage, whose closing cutscene leads to the credits.
    static constexpr int kLastLevel = 4;
    static constexpr int kLastStage = 9;

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void UpdateF(float dt) override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    void SetCutscene(const std::string& path, int mode) override;

    // Shows slide `index` (any index outside the slides shows none) and plays its timeline.
    void GoToSlide(int index);
    // The "finish" label of the shown slide was reached.
    void OnSlideFinished();
    // Leaves for the next screen; only the first call does anything.
    void Finish();

    int GetCurrentSlide() const { return mCurrentSlide; }
    int GetSlideCount() const { return mSlideCount; }
    int GetMode() const { return mMode; }
    const std::string& GetCutsceneFile() const { return mCutsceneFile; }
    bool IsFinished() const { return mFinished; }

    // The first timeline of the clip's subtree: the clip's own content first,
    // then its children in order, depth first; empty for an empty clip.
    static std::shared_ptr<Vela::TTimeAnimation> FindTimeline(const Vela::Clip::ClipPtr& clip);
    // Winds every timeline of the subtree `frames` frames on and stops the
    // sounds its target's children (and their children) hold.
    static void AdvanceTimelines(const Vela::Clip::ClipPtr& clip, int frames);

private:
    Vela::Clip::ClipPtr SlidesClip() const;
    Vela::Clip::ClipPtr SlideClip(int index) const;
    void ShowButtons();
    enum class EJump { kNothingAhead, kWound, kMovedOn };
    // Jumps the shown slide's timeline to its next `label` and winds it (or,
    // with windChildren, its target's children) there: kWound. kMovedOn when
    // the label's own callback moved to another slide instead; kNothingAhead
    // without a timeline or a label ahead.
    EJump JumpToLabel(const std::string& label, bool windChildren);
    void Report(const char* action) const;
    bool IsCareerEnd() const;
    bool IsButtonHeld() const;

    int mCurrentSlide = -1;
    int mSlideCount = 0;
    std::string mCutsceneFile;
    int mMode = 0;
    bool mFinished = false;
    // The shown slide reached its end while a button was held.
    bool mSlideEndWaiting = false;
};
