// A player profile: typed access to the store's current player profile and the
// bookkeeping every game keeps (name, creation time, playing time, kind).
//
// The values are never copied into this object: every read and write goes to the
// framework store's current player profile, so a TProfile is meaningful only while
// its profile is the current one. TProfileManager keeps the two in step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TApplication;

class TProfile {
public:
    // Seconds since 1970; the wall clock unless a test installs its own.
    using Clock = std::function<std::int64_t()>;

    // Keys of the bookkeeping values, shared with the profile list.
    static constexpr const char* kNameKey = "Name";
    static constexpr const char* kCreationTimeKey = "CreationTime";
    static constexpr const char* kLastSaveTimeKey = "LastSaveTime";
    static constexpr const char* kPlayingTimeKey = "PlayingTime";
    static constexpr const char* kProfileKindKey = "ProfileKind";

    TProfile() = default;
    TProfile(const TProfile&) = delete;
    TProfile& operator=(const TProfile&) = delete;
    virtual ~TProfile() = default;

    // Clears the stored progress, keeping name, times and kind.
    virtual void Reset();
    // Called once by the profile factory right after construction.
    virtual void Init(const std::shared_ptr<TProfile>& self, const std::weak_ptr<TApplication>& application,
                      const std::wstring& id);
    virtual void StartSession();
    virtual void EndSession();
    virtual void InitNew();
    virtual void OnDelete() {}
    virtual void OnLoaded() {}
    virtual void OnSave() {}

    void SetValue(const std::string& key, const std::wstring& value);
    bool GetValue(const std::string& key, std::wstring& value) const;
    bool HasKey(const std::string& key) const;

    // Every Get answers the default when the key is missing or its text does not
    // convert to the type as a whole ("12x" is no int, "2" and "true" are no bool).
    int GetInt(const std::string& key, int defaultValue) const;
    void SetInt(const std::string& key, int value);
    bool GetBool(const std::string& key, bool defaultValue) const;
    void SetBool(const std::string& key, bool value);
    float GetFloat(const std::string& key, float defaultValue) const;
    void SetFloat(const std::string& key, float value);
    std::int64_t GetInt64(const std::string& key, std::int64_t defaultValue) const;
    void SetInt64(const std::string& key, std::int64_t value);
    void SetProfileKind(const std::string& key, int kind);

    std::wstring GetName() const;
    void SetName(const std::wstring& name);
    const std::wstring& GetId() const { return mId; }
    std::shared_ptr<TApplication> GetApplication() const { return mApplication.lock(); }
    std::int64_t GetSessionStart() const { return mSessionStart; }

    static std::int64_t Now();
    // An empty clock restores the wall clock.
    static void SetClock(Clock clock);

protected:
    std::shared_ptr<TProfile> GetSelf() const { return mSelf.lock(); }

private:
    std::weak_ptr<TProfile> mSelf;
    std::weak_ptr<TApplication> mApplication;
    std::wstring mId;
    std::int64_t mSessionStart = 0;
};
