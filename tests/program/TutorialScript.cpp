// The first stage's tutorial played by a new player through the real input.
//
// After the profile creation the first stage starts and the skip-tutorial
// dialog asks whether to show tips: Yes. Then each step of the tutorial is
// waited for by its name and answered the way its text asks: the Next button,
// a drag of the waiting patient (first into room 2, which the step refuses,
// then into room 1), clicks on the spots (once on a spot the step does not ask
// for, which is refused), the laundry bag taken to the laundry. An observer
// that looks at every frame notes each step as it shows and fails the run when
// the shift's clock moves while a step shows. After the last step the scripted
// player plays on for 45 seconds of game time; the pause menu leads to the
// main menu. A second start of the stage shows the tips again without asking
// (the profile keeps the answer), and the Skip button ends them.
#include "TutorialScript.h"

#include "DrawnFigure.h"
#include "TProgramDriver.h"
#include "TShiftPlayer.h"

#include "Engine/TTutorial.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Scene/Clip.h"
#include "World/TRequest.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A named namespace of its own: the driver is built as one unity source, where
// the other files' helpers of the same names would clash.
namespace TutorialRun {
namespace {

// Long enough for a paramedic to wheel a patient across the ward and for a
// cured patient to leave (at 16 ms of game time a frame).
constexpr int kTutorialStepFrames = 3000;
// Frames a step shows before the script answers it: its text and arrows are
// drawn, and the clock has had time to move if it were going to.
constexpr int kReadingFrames = 30;
constexpr float kPlayOnSeconds = 45.0f;

TInfirmaryImpl* WardOnTop(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

// The shown step's name; empty when none shows.
std::string ShownStep(const TInfirmaryImpl& world)
{
    const auto& tutorial = world.mTutorial;
    if (!tutorial || !tutorial->IsStepActive() || tutorial->IsCurrentStepHidden())
        return std::string();
    return tutorial->GetSteps()[static_cast<std::size_t>(tutorial->GetIndex())]->mName;
}

// What the observer has seen of the tutorial on the ward now on top.
struct TTutorialWatch {
    const TInfirmaryImpl* mWorld = nullptr;
    int mIndex = -1;
    int mFramesShown = 0;
    bool mClockSet = false;
    float mElapsedAtStart = 0.0f;
    float mTimeLeftAtStart = 0.0f;
    std::vector<std::string> mSeen;

    // One look per frame: notes a newly shown step, and fails the run when
    // the clock has moved while a step is active.
    void Observe(TProgramDriver& driver, const TInfirmaryImpl& world)
    {
        if (&world != mWorld) {
            *this = TTutorialWatch();
            mWorld = &world;
        }
        const auto& tutorial = world.mTutorial;
        if (!tutorial || !tutorial->IsStepActive())
            return;
        if (!mClockSet) {
            mClockSet = true;
            mElapsedAtStart = world.mElapsedTime;
            mTimeLeftAtStart = world.mTimeLeft;
        }
        if (world.mElapsedTime != mElapsedAtStart || world.mTimeLeft != mTimeLeftAtStart)
            driver.Fail("the clock moved while the tutorial's step " + std::to_string(tutorial->GetIndex()) +
                        " was active: elapsed " + std::to_string(world.mElapsedTime) + " s");
        if (tutorial->GetIndex() != mIndex) {
            mIndex = tutorial->GetIndex();
            mFramesShown = 0;
            const std::string name = tutorial->GetSteps()[static_cast<std::size_t>(mIndex)]->mName;
            mSeen.push_back(name);
            driver.Say("tutorial step " + std::to_string(mIndex) + " shown: " + name);
        }
        ++mFramesShown;
    }

    std::string SeenList() const
    {
        std::string list;
        for (const std::string& name : mSeen)
            list += (list.empty() ? "" : ",") + name;
        return list;
    }
};

// A point where the room takes a dropped patient.
bool FindRoomDropPoint(TInfirmaryRoom& room, int& x, int& y)
{
    const auto clip = room.GetClip();
    if (!clip)
        return false;
    const Vela::VelaVector2 at = clip->GetWorldPosition();
    for (int dy = -160; dy <= 160; dy += 8)
        for (int dx = -160; dx <= 160; dx += 8)
            if (room.HitTest(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy)) {
                x = static_cast<int>(at.x) + dx;
                y = static_cast<int>(at.y) + dy;
                return true;
            }
    return false;
}

// The patient waiting at the desk, without a room; null when none.
std::shared_ptr<TInfirmaryPatient> WaitingPatient(const TInfirmaryImpl& world)
{
    for (const auto& patient : world.mPatients)
        if (patient && patient->GetPatientState() == EPatientState::Reception && !patient->GetRoom() &&
            !patient->IsWalking())
            return patient;
    return nullptr;
}

// Drags the waiting patient into room `number`; false when either cannot be found.
bool DragWaitingPatientTo(TProgramDriver& driver, TInfirmaryImpl& world, int number)
{
    const auto patient = WaitingPatient(world);
    const auto room = world.mRooms.count(number) ? world.mRooms.at(number) : nullptr;
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    if (!patient || !room || !FindDrawnCentre(*patient, fromX, fromY) || !FindRoomDropPoint(*room, toX, toY))
        return false;
    driver.DragPointer(fromX, fromY, toX, toY);
    return true;
}

// Whether a cured patient's bag of laundry waits in a room, its bubble shown.
bool LaundryBagShown(const TInfirmaryImpl& world)
{
    for (const auto& patient : world.mPatients) {
        const auto request = patient ? patient->GetEffectiveRequest() : nullptr;
        if (patient && patient->GetRoom() && request && request->GetState() == TRequest::kActive &&
            request->IsVisible() && request->GetType() == TInfirmaryPatient::kLaundryOut)
            return true;
    }
    return false;
}

class TTutorialScript {
public:
    TTutorialScript(TProgramDriver& driver, const TTutorialScriptParts& parts, std::string prefix)
        : mDriver(driver), mParts(parts), mPrefix(std::move(prefix)), mWatch(std::make_shared<TTutorialWatch>())
    {
    }

    void Build()
    {
        mParts.mStartFirstStage(mDriver);
        const std::string prefix = mPrefix;
        const auto screenshot = mParts.mScreenshot;
        mDriver.AddStep({"the skip-tutorial question",
                         [](TProgramDriver& d) {
                             return d.IsTopMenu("ID_SKIP_TUTORIAL_DIALOG") && d.FramesInStep() >= 10;
                         },
                         [prefix, screenshot](TProgramDriver& d) {
                             d.Say("tutorial question: " + d.ClipText("Title") + " / " + d.ClipText("Message"));
                             if (!prefix.empty())
                                 screenshot(d, prefix + "-00-Question.png");
                             d.ClickButton("YesButton");
                         }});
        Step("Welcome", nullptr, [](TProgramDriver& d, TInfirmaryImpl& world) {
            d.Say("welcome: time " + d.ClipText("HUD.TimeLeft") + ", patients " +
                  std::to_string(world.mPatients.size()));
            d.ClickButton("TutorialNextButton");
        });
        // The step takes the patient only into its own room: a drop into room 2 puts her back.
        Step("ToRoom", [](TProgramDriver&, TInfirmaryImpl& world) { return WaitingPatient(world) != nullptr; },
             [](TProgramDriver& d, TInfirmaryImpl& world) {
                 if (!DragWaitingPatientTo(d, world, 2))
                     d.Fail("no waiting patient or room 2 to drag her to");
             });
        Step("ToRoom",
             [](TProgramDriver& d, TInfirmaryImpl& world) { return !d.HasPendingInput() && WaitingPatient(world); },
             [](TProgramDriver& d, TInfirmaryImpl& world) {
                 d.Say("a drop into room 2 is refused: the patient waits at the desk");
                 if (!DragWaitingPatientTo(d, world, 1))
                     d.Fail("no waiting patient or room 1 to drag her to");
             },
             false);
        // The paramedic wheels her in, and a tip waits while she lies down: both end by themselves.
        Step("ToBed", nullptr, [](TProgramDriver& d, TInfirmaryImpl&) { d.Say("the paramedic wheels him in"); });
        Step("InBed", nullptr, [](TProgramDriver& d, TInfirmaryImpl&) { d.Say("he lies in bed"); });
        // The spot the step asks for, after one it does not.
        Step("Fetch", nullptr, [](TProgramDriver& d, TInfirmaryImpl&) { d.ClickButton("ChartDef"); });
        Step("Fetch",
             [](TProgramDriver& d, TInfirmaryImpl& world) {
                 return !d.HasPendingInput() && world.mActionQueue.empty() && d.FramesInStep() >= 10;
             },
             [](TProgramDriver& d, TInfirmaryImpl&) {
                 d.Say("a click on the chart stand is refused: no order queued");
                 d.ClickButton("PharmacyDef");
             },
             false);
        ClickStep("Bring", "Room01Def");
        ClickStep("Chart", "ChartDef");
        ClickStep("ChartBack", "Room01Def");
        ClickStep("Again", "PharmacyDef");
        ClickStep("AgainBack", "Room01Def");
        auto cured = std::make_shared<int>(0);
        Step("Cured",
             [cured](TProgramDriver&, TInfirmaryImpl& world) {
                 ++*cured;
                 return LaundryBagShown(world);
             },
             [cured](TProgramDriver& d, TInfirmaryImpl&) {
                 d.Say("the laundry bag shows " + std::to_string(*cured) + " frames into the step");
                 d.ClickButton("TutorialNextButton");
             });
        ClickStep("Bag", "Room01Def");
        ClickStep("Laundry", "LaundryDef");
        Step("Play", nullptr, [](TProgramDriver& d, TInfirmaryImpl& world) {
            d.Say("before play: time " + d.ClipText("HUD.TimeLeft") + ", points " +
                  std::to_string(world.GetTotalPoints()));
            d.ClickButton("TutorialNextButton");
        });
        if (mParts.mTipsOnly) {
            mDriver.AddStep({"the tips over, to close the window",
                             [](TProgramDriver& d) {
                                 TInfirmaryImpl* world = WardOnTop(d);
                                 return world && !world->mTutorial->IsStepActive();
                             },
                             [](TProgramDriver& d) { d.CloseWindow(); }, kTutorialStepFrames, false});
            return;
        }
        PlayOn();
        SecondStart();
    }

private:
    using Check = std::function<bool(TProgramDriver&, TInfirmaryImpl&)>;
    using Answer = std::function<void(TProgramDriver&, TInfirmaryImpl&)>;

    // Waits until the step `name` has shown for a while (and `ready` holds),
    // then takes a picture of it when asked to and answers it.
    void Step(const std::string& name, Check ready, Answer answer, bool picture = true)
    {
        const auto watch = mWatch;
        std::string shot;
        if (picture && !mPrefix.empty()) {
            ++mShots;
            shot = mPrefix + "-" + (mShots < 10 ? "0" : "") + std::to_string(mShots) + "-" + name + ".png";
        }
        const auto screenshot = mParts.mScreenshot;
        const auto watchStep = mParts.mWatchStep;
        mDriver.AddStep({"the tutorial's step " + name,
                         [watch, name, ready, watchStep](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             if (!world)
                                 return false;
                             watch->Observe(d, *world);
                             if (watchStep && !ShownStep(*world).empty())
                                 watchStep(d, *world);
                             return ShownStep(*world) == name && watch->mFramesShown >= kReadingFrames &&
                                    !d.HasPendingInput() && (!ready || ready(d, *world));
                         },
                         [name, answer, shot, screenshot](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             if (!shot.empty())
                                 screenshot(d, shot);
                             answer(d, *world);
                         },
                         kTutorialStepFrames, false});
    }

    void ClickStep(const std::string& name, const std::string& spot)
    {
        Step(name, nullptr, [spot](TProgramDriver& d, TInfirmaryImpl&) { d.ClickButton(spot); });
    }

    void PlayOn()
    {
        const auto watch = mWatch;
        auto player = std::make_shared<TShiftPlayer>();
        mDriver.AddStep({"the tutorial over and the clock running",
                         [watch](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             if (!world)
                                 return false;
                             watch->Observe(d, *world);
                             return !world->mTutorial->IsStepActive() && d.FramesInStep() >= kReadingFrames &&
                                    world->mElapsedTime > watch->mElapsedAtStart;
                         },
                         [watch](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             d.Say("tutorial steps seen: " + watch->SeenList());
                             d.Say("tutorial over: the clock runs, time " + d.ClipText("HUD.TimeLeft") + ", points " +
                                   std::to_string(world->GetTotalPoints()));
                         },
                         kTutorialStepFrames, false});
        mDriver.AddStep({"45 seconds of play after the tips",
                         [watch, player](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             if (!world)
                                 return false;
                             player->OnFrame(d, *world);
                             return world->mElapsedTime >= watch->mElapsedAtStart + kPlayOnSeconds &&
                                    !d.HasPendingInput();
                         },
                         [player](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             d.Say("played on: time " + d.ClipText("HUD.TimeLeft") + ", points " +
                                   std::to_string(world->GetTotalPoints()) + ", patients " +
                                   std::to_string(world->mPatients.size()) + ", orders " +
                                   std::to_string(player->Orders()));
                             d.ClickButton("PauseButton");
                         },
                         kTutorialStepFrames, false});
        LeaveToMainMenu();
    }

    void LeaveToMainMenu()
    {
        mDriver.AddStep({"the pause menu, to leave the shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                         [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
    }

    void SecondStart()
    {
        mParts.mStartFirstStage(mDriver);
        const auto watch = mWatch;
        mDriver.AddStep({"the first stage again, its tips without a question",
                         [watch](TProgramDriver& d) {
                             if (d.IsInStack("ID_SKIP_TUTORIAL_DIALOG")) {
                                 d.Fail("the skip-tutorial question came up again");
                                 return false;
                             }
                             TInfirmaryImpl* world = WardOnTop(d);
                             if (!world)
                                 return false;
                             watch->Observe(d, *world);
                             return ShownStep(*world) == "Welcome" && watch->mFramesShown >= kReadingFrames;
                         },
                         [](TProgramDriver& d) {
                             d.Say("second start: the tips show without a question");
                             d.ClickButton("TutorialSkipButton");
                         },
                         kTutorialStepFrames, false});
        mDriver.AddStep({"the tips skipped and the clock running",
                         [](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             return world && !world->mTutorial->IsStepActive() && world->mElapsedTime > 1.0f;
                         },
                         [](TProgramDriver& d) {
                             TInfirmaryImpl* world = WardOnTop(d);
                             d.Say("tips skipped: step index " + std::to_string(world->mTutorial->GetIndex()) +
                                   " of " + std::to_string(world->mTutorial->GetSteps().size()) + ", time " +
                                   d.ClipText("HUD.TimeLeft"));
                             d.ClickButton("PauseButton");
                         },
                         kTutorialStepFrames, false});
        LeaveToMainMenu();
        mDriver.AddStep({"the main menu, to close the window", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                         [](TProgramDriver& d) { d.CloseWindow(); }});
    }

    TProgramDriver& mDriver;
    TTutorialScriptParts mParts;
    std::string mPrefix;
    std::shared_ptr<TTutorialWatch> mWatch;
    int mShots = 0;
};

} // namespace
} // namespace TutorialRun

void AddTutorialScript(TProgramDriver& driver, const TTutorialScriptParts& parts, const std::string& screenshotPrefix)
{
    TutorialRun::TTutorialScript(driver, parts, screenshotPrefix).Build();
}
