/*
 * Gives typed access to the store's current player profile: every value is kept as wide text,
 * written with boost::lexical_cast and read back with try_lexical_convert. Session timing uses a
 * clock that tests can replace, and the elapsed seconds are added to the stored playing time.
 * Reset swaps in an empty profile for the same file, then writes the bookkeeping values back into
 * it. A TProfile keeps only its id, links and session start; all values are read from the store.
 */
#include "Engine/Profiles/TProfile.h"

#include "Base/Log.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"

#include <boost/lexical_cast.hpp>

#include <ctime>
#include <limits>

namespace {

// A function-local static, built on first use; an empty std::function stands for the wall clock.
TProfile::Clock& InstalledClock()
{
    static TProfile::Clock clock;
    return clock;
}

// The whole stored text must convert; a missing key or a partial number gives the default.
template <class T>
T ReadAs(const TProfile& profile, const std::string& key, T defaultValue)
{
    std::wstring text;
    if (!profile.GetValue(key, text))
        return defaultValue;
    T value{};
    if (!boost::conversion::try_lexical_convert(text, value))
        return defaultValue;
    return value;
}

// A hand-edited file may hold any playing time: a session's seconds are
// added up to the ends of the range and stop there instead of wrapping.
std::int64_t AddedPlayingTime(std::int64_t time, std::int64_t added)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    // Example: time at kMost - 5 with 10 added answers kMost rather than wrapping to a negative
    // total.
    if (added > 0 && time > kMost - added)
        return kMost;
    if (added < 0 && time < kLeast - added)
        return kLeast;
    return time + added;
}

template <class T>
void WriteAs(TProfile& profile, const std::string& key, T value)
{
    profile.SetValue(key, boost::lexical_cast<std::wstring>(value));
}

} // namespace

// Answers the installed clock's value when one is set, otherwise time(nullptr) in whole seconds.
std::int64_t TProfile::Now()
{
    const Clock& clock = InstalledClock();
    if (clock)
        return clock();
    return static_cast<std::int64_t>(std::time(nullptr));
}

void TProfile::SetClock(Clock clock)
{
    InstalledClock() = std::move(clock);
}

// The self link is weak, so the profile does not keep itself alive.
void TProfile::Init(const std::shared_ptr<TProfile>& self, const std::weak_ptr<TApplication>& application,
                    const std::wstring& id)
{
    mSelf = self;
    mApplication = application;
    mId = id;
    mSessionStart = 0;
}

void TProfile::StartSession()
{
    mSessionStart = Now();
}

// Needs StartSession to have run first; otherwise mSessionStart is still the 0 set by Init, and
// the whole of Now() is added.
void TProfile::EndSession()
{
    SetInt64(kPlayingTimeKey, AddedPlayingTime(GetInt64(kPlayingTimeKey, 0), Now() - mSessionStart));
}

void TProfile::InitNew()
{
    const std::int64_t now = Now();
    SetInt64(kCreationTimeKey, now);
    SetInt64(kLastSaveTimeKey, now);
    SetInt64(kPlayingTimeKey, 0);
}

// The progress is cleared by swapping in a fresh profile of the same file and
// name and saving it over the old file in one replace: the stored profile is
// never missing, even when the save fails.
void TProfile::Reset()
{
    const auto stored = Vela::GetCurrentPlayerProfile();
    if (!stored) {
        LOG_ERROR("Profile reset refused: no current player profile");
        return;
    }
    // The session ends first so that the time just played is kept with the rest.
    EndSession();
    // Every value to keep is read here, because once the fresh profile is current, every Get reads
    // the empty one.
    OnDelete();
    const std::int64_t now = Now();
    const std::wstring name = GetName();
    const std::int64_t creationTime = GetInt64(kCreationTimeKey, now);
    const std::int64_t lastSaveTime = GetInt64(kLastSaveTimeKey, now);
    const std::int64_t playingTime = GetInt64(kPlayingTimeKey, now);
    const int kind = GetInt(kProfileKindKey, -1);

    // Copying the key section, name and file base makes the save below replace the same file.
    auto fresh = std::make_shared<Vela::PlayerProfile>(stored->GetKeySection());
    fresh->SetName(stored->GetName());
    fresh->SetFileBase(stored->GetFileBase());
    Vela::SetCurrentPlayerProfile(fresh);

    // InitNew's new times are overwritten just below by the saved ones. StartSession restarts the
    // clock, since EndSession has already counted the time played so far.
    InitNew();
    StartSession();
    SetName(name);
    SetInt64(kCreationTimeKey, creationTime);
    SetInt64(kLastSaveTimeKey, lastSaveTime);
    SetInt64(kPlayingTimeKey, playingTime);
    SetInt(kProfileKindKey, kind);
    // On failure the fresh profile stays current in memory, and the old file is left as it was.
    if (!Vela::SaveCurrentPlayerProfile())
        LOG_ERROR("Reset profile not saved yet: %s", stored->GetFileBase().c_str());
}

void TProfile::SetValue(const std::string& key, const std::wstring& value)
{
    // With no current profile, the write is lost and only a warning is logged.
    const auto stored = Vela::GetCurrentPlayerProfile();
    if (!stored) {
        LOG_WARNING("Profile value '%s' dropped: no current player profile", key.c_str());
        return;
    }
    stored->SetString(key, value);
}

bool TProfile::GetValue(const std::string& key, std::wstring& value) const
{
    const auto stored = Vela::GetCurrentPlayerProfile();
    if (!stored) {
        value.clear();
        return false;
    }
    return stored->GetString(key, value, std::wstring());
}

bool TProfile::HasKey(const std::string& key) const
{
    const auto stored = Vela::GetCurrentPlayerProfile();
    return stored && stored->HasVar(key);
}

int TProfile::GetInt(const std::string& key, int defaultValue) const
{
    return ReadAs(*this, key, defaultValue);
}

void TProfile::SetInt(const std::string& key, int value)
{
    WriteAs(*this, key, value);
}

bool TProfile::GetBool(const std::string& key, bool defaultValue) const
{
    return ReadAs(*this, key, defaultValue);
}

void TProfile::SetBool(const std::string& key, bool value)
{
    // Writes "1" or "0", the only texts that ReadAs<bool> converts back.
    SetValue(key, value ? L"1" : L"0");
}

float TProfile::GetFloat(const std::string& key, float defaultValue) const
{
    return ReadAs(*this, key, defaultValue);
}

void TProfile::SetFloat(const std::string& key, float value)
{
    WriteAs(*this, key, value);
}

std::int64_t TProfile::GetInt64(const std::string& key, std::int64_t defaultValue) const
{
    return ReadAs(*this, key, defaultValue);
}

void TProfile::SetInt64(const std::string& key, std::int64_t value)
{
    WriteAs(*this, key, value);
}

void TProfile::SetProfileKind(const std::string& key, int kind)
{
    SetInt(key, kind);
}

std::wstring TProfile::GetName() const
{
    std::wstring name;
    // A missing name leaves the string empty, so an empty name is returned.
    GetValue(kNameKey, name);
    return name;
}

void TProfile::SetName(const std::wstring& name)
{
    SetValue(kNameKey, name);
}
