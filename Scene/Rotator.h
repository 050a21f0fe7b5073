// Continuous rotation that may slow down (or speed up, with a negative
// damping) and settle at a minimum speed.
#pragma once

#include "Scene/TransModifier.h"

#include <limits>

namespace Vela {

class TRotator : public TTransModifer {
public:
    void Update(float dt) override;
    // Back to angle 0; speed and damping stay.
    void Reset() override { mAngle = 0.0f; }
    std::shared_ptr<TTransModifer> Clone() const override { return std::make_shared<TRotator>(*this); }

    // Fraction of the speed lost per second, clamped to [-1000, 1].
    void SetDamping(float damping);
    float GetDamping() const { return mDamping; }
    void SetSpeed(float degreesPerSecond) { mSpeed = degreesPerSecond; }
    float GetSpeed() const { return mSpeed; }
    void SetMinSpeed(float degreesPerSecond) { mMinSpeed = degreesPerSecond; }
    float GetAngle() const { return mAngle; }

private:
    float mDamping = 0.0f;
    float mSpeed = 0.0f;
    float mMinSpeed = 0.0f;
    float mMaxSpeed = std::numeric_limits<float>::max();
    float mAngle = 0.0f;
};

} // namespace Vela
