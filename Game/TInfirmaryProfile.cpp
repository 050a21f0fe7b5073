/*
 * Factory for the ward profile: makes it shared first, then passes Init that pointer, the
 * application and the id.
 */
#include "Game/TInfirmaryProfile.h"

std::shared_ptr<TGameProfile> TInfirmaryProfile::Create(const std::shared_ptr<TApplication>& application,
                                                        const std::wstring& id)
{
    auto profile = std::make_shared<TInfirmaryProfile>();
    profile->Init(profile, application, id);
    return profile;
}
