/*
 * Implements the placement setters: each stores its fields, then Changed rebuilds the local
 * matrix, remakes the world product and notifies.
 */
#include "Scene/Transform.h"

#include <cmath>

namespace Vela {

namespace {
constexpr float kTwoPi = 6.2831854820251465f;
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;
} // namespace

void TTransform::Changed()
{
    // The rebuild comes before the notification, so a listener reads the new world matrix.
    RebuildLocalTransform();
    OnTransformChanged();
}

void TTransform::SetBaseTransform(const Matrix3& base)
{
    // Only the world product is remade; the local matrix is not rebuilt from rotation, scale and
    // position.
    mBase = base;
    UpdateWorld();
    OnTransformChanged();
}

void TTransform::SetLocalTransform(const Matrix3& local)
{
    mLocal = local;
    UpdateWorld();
    OnTransformChanged();
}

void TTransform::SetPosition(float x, float y)
{
    mPositionX = x;
    mPositionY = y;
    Changed();
}

void TTransform::MoveBy(const VelaVector2& offset)
{
    mPositionX += offset.x;
    mPositionY += offset.y;
    Changed();
}

void TTransform::SetWorldPosition(float x, float y)
{
    // A parent translation of (100, 50) and a world point of (130, 70) give a local position of
    // (30, 20).
    const VelaVector2 parent = mBase.GetTranslation();
    mPositionX = x - parent.x;
    mPositionY = y - parent.y;
    Changed();
}

void TTransform::Rotate(float radians)
{
    // std::fmod keeps the dividend's sign: 0.25 rotated by -0.75 gives -0.5, wrapped to about
    // 5.78.
    float angle = std::fmod(mRotation + radians, kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    mRotation = angle;
    Changed();
}

void TTransform::RotateDegrees(float degrees) { Rotate(degrees * kDegreesToRadians); }

void TTransform::SetRotation(float radians)
{
    mRotation = radians;
    Changed();
}

void TTransform::SetScale(float sx, float sy)
{
    mScaleX = sx;
    mScaleY = sy;
    Changed();
}

void TTransform::ScaleBy(const VelaVector2& factors)
{
    mScaleX *= factors.x;
    mScaleY *= factors.y;
    Changed();
}

void TTransform::RebuildLocalTransform()
{
    // Each factor is skipped at its identity value, so a default placement leaves the identity
    // matrix.
    Matrix3 local;
    if (mRotation != 0.0f)
        local = local.Multiply(Matrix3::MakeRotation(mRotation));
    if (mScaleX != 1.0f || mScaleY != 1.0f)
        local = local.Multiply(Matrix3::MakeScale(mScaleX, mScaleY));
    if (mPositionX != 0.0f || mPositionY != 0.0f)
        local = local.Multiply(Matrix3::MakeTranslation(mPositionX, mPositionY));
    mLocal = local;
    UpdateWorld();
}

} // namespace Vela
