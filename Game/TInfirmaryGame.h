// The screen on which one shift is played: its scene is the current level's
// file, it owns the world, forwards every update and input to it, and in a
// career shift draws the time bar and the goal or expert bar over the scene.
#pragma once

#include "Common/TGameBase.h"

#include <memory>
#include <string>

class TInfirmaryImpl;

class TInfirmaryGame : public TGameBase {
public:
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

private:
    void DrawTimeBar(Vela::Graphics& g);
    void DrawGoalBar(Vela::Graphics& g);

    std::shared_ptr<TInfirmaryImpl> mWorld;
};
