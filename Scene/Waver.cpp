/*
 * Rebuilds the wave transform from identity each update, so offsets never pile up between updates.
 */
#include "Scene/Waver.h"

namespace Vela {

void TWaver::Update(float dt)
{
    if (!mEnabled)
        return;
    mTransform.LoadIdentity();
    mX.Damp(dt);
    mY.Damp(dt);
    mRotation.Damp(dt);
    // Damping runs before the phase advances, so this update's sample already uses the reduced
    // amplitudes.
    mPhase += dt;
    const float dx = mX.At(mPhase);
    const float dy = mY.At(mPhase);
    if (mRotation.amplitude != 0.0f && mRotation.speed != 0.0f)
        mTransform = mTransform.Multiply(Matrix3::MakeRotationDegrees(mRotation.At(mPhase)));
    if (dx != 0.0f || dy != 0.0f)
        mTransform = mTransform.Multiply(Matrix3::MakeTranslation(dx, dy));
}

} // namespace Vela
