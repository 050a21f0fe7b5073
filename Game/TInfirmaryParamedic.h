// A paramedic: the staff member who wheels patients between the reception,
// their rooms, the surgery room and the exit. It has no errands of its own;
// the patient's errands reserve it, walk it, and say when the patient sits in
// its wheelchair. While carrying, the patient follows the wheelchair's seat
// every frame and faces the paramedic's way. Like the nurse it walks at half
// speed and shows the air-conditioner variant of its animations while the
// unit is broken, switching at once even in the middle of an animation.
#pragma once

#include "Game/IWardParamedic.h"
#include "World/TCharacter.h"

#include <memory>

class TInfirmaryWheelchair;

class TInfirmaryParamedic : public TCharacter, public IWardParamedic {
public:
    static std::shared_ptr<TInfirmaryParamedic> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    ~TInfirmaryParamedic() override = default;
    void Update(float seconds) override;
    float GetWalkSpeed() const override;

    virtual void SetAirConditionerState(bool working);
    // Kept for the next animation shown.
    virtual void SetAirConditionerMode(int mode) { mAirConditionerMode = mode; }
    // False (logged) without the "Paramedic" character record.
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);
    virtual ClipPtr SelectAnimationVariant(const ClipPtr& clip, int mode) const;

    // The patient is any character of the ward (the patients are customers).
    void SetPatient(const std::shared_ptr<TCharacter>& patient) override { mPatient = patient; }
    std::shared_ptr<TCharacter> GetPatient() const { return mPatient.lock(); }
    void SetCarrying(bool carrying) override;
    bool IsCarrying() const { return mCarrying; }
    // Seconds before it sets off: 0 without a "ParamedicDelay" record, else 2
    // times the first value of its bought level (1 without one).
    float GetDelay() const override;
    std::shared_ptr<TInfirmaryWheelchair> GetWheelchair() const { return mWheelchair; }
    bool IsAirConditionerWorking() const { return mAirConditionerWorking; }

protected:
    void ShowAnimationClip(const ClipPtr& clip) override;
    void OnAnimationChanged() override;

private:
    using TCharacter::Init;

    std::weak_ptr<TCharacter> mPatient;
    bool mCarrying = false;
    std::shared_ptr<TInfirmaryWheelchair> mWheelchair;
    bool mAirConditionerWorking = true;
    int mAirConditionerMode = 0;
};
