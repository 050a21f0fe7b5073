/*
 * Builds and combines 2-D affine transforms held as nine floats, with the translation in m[6] and
 * m[7] for row vectors times the matrix. Each matrix also tracks a scale pair and an angle in [0,
 * 2*pi), which Multiply combines as products and a wrapped sum. Translate, Scale and RotateDegrees
 * append a step through Multiply, and SetRotation replaces the angle but keeps the translation.
 */
#include "Renderer/Matrix3.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Vela {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

float DegreesToRadians(float degrees) { return degrees * kPi / 180.0f; }

} // namespace

float WrapAngle(float radians)
{
    // fmod keeps the dividend's sign: -1 stays about -1, and adding 2*pi gives about 5.28.
    float r = std::fmod(radians, kTwoPi);
    if (r < 0.0f)
        r += kTwoPi;
    // A tiny negative remainder plus 2*pi rounds to 2*pi itself.
    if (r >= kTwoPi)
        r = 0.0f;
    return r;
}

void Matrix3::Zero()
{
    for (float& e : m)
        e = 0.0f;
    mScaleX = mScaleY = mRotation = 0.0f;
}

Matrix3 Matrix3::MakeTranslation(float x, float y)
{
    Matrix3 r;
    r.m[6] = x;
    r.m[7] = y;
    return r;
}

Matrix3 Matrix3::MakeScale(float sx, float sy)
{
    Matrix3 r;
    r.m[0] = sx;
    r.m[4] = sy;
    r.mScaleX = sx;
    r.mScaleY = sy;
    return r;
}

Matrix3 Matrix3::MakeRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix3 r;
    r.m[0] = c;
    r.m[1] = -s;
    r.m[3] = s;
    r.m[4] = c;
    r.mRotation = WrapAngle(radians);
    return r;
}

Matrix3 Matrix3::MakeRotationDegrees(float degrees) { return MakeRotation(DegreesToRadians(degrees)); }

// The same sums in the same order as Matrix3x3::Multiply, written out: every
// clip and every drawn picture makes a few of these a frame.
Matrix3 Matrix3::Multiply(const Matrix3& o) const
{
    const float* a = m;
    const float* b = o.m;
    Matrix3 r;
    r.m[0] = a[0] * b[0] + a[1] * b[3] + a[2] * b[6];
    r.m[1] = a[0] * b[1] + a[1] * b[4] + a[2] * b[7];
    r.m[2] = a[0] * b[2] + a[1] * b[5] + a[2] * b[8];
    r.m[3] = a[3] * b[0] + a[4] * b[3] + a[5] * b[6];
    r.m[4] = a[3] * b[1] + a[4] * b[4] + a[5] * b[7];
    r.m[5] = a[3] * b[2] + a[4] * b[5] + a[5] * b[8];
    r.m[6] = a[6] * b[0] + a[7] * b[3] + a[8] * b[6];
    r.m[7] = a[6] * b[1] + a[7] * b[4] + a[8] * b[7];
    r.m[8] = a[6] * b[2] + a[7] * b[5] + a[8] * b[8];
    // The tracked scales are plain products and take no account of the rotation.
    r.mScaleX = mScaleX * o.mScaleX;
    r.mScaleY = mScaleY * o.mScaleY;
    // A sum already in [0, 2*pi) is its own remainder: most products skip the
    // library's remainder.
    const float rotation = mRotation + o.mRotation;
    r.mRotation = rotation >= 0.0f && rotation < kTwoPi ? rotation : WrapAngle(rotation);
    return r;
}

void Matrix3::Translate(float dx, float dy) { *this = Multiply(MakeTranslation(dx, dy)); }
void Matrix3::Scale(float sx, float sy) { *this = Multiply(MakeScale(sx, sy)); }
void Matrix3::RotateDegrees(float degrees) { *this = Multiply(MakeRotationDegrees(degrees)); }

void Matrix3::SetRotation(float radians)
{
    // The translation is taken out so the rotation difference turns only the linear part, then it
    // is put back unchanged.
    const float tx = m[6];
    const float ty = m[7];
    m[6] = 0.0f;
    m[7] = 0.0f;
    *this = Multiply(MakeRotation(radians - mRotation));
    m[6] = tx;
    m[7] = ty;
    // current + (wanted - current) need not round back to wanted.
    mRotation = WrapAngle(radians);
}

void Matrix3::SetRotationDegrees(float degrees) { SetRotation(DegreesToRadians(degrees)); }

void Matrix3::Invert()
{
    // Cofactors in transposed order (the adjugate); dividing them by the determinant gives the
    // inverse.
    const float c[9] = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
    float d = m[0] * c[0] + m[1] * c[3] + m[2] * c[6];
    // A determinant smaller than 0.001 in size becomes ±0.001 with its sign (0 becomes +0.001), so
    // a singular matrix gives large finite entries instead of a division by zero.
    if (std::fabs(d) < 0.001f)
        d = d < 0.0f ? -0.001f : 0.001f;
    // Only the nine entries change; the tracked scale and rotation keep their values.
    for (int i = 0; i < 9; ++i)
        m[i] = c[i] / d;
}

Matrix3x3 Matrix3::ToMatrix3x3() const
{
    Matrix3x3 r;
    std::copy(std::begin(m), std::end(m), r.m);
    return r;
}

Matrix4x4 Matrix3::ToMatrix4x4() const
{
    // The 2 x 2 linear part goes to the upper left and the translation to elements 12 and 13;
    // m[2], m[5] and m[8] are not copied.
    Matrix4x4 r;
    r.m[0] = m[0];
    r.m[1] = m[1];
    r.m[4] = m[3];
    r.m[5] = m[4];
    r.m[12] = m[6];
    r.m[13] = m[7];
    return r;
}

} // namespace Vela
