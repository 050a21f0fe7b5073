#include "Engine/Profiles/TProfileInfo.h"

#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Engine/PointCounts.h"
#include "Engine/Profiles/CareerProgress.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfile.h"

#include <algorithm>

namespace {

const char kCurrentLevelKey[] = "CurrentLevel";
const char kCurrentStageKey[] = "CurrentStage";
const char kPointCountKey[] = "PointCount";

// Level keys have two digits: the point counts of levels 0 to 99.
const int kLastSummedLevel = 99;

} // namespace

std::shared_ptr<TProfileInfo> TProfileInfo::Create(const std::weak_ptr<TApplication>& application,
                                                   const std::shared_ptr<TProfile>& profile)
{
    auto info = std::make_shared<TProfileInfo>();
    info->Init(info, application, profile);
    return info;
}

void TProfileInfo::Init(const std::shared_ptr<TProfileInfo>& self, const std::weak_ptr<TApplication>& application,
                        const std::shared_ptr<TProfile>& profile)
{
    mSelf = self;
    mApplication = application;
    SetProfile(profile);
}

void TProfileInfo::SetProfile(const std::shared_ptr<TProfile>& profile)
{
    mProfile = profile;
    GetProfileId();
    GetName();
    GetCreationTime();
    GetLastSaveTime();
    GetPlayingTime();
    GetCurrentLevel();
    GetCurrentStage();
    GetPointCount();
    GetProgress();
}

// A profile object that outlives its turn as the current profile would read
// another profile's values, so it is asked only while its file is the current one.
std::shared_ptr<TProfile> TProfileInfo::LiveProfile() const
{
    auto profile = mProfile.lock();
    const auto stored = Vela::GetCurrentPlayerProfile();
    if (!profile || !stored || stored->GetName() != profile->GetId())
        return nullptr;
    return profile;
}

std::wstring TProfileInfo::GetProfileId()
{
    if (const auto profile = mProfile.lock())
        mId = profile->GetId();
    return mId;
}

std::wstring TProfileInfo::GetName()
{
    if (const auto profile = LiveProfile())
        mName = profile->GetName();
    return mName;
}

std::int64_t TProfileInfo::GetCreationTime()
{
    if (const auto profile = LiveProfile())
        mCreationTime = profile->GetInt64(TProfile::kCreationTimeKey, 0);
    return mCreationTime;
}

std::int64_t TProfileInfo::GetLastSaveTime()
{
    if (const auto profile = LiveProfile())
        mLastSaveTime = profile->GetInt64(TProfile::kLastSaveTimeKey, 0);
    return mLastSaveTime;
}

std::int64_t TProfileInfo::GetPlayingTime()
{
    if (const auto profile = LiveProfile())
        mPlayingTime = profile->GetInt64(TProfile::kPlayingTimeKey, 0);
    return mPlayingTime;
}

int TProfileInfo::GetCurrentLevel()
{
    const auto profile = LiveProfile();
    if (!profile)
        return mCurrentLevel;
    mCurrentLevel =
        profile->HasKey(kCurrentLevelKey) ? profile->GetInt(kCurrentLevelKey, -1) : CareerLevelReached(*profile);
    return mCurrentLevel;
}

int TProfileInfo::GetCurrentStage()
{
    const auto profile = LiveProfile();
    if (!profile)
        return mCurrentStage;
    if (profile->HasKey(kCurrentStageKey)) {
        mCurrentStage = profile->GetInt(kCurrentStageKey, -1);
        return mCurrentStage;
    }
    // Where the level map opens: the "Level" key is stored only once a
    // level's last stage is won, while the stages of the first level count
    // from the first shift won.
    mCurrentStage = CareerStageReached(*profile, CareerLevelReached(*profile));
    return mCurrentStage;
}

int TProfileInfo::GetPointCount()
{
    const auto profile = LiveProfile();
    if (!profile)
        return mPointCount;
    if (profile->HasKey(kPointCountKey)) {
        mPointCount = profile->GetInt(kPointCountKey, 0);
        return mPointCount;
    }
    // Career points only: the endless keys hold a separate, restartable count.
    // Every level's count is summed, not only those up to the level reached:
    // that level is -1 until the first ward is finished, and a nurse still on
    // it has earned points all the same. The total is a count like each
    // level's and stops at the same bound.
    long long total = 0;
    for (int level = 0; level <= kLastSummedLevel; ++level)
        total += profile->GetInt(TGameProfile::LevelPointsKey(level, false), 0);
    mPointCount = ClampPointCount(total);
    return mPointCount;
}

float TProfileInfo::GetProgress()
{
    if (const auto profile = LiveProfile())
        mProgress = profile->GetFloat(TGameProfile::kProgressKey, 0.0f);
    return mProgress;
}
