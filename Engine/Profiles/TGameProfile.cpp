#include "Engine/Profiles/TGameProfile.h"

#include "Base/Log.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/TApplication.h"
#include "Engine/TTrophyManager.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

const char kExpertModeKey[] = "ExpertMode";
const char kAllTutorialsKey[] = "Tutorial.All";
const char kDifficultySelectedKey[] = "DifficultySelected";
const char kRateMyAppStageKey[] = "RateMyAppStage";
const char kSpecialStageMinimumPointsKey[] = "SpecialStageMinimumPoints";
const char kSpecialStageVisitedKey[] = "SpecialStageVisited";
const char kExpertInRowAskedKey[] = "ExpertInRowAsked";
const char kExpertInRowKey[] = "ExpertInRow";
// Level keys checked for counts out of range when a profile is loaded.
const int kLastCheckedLevel = 99;
// What a profile no one has played holds besides its zero counts: its
// bookkeeping, the new player's choices and the settings the store keeps in
// every profile (Vela::PlayerProfile's volume and cursor setters).
const char* const kUnplayedKeys[] = {"Name", "ProfileKind", "CreationTime", "LastSaveTime", "PlayingTime",
                                     "DifficultySelected", "ExpertMode", "SoundVolume", "MusicVolume",
                                     "UseGameCursors"};
const char kTutorialKeyPrefix[] = "Tutorial.";

// A plain decimal number too large or too small for a double ("1e309", an
// integer of a thousand digits, "1e-400"): the infinity or the zero of its
// sign, by the place of its first non-zero digit once the exponent is
// applied. False for any other text.
bool ReadBeyondDouble(const std::wstring& text, double& number)
{
    std::string narrow;
    for (const wchar_t c : text) {
        if (c < 0 || c > 0x7F)
            return false;
        narrow.push_back(static_cast<char>(c));
    }
    const char* first = narrow.data();
    const char* const last = first + narrow.size();
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '-' || *first == '+'))
        ++first;
    if (first == last || *first == '-')
        return false;
    double unused = 0.0;
    const std::from_chars_result read = std::from_chars(first, last, unused, std::chars_format::general);
    if (read.ec != std::errc::result_out_of_range || read.ptr != last)
        return false;
    // The power of ten of the first non-zero digit; the exponent is held far
    // beyond any double's so that the sum cannot overflow.
    constexpr long long kHeldExponent = 1000000000000LL;
    long long place = 0;
    long long fractionZeros = 0;
    bool leadingDigit = false;
    bool fraction = false;
    const char* at = first;
    for (; at != last && *at != 'e' && *at != 'E'; ++at) {
        if (*at == '.')
            fraction = true;
        else if (leadingDigit && !fraction)
            ++place;
        else if (!leadingDigit && *at != '0') {
            leadingDigit = true;
            place = fraction ? -(fractionZeros + 1) : 0;
        } else if (!leadingDigit && fraction)
            ++fractionZeros;
    }
    long long exponent = 0;
    bool negativeExponent = false;
    if (at != last && ++at != last && (*at == '-' || *at == '+'))
        negativeExponent = *at++ == '-';
    for (; at != last; ++at)
        exponent = std::min(exponent * 10 + (*at - '0'), kHeldExponent);
    const bool tooLarge = place + (negativeExponent ? -exponent : exponent) >= 0;
    const double size = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
    number = negative ? -size : size;
    return true;
}

// Whether a stored text is a number at all (an infinity is one, and so is a
// decimal beyond a double's range; NaN is not).
bool IsNumberText(const std::wstring& text, double& number)
{
    if (boost::conversion::try_lexical_convert(text, number))
        return !std::isnan(number);
    return ReadBeyondDouble(text, number);
}

// The count a stored text stands for: the nearest one within the bounds. A
// whole number is held at the bounds; any other number (an exponent, a
// fraction, digits beyond what a 64-bit integer or a double holds, an
// infinity) is rounded and held there too; NaN and text that is no number
// count 0.
int CountOfText(const std::wstring& text)
{
    long long whole = 0;
    if (boost::conversion::try_lexical_convert(text, whole))
        return ClampPointCount(whole);
    double number = 0.0;
    if (!IsNumberText(text, number))
        return 0;
    const double bound = TGameProfile::kMaxCount;
    return static_cast<int>(std::lround(std::clamp(number, -bound, bound)));
}

// A stored text as a warning quotes it: a long one (a number of thousands of
// digits) by its start and its length, so that the line, which the log cuts
// at its bound, still says what is done with it.
std::string QuotedInWarning(const std::wstring& text)
{
    constexpr std::size_t kQuotedCharacters = 40;
    const std::string start = Vela::WideToUtf8(text.substr(0, kQuotedCharacters));
    if (text.size() <= kQuotedCharacters)
        return start;
    return start + "... (" + std::to_string(text.size()) + " characters)";
}

std::string TutorialKey(const std::string& id)
{
    return "Tutorial.Id." + id;
}

// Both tutorial answers are written in the same order: skip first, then asked.
void WriteTutorialFlags(TProfile& profile, const std::string& base, bool skip, bool asked)
{
    profile.SetBool(base + ".Skip", skip);
    profile.SetBool(base + ".Asked", asked);
}

} // namespace

std::string TGameProfile::StageKey(int level)
{
    return kLevelKey + std::to_string(level) + "Stage";
}

std::string TGameProfile::LevelPointsKey(int level, bool endless)
{
    return FormatLevelKey(level) + (endless ? ".Endless" : "") + ".PointCount";
}

std::string TGameProfile::SpecialPointsKey(bool endless)
{
    return std::string(endless ? "Endless." : "") + "SpecialPointCount";
}

void TGameProfile::StartSession()
{
    TProfile::StartSession();
    NotifySessionStarted();
}

void TGameProfile::EndSession()
{
    NotifyProgressSaved();
    TProfile::EndSession();
}

void TGameProfile::InitNew()
{
    TProfile::InitNew();
    SetCurrentLevelPoints(0);
    SetSpecialPointCount(0);
    SetProgress(0.0f);
}

void TGameProfile::OnDelete()
{
    TProfile::OnDelete();
}

int TGameProfile::AddCounts(int count, int added)
{
    return AddPointCounts(count, added);
}

// A stored count no player reaches (a damaged or edited file) is brought into
// range at once and said so; the getters clamp as well, for keys not checked here.
void TGameProfile::OnLoaded()
{
    TProfile::OnLoaded();
    std::vector<std::string> keys = {SpecialPointsKey(false), SpecialPointsKey(true)};
    for (int level = 0; level <= kLastCheckedLevel; ++level) {
        keys.push_back(LevelPointsKey(level, false));
        keys.push_back(LevelPointsKey(level, true));
    }
    for (const std::string& key : keys) {
        std::wstring stored;
        if (!GetValue(key, stored))
            continue;
        const int count = CountOfText(stored);
        int asStored = 0;
        if (boost::conversion::try_lexical_convert(stored, asStored) && asStored == count)
            continue;
        double number = 0.0;
        if (IsNumberText(stored, number))
            LOG_WARNING("Profile count '%s' of %s is beyond any a player reaches; it is taken as %d", key.c_str(),
                        QuotedInWarning(stored).c_str(), count);
        else
            LOG_WARNING("Profile count '%s' of \"%s\" is no number; it is taken as %d", key.c_str(),
                        QuotedInWarning(stored).c_str(), count);
        SetInt(key, count);
    }
}

bool TGameProfile::HoldsProgress() const
{
    const auto stored = Vela::GetCurrentPlayerProfile();
    if (!stored)
        return false;
    const std::string prefix = stored->MakeKey("");
    for (const auto& [fullKey, value] : stored->GetVars()) {
        if (fullKey.compare(0, prefix.size(), prefix) != 0 || value.empty())
            continue;
        const std::string key = fullKey.substr(prefix.size());
        if (key.compare(0, sizeof kTutorialKeyPrefix - 1, kTutorialKeyPrefix) == 0 ||
            std::find(std::begin(kUnplayedKeys), std::end(kUnplayedKeys), key) != std::end(kUnplayedKeys))
            continue;
        double number = 0.0;
        if (!IsNumberText(value, number) || number > 0.0)
            return true;
    }
    return false;
}

int TGameProfile::ReadCount(const std::string& key) const
{
    std::wstring stored;
    return GetValue(key, stored) ? CountOfText(stored) : 0;
}

void TGameProfile::OnSave()
{
    NotifyProgressSaved();
    TProfile::OnSave();
}

void TGameProfile::SetLevel(int level)
{
    SetInt(kLevelKey, level);
}

int TGameProfile::GetLevel() const
{
    return GetInt(kLevelKey, 0);
}

void TGameProfile::SetStage(int level, int stage)
{
    SetInt(StageKey(level), stage);
}

int TGameProfile::GetStage(int level) const
{
    return GetInt(StageKey(level), 0);
}

void TGameProfile::SetCurrentLevelPoints(int points)
{
    SetLevelPoints(points, GetApplicationLevel());
}

int TGameProfile::GetCurrentLevelPoints() const
{
    return GetLevelPoints(GetApplicationLevel());
}

void TGameProfile::SetLevelPoints(int points, int level)
{
    SetInt(LevelPointsKey(level, IsEndless()), ClampPointCount(points));
}

int TGameProfile::GetLevelPoints(int level) const
{
    return ReadCount(LevelPointsKey(level, IsEndless()));
}

void TGameProfile::SetSpecialPointCount(int points)
{
    SetInt(SpecialPointsKey(IsEndless()), ClampPointCount(points));
}

int TGameProfile::GetSpecialPointCount() const
{
    return ReadCount(SpecialPointsKey(IsEndless()));
}

void TGameProfile::SetProgress(float progress)
{
    SetFloat(kProgressKey, progress);
}

float TGameProfile::GetProgress() const
{
    return GetFloat(kProgressKey, 0.0f);
}

void TGameProfile::SetExpertModeFlag(bool expert)
{
    SetInt(kExpertModeKey, expert ? 1 : 0);
}

bool TGameProfile::GetExpertModeFlag() const
{
    return GetBool(kExpertModeKey, false);
}

bool TGameProfile::IsTutorialSkipped(const std::string& id) const
{
    return GetBool(TutorialKey(id) + ".Skip", false);
}

void TGameProfile::SetTutorialFlags(const std::string& id, bool skip, bool asked)
{
    WriteTutorialFlags(*this, TutorialKey(id), skip, asked);
}

bool TGameProfile::IsTutorialAsked(const std::string& id) const
{
    return GetBool(TutorialKey(id) + ".Asked", false);
}

bool TGameProfile::IsAllTutorialsSkipped() const
{
    return GetBool(std::string(kAllTutorialsKey) + ".Skip", false);
}

void TGameProfile::SetAllTutorialFlags(bool skip, bool asked)
{
    WriteTutorialFlags(*this, kAllTutorialsKey, skip, asked);
}

bool TGameProfile::IsAllTutorialsAsked() const
{
    return GetBool(std::string(kAllTutorialsKey) + ".Asked", false);
}

bool TGameProfile::IsDifficultySelected() const
{
    return GetBool(kDifficultySelectedKey, false);
}

void TGameProfile::SetDifficultySelected(bool selected)
{
    SetBool(kDifficultySelectedKey, selected);
}

void TGameProfile::SetStageExpert(int level, int stage, bool expert)
{
    SetBool(FormatLevelKey(level) + ".Stage" + std::to_string(stage) + ".Expert", expert);
}

bool TGameProfile::IsStageExpert(int level, int stage) const
{
    return GetBool(FormatLevelKey(level) + ".Stage" + std::to_string(stage) + ".Expert", false);
}

void TGameProfile::SetStageComplete(int level, int stage, bool complete)
{
    SetBool(StageKey(level) + std::to_string(stage) + "Complete", complete);
}

void TGameProfile::SetRateMyAppStage(int stage)
{
    SetInt(kRateMyAppStageKey, stage);
}

void TGameProfile::SetSpecialStageMinimumPoints(int points)
{
    SetInt(kSpecialStageMinimumPointsKey, points);
}

int TGameProfile::GetSpecialStageMinimumPoints() const
{
    return GetInt(kSpecialStageMinimumPointsKey, 0);
}

void TGameProfile::SetSpecialStageVisited(bool visited)
{
    SetBool(kSpecialStageVisitedKey, visited);
}

bool TGameProfile::IsSpecialStageVisited() const
{
    return GetBool(kSpecialStageVisitedKey, false);
}

void TGameProfile::SetExpertInRowAsked(bool asked)
{
    SetBool(kExpertInRowAskedKey, asked);
}

bool TGameProfile::IsExpertInRowAsked() const
{
    return GetBool(kExpertInRowAskedKey, false);
}

void TGameProfile::SetExpertInRow(int count)
{
    SetInt(kExpertInRowKey, count);
}

int TGameProfile::GetExpertInRow() const
{
    return GetInt(kExpertInRowKey, 0);
}

// --- What the profile needs of the application ------------------------------
// Without an application (a profile read outside a running game) the career
// keys of level 0 are used and no trophy hub is told.

bool TGameProfile::IsEndless() const
{
    const auto application = GetApplication();
    return application && application->IsEndlessMode();
}

int TGameProfile::GetApplicationLevel() const
{
    const auto application = GetApplication();
    return application ? application->GetCurrentLevel() : 0;
}

void TGameProfile::NotifySessionStarted() const
{
    const auto application = GetApplication();
    const auto trophies = application ? application->GetTrophyManager() : nullptr;
    if (trophies)
        trophies->NotifySessionStarted();
}

void TGameProfile::NotifyProgressSaved() const
{
    const auto application = GetApplication();
    const auto trophies = application ? application->GetTrophyManager() : nullptr;
    if (trophies)
        trophies->NotifyProgressSaved();
}
