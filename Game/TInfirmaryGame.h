// The screen on which one shift is played: its scene is the current level's
// file, it owns the world, forwards every update and input to it, and in a
// career shift draws the time bar and the goal or expert bar over the scene.
//
// A level file that cannot be read, or a level the world cannot be built
// from, is reported (log and message) and the player is sent back to the
// main menu: the screen never stays up without a world.
#pragma once

#include "Engine/TGameBase.h"

#include <cstdint>
#include <memory>
#include <string>

class TInfirmaryImpl;

namespace Vela {
class Clip;
}

class TInfirmaryGame : public TGameBase {
public:
    // What the goal bar shows for a score: which box and bar, and how full.
    struct TGoalBarView {
        bool mExpert = false;
        float mFraction = 0.0f;
    };

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);
    ~TInfirmaryGame() override;

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void RemovedFromManager(Vela::WidgetManager* manager) override;
    void UpdateF(float dt) override;
    void Draw(Vela::Graphics& g) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseDownBtn(int x, int y, int button, int clicks) override;
    void MouseUpBtn(int x, int y, int button, int clicks) override;
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;

    std::shared_ptr<TInfirmaryGame> GetSelf();
    const std::shared_ptr<TInfirmaryImpl>& GetWorld() const { return mWorld; }
    // "Level_NN" of the application's level: names the level file and its resource group.
    const std::string& GetLevelKey() const { return mResourceGroupName; }
    // True once the level could not be loaded or built.
    bool HasFailed() const { return mFailed; }

    // The scene layers of a stage: bit `stage` in the career, 0x400 in endless mode.
    static std::uint32_t LayerMaskFor(int stage, bool endless);
    static std::string LevelFilePath(const std::string& levelKey);
    // The part of the shift that has passed, 0 to 1; a limit of 0 counts as a full bar.
    static float TimeBarFraction(float timeLeft, float limit);
    // Shows the goal or the expert box below the root with its value and
    // hides the other; the answer tells which bar to draw and how full.
    static TGoalBarView ShowGoalBoxes(const std::shared_ptr<Vela::Clip>& root, float points, float goal,
                                      float expert);

private:
    // Ends the world's level and lets go of it.
    void ReleaseWorld();
    void DrawTimeBar(Vela::Graphics& g);
    void DrawGoalBar(Vela::Graphics& g);
    // Logs the reason, tells the player and leaves for the main menu.
    void FailLevel(const std::string& reason);

    std::shared_ptr<TInfirmaryImpl> mWorld;
    bool mFailed = false;
};
