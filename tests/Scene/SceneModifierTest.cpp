// Transform modifiers over time: the rotator's damping, minimum speed and
// clamps, the pulsing scaler and the waver, with their damped amplitudes.
#include "Scene/Rotator.h"
#include "Scene/Scaler.h"
#include "Scene/Waver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vela;

namespace {

// Compares all nine entries with those of a default-constructed Matrix3 to within 1e-6, so small
// rounding left by sine and cosine still counts as a match.
bool IsIdentity(const Matrix3& m)
{
    const Matrix3 identity;
    for (int i = 0; i < 9; ++i)
        if (std::fabs(m.m[i] - identity.m[i]) > 1e-6f)
            return false;
    return true;
}

TEST(SceneModifierTest, RotatorTurnsAtItsSpeed)
{
    TRotator rotator;
    rotator.SetSpeed(90.0f);
    // Four updates of 0.5 s at 90 degrees a second make 4 × 0.5 × 90 = 180 degrees, and the
    // transform gives that as pi radians.
    for (int i = 0; i < 4; ++i)
        rotator.Update(0.5f);
    EXPECT_FLOAT_EQ(rotator.GetAngle(), 180.0f);
    EXPECT_NEAR(rotator.GetTransform().GetRotation(), 3.14159265f, 1e-5f);
    // A zero step leaves the angle as it is, and Reset clears the angle but keeps the speed.
    rotator.Update(0.0f);
    EXPECT_FLOAT_EQ(rotator.GetAngle(), 180.0f);
    EXPECT_EQ(rotator.GetSpeed(), 90.0f);
    rotator.Reset();
    EXPECT_EQ(rotator.GetAngle(), 0.0f);
    EXPECT_EQ(rotator.GetSpeed(), 90.0f);
}

TEST(SceneModifierTest, RotatorDampingIsClamped)
{
    // Each pair is (given, stored): 5 is clamped to 1, -5000 is raised to -1000, and 0.5 and -3
    // lie within those bounds and are kept.
    const std::pair<float, float> cases[] = {{5.0f, 1.0f}, {-5000.0f, -1000.0f}, {0.5f, 0.5f}, {-3.0f, -3.0f}};
    for (const auto& [given, stored] : cases) {
        TRotator rotator;
        rotator.SetDamping(given);
        EXPECT_EQ(rotator.GetDamping(), stored) << given;
    }
}

TEST(SceneModifierTest, DampedRotatorSettlesAtItsMinimumSpeed)
{
    TRotator rotator;
    rotator.SetSpeed(360.0f);
    rotator.SetDamping(0.5f);
    rotator.SetMinSpeed(30.0f);
    float previous = 360.0f;
    int updates = 0;
    // Damping that reads zero marks the moment the speed has reached its minimum, and the cap of
    // 1000 updates ends a loop that never settles.
    while (rotator.GetDamping() != 0.0f && updates < 1000) {
        rotator.Update(0.1f);
        // The speed has to drop strictly on every step until it settles.
        EXPECT_LT(rotator.GetSpeed(), previous);
        previous = rotator.GetSpeed();
        ++updates;
    }
    EXPECT_LT(updates, 1000);
    EXPECT_EQ(rotator.GetSpeed(), 30.0f);
    const float angle = rotator.GetAngle();
    // Once settled, one second at the 30 degrees a second minimum adds exactly 30 degrees.
    rotator.Update(1.0f);
    EXPECT_FLOAT_EQ(rotator.GetAngle(), angle + 30.0f);

    // No minimum speed is set here, so damping of 1 over 200 × 0.1 s brings the speed to zero, and
    // after that an update no longer moves the angle.
    TRotator stopping;
    stopping.SetSpeed(10.0f);
    stopping.SetDamping(1.0f);
    for (int i = 0; i < 200; ++i)
        stopping.Update(0.1f);
    EXPECT_EQ(stopping.GetSpeed(), 0.0f);
    const float stopped = stopping.GetAngle();
    stopping.Update(1.0f);
    EXPECT_EQ(stopping.GetAngle(), stopped);
}

TEST(SceneModifierTest, DisabledModifiersKeepTheirLastTransform)
{
    TRotator rotator;
    rotator.SetSpeed(90.0f);
    rotator.Update(1.0f);
    // While disabled, the second update is ignored, so the angle stays at 90 degrees, which is
    // pi/2 radians.
    rotator.SetEnabled(false);
    rotator.Update(1.0f);
    EXPECT_EQ(rotator.GetAngle(), 90.0f);
    EXPECT_NEAR(rotator.GetTransform().GetRotation(), 1.5707964f, 1e-5f);
}

TEST(SceneModifierTest, ScalerPulsesAroundOne)
{
    TScaler scaler;
    // The expected scales fit 1 + amplitude·sin(pi·t): at t = 0.5 this is 1 + 0.5·1 = 1.5, and at
    // t = 1.5 it is 1 + 0.5·(-1) = 0.5.
    scaler.GetX() = {0.5f, 3.14159265f, 0.0f};
    scaler.Update(0.5f);
    EXPECT_NEAR(scaler.GetTransform().GetScale().x, 1.5f, 1e-5f);
    // The y axis has no wave, so its scale stays 1.
    EXPECT_EQ(scaler.GetTransform().GetScale().y, 1.0f);
    scaler.Update(1.0f);
    EXPECT_NEAR(scaler.GetTransform().GetScale().x, 0.5f, 1e-5f);
    // Reset has to drop the x wave as well as the clock, because the next update is expected to
    // give the identity.
    scaler.Reset();
    scaler.Update(0.5f);
    EXPECT_TRUE(IsIdentity(scaler.GetTransform()));
}

TEST(SceneModifierTest, DampedAmplitudesBelowAHalfAreCut)
{
    TScaler small;
    // An amplitude of 0.4 is below a half, so it is cut to zero even by an update of zero seconds.
    small.GetX() = {0.4f, 2.0f, 0.1f};
    small.Update(0.0f);
    EXPECT_EQ(small.GetX().amplitude, 0.0f);

    TScaler decaying;
    // An amplitude of 10 with damping 0.5 is expected to read exactly 5 after one update of 0.01
    // s.
    decaying.GetY() = {10.0f, 2.0f, 0.5f};
    decaying.Update(0.01f);
    EXPECT_FLOAT_EQ(decaying.GetY().amplitude, 5.0f);

    TWaver waver;
    waver.GetRotation() = {0.45f, 1.0f, 0.2f};
    waver.Update(0.0f);
    EXPECT_EQ(waver.GetRotation().amplitude, 0.0f);
}

TEST(SceneModifierTest, WaverRotatesThenOffsets)
{
    // A waver with no waves set leaves its transform at the identity.
    TWaver still;
    still.Update(0.25f);
    EXPECT_TRUE(IsIdentity(still.GetTransform()));

    TWaver waver;
    // At t = 0.5 the offset is 10·sin(pi/2) = 10 and the turn is 90·sin(pi/2) = 90 degrees, that
    // is pi/2 radians.
    waver.GetX() = {10.0f, 3.14159265f, 0.0f};
    waver.GetRotation() = {90.0f, 3.14159265f, 0.0f};
    waver.Update(0.5f);
    const Matrix3& m = waver.GetTransform();
    EXPECT_NEAR(m.GetTranslation().x, 10.0f, 1e-4f);
    EXPECT_NEAR(m.GetTranslation().y, 0.0f, 1e-4f);
    EXPECT_NEAR(m.GetRotation(), 1.5707964f, 1e-5f);
    // A point is turned first, then moved.
    const VelaVector2 p = m.TransformPoint({1.0f, 0.0f});
    // Turning (1, 0) by 90 degrees gives (0, ±1), and moving it by 10 along x gives (10, ±1); fabs
    // accepts either direction of turn.
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-4f);

    // Updating the clone must leave the original's transform untouched.
    const auto copy = waver.Clone();
    copy->Update(0.5f);
    EXPECT_NEAR(waver.GetTransform().GetTranslation().x, 10.0f, 1e-4f);
}

} // namespace
