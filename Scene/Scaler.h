// A pulsing scale: 1 + amplitude x sin(speed x phase) on each axis, with the
// amplitudes decaying by their damping.
#pragma once

#include "Scene/TransModifier.h"

namespace Vela {

class TScaler : public TTransModifer {
public:
    void Update(float dt) override;
    // Phase and both amplitudes back to 0: the pulsing stops until new amplitudes are set.
    void Reset() override;
    std::shared_ptr<TTransModifer> Clone() const override { return std::make_shared<TScaler>(*this); }

    TOscillation& GetX() { return mX; }
    TOscillation& GetY() { return mY; }

private:
    TOscillation mX;
    TOscillation mY;
    float mPhase = 0.0f;
};

} // namespace Vela
