/*
 * Each frame damps both axis oscillations, advances the phase and rebuilds a scale transform,
 * leaving identity when both factors equal 1.
 */
#include "Scene/Scaler.h"

namespace Vela {

void TScaler::Reset()
{
    mPhase = 0.0f;
    mX.amplitude = 0.0f;
    mY.amplitude = 0.0f;
}

void TScaler::Update(float dt)
{
    if (!mEnabled)
        return;
    mTransform.LoadIdentity();
    mX.Damp(dt);
    mY.Damp(dt);
    mPhase += dt;
    const float sx = 1.0f + mX.At(mPhase);
    const float sy = 1.0f + mY.At(mPhase);
    if (sx != 1.0f || sy != 1.0f)
        mTransform = Matrix3::MakeScale(sx, sy);
}

} // namespace Vela
