// Drives the real program through a script of steps, one look per drawn
// frame. A step waits until its condition holds on the program's real state
// (the menu manager's stack, the top menu's buttons, clip texts), then acts
// through the platform's input injection (clicks at a button's centre in
// window coordinates, typed text, slider drags). A step that waits longer
// than its limit (see TStepLimit: frames of the game, or wall-clock time
// for work in another thread) fails the run: the driver says what it waited
// for and which menu was on top, and asks the program to quit.
//
// The transcript (screens reached, texts seen, steps done) goes to standard
// output, one line each, so that the test reading it can follow the run.
#pragma once

#include "TDriverApplication.h"
#include "TStepLimit.h"

#include "Platform/FramePacer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMenuBase;

namespace Vela {
class TButton;
}

class TProgramDriver {
public:
    using Condition = std::function<bool(TProgramDriver&)>;
    using Action = std::function<void(TProgramDriver&)>;

    static constexpr int kStepFrameLimit = 600;

    struct TStep {
        std::string mWaitFor;
        Condition mCondition;
        Action mAction;
        // Frames of the game the step may wait; for a step that waits on
        // another thread, the least it may wait (it may also need frames).
        int mFrameLimit = kStepFrameLimit;
        // The step waits on another thread: it is bounded by wall-clock time,
        // and each frame of the wait lasts a real millisecond, for that thread.
        // A step that waits on the game alone runs at full speed.
        bool mWaitsOnAnotherThread = true;
    };

    explicit TProgramDriver(std::chrono::steady_clock::time_point processStart);

    void AddStep(TStep step) { mSteps.push_back(std::move(step)); }
    // From now on the skip-tutorial dialog is answered whenever it comes up,
    // whatever step the script is at, with this button ("YesButton" plays the
    // tips, "NoButton" skips them, both remembered by the profile); empty: the
    // script answers it itself. The scripted shifts answer "NoButton", so the
    // first stage plays as it does without a tutorial.
    void AnswerTutorialQuestion(const std::string& button) { mTutorialAnswer = button; }
    // The per-frame observer of the driver application.
    void OnFrame(TDriverApplication& application);

    bool Failed() const { return mFailed; }
    bool Finished() const { return mNextStep >= mSteps.size(); }
    std::string CurrentWait() const;
    // Wall-clock milliseconds from process start to the first drawn frame of
    // the main menu; negative when it was never drawn.
    long long StartupMilliseconds() const { return mStartupMs; }
    bool SawMenu(const std::string& name) const;

    // The real state, as the steps see it.
    TDriverApplication& Application() { return *mApplication; }
    std::shared_ptr<TMenuBase> TopMenu() const;
    std::string TopMenuName() const;
    bool IsTopMenu(const std::string& name) const;
    bool IsInStack(const std::string& name) const;
    std::shared_ptr<Vela::TButton> FindButton(const std::string& name) const;
    // The shown text of a clip of the top menu's scene (UTF-8); empty when absent.
    std::string ClipText(const std::string& path) const;
    // Whether a clip of the top menu's scene is there and shown.
    bool ClipShown(const std::string& path) const;
    int FramesInStep() const { return mFramesInStep; }

    // Input, through the same translation as real input.
    void ClickButton(const std::string& name);
    // Down and up of a key, handled in the next frame.
    void PressKey(int virtualKey);
    // Moves the pointer to a point of the game area, without a click.
    void MovePointer(int gameX, int gameY);
    // Drags a slider's knob so that its value becomes about `value`; the
    // knob's travel is `trackPixels` game pixels (the layout's min..max).
    void DragSlider(const std::string& name, float value, float trackPixels);
    // Presses the left button at one point of the game area, moves to
    // another over a few frames and lets go there.
    void DragPointer(int fromX, int fromY, int toX, int toY);
    // The pointer arrives at a point and presses the left button there, which
    // stays down until ReleasePointer: the steps between see the press held.
    void PressPointer(int gameX, int gameY);
    void ReleasePointer(int gameX, int gameY);
    bool HasPendingInput() const { return !mPendingInput.empty(); }
    void TypeText(const std::string& utf8);
    // The window's close box.
    void CloseWindow();
    // Makes a shift that starts now replay exactly on the virtual clock: the
    // generators it draws from are seeded, and the main loop's frame pacing
    // starts a new grid (see WinMainLoop::RestartPacing), because the menus
    // before a shift run as many frames as the loader takes in real time,
    // which would leave the shift at any point of the 16/17 ms cycle.
    void StartReplayableShift(std::uint32_t seed);
    void Say(const std::string& line) const;
    void Fail(const std::string& reason);
    // A screen entered, named by the menu manager as it happens.
    void NoteScreen(const std::string& name);

private:
    // The button's centre in window coordinates.
    bool ButtonCentre(const std::shared_ptr<Vela::TButton>& button, int& x, int& y) const;
    void GameToWindow(int gameX, int gameY, int& x, int& y) const;
    // One look at the program: the screens entered, the next input or step.
    void Look();
    void NoteScreens();
    // Answers the skip-tutorial dialog when asked to; true when it did so this frame.
    bool AnswerTutorialQuestionIfShown();

    std::chrono::steady_clock::time_point mProcessStart;
    TDriverApplication* mApplication = nullptr;
    std::vector<TStep> mSteps;
    // Input given one event per frame, as a hand would: the pointer arrives,
    // then presses, then releases.
    std::deque<std::function<void()>> mPendingInput;
    std::size_t mNextStep = 0;
    // Paces the frames of a replayable shift where the main loop does not
    // (vertical sync on); before one, such frames last 16 ms each.
    Platform::TFramePacer mPacer;
    bool mPacing = false;
    int mFramesInStep = 0;
    TStepLimit mStepLimit;
    bool mFailed = false;
    long long mStartupMs = -1;
    std::string mShownTop;
    std::string mTutorialAnswer;
    // Frames the skip-tutorial dialog has been on top.
    int mTutorialQuestionFrames = 0;
    std::vector<std::string> mSeenMenus;
};
