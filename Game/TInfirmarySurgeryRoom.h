// The ward's surgery room: two sliding doors, a curtain that moves with them
// only while a patient is inside (it is locked otherwise, and locked doors
// take no part in the room's open-all and close-all requests), a sign shown
// while the room stands empty and closed, the health clip the surgery errand
// uses, and a bar that fills while an operation runs. The curtain sounds play
// once per change of direction, and only with a patient inside.
#pragma once

#include "Game/IWardSurgeryRoom.h"
#include "World/TRoomBase.h"

#include <memory>

class TInfirmaryProgressBar;

class TInfirmarySurgeryRoom : public TRoomBase, public IWardSurgeryRoom {
public:
    // The room record is the configuration's room record "SurgeryRoom" (may be empty).
    static std::shared_ptr<TInfirmarySurgeryRoom> Create(const std::shared_ptr<IGame>& game,
                                                         const std::shared_ptr<Vela::Clip>& clip);

    ~TInfirmarySurgeryRoom() override = default;
    void Update(float seconds) override;
    void Init(const std::shared_ptr<TRoomBase>& self, const std::shared_ptr<IGame>& owner,
              const std::shared_ptr<Vela::Clip>& clip, const std::shared_ptr<TRoomConfig>& config) override;

    // Starts a run of the surgery time of the ward's doctor 0 (8 s without one).
    void StartSurgery() override;
    void HideProgressBar() override;

    std::shared_ptr<Vela::Clip> GetHealthClip() const override { return mHealthClip; }
    // The layer the operating doctor is drawn in (the room clip's "Interior");
    // empty, with the reason logged, when the level has none.
    std::shared_ptr<Vela::Clip> GetInteriorClip() const;
    std::shared_ptr<TInfirmaryProgressBar> GetProgressBar() const { return mProgressBar; }
    float GetSurgeryLength() const { return mSurgeryLength; }
    float GetSurgeryTimeLeft() const { return mSurgeryTimeLeft; }

protected:
    void OnDoorsOpening() override;
    void OnDoorsClosing() override;
    void OnDoorsOpened() override;
    void OnDoorsClosed() override;

private:
    // Unlocks the curtain while a patient is inside and locks it otherwise;
    // the curtain when it is unlocked now, else empty.
    std::shared_ptr<TDoorBase> UpdateCurtainLock();

    std::shared_ptr<Vela::Clip> mHealthClip;
    std::shared_ptr<Vela::Clip> mSignClip;
    float mSurgeryLength = -1.0f;
    float mSurgeryTimeLeft = -1.0f;
    std::shared_ptr<TInfirmaryProgressBar> mProgressBar;
    bool mCurtainHidePlayed = false;
    bool mCurtainShowPlayed = false;
};
