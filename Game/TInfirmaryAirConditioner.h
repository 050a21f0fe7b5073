// The ward's air conditioner: a fan that works for a random time, then
// breaks down (the fan spins down, a lightning clip and a heat overlay show,
// the staff switch to their broken-state behaviour) until the nurse repairs
// it. Its settings come from the level scene's variable named like the
// unit's button ("AirConditionerDef"); its "group" bits name the stages it
// exists in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IGame;

namespace Vela {
class Clip;
class TRotator;
} // namespace Vela

class TInfirmaryAirConditioner {
public:
    enum Mode { kNormal = 0, kCold = 1, kHot = 2 };

    // Fan damping while it spins down after a breakdown, and while it spins up after a repair.
    static constexpr float kBreakdownDamping = 0.51f;
    static constexpr float kRepairDamping = -0.431f;
    // A repaired fan restarts at least at this share of its normal speed.
    static constexpr float kRepairSpeedShare = 0.65f;

    // Empty when the level has no working unit on this stage (a missing
    // clip, modifier, button or variable, another stage, bad working times).
    static std::shared_ptr<TInfirmaryAirConditioner> Create(const std::shared_ptr<IGame>& game);

    TInfirmaryAirConditioner() = default;
    virtual ~TInfirmaryAirConditioner() = default;
    TInfirmaryAirConditioner(const TInfirmaryAirConditioner&) = delete;
    TInfirmaryAirConditioner& operator=(const TInfirmaryAirConditioner&) = delete;

    virtual bool Load(const std::shared_ptr<TInfirmaryAirConditioner>& self, const std::shared_ptr<IGame>& game);

    bool IsWorking() const { return !mBroken; }
    void Update(float seconds);
    void Repair();
    int GetMode() const { return mMode; }
    float GetPenalty() const { return mPenalty; }
    float GetTimeToBreakdown() const { return mTimeToBreakdown; }

    static int ParseMode(const std::string& text);
    static std::string GetModeName(int mode);
    // Read from the last character to the first: "1" sets the next bit, "0"
    // skips it, blanks and dashes are ignored; anything else, or no digit at
    // all, gives every bit.
    static std::uint32_t ParseGroupMask(const std::string& text);

private:
    void DrawWorkingTime();
    void ShowBroken(bool broken);
    void PlaySound(const char* sound);

    std::weak_ptr<TInfirmaryAirConditioner> mSelf;
    std::weak_ptr<IGame> mGame;
    std::shared_ptr<Vela::Clip> mUnit;
    std::shared_ptr<Vela::Clip> mHeatOverlay;
    std::shared_ptr<Vela::Clip> mLightning;
    std::shared_ptr<Vela::TRotator> mFan;
    float mNormalSpeed = 0.0f;
    float mTimeToBreakdown = 0.0f;
    bool mBroken = false;
    bool mBreakdownSoundPlayed = false;
    float mPenalty = -1.0f;
    int mMode = kNormal;
    float mMinWorkingTime = -1.0f;
    float mMaxWorkingTime = -1.0f;
};
