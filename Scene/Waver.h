// A wave of position and rotation: amplitude x sin(speed x phase) on x, y and
// the angle (degrees), each amplitude decaying by its damping. The rotation is
// applied first, then the offset, both in the clip's local space.
#pragma once

#include "Scene/TransModifier.h"

namespace Vela {

class TWaver : public TTransModifer {
public:
    void Update(float dt) override;
    void Reset() override { mPhase = 0.0f; }
    std::shared_ptr<TTransModifer> Clone() const override { return std::make_shared<TWaver>(*this); }

    TOscillation& GetX() { return mX; }
    TOscillation& GetY() { return mY; }
    // Amplitude in degrees.
    TOscillation& GetRotation() { return mRotation; }

private:
    TOscillation mX;
    TOscillation mY;
    TOscillation mRotation;
    float mPhase = 0.0f;
};

} // namespace Vela
