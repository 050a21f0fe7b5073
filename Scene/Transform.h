// The placement of a clip: a local transform rebuilt from rotation, scale and
// position, and a base transform that is always the parent's world transform.
// World = local x base (row vectors: a point is placed by the local transform
// first, then by the parent's). Every change notifies OnTransformChanged, which
// a clip uses to push its new world transform down its subtree at once.
// The world product is kept and made again whenever either factor changes, so
// that drawing asks for it without multiplying.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Renderer/Matrix3.h"
#include "Scene/ClipContent.h"

namespace Vela {

class TTransform : public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    TTransform() = default;
    TTransform(const TTransform&) = default;
    TTransform& operator=(const TTransform&) = default;

    std::shared_ptr<TClipContent> Clone() const override { return nullptr; }
    virtual void OnTransformChanged() {}

    void SetBaseTransform(const Matrix3& base);
    // Replaces the local matrix only; the next setter rebuilds it from scale,
    // rotation and position again.
    void SetLocalTransform(const Matrix3& local);
    const Matrix3& GetBaseTransform() const { return mBase; }
    const Matrix3& GetLocalTransform() const { return mLocal; }
    Matrix3 GetWorldTransform() const { return mWorld; }
    VelaVector2 GetWorldPosition() const { return mWorld.GetTranslation(); }

    VelaVector2 GetPosition() const { return {mPositionX, mPositionY}; }
    float GetRotation() const { return mRotation; }
    VelaVector2 GetScale() const { return {mScaleX, mScaleY}; }

    void SetPosition(float x, float y);
    void MoveBy(const VelaVector2& offset);
    // Subtracts only the parent's translation; its rotation and scale stay applied.
    void SetWorldPosition(float x, float y);
    // Adds and wraps into [0, 2*pi).
    void Rotate(float radians);
    void RotateDegrees(float degrees);
    // Stores the value as given, without wrapping.
    void SetRotation(float radians);
    void SetScale(float sx, float sy);
    void SetScale(const VelaVector2& scale) { SetScale(scale.x, scale.y); }
    void SetUniformScale(float scale) { SetScale(scale, scale); }
    void ScaleBy(const VelaVector2& factors);
    // Rotation, then scale, then translation; no notification.
    void RebuildLocalTransform();

protected:
    // Puts a kept local matrix and the world matrix made from it back, without
    // rebuilding or notifying.
    void RestoreLocalTransform(const Matrix3& local, const Matrix3& world)
    {
        mLocal = local;
        mWorld = world;
    }

private:
    void Changed();
    void UpdateWorld() { mWorld = mLocal.Multiply(mBase); }

    Matrix3 mBase;
    Matrix3 mLocal;
    Matrix3 mWorld;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRotation = 0.0f;
    float mPositionX = 0.0f;
    float mPositionY = 0.0f;
};

} // namespace Vela
