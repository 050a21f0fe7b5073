// The cutscene screen as the menu manager sees it: before a level screen that
// asks for it, the manager opens the cutscene screen and hands it the stage's
// cutscene file.
#pragma once

#include <string>

class TCutscenePlayer {
public:
    static constexpr int kModeOpening = 1;
    static constexpr int kModeClosing = 2;

    virtual ~TCutscenePlayer() = default;
    virtual void SetCutscene(const std::string& path, int mode) = 0;
};
