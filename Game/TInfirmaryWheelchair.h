// The wheelchair a paramedic pushes: a "Left" and a "Right" picture, shown by
// mode, with their animated images paused while it stands and running while
// it rolls. The patient sits on the visible side's "Patient" child.
#pragma once

#include "Base/Math/VelaVector2.h"

#include <memory>

class IGame;

namespace Vela {
class Clip;
}

class TInfirmaryWheelchair {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;

    enum Mode { kHidden = 0, kStandingLeft = 1, kStandingRight = 2, kRollingLeft = 3, kRollingRight = 4 };

    // Empty (logged) when the clip lacks "Left" or "Right".
    static std::shared_ptr<TInfirmaryWheelchair> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    TInfirmaryWheelchair() = default;
    virtual ~TInfirmaryWheelchair() = default;
    TInfirmaryWheelchair(const TInfirmaryWheelchair&) = delete;
    TInfirmaryWheelchair& operator=(const TInfirmaryWheelchair&) = delete;

    virtual bool Load(const std::shared_ptr<TInfirmaryWheelchair>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);

    // Values above 4 are kept and change nothing.
    void SetMode(int mode);
    int GetMode() const { return mMode; }
    Vela::VelaVector2 GetSeatPosition() const;
    ClipPtr GetClip() const { return mClip; }

private:
    std::weak_ptr<TInfirmaryWheelchair> mSelf;
    std::weak_ptr<IGame> mOwner;
    ClipPtr mClip;
    int mMode = kHidden;
    ClipPtr mLeft;
    ClipPtr mRight;
};
