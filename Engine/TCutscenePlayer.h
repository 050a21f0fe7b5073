// The cutscene screen as the menu manager and the ward see it: before a level
// screen that asks for it, the manager opens the cutscene screen and hands it
// the stage's opening cutscene file; after a stage the ward hands it the
// stage's closing one.
#pragma once

#include <string>

class TCutscenePlayer {
public:
    static constexpr int kModeOpening = 1;
    static constexpr int kModeClosing = 2;
    // The files of a stage, by level and stage index (both from 0).
    static constexpr char kOpeningPathFormat[] = "properties\\cutscene\\Cutscene_%02d_%02d.xml";
    static constexpr char kClosingPathFormat[] = "properties\\cutscene\\PostCutscene_%02d_%02d.xml";

    virtual ~TCutscenePlayer() = default;
    virtual void SetCutscene(const std::string& path, int mode) = 0;
};
