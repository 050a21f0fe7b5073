// The ward game's profile class as the profile list makes it: every profile
// created or opened is one, bound to its id and the application.
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Game/TInfirmaryProfile.h"
#include "Support/ProfileStoreFixture.h"

using TestSupport::ProfileStoreFixture;

namespace {

// Adds nothing to ProfileStoreFixture; the tests use its mApplication, which the fixture provides.
class InfirmaryProfile : public ProfileStoreFixture {};

TEST_F(InfirmaryProfile, TheFactoryBindsIdAndApplication)
{
    // TInfirmaryProfile::Create is called directly here, in the same way the manager calls it. A
    // profile that has just been made is expected to have no session start yet, so the test checks
    // for 0.
    const auto profile = TInfirmaryProfile::Create(mApplication, L"{ward}");
    ASSERT_TRUE(std::dynamic_pointer_cast<TInfirmaryProfile>(profile));
    EXPECT_EQ(profile->GetId(), L"{ward}");
    EXPECT_EQ(profile->GetApplication(), mApplication);
    EXPECT_EQ(profile->GetSessionStart(), 0);
}

TEST_F(InfirmaryProfile, CreatedAndReopenedProfilesAreTheGamesClass)
{
    // The manager is given TInfirmaryProfile::Create as its factory. Each profile it creates, and
    // each one that SelectProfile opens again, should therefore come back as the game's class.
    const auto manager = TProfileManager::Create(mApplication, &TInfirmaryProfile::Create);
    const auto first = manager->CreateNamedProfile(L"Ann");
    const auto second = manager->CreateNamedProfile(L"Bob");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::dynamic_pointer_cast<TInfirmaryProfile>(first));
    // Bob's count is set to 12, then Ann is selected, then Bob again. The test expects
    // SelectProfile to hand back Bob's 12 after that switch.
    second->SetSpecialPointCount(12);

    const auto reopened = manager->SelectProfile(first->GetId());
    ASSERT_TRUE(std::dynamic_pointer_cast<TInfirmaryProfile>(reopened));
    EXPECT_EQ(reopened->GetApplication(), mApplication);
    const auto back = manager->SelectProfile(second->GetId());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetSpecialPointCount(), 12);
}

} // namespace
