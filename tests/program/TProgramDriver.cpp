/*
 * Runs a list of scripted steps against the live program, one look per drawn frame. Look records
 * the top screen and the start-up time, and plays at most one queued input event per frame. After
 * that it answers the tutorial question, or tests the current step's condition. When the condition
 * holds, it advances and runs the step's action; when TStepLimit reports the wait past its limit,
 * it fails. The input helpers map game coordinates to window pixels and mostly queue injected
 * events instead of sending them at once. StartReplayableShift seeds the random generators and
 * moves frame timing onto the driver's pacer. Say writes the transcript, and Fail ends the run.
 */
#include "TProgramDriver.h"

#include "Engine/TMenuBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Base/Math/Random.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "App/WinMainLoop.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Platform/Clock.h"
#include "Platform/TestInput.h"
#include "Renderer/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <iostream>
#include <thread>

namespace {

constexpr char kMainMenu[] = "ID_MAIN";
constexpr char kLoadingScreen[] = "ID_LOADING";
// Virtual time added per frame under vertical sync before a replayable shift starts.
constexpr std::uint32_t kFrameMs = 16;

Platform::HWND MainWindow()
{
    // Null when the main loop is not a WinMainLoop.
    const auto loop = std::dynamic_pointer_cast<Vela::WinMainLoop>(Vela::System::GetMainLoop());
    return loop ? loop->GetWindow() : nullptr;
}

} // namespace

TProgramDriver::TProgramDriver(std::chrono::steady_clock::time_point processStart)
    : mProcessStart(processStart)
{
}

void TProgramDriver::OnFrame(TDriverApplication& application)
{
    // Stored again each frame; until the first frame every menu query answers "(none)", false or
    // null.
    mApplication = &application;
    Look();
    // With vertical sync the loop does not sleep, and only sleeping moves the
    // virtual clock: then the driver moves it, at the point of the frame where
    // the loop would sleep (after the draw). In a replayable shift it sleeps
    // on the grid the loop's own pacer keeps without vertical sync, so that
    // the shift sees the same time steps with every renderer; before one,
    // each frame lasts 16 ms.
    const auto renderer = Vela::System::GetRendererShared();
    // Without a renderer or without vertical sync the driver leaves the clock alone.
    if (!renderer || !renderer->GetVSync())
        return;
    if (mPacing)
        mPacer.Pace();
    else
        Platform::AdvanceVirtualClock(kFrameMs);
}

void TProgramDriver::Look()
{
    NoteScreens();
    // A negative mStartupMs means not yet measured. It is set once, on the first frame the main
    // menu is in the stack with no loading screen.
    if (mStartupMs < 0 && IsInStack(kMainMenu) && !IsInStack(kLoadingScreen)) {
        mStartupMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           mProcessStart)
                         .count();
    }
    // One queued event per frame and nothing else that frame: a click spans three frames and a
    // drag five, and no step is tested until the queue is empty.
    if (!mPendingInput.empty()) {
        mPendingInput.front()();
        mPendingInput.pop_front();
        return;
    }
    // After a failure or the last step, only queued input still plays.
    if (mFailed || Finished())
        return;
    if (AnswerTutorialQuestionIfShown())
        return;
    TStep& step = mSteps[mNextStep];
    // Each step's limit starts on its first frame, because the counter is zero after every
    // advance.
    if (mFramesInStep == 0)
        mStepLimit.Start(std::chrono::steady_clock::now());
    ++mFramesInStep;
    // The counter and index move on before the action runs, so input the action queues plays from
    // the next frame and the next step's limit starts fresh.
    if (step.mCondition(*this)) {
        Say("step: " + step.mWaitFor);
        mFramesInStep = 0;
        ++mNextStep;
        if (step.mAction)
            step.mAction(*this);
        return;
    }
    // Whether the loading screen is up is passed on; frames under it do not count towards the
    // step's frame limit, and the screen has a wall-clock limit of its own.
    const std::string timedOut = mStepLimit.Wait(std::chrono::steady_clock::now(), IsInStack(kLoadingScreen),
                                                 step.mFrameLimit, step.mWaitsOnAnotherThread);
    if (!timedOut.empty()) {
        Fail(timedOut + " waiting for: " + step.mWaitFor);
        return;
    }
    // The virtual clock runs a frame in no real time; another thread needs
    // some, so a wait on one lasts at least a millisecond per frame.
    if (step.mWaitsOnAnotherThread || mStepLimit.Loading())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool TProgramDriver::AnswerTutorialQuestionIfShown()
{
    // The counter resets whenever the dialog is not on top, so each showing earns its own answer.
    if (mTutorialAnswer.empty() || !IsTopMenu("ID_SKIP_TUTORIAL_DIALOG")) {
        mTutorialQuestionFrames = 0;
        return false;
    }
    // A few frames of the dialog first, as a player reads it; one answer each time it comes up.
    constexpr int kQuestionFrames = 3;
    // Only the third consecutive frame clicks. The click's input then plays, and a dialog still on
    // top afterwards counts four and is not clicked again.
    if (++mTutorialQuestionFrames != kQuestionFrames)
        return false;
    Say("tutorial question answered: " + mTutorialAnswer);
    ClickButton(mTutorialAnswer);
    return true;
}

std::string TProgramDriver::CurrentWait() const
{
    return Finished() ? std::string("(script done)") : mSteps[mNextStep].mWaitFor;
}

bool TProgramDriver::SawMenu(const std::string& name) const
{
    return std::find(mSeenMenus.begin(), mSeenMenus.end(), name) != mSeenMenus.end();
}

std::shared_ptr<TMenuBase> TProgramDriver::TopMenu() const
{
    const auto manager = mApplication ? mApplication->GetMenuManager() : nullptr;
    return manager ? manager->GetTopMenu() : nullptr;
}

std::string TProgramDriver::TopMenuName() const
{
    const auto manager = mApplication ? mApplication->GetMenuManager() : nullptr;
    // Falls back to "(none)" with no manager or an empty stack, and to the numeric id when the
    // menu has no info.
    if (!manager || manager->GetStack().empty())
        return "(none)";
    const TMenuInfo* info = manager->FindMenuById(manager->GetStack().back().mId);
    return info ? info->mName : std::to_string(manager->GetStack().back().mId);
}

bool TProgramDriver::IsTopMenu(const std::string& name) const
{
    const auto top = TopMenu();
    // A screen whose layout is still loading is not yet the top menu.
    return top && top->IsLayoutLoaded() && TopMenuName() == name;
}

bool TProgramDriver::IsInStack(const std::string& name) const
{
    const auto manager = mApplication ? mApplication->GetMenuManager() : nullptr;
    if (!manager)
        return false;
    const TMenuInfo* info = manager->FindMenuByName(name);
    if (!info)
        return false;
    const auto& stack = manager->GetStack();
    return std::any_of(stack.begin(), stack.end(), [&](const TMenuManager::TStackEntry& entry) {
        // True for any stack entry of that id, not just the top, once its layout is loaded.
        return entry.mId == info->mId && entry.mMenu && entry.mMenu->IsLayoutLoaded();
    });
}

std::shared_ptr<Vela::TButton> TProgramDriver::FindButton(const std::string& name) const
{
    const auto top = TopMenu();
    return top ? top->FindButton(name) : nullptr;
}

std::string TProgramDriver::ClipText(const std::string& path) const
{
    const auto top = TopMenu();
    if (!top || !top->GetScene() || !top->GetScene()->GetRoot())
        return {};
    const auto clip = top->GetScene()->GetRoot()->FindChild(path);
    const auto text = clip ? Vela::GetTextRenderable(clip) : nullptr;
    // Empty when there is no top scene, no such clip, or no text on it.
    return text ? Vela::WideToUtf8(text->GetText()) : std::string();
}

bool TProgramDriver::ClipShown(const std::string& path) const
{
    const auto top = TopMenu();
    if (!top || !top->GetScene() || !top->GetScene()->GetRoot())
        return false;
    const auto clip = top->GetScene()->GetRoot()->FindChild(path);
    return clip && clip->IsVisible();
}

void TProgramDriver::ClickButton(const std::string& name)
{
    int x = 0;
    int y = 0;
    // A missing button, or one without a widget, fails the run instead of queuing a click.
    if (!ButtonCentre(FindButton(name), x, y)) {
        Fail("no button \"" + name + "\" on " + TopMenuName());
        return;
    }
    Say("click " + name + " at " + std::to_string(x) + "," + std::to_string(y));
    const Platform::HWND window = MainWindow();
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, x, y); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, true, x, y); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, false, x, y); });
}

void TProgramDriver::PressKey(int virtualKey)
{
    Say("press key " + std::to_string(virtualKey));
    // Key strokes, text and close requests are injected at once, not queued, so they reach the
    // program before any input still waiting in the queue.
    Platform::InjectKeyStroke(MainWindow(), virtualKey, "");
}

void TProgramDriver::MovePointer(int gameX, int gameY)
{
    int x = 0;
    int y = 0;
    GameToWindow(gameX, gameY, x, y);
    Say("move the pointer to " + std::to_string(x) + "," + std::to_string(y));
    const Platform::HWND window = MainWindow();
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, x, y); });
}

void TProgramDriver::DragPointer(int fromX, int fromY, int toX, int toY)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    GameToWindow(fromX, fromY, x0, y0);
    GameToWindow(toX, toY, x1, y1);
    Say("drag from " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
        std::to_string(y1));
    const Platform::HWND window = MainWindow();
    // The hover comes first: the ward takes only the patient under the pointer.
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, x0, y0); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, true, x0, y0); });
    // The midpoint move gives the drag a path: from (100,200) to (300,400) it passes (200,300).
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, (x0 + x1) / 2, (y0 + y1) / 2); });
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, x1, y1); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, false, x1, y1); });
}

void TProgramDriver::PressPointer(int gameX, int gameY)
{
    int x = 0;
    int y = 0;
    GameToWindow(gameX, gameY, x, y);
    Say("press at " + std::to_string(x) + "," + std::to_string(y));
    const Platform::HWND window = MainWindow();
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, x, y); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, true, x, y); });
}

void TProgramDriver::ReleasePointer(int gameX, int gameY)
{
    int x = 0;
    int y = 0;
    GameToWindow(gameX, gameY, x, y);
    const Platform::HWND window = MainWindow();
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, false, x, y); });
}

void TProgramDriver::DragSlider(const std::string& name, float value, float trackPixels)
{
    const auto button = FindButton(name);
    int x = 0;
    int y = 0;
    if (!ButtonCentre(button, x, y)) {
        Fail("no slider \"" + name + "\" on " + TopMenuName());
        return;
    }
    // The horizontal offset from the knob's centre: moving from 0.25 to 0.75 on a 200-pixel track
    // is 100 pixels to the right, with y unchanged.
    const float distance = (value - button->GetSlideValue()) * trackPixels;
    int targetX = 0;
    int targetY = 0;
    const auto widget = button->GetWidget();
    const Vela::WidgetPoint position = widget->GetAbsolutePos();
    const Vela::WidgetRect rect = widget->GetRect();
    GameToWindow(position.x + rect.width / 2 + static_cast<int>(std::lround(distance)), position.y + rect.height / 2,
                 targetX, targetY);
    Say("drag " + name + " from " + std::to_string(x) + " to " + std::to_string(targetX));
    const Platform::HWND window = MainWindow();
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, x, y); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, true, x, y); });
    // One move: the null renderer's knob is one pixel large, and a pointer
    // that slips off it mid-drag ends the slide.
    mPendingInput.push_back([=] { Platform::InjectMouseMove(window, targetX, targetY); });
    mPendingInput.push_back([=] { Platform::InjectMouseButton(window, 1, false, targetX, targetY); });
}

void TProgramDriver::TypeText(const std::string& utf8)
{
    Say("type \"" + utf8 + "\"");
    Platform::InjectText(MainWindow(), utf8);
}

void TProgramDriver::CloseWindow()
{
    Say("close the window");
    Platform::InjectCloseRequest(MainWindow());
}

void TProgramDriver::StartReplayableShift(std::uint32_t seed)
{
    // Each generator gets the same seed, and both the loop's pacer and the driver's are restarted,
    // so the shift's random draws and time steps repeat from here.
    Vela::SeedRand15(seed);
    Vela::SeedRandom(seed);
    Vela::SeedFastRandom(seed);
    if (const auto loop = std::dynamic_pointer_cast<Vela::WinMainLoop>(Vela::System::GetMainLoop()))
        loop->RestartPacing();
    mPacer.Restart();
    mPacing = true;
}

void TProgramDriver::Say(const std::string& line) const
{
    // CORVELLE_DRIVER_TIMES=1 puts the real time since the process started
    // before each line: a time line of the start-up.
    static const bool timed = std::getenv("CORVELLE_DRIVER_TIMES") != nullptr;
    if (timed)
        std::cout << "[" << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  mProcessStart)
                                .count()
                  << " ms] ";
    std::cout << line << std::endl;
}

void TProgramDriver::Fail(const std::string& reason)
{
    Say("FAILED: " + reason + "; top menu: " + TopMenuName());
    mFailed = true;
    // mFailed stops all further steps, and the program is asked to quit at once.
    if (mApplication)
        mApplication->RequestQuitNow();
}

bool TProgramDriver::ButtonCentre(const std::shared_ptr<Vela::TButton>& button, int& x, int& y) const
{
    if (!button || !button->GetWidget())
        return false;
    const auto& widget = button->GetWidget();
    const Vela::WidgetPoint position = widget->GetAbsolutePos();
    const Vela::WidgetRect rect = widget->GetRect();
    GameToWindow(position.x + rect.width / 2, position.y + rect.height / 2, x, y);
    return true;
}

void TProgramDriver::GameToWindow(int gameX, int gameY, int& x, int& y) const
{
    const auto zoom = Vela::System::GetZoomManager();
    if (!zoom) {
        x = gameX;
        y = gameY;
        return;
    }
    // The inverse of the letterbox fit the frame is drawn with. The program
    // truncates the pointer's game position, so the window pixel chosen is the
    // first one inside the game pixel: even a one-pixel button of the null
    // renderer is hit at any scale of at least 1.
    const Vela::ZoomRect view = zoom->GetVisibleViewRect();
    const Vela::ZoomRect screen = zoom->GetScreenArea();
    // A view of zero width or height falls back to a scale of 1. With screen.x 64, view.x 0 and a
    // scale of 1.5, game x 11 maps to 64 + 16.5 = 80.5, rounded up to 81.
    const double scaleX = view.width > 0.0 ? screen.width / view.width : 1.0;
    const double scaleY = view.height > 0.0 ? screen.height / view.height : 1.0;
    x = static_cast<int>(std::ceil(screen.x + (gameX - view.x) * scaleX));
    y = static_cast<int>(std::ceil(screen.y + (gameY - view.y) * scaleY));
}

void TProgramDriver::NoteScreens()
{
    NoteScreen(TopMenuName());
}

void TProgramDriver::NoteScreen(const std::string& name)
{
    // Only a change of top screen prints a line, so a screen that stays up for many frames prints
    // once.
    if (name == mShownTop)
        return;
    mShownTop = name;
    Say("screen: " + name);
    // Names are kept once each, in the order first seen, for SawMenu.
    if (!SawMenu(name))
        mSeenMenus.push_back(name);
}
