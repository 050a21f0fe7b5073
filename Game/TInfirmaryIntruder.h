// An intruder: comes in through a ground-floor entrance ("Entrance" nodes
// whose name begins with "Floor00"), loiters from one "Intruder" spot to
// another, and stays put once the player clicks it until the nurse reaches
// it and sends it out; it comes back when its idle time runs out again. It
// walks at 100 pixels a second whatever its record says.
#pragma once

#include "World/TCharacter.h"

#include <memory>
#include <string>
#include <vector>

class TInfirmaryIntruder : public TCharacter {
public:
    static constexpr float kSpeed = 100.0f;

    static std::shared_ptr<TInfirmaryIntruder> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    ~TInfirmaryIntruder() override = default;
    void Update(float seconds) override;
    float GetWalkSpeed() const override { return kSpeed; }
    // False (logged) without the "Intruder" character record.
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);

    void MarkClicked() { mClicked = true; }
    bool IsClicked() const { return mClicked; }
    // The spot it walks to or stands at; empty while it is outside.
    NodePtr GetTarget() const { return mTarget; }
    // Walks out to an entrance; nothing while it walks or is outside.
    void Expel();
    float GetIdleTimer() const { return mIdleTimer; }

    // An "Intruder" spot, another than `avoid` when there are several; empty when none.
    NodePtr PickSpot(const NodePtr& avoid) const;
    // A ground-floor entrance; empty when none.
    NodePtr PickEntrance() const;

private:
    using TCharacter::Init;

    std::vector<NodePtr> NodesById(const std::string& id) const;

    float mIdleTimer = 0.0f;
    NodePtr mTarget;
    bool mClicked = false;
};
