// The "tutorial" script of corvelle_driver: a new player starts the first
// stage, answers Yes to the tips and follows the tutorial's steps with the
// real input (the Next button, a drag into the room, clicks on the spots),
// then plays on; a second start of the stage does not ask again. See
// TutorialScript.cpp.
#pragma once

#include <functional>
#include <string>

class TInfirmaryImpl;
class TProgramDriver;

struct TTutorialScriptParts {
    // Adds the steps from the main menu to the first stage's ward (the level
    // map, the stage, the briefing's Start).
    std::function<void(TProgramDriver&)> mStartFirstStage;
    // Writes the drawn frame as a PNG.
    std::function<void(TProgramDriver&, const std::string&)> mScreenshot;
    // When set, looks at every frame in which a step shows.
    std::function<void(TProgramDriver&, TInfirmaryImpl&)> mWatchStep;
    // Ends the run after the last tip (the window closes), without the play
    // that follows or the second start.
    bool mTipsOnly = false;
};

// `screenshotPrefix` non-empty: a picture of each step as it shows,
// "<prefix>-NN-<Step>.png" (needs a renderer with a back render target).
void AddTutorialScript(TProgramDriver& driver, const TTutorialScriptParts& parts, const std::string& screenshotPrefix);
