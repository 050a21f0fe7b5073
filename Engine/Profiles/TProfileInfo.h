// One row of the profile list: the summary of a stored profile (id, name, times,
// level, stage, points, progress). While the summarised profile object lives and
// is the store's current profile, each getter reads the live value and keeps it;
// otherwise it answers the value kept from the last read, so every stored profile
// can be shown while only one is loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TApplication;
class TProfile;

class TProfileInfo {
public:
    static std::shared_ptr<TProfileInfo> Create(const std::weak_ptr<TApplication>& application,
                                                const std::shared_ptr<TProfile>& profile);
    virtual ~TProfileInfo() = default;

    void Init(const std::shared_ptr<TProfileInfo>& self, const std::weak_ptr<TApplication>& application,
              const std::shared_ptr<TProfile>& profile);
    // Links the summary to the profile object and reads every value from it.
    void SetProfile(const std::shared_ptr<TProfile>& profile);

    std::wstring GetProfileId();
    std::wstring GetName();
    std::int64_t GetCreationTime();
    std::int64_t GetLastSaveTime();
    std::int64_t GetPlayingTime();
    // The level and stage the level map opens on (see CareerProgress.h) and
    // the career points of every level (the endless counts left out).
    // Profiles that carry the summary keys "CurrentLevel", "CurrentStage" and
    // "PointCount" are shown by those.
    int GetCurrentLevel();
    int GetCurrentStage();
    int GetPointCount();
    float GetProgress();

private:
    // The profile object when its values are the store's current ones, else empty.
    std::shared_ptr<TProfile> LiveProfile() const;

    std::weak_ptr<TProfileInfo> mSelf;
    std::weak_ptr<TApplication> mApplication;
    std::weak_ptr<TProfile> mProfile;
    std::wstring mId;
    std::wstring mName;
    std::int64_t mCreationTime = 0;
    std::int64_t mLastSaveTime = 0;
    std::int64_t mPlayingTime = 0;
    int mCurrentLevel = -1;
    int mCurrentStage = -1;
    int mPointCount = 0;
    float mProgress = 0.0f;
};
