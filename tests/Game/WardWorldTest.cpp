/*
 * Checks that the world built by the test support from a scene snippet answers like the running
 * game's: owner screen, shared scene, loaded config and the ward look-up of itself.
 */
#include "tests/Support/WardWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(WardWorldTest, AWorldMadeForATestAnswersAsTheRunningGame)
{
    const auto made = TestSupport::MakeWardWorld("<Clip name=\"Characters\"/>");
    EXPECT_EQ(made.world->GetOwnerScreen(), made.screen);
    EXPECT_EQ(made.world->GetScene(), made.screen->GetScene());
    EXPECT_NE(made.world->GetConfig(), nullptr);
    EXPECT_EQ(IInfirmaryWard::Of(made.world), made.world);
}

} // namespace
