/*
 * Reads the career level and stage reached from the profile, each clamped into the career's range.
 */
#include "Engine/Profiles/CareerProgress.h"

#include "Engine/Profiles/TGameProfile.h"

#include <algorithm>

int CareerLevelReached(const TProfile& profile)
{
    // A stored level of 7 reads as 4, and a negative one as 0.
    return std::clamp(profile.GetInt(TGameProfile::kLevelKey, 0), 0, kCareerLevels - 1);
}

int CareerStageReached(const TProfile& profile, int level)
{
    return std::clamp(profile.GetInt(TGameProfile::StageKey(level), 0), 0, kCareerStagesPerLevel - 1);
}
