// The running shift as the rest of the program sees it: the game interface
// that the engine, the level screen and the ward's actors talk to, and the
// world's public operations. The only concrete class is TInfirmaryImpl; every
// operation here forwards to it.
#pragma once

#include "Engine/IGame.h"
#include "Game/IInfirmaryWard.h"

#include <memory>
#include <string>

class TInfirmaryDoctor;

namespace Vela {
class TButton;
struct TGraphNode;
} // namespace Vela

class TInfirmary : public IGame, public IInfirmaryWard {
public:
    ~TInfirmary() override = default;

    // Once per frame, from the level screen.
    void Update(float seconds);
    // "RetryButton" restarts the level; other buttons do nothing.
    void OnButtonPressed(const std::shared_ptr<Vela::TButton>& button);
    void OnKey(int key);
    void OnScreenHook(int key);
    float GetTotalPointsF();
    float GetTimeLeft() const;
    std::shared_ptr<Vela::TGraphNode> FindSceneObject(const std::string& id);

protected:
    TInfirmary() = default;

    std::weak_ptr<TInfirmary> mSelf;
};
