// The helicopter that brings patients to the heliport: its picture slides in
// as a sliding door opens, the new patient is brought in 0.25 s after it has
// landed, and it leaves 0.75 s later. A level with the particle clip
// "_root.Teleport" beams patients in instead: another sound, and the particle
// fired on landing. A helicopter that cannot move brings patients at once.
#pragma once

#include <functional>
#include <memory>

class IGame;
class TSlidingDoor;

namespace Vela {
class Clip;
}

class TInfirmaryHelicopter {
public:
    static std::shared_ptr<TInfirmaryHelicopter> Create(const std::shared_ptr<Vela::Clip>& clip,
                                                        const std::shared_ptr<IGame>& game);

    TInfirmaryHelicopter() = default;
    virtual ~TInfirmaryHelicopter() = default;
    TInfirmaryHelicopter(const TInfirmaryHelicopter&) = delete;
    TInfirmaryHelicopter& operator=(const TInfirmaryHelicopter&) = delete;

    virtual void Init(const std::shared_ptr<TInfirmaryHelicopter>& self, const std::shared_ptr<Vela::Clip>& clip,
                      const std::shared_ptr<IGame>& game);

    void UpdateDoor(float seconds);
    void DeliverPatient(std::function<void()> continuation);
    std::shared_ptr<TSlidingDoor> GetDoor() const { return mDoor; }

private:
    bool HasTeleport() const;

    std::weak_ptr<TInfirmaryHelicopter> mSelf;
    std::weak_ptr<IGame> mOwner;
    std::shared_ptr<Vela::Clip> mClip;
    std::shared_ptr<TSlidingDoor> mDoor;
    bool mCanMove = false;
};
