// Vectors, rectangles, bare matrices, bounds and the free arithmetic helpers.
#include "Base/Math/Bounds.h"
#include "Base/Math/MathUtils.h"
#include "Base/Math/Matrix3x3.h"
#include "Base/Math/Matrix4x4.h"
#include "Base/Math/Rect.h"
#include "Base/Math/TPoint.h"
#include "Base/Math/Vec3.h"
#include "Base/Math/VelaVector2.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vela;

namespace {
// Single-precision pi for angle expectations. Those are compared with EXPECT_FLOAT_EQ or a
// tolerance, not exact equality.
constexpr float kPi = 3.14159265f;
}

TEST(VelaVector2Test, DefaultsToZeroAndDoesArithmetic)
{
    const VelaVector2 zero;
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    const VelaVector2 a(3, 4), b(1, 2);
    // A 3-4-5 triangle, so the length is exact in float and EXPECT_EQ holds.
    EXPECT_EQ(a.Length(), 5.0f);
    EXPECT_EQ(a.GetLength(), 5.0f);
    EXPECT_EQ(a.LengthSquared(), 25.0f);
    EXPECT_EQ(a + b, VelaVector2(4, 6));
    EXPECT_EQ(a - b, VelaVector2(2, 2));
    EXPECT_EQ(a * 2.0f, VelaVector2(6, 8));
    EXPECT_EQ(ScaleVector(2.0f, a), VelaVector2(6, 8));
    // Division is per component: (3/2, 4/2) = (1.5, 2).
    EXPECT_EQ(a / 2.0f, VelaVector2(1.5f, 2));
    EXPECT_EQ(a.Negated(), VelaVector2(-3, -4));
    EXPECT_EQ(a.Add(b), a + b);
    EXPECT_EQ(a.Sub(b), a - b);
    EXPECT_EQ(a.MulScalar(3), VelaVector2(9, 12));
    // 3*1 + 4*2 = 11.
    EXPECT_EQ(a.Dot(b), 11.0f);
    VelaVector2 c = a;
    // MulComponents works in place: (3*1, 4*2) = (3, 8).
    c.MulComponents(b);
    EXPECT_EQ(c, VelaVector2(3, 8));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != VelaVector2(3, 4));
}

TEST(VelaVector2Test, NormalizeLeavesZeroVectorAlone)
{
    // A zero vector has no direction, so both Normalize and Normalized must leave it at zero
    // instead of dividing by its zero length.
    EXPECT_EQ(VelaVector2().Normalized(), VelaVector2());
    VelaVector2 zero;
    zero.Normalize();
    EXPECT_EQ(zero, VelaVector2());

    VelaVector2 v(3, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_FLOAT_EQ(VelaVector2(0, -7).Normalized().y, -1.0f);
}

TEST(VelaVector2Test, Angles)
{
    EXPECT_FLOAT_EQ(VelaVector2(0, 1).Angle(), kPi / 2);
    EXPECT_FLOAT_EQ(VelaVector2(-1, 0).Angle(), kPi);
    EXPECT_NEAR(VelaVector2(1, 0).Angle(VelaVector2(0, 1)), kPi / 2, 1e-3);
    // (5, 5) lies 45 degrees from the x axis, so the answer is pi/4 regardless of the first
    // vector's length. The tolerance is looser than for the single-vector angles.
    EXPECT_NEAR(VelaVector2(2, 0).Angle(VelaVector2(5, 5)), kPi / 4, 1e-2);
}

TEST(Vec3Test, CrossDotNormalize)
{
    Vec3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    v.Set(1, 0, 0);
    const Vec3 y(0, 1, 0);
    // (1,0,0) x (0,1,0) = (0,0,1).
    const Vec3 c = v.Cross(y);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.z, 1.0f);
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_EQ(Vec3(1, 2, 3).Dot(Vec3(4, 5, 6)), 32.0f);
    const Vec3 d = Vec3(4, 5, 6) - Vec3(1, 2, 3);
    EXPECT_EQ(d.x, 3.0f);
    EXPECT_EQ(d.z, 3.0f);

    Vec3 zero;
    zero.Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    Vec3 n(0, 0, 5);
    n.Normalize();
    EXPECT_EQ(n.z, 1.0f);
    Vec3 copy;
    copy.Copy(n);
    EXPECT_EQ(copy.z, 1.0f);
}

TEST(RectTest, SetAndScale)
{
    Rect r;
    EXPECT_EQ(r.width, 0.0f);
    r.Init(1, 2, 3, 4);
    // x and width scale by the first factor, y and height by the second: (1, 2, 3, 4) becomes x 2,
    // width 6, y 20, height 40.
    r.Scale(2, 10);
    EXPECT_EQ(r.x, 2.0f);
    EXPECT_EQ(r.width, 6.0f);
    EXPECT_EQ(r.y, 20.0f);
    EXPECT_EQ(r.height, 40.0f);
    r.Set(5, 6, 7, 8);
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.height, 8.0f);
}

TEST(Matrix3x3Test, IdentityAndAccess)
{
    Matrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.Get(r, c), r == c ? 1.0f : 0.0f);
    // Row(2) exposes the third row and FloatAt writes its first float. That is m[6] in row-major
    // storage and the x of the translation.
    FloatAt(m.Row(2), 0) = 7;
    EXPECT_EQ(m.m[6], 7.0f);
    EXPECT_EQ(m.GetTranslation(), VelaVector2(7, 0));
}

TEST(Matrix3x3Test, RotationMapsXAxisToYAxis)
{
    const VelaVector2 p = Matrix3x3::MakeRotation(kPi / 2).TransformPoint({1, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6);
    EXPECT_NEAR(p.y, 1.0f, 1e-6);
}

TEST(Matrix3x3Test, OperationsApplyAfterTheExistingTransform)
{
    Matrix3x3 m = Matrix3x3::MakeTranslation(10, 0);
    // The scale applies after the existing translation: the origin moves to (10, 0), then scales
    // to (20, 0).
    m.ScaleBy(2, 3);
    EXPECT_EQ(m.TransformPoint({0, 0}), VelaVector2(20, 0));

    Matrix3x3 s;
    s.ScaleBy(2, 2);
    // Scale, then translate: (1, 0) becomes (2, 0), then (12, 0).
    s.TranslateBy(10, 0);
    EXPECT_EQ(s.TransformPoint({1, 0}), VelaVector2(12, 0));

    // A x B applies A first.
    const Matrix3x3 ab = Matrix3x3::MakeTranslation(1, 0).Multiply(Matrix3x3::MakeRotation(kPi / 2));
    // The translation first moves the origin to (1, 0), then the quarter turn takes it to (0, 1).
    const VelaVector2 p = ab.TransformPoint({0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6);
    EXPECT_NEAR(p.y, 1.0f, 1e-6);
}

TEST(Matrix4x4Test, Constructors)
{
    Matrix4x4 id;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(id.At(r, c), r == c ? 1.0f : 0.0f);

    const Matrix4x4 t = Matrix4x4::MakeTranslation(1, 2, 3);
    // The translation sits in the bottom row, so points are row vectors multiplied on the left.
    EXPECT_EQ(t.At(3, 0), 1.0f);
    EXPECT_EQ(t.At(3, 1), 2.0f);
    EXPECT_EQ(t.At(3, 2), 3.0f);
    EXPECT_EQ(t.At(3, 3), 1.0f);

    const Matrix4x4 s = Matrix4x4::MakeScale(2, 3, 4);
    EXPECT_EQ(s.At(0, 0), 2.0f);
    EXPECT_EQ(s.At(1, 1), 3.0f);
    EXPECT_EQ(s.At(2, 2), 4.0f);

    const Matrix4x4 r = Matrix4x4::MakeRotationZ(kPi / 2);
    // A positive quarter turn about z puts sin = 1 at (0, 1) and -sin at (1, 0).
    EXPECT_NEAR(r.At(0, 1), 1.0f, 1e-6);
    EXPECT_NEAR(r.At(1, 0), -1.0f, 1e-6);
    EXPECT_EQ(r.At(2, 2), 1.0f);

    // Scale first, then translate: row vector (1, 0, 0, 1) -> (12, 2, 3, 1).
    Matrix4x4 st = s;
    // MultiplyBy applies its argument after the current matrix, so st scales then translates:
    // (0,0) stays 2 and (3,0) holds the untouched 1. t.Multiply(s) scales the translation instead,
    // giving 2 at (3,0).
    st.MultiplyBy(t);
    EXPECT_EQ(st.At(0, 0), 2.0f);
    EXPECT_EQ(st.At(3, 0), 1.0f);
    EXPECT_EQ(t.Multiply(s).At(3, 0), 2.0f);
}

TEST(MathUtilsTest, Clamp)
{
    struct Case {
        float value, low, high, expected;
    };
    // Each case is value, low, high, expected. With low above high the checks still run one at a
    // time: 0.5 is below 2 and gives 2, while 3 is not below 2 but above 1 and gives 1.
    const Case cases[] = {
        {5, 0, 1, 1}, {-1, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {0.5f, 2, 1, 2}, {3, 2, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.value, c.low, c.high), c.expected) << c.value << " " << c.low << " " << c.high;
}

TEST(MathUtilsTest, FastInvSqrt)
{
    // The expected values lie just under the exact 1 and 0.5, pinning the approximation's error
    // rather than accepting the exact root.
    EXPECT_NEAR(FastInvSqrt(1.0f), 0.9984f, 1e-4);
    EXPECT_NEAR(FastInvSqrt(4.0f), 0.4992f, 1e-4);
}

TEST(BoundsTest, FirstPointSetsAllLimits)
{
    Bounds b;
    EXPECT_TRUE(b.empty);
    // The first Add sets both limits from that point instead of widening from zero, so bounds
    // holding only (3, 4) do not reach the origin.
    b.Add(3, 4);
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.minX, 3.0f);
    EXPECT_EQ(b.maxX, 3.0f);
    EXPECT_EQ(b.minY, 4.0f);
    EXPECT_EQ(b.maxY, 4.0f);
    b.Add(-1, 10);
    b.Add(5, 0);
    EXPECT_EQ(b.minX, -1.0f);
    EXPECT_EQ(b.maxX, 5.0f);
    EXPECT_EQ(b.minY, 0.0f);
    EXPECT_EQ(b.maxY, 10.0f);
}

TEST(TPointTest, IntegerFields)
{
    TPoint<int> p;
    EXPECT_EQ(p.mX, 0);
    p = TPoint<int>(3, -2);
    EXPECT_EQ(p.mY, -2);
    EXPECT_TRUE(p == TPoint<int>(3, -2));
}
