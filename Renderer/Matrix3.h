// The 2-D transform of the drawing context, clips, widgets and fonts: a 3 x 3
// row-major matrix used with row vectors (as Matrix3x3: the translation is m6,
// m7 and A.Multiply(B) applies A first) that also carries the scale and the
// rotation it was built from. Those two fields are bookkeeping: they are set by
// MakeScale / MakeRotation and combined by Multiply, and they let the drawing
// paths tell a pure translation from a general transform (IsTranslationOnly).
// Invert, SetTranslation and element changes leave them as they are.
#pragma once

#include "Base/Math/Matrix3x3.h"
#include "Base/Math/Matrix4x4.h"
#include "Base/Math/VelaVector2.h"

namespace Vela {

struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRotation = 0.0f; // radians in [0, 2*pi)

    void LoadIdentity() { *this = Matrix3(); }
    void Zero();

    static Matrix3 MakeTranslation(float x, float y);
    static Matrix3 MakeScale(float sx, float sy);
    // The point (1, 0) maps to (cos, -sin): counter-clockwise on a y-down screen.
    // This is the transpose of Matrix3x3::MakeRotation.
    static Matrix3 MakeRotation(float radians);
    static Matrix3 MakeRotationDegrees(float degrees);

    Matrix3 Multiply(const Matrix3& other) const;

    // Each applies the new operation after the existing transform.
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void RotateDegrees(float degrees);

    // Sets the absolute rotation and keeps the translation.
    void SetRotation(float radians);
    void SetRotationDegrees(float degrees);

    void SetTranslation(float x, float y)
    {
        m[6] = x;
        m[7] = y;
    }
    void SetTranslation(const VelaVector2& t) { SetTranslation(t.x, t.y); }
    VelaVector2 GetTranslation() const { return {m[6], m[7]}; }
    VelaVector2 GetScale() const { return {mScaleX, mScaleY}; }
    float GetRotation() const { return mRotation; }

    VelaVector2 TransformPoint(const VelaVector2& p) const
    {
        return {p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7]};
    }

    // Looks at the bookkeeping fields only, never at the elements.
    bool IsTranslationOnly() const { return mScaleX == 1.0f && mScaleY == 1.0f && mRotation == 0.0f; }
    // Compares the translation and the bookkeeping fields only (m0-m5 and m8 are not compared).
    bool operator==(const Matrix3& o) const
    {
        return m[6] == o.m[6] && m[7] == o.m[7] && mRotation == o.mRotation && mScaleX == o.mScaleX &&
               mScaleY == o.mScaleY;
    }
    bool operator!=(const Matrix3& o) const { return !(*this == o); }

    // Replaces the 3 x 3 part by its inverse. A determinant whose magnitude is
    // below 0.001 is replaced by 0.001 with its sign kept (+0.001 for zero), so a
    // singular matrix gives finite values and a tiny mirrored one stays mirrored.
    void Invert();

    Matrix3x3 ToMatrix3x3() const;
    Matrix4x4 ToMatrix4x4() const;
};

inline Matrix3 MakeIdentityMatrix3() { return Matrix3(); }

// Wraps an angle into [0, 2*pi) with the float 2*pi (6.2831855).
float WrapAngle(float radians);

} // namespace Vela
