// What a configuration reads from the running game when it loads: the scene
// that holds the level file's sections and the application's session state.
// The game fills it from its screen and application.
#pragma once

#include <memory>

class TProfileManager;

namespace Vela {
class Scene;
}

struct TConfigContext {
    std::shared_ptr<Vela::Scene> mScene;
    // 0-based level and stage; the endless mode plays stage 10.
    int mCurrentLevel = 0;
    int mCurrentStage = 0;
    bool mEndless = false;
    // Saves the current profile with the game's own fields; without one the
    // framework store saves it directly.
    std::weak_ptr<TProfileManager> mProfileManager;
};
