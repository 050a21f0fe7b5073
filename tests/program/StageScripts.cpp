#include "StageScripts.h"

#include "ProcessMemory.h"

#include "TDriverApplication.h"
#include "TProgramDriver.h"
#include "TGiveUpPlayer.h"
#include "TShiftPlayer.h"

#include "Engine/Menus/TMenuCreateProfileDialog.h"
#include "Engine/Menus/TMenuCutscene.h"
#include "Engine/Profiles/TGameProfile.h"
#include "World/TRequest.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Profiles/ProfileManager.h"
#include "Scene/Music/MusicInterface.h"
#include "App/System.h"
#include "Widgets/TButton.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryRequest.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Scene/Clip.h"


#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStagesStartupFrameLimit = 20000;
// Where the generators stand when each scripted shift starts (as in the shift script).
constexpr std::uint32_t kStagesShiftSeed = 26;
constexpr int kStagesPerWard = 10;
constexpr int kStagesWards = 5;
// Frames a screen shows before the script answers it, and after which it
// answers again when the screen is still there (a click that was not taken).
constexpr int kStagesAnswerFrames = 10;
constexpr int kStagesAnswerAgainFrames = 300;
// A career shift lasts a few minutes of game time (16 ms a frame); the menus
// between two shifts take a few hundred frames.
constexpr int kStagesFramesPerStage = 60000;
constexpr int kStagesMinuteFrames = 3750;
// A shift that has not ended after ten simulated minutes never will (a
// patient the ward cannot let go of).
constexpr int kStagesShiftFrameLimit = 10 * kStagesMinuteFrames;


TInfirmaryImpl* StagesWardOnTop(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

std::string StagesNumbered(const char* prefix, int number, const char* suffix)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d%s", prefix, number, suffix);
    return name;
}

// Each patient's state, request and room, as " state/request/room".
std::string StagesPatientStates(const TInfirmaryImpl& world)
{
    std::string states;
    for (const auto& patient : world.mPatients) {
        if (!patient)
            continue;
        const auto request = patient->GetEffectiveRequest();
        const auto room = patient->GetRoom();
        states += " " + std::to_string(static_cast<int>(patient->GetPatientState())) + "/" +
                  (request ? std::to_string(request->GetType()) + ":" + std::to_string(request->GetState()) : "-") +
                  "/" + (room ? std::to_string(room->GetNumber()) : "-");
    }
    return states;
}

// A fingerprint of a shift as played, frame by frame: the shift's clock and
// points and where every nurse, paramedic and patient stands. Two runs of a
// stage that agree on it played every frame the same.
class TStagesDigest {
public:
    void Add(const TInfirmaryImpl& world)
    {
        Mix(world.mElapsedTime);
        Mix(static_cast<float>(world.GetTotalPoints()));
        if (world.mNurse)
            Mix(*world.mNurse);
        for (const auto& paramedic : world.mParamedics)
            if (paramedic)
                Mix(*paramedic);
        for (const auto& patient : world.mPatients)
            if (patient)
                Mix(*patient);
    }

    std::string Hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mHash));
        return text;
    }

private:
    void Mix(const TCharacter& character)
    {
        const auto clip = character.GetClip();
        if (!clip)
            return;
        const Vela::VelaVector2 at = clip->GetWorldPosition();
        Mix(at.x);
        Mix(at.y);
    }

    // FNV-1a over the value's bits: the smallest difference counts.
    void Mix(float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
            mHash ^= (bits >> (8 * byte)) & 0xffu;
            mHash *= 1099511628211ull;
        }
    }

    std::uint64_t mHash = 14695981039346656037ull;
};

struct TStagesRun {
    int mWard = 0;
    int mServeEvery = 1;
    std::string mPolicy;
    std::vector<int> mStages;
    std::size_t mNext = 0;

    std::shared_ptr<TShiftPlayer> mPlayer;
    // The neglectful player instead, for the "neglect" policy.
    std::shared_ptr<TGiveUpPlayer> mGiveUp;
    // The shift's clock at its last frame of play: below 0 is overtime.
    float mTimeLeft = 0.0f;
    TStagesDigest mDigest;
    bool mPlaying = false;
    int mPlayFrames = 0;
    // Main-thread CPU time when the shift started.
    double mPlayCpuStart = 0.0;
    std::string mTop;
    int mTopFrames = 0;
    // The click that opens the next stage's briefing (the level map's stage
    // button, or Continue on the summary before it).
    std::chrono::steady_clock::time_point mClicked;
    bool mClickPending = false;
    // The level map: the ward's button was clicked, the stage's is next.
    bool mWardPicked = false;
    // The profile's progress as the shift found it (see StagesProgressHeld).
    std::map<std::string, std::string> mProgressBefore;
    // The last stage was lost and its Continue pressed: where it leads is told.
    bool mAfterLost = false;

    int Target() const { return mStages[mNext]; }
    bool Done() const { return mNext >= mStages.size(); }
};

void StagesSayOutcome(TProgramDriver& d, TStagesRun& run)
{
    const int stage = run.Target();
    const bool won = d.ClipShown("Panel.WinImage") && d.ClipShown("Panel.WinButtons") && !d.ClipShown("Panel.FailImage");
    d.Say("stage-outcome: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " policy " +
          run.mPolicy + " points " + d.ClipText("Panel.Stats.Score.Value") + " goal " +
          d.ClipText("Panel.Stats.Goal.Value") + " expert " + d.ClipText("Panel.Stats.ExpertGoal.Value") +
          " healed " + d.ClipText("Panel.Stats.PatientsHealed.Value") + " lost " +
          d.ClipText("Panel.Stats.PatientsMoved.Value") + " won " + (won ? "yes" : "no"));
    const int orders = run.mGiveUp ? run.mGiveUp->Orders() : run.mPlayer ? run.mPlayer->Orders() : 0;
    d.Say("stage-memory: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " rss-kib " +
          std::to_string(CurrentRssKib()) + " peak-rss-kib " + std::to_string(PeakRssKib()) + " orders " +
          std::to_string(orders));
    d.Say("stage-clock: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " time-left " +
          std::to_string(static_cast<int>(std::floor(run.mTimeLeft))));
    if (run.mGiveUp)
        d.Say("giveup-tally: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " " +
              run.mGiveUp->Tally());
    d.Say("stage-digest: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " policy " +
          run.mPolicy + " frames " + std::to_string(run.mPlayFrames) + " digest " + run.mDigest.Hex());
    // The shift's frames as the main thread paid for them: the game's update
    // and draw, the scripted player and the digest.
    const double cpuMicroseconds = (ThreadCpuSeconds() - run.mPlayCpuStart) * 1e6;
    char perFrame[32];
    std::snprintf(perFrame, sizeof perFrame, "%.1f", run.mPlayFrames > 0 ? cpuMicroseconds / run.mPlayFrames : 0.0);
    d.Say("stage-cpu: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " policy " +
          run.mPolicy + " frames " + std::to_string(run.mPlayFrames) + " main-thread-us-per-frame " + perFrame);
}

// What a shift may record in the profile: the progress keys (levels, stages
// and their completion and expert marks), the points and the hearts, without
// the key section in front. Values are ASCII numbers, kept as they are stored.
using TStagesProgress = std::map<std::string, std::string>;

void StagesAddProgress(TStagesProgress& progress, const std::string& storedKey, const std::string& value)
{
    static const std::regex recorded("([0-9]+\\.)?(Level|Level[0-9]+Stage|Level[0-9]+Stage[0-9]+Complete|"
                                     "Level_[0-9]+\\.PointCount|Level_[0-9]+\\.Stage[0-9]+\\.Expert|"
                                     "SpecialPointCount|ExpertInRow)");
    std::smatch key;
    if (std::regex_match(storedKey, key, recorded))
        progress[key[2]] = value;
}

// The current profile's progress as the game holds it.
TStagesProgress StagesProgressHeld()
{
    TStagesProgress progress;
    if (const auto profile = Vela::GetCurrentPlayerProfile())
        for (const auto& [key, value] : profile->GetVars())
            StagesAddProgress(progress, key, std::string(value.begin(), value.end()));
    return progress;
}

// The current profile's progress as its file on disk holds it.
TStagesProgress StagesProgressStored()
{
    TStagesProgress progress;
    const auto store = Vela::System::GetProfileManager();
    const auto profile = Vela::GetCurrentPlayerProfile();
    if (!store || !profile)
        return progress;
    std::ifstream file(store->GetFolder() + Vela::ProfileManager::GetProfileFileName(profile->GetFileBase()));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    static const std::regex item("<first>([^<]*)</first>\\s*<second>([^<]*)</second>");
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        StagesAddProgress(progress, (*it)[1], (*it)[2]);
    return progress;
}

// The keys whose values differ between the two, "none" when none does.
std::string StagesChangedKeys(const TStagesProgress& before, const TStagesProgress& after)
{
    std::string keys;
    const auto note = [&keys](const std::string& key) { keys += (keys.empty() ? "" : ",") + key; };
    for (const auto& [key, value] : before) {
        const auto now = after.find(key);
        if (now == after.end() || now->second != value)
            note(key);
    }
    for (const auto& entry : after)
        if (before.find(entry.first) == before.end())
            note(entry.first);
    return keys.empty() ? "none" : keys;
}

// After the Continue of a lost last stage: once the game has left the
// summary, the screen it reached, whether the stage's button is open there,
// and the progress keys, held and on disk, that differ from those the shift
// started with. True when told.
bool StagesAfterLostStage(TProgramDriver& d, TStagesRun& run, const std::string& top)
{
    if (top == "ID_SUMMARY" || top == "ID_LOADING")
        return false;
    const int stage = run.mStages.back();
    const auto button = d.FindButton(StagesNumbered("Stage", stage, "Button"));
    const bool open = button && button->IsVisible() && button->IsEnabled();
    d.Say("after-lost: ward " + std::to_string(run.mWard) + " stage " + std::to_string(stage) + " screen " + top +
          " stage-open " + (open ? "yes" : "no") + " progress-changed " +
          StagesChangedKeys(run.mProgressBefore, StagesProgressHeld()) + " stored-progress-changed " +
          StagesChangedKeys(run.mProgressBefore, StagesProgressStored()));
    d.CloseWindow();
    return true;
}

// The briefing of the stage to play: the load time, the fixed seed, Start.
void StagesStartShift(TProgramDriver& d, TStagesRun& run)
{
    if (run.mClickPending) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - run.mClicked)
                .count();
        d.Say("stage-load: ward " + std::to_string(run.mWard) + " stage " + std::to_string(run.Target()) + " ms " +
              std::to_string(ms));
        run.mClickPending = false;
    }
    d.Say("briefing: " + d.ClipText("Panel.LevelStageText") + " / " + d.ClipText("Panel.GoalPanel.Goal.Value"));
    // The ward's music set picks its next track with the game's own
    // generator when a track ends, and a track ends by the audio device's
    // real clock: it would draw from the shift's generator at a moment that
    // depends on the machine's load. The shift is played without its music.
    if (const auto music = Vela::System::GetMusic())
        music->StopSet(false);
    run.mProgressBefore = StagesProgressHeld();
    d.StartReplayableShift(kStagesShiftSeed);
    run.mPlayer = std::make_shared<TShiftPlayer>(run.mServeEvery);
    run.mGiveUp = run.mPolicy == "neglect" ? std::make_shared<TGiveUpPlayer>() : nullptr;
    run.mDigest = TStagesDigest();
    run.mPlaying = true;
    run.mPlayFrames = 0;
    run.mPlayCpuStart = ThreadCpuSeconds();
    d.ClickButton("StartButton");
}

// One look per frame: plays the shift under way, or answers the screen on top
// once it has shown for a few frames. True when every stage has been played.
bool StagesOnFrame(TProgramDriver& d, TStagesRun& run)
{
    const std::string top = d.TopMenuName();
    if (run.mAfterLost)
        return StagesAfterLostStage(d, run, top);
    if (run.Done())
        return true;
    run.mTopFrames = top == run.mTop ? run.mTopFrames + 1 : 0;
    run.mTop = top;
    TDriverApplication& app = d.Application();
    if (TInfirmaryImpl* world = StagesWardOnTop(d)) {
        if (run.mPlaying) {
            if (run.mGiveUp)
                run.mGiveUp->OnFrame(d, *world);
            else
                run.mPlayer->OnFrame(d, *world);
            if (world->GetState() == EInfirmaryState::kPlay)
                run.mTimeLeft = world->mTimeLeft;
            run.mDigest.Add(*world);
            // A line a simulated minute, to follow a shift that does not end.
            if (++run.mPlayFrames % kStagesMinuteFrames == 0)
                d.Say("stage-minute: state " + std::to_string(world->GetState()) + " elapsed " +
                      std::to_string(static_cast<int>(world->mElapsedTime)) + " left " +
                      std::to_string(static_cast<int>(world->mTimeLeft)) + " points " +
                      std::to_string(world->GetTotalPoints()) + " patients " +
                      std::to_string(world->mPatients.size()) + StagesPatientStates(*world));
            if (run.mPlayFrames > kStagesShiftFrameLimit)
                d.Fail("the shift of stage " + std::to_string(run.Target()) + " did not end in " +
                       std::to_string(kStagesShiftFrameLimit) + " frames");
            return false;
        }
    }
    // The loading screen is no screen to answer: it goes by itself once the
    // loader thread is done (the driver gives that thread real time and
    // bounds the wait by it, see TStepLimit).
    if (top == "ID_LOADING")
        return false;
    if (d.HasPendingInput() || run.mTopFrames < kStagesAnswerFrames ||
        (run.mTopFrames - kStagesAnswerFrames) % kStagesAnswerAgainFrames != 0)
        return false;
    const bool again = run.mTopFrames > kStagesAnswerFrames;
    if (StagesWardOnTop(d)) {
        // A shift the script did not start (it never should): left through the pause menu.
        d.ClickButton("PauseButton");
    } else if (top == "ID_SUMMARY") {
        if (run.mPlaying && !again) {
            StagesSayOutcome(d, run);
            run.mPlaying = false;
            run.mPlayer.reset();
            run.mGiveUp.reset();
            ++run.mNext;
            run.mWardPicked = false;
            // A lost last stage is left as a player who gives up on it for
            // now does, to see where that leads (see StagesAfterLostStage).
            if (run.Done() && d.ClipShown("Panel.FailButtons")) {
                run.mAfterLost = true;
                d.ClickButton("Continue2Button");
                return false;
            }
            if (run.Done()) {
                d.CloseWindow();
                return true;
            }
        }
        // The won and the lost row each have their own Continue; a won stage
        // leads on to the next stage's briefing.
        run.mClicked = std::chrono::steady_clock::now();
        run.mClickPending = true;
        d.ClickButton(d.ClipShown("Panel.WinButtons") ? "ContinueButton" : "Continue2Button");
    } else if (top == "ID_BREIFING") {
        if (app.GetCurrentLevel() == run.mWard && app.GetCurrentStage() == run.Target() && !run.mPlaying)
            StagesStartShift(d, run);
        else if (!run.mPlaying) {
            // Another stage's briefing: its shift is started and left at once.
            run.mClickPending = false;
            d.ClickButton("StartButton");
        }
    } else if (top == "ID_IN_GAME") {
        d.ClickButton("MainMenuButton");
    } else if (top == "ID_MAIN") {
        d.ClickButton("NewGameButton");
    } else if (top == "ID_SELECT_LEVEL") {
        if (!run.mWardPicked && app.GetCurrentLevel() != run.mWard) {
            d.ClickButton(StagesNumbered("Level", run.mWard, "Button"));
            run.mWardPicked = true;
            return false;
        }
        run.mWardPicked = true;
        const auto expert = d.FindButton(StagesNumbered("Stage", run.Target(), "ExpertButton"));
        const bool expertShown = expert && expert->IsVisible();
        run.mClicked = std::chrono::steady_clock::now();
        run.mClickPending = true;
        d.ClickButton(StagesNumbered("Stage", run.Target(), expertShown ? "ExpertButton" : "Button"));
    } else if (top == "ID_TRY_EXPERT_MODE_DIALOG") {
        d.ClickButton("NoButton");
    } else if (top == "ID_SKIP_TUTORIAL_DIALOG") {
        // No tutorial: "No" skips it.
        d.ClickButton("NoButton");
    } else if (top == "ID_CUTSCENE") {
        const auto cutscene = std::dynamic_pointer_cast<TMenuCutscene>(d.TopMenu());
        const bool last = cutscene && cutscene->GetCurrentSlide() + 1 >= cutscene->GetSlideCount();
        d.ClickButton(last ? "PlayButton" : "SkipButton");
    } else if (top == "ID_CLINIC_GAME" || top == "ID_UPGRADE_DIALOG") {
        d.ClickButton("BackButton");
    } else if (top == "ID_WANT_SEQUEL_DIALOG") {
        d.ClickButton("NoButton");
    } else if (run.mTopFrames > 20 * kStagesAnswerAgainFrames) {
        d.Fail("the stages script does not know how to leave the screen " + top);
    }
    // The load time counts from the last click before the briefing (the
    // stage's button, Continue, or what came between: a cutscene, the clinic).
    if (run.mClickPending && top != "ID_BREIFING")
        run.mClicked = std::chrono::steady_clock::now();
    return false;
}

} // namespace

bool AddStageScript(TProgramDriver& driver, const std::string& script, const std::string& playerName)
{
    int ward = -1;
    char policy[16] = {};
    int stage = -1;
    int idleFrames = 0;
    const int fields = std::sscanf(script.c_str(), "stages-%d-%15[a-z]-%d-%d", &ward, policy, &stage, &idleFrames);
    const std::string policyName = policy;
    if (fields < 2 || ward < 0 || ward >= kStagesWards || (policyName != "strong" && policyName != "weak" && policyName != "neglect") ||
        (fields >= 3 && (stage < 0 || stage >= kStagesPerWard)) || idleFrames < 0)
        return false;
    // The first stage's tips are declined, as the other scripted shifts do.
    driver.AnswerTutorialQuestion("NoButton");
    auto run = std::make_shared<TStagesRun>();
    run->mWard = ward;
    run->mPolicy = policyName;
    run->mServeEvery = policyName == "weak" ? 2 : 1;
    for (int s = 0; s < kStagesPerWard; ++s)
        if (fields < 3 || s == stage)
            run->mStages.push_back(s);

    driver.AddStep({"the main menu after the intro and the loading screen",
                    [](TProgramDriver& d) { return d.IsInStack("ID_MAIN"); }, nullptr, kStagesStartupFrameLimit});
    driver.AddStep({"the profile-creation dialog with its text box",
                    [](TProgramDriver& d) {
                        const auto dialog = std::dynamic_pointer_cast<TMenuCreateProfileDialog>(d.TopMenu());
                        return d.IsTopMenu("ID_CREATE_PROFILE") && dialog && dialog->GetEdit();
                    },
                    [playerName](TProgramDriver& d) { d.TypeText(playerName); }});
    driver.AddStep({"the Create button enabled by the typed name",
                    [](TProgramDriver& d) {
                        const auto create = d.FindButton("CreateButton");
                        return create && create->IsEnabled();
                    },
                    [](TProgramDriver& d) { d.ClickButton("CreateButton"); }});
    driver.AddStep({"the difficulty question",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_CHOOSE_DIFFICULTY_DIALOG"); },
                    [](TProgramDriver& d) { d.ClickButton("NormalButton"); }});
    // The career so far: the ward and every stage of it open, the clinic's
    // tutorial seen.
    driver.AddStep({"the main menu, to open the ward's stages",
                    [idleFrames](TProgramDriver& d) {
                        return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2 + idleFrames;
                    },
                    [ward](TProgramDriver& d) {
                        const auto profiles = d.Application().GetGameProfileManager();
                        const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
                        if (!profile) {
                            d.Fail("no current profile to open the ward in");
                            return;
                        }
                        profile->SetLevel(std::max(profile->GetLevel(), ward));
                        profile->SetStage(ward, kStagesPerWard - 1);
                        profile->SetInt("Clinic.TutorialDone", 1);
                        d.Say("stages: ward " + std::to_string(ward) + " open");
                    }});
    const int frameLimit = static_cast<int>(run->mStages.size()) * kStagesFramesPerStage;
    driver.AddStep({"every stage of the ward played to its summary",
                    [run](TProgramDriver& d) { return StagesOnFrame(d, *run); }, nullptr, frameLimit, false});
    return true;
}
