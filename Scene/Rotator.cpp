/*
 * Advances a damped rotation each frame and rebuilds the transform as a rotation by the
 * accumulated angle.
 */
#include "Scene/Rotator.h"

#include <algorithm>
#include <cmath>

namespace Vela {

void TRotator::SetDamping(float damping) { mDamping = std::clamp(damping, -1000.0f, 1.0f); }

void TRotator::Update(float dt)
{
    if (!mEnabled)
        return;
    mTransform.LoadIdentity();
    if (dt > 0.0f) {
        if (mDamping != 0.0f && mSpeed != 0.0f) {
            // For example, damping 0.5 and dt 0.1 scale the speed by 0.95; once the speed is below
            // max(|min|, 0.1), it snaps to the minimum speed and damping stops.
            mSpeed *= 1.0f - dt * mDamping;
            if (std::fabs(mSpeed) < std::max(std::fabs(mMinSpeed), 0.1f)) {
                mSpeed = mMinSpeed;
                mDamping = 0.0f;
            }
            if (std::fabs(mSpeed) > std::fabs(mMaxSpeed)) {
                mSpeed = mMaxSpeed;
                mDamping = 0.0f;
            }
        }
        mAngle += dt * mSpeed;
    }
    if (mAngle != 0.0f)
        mTransform = Matrix3::MakeRotationDegrees(mAngle);
}

} // namespace Vela
