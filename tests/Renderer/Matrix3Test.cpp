// The 2-D transform Matrix3 with its scale and rotation bookkeeping.
#include "Renderer/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vela;

namespace {
constexpr float kPi = 3.1415927f;

void ExpectPoint(const VelaVector2& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
}
} // namespace

TEST(Matrix3Test, IdentityAndZero)
{
    Matrix3 m = MakeIdentityMatrix3();
    EXPECT_TRUE(m.IsTranslationOnly());
    EXPECT_EQ(m.GetScale(), VelaVector2(1, 1));
    m.Zero();
    for (float e : m.m)
        EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(m.GetScale(), VelaVector2(0, 0));
    m.LoadIdentity();
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[8], 1.0f);
    EXPECT_EQ(m.GetScale(), VelaVector2(1, 1));
}

TEST(Matrix3Test, RotationTurnsCounterClockwiseOnAYDownScreen)
{
    const Matrix3 r = Matrix3::MakeRotation(kPi / 2);
    ExpectPoint(r.TransformPoint({1, 0}), 0, -1);
    EXPECT_FLOAT_EQ(r.GetRotation(), kPi / 2);
    // The transpose of Matrix3x3::MakeRotation.
    const Matrix3x3 bare = Matrix3x3::MakeRotation(0.3f);
    const Matrix3x3 ours = Matrix3::MakeRotation(0.3f).ToMatrix3x3();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(bare.Get(i, j), ours.Get(j, i));
}

TEST(Matrix3Test, RotationFieldWrapsIntoZeroToTwoPi)
{
    struct Case {
        float degrees, expected;
    };
    // Each case wraps into [0, 2π): -90 degrees is -π/2 + 2π = 3π/2, 450 degrees is 5π/2 - 2π =
    // π/2, and both 360 and -360 land on 0.
    const Case cases[] = {{-90, 3 * kPi / 2}, {450, kPi / 2}, {0, 0}, {360, 0}, {-360, 0}, {180, kPi}};
    for (const Case& c : cases) {
        const float r = Matrix3::MakeRotationDegrees(c.degrees).GetRotation();
        EXPECT_NEAR(r, c.expected, 1e-5) << c.degrees;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 6.2831855f);
    }
    // In float, -1e-9 + 2π rounds to exactly 6.2831855, so a plain add would break the strict
    // upper bound; the wrap must still give a value below 2π.
    EXPECT_GE(WrapAngle(-1e-9f), 0.0f);
    EXPECT_LT(WrapAngle(-1e-9f), 6.2831855f);
}

TEST(Matrix3Test, MultiplyCombinesBookkeeping)
{
    // Two 270-degree turns make 540 degrees, which wraps to 180 degrees, or π.
    const Matrix3 r = Matrix3::MakeRotationDegrees(270).Multiply(Matrix3::MakeRotationDegrees(270));
    EXPECT_NEAR(r.GetRotation(), kPi, 1e-5);
    // Scales multiply per axis: 2 × 4 = 8 and 3 × 5 = 15.
    const Matrix3 s = Matrix3::MakeScale(2, 3).Multiply(Matrix3::MakeScale(4, 5));
    EXPECT_EQ(s.GetScale(), VelaVector2(8, 15));
    EXPECT_FALSE(s.IsTranslationOnly());
}

TEST(Matrix3Test, OperationsApplyAfterTheExistingTransform)
{
    // Translate applies after the scale: (1, 0) is scaled to (2, 0) and then moved to (12, 0).
    Matrix3 m = Matrix3::MakeScale(2, 2);
    m.Translate(10, 0);
    ExpectPoint(m.TransformPoint({1, 0}), 12, 0);

    Matrix3 t = Matrix3::MakeTranslation(10, 0);
    // Scale also applies after the translation, so the moved origin (10, 0) is scaled to (20, 0).
    t.Scale(2, 3);
    ExpectPoint(t.TransformPoint({0, 0}), 20, 0);

    Matrix3 rot = Matrix3::MakeTranslation(1, 0);
    // The 90-degree turn comes after the translation, carrying (1, 0) to (0, -1).
    rot.RotateDegrees(90);
    ExpectPoint(rot.TransformPoint({0, 0}), 0, -1);
    EXPECT_NEAR(rot.GetRotation(), kPi / 2, 1e-6);
}

TEST(Matrix3Test, SetRotationKeepsTranslationAndSetsTheField)
{
    Matrix3 m = Matrix3::MakeRotation(0.7f);
    m.Translate(30, 40);
    // SetRotation replaces the angle rather than adding to it, so the field reads 1.25 and not
    // 1.95. The first six entries match a pure rotation, while m[6] and m[7] keep the translation.
    m.SetRotation(1.25f);
    EXPECT_EQ(m.GetRotation(), 1.25f);
    EXPECT_EQ(m.GetTranslation(), VelaVector2(30, 40));
    const Matrix3 expected = Matrix3::MakeRotation(1.25f);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m.m[i], expected.m[i], 1e-5) << i;

    m.SetRotationDegrees(-90);
    EXPECT_NEAR(m.GetRotation(), 3 * kPi / 2, 1e-5);
    EXPECT_EQ(m.GetTranslation(), VelaVector2(30, 40));
}

TEST(Matrix3Test, TranslationAccess)
{
    Matrix3 m;
    m.SetTranslation(3, 4);
    EXPECT_EQ(m.GetTranslation(), VelaVector2(3, 4));
    m.SetTranslation(VelaVector2(5, 6));
    EXPECT_EQ(m.m[6], 5.0f);
    EXPECT_EQ(m.m[7], 6.0f);
    EXPECT_TRUE(Matrix3::MakeTranslation(9, 9).IsTranslationOnly());
    Matrix3 s = Matrix3::MakeTranslation(1, 1);
    // A unit scale leaves the matrix translation-only; scaling one axis by 2 does not.
    s.Scale(1, 1);
    EXPECT_TRUE(s.IsTranslationOnly());
    s.Scale(1, 2);
    EXPECT_FALSE(s.IsTranslationOnly());
}

TEST(Matrix3Test, EqualityLooksAtTranslationAndBookkeepingOnly)
{
    Matrix3 a = Matrix3::MakeTranslation(1, 2);
    Matrix3 b = a;
    // Changing m[0] alone does not affect equality, because == compares the translation and the
    // scale and rotation fields rather than the linear entries.
    b.m[0] = 5;
    EXPECT_TRUE(a == b);
    b.m[6] = 0;
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == Matrix3::MakeRotation(0.1f));
}

TEST(Matrix3Test, InvertUndoesTheTransform)
{
    Matrix3 m = Matrix3::MakeScale(2, 4);
    m.RotateDegrees(30);
    m.Translate(5, -7);
    Matrix3 inv = m;
    inv.Invert();
    const VelaVector2 p = inv.TransformPoint(m.TransformPoint({3, 9}));
    ExpectPoint(p, 3, 9);
    // The inverse keeps the original scale and rotation fields unchanged instead of inverting
    // them.
    EXPECT_EQ(inv.GetScale(), m.GetScale());
    EXPECT_EQ(inv.GetRotation(), m.GetRotation());
}

TEST(Matrix3Test, InvertOfSingularMatrixDividesBy0001)
{
    Matrix3 m = Matrix3::MakeScale(0, 1);
    // MakeScale(0, 1) has determinant 0, so Invert divides by 0.001 and keeps every entry finite.
    m.Invert();
    // Cofactor c00 = m4*m8 - m5*m7 = 1, c11 = m0*m8 - m2*m6 = 0, c22 = 0.
    EXPECT_NEAR(m.m[0], 1000.0f, 1e-2);
    EXPECT_EQ(m.m[4], 0.0f);
    for (float e : m.m)
        EXPECT_TRUE(std::isfinite(e));
}

TEST(Matrix3Test, InvertKeepsTheSignOfATinyMirroredDeterminant)
{
    // Mirrored and scaled below 0.03: determinant -0.0004.
    Matrix3 m = Matrix3::MakeScale(-0.02f, 0.02f);
    // Only the signs are checked: the mirrored x axis stays negative and y stays positive after
    // inversion.
    m.Invert();
    EXPECT_LT(m.m[0], 0.0f);
    EXPECT_GT(m.m[4], 0.0f);
}

TEST(Matrix3Test, ConversionsForTheRenderer)
{
    Matrix3 m = Matrix3::MakeRotationDegrees(30);
    m.Translate(7, 8);
    const Matrix3x3 a = m.ToMatrix3x3();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.m[i], m.m[i]);
    // The 2-D linear part fills the upper-left 2 × 2. The translation in m[6] and m[7] becomes row
    // 3, and z passes through unchanged.
    const Matrix4x4 b = m.ToMatrix4x4();
    EXPECT_EQ(b.At(0, 0), m.m[0]);
    EXPECT_EQ(b.At(0, 1), m.m[1]);
    EXPECT_EQ(b.At(0, 2), 0.0f);
    EXPECT_EQ(b.At(1, 0), m.m[3]);
    EXPECT_EQ(b.At(1, 1), m.m[4]);
    EXPECT_EQ(b.At(2, 2), 1.0f);
    EXPECT_EQ(b.At(3, 0), 7.0f);
    EXPECT_EQ(b.At(3, 1), 8.0f);
    EXPECT_EQ(b.At(3, 2), 0.0f);
    EXPECT_EQ(b.At(3, 3), 1.0f);
}
