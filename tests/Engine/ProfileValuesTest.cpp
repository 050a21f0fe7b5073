// Typed profile values and the game's progress keys, read and written through the
// store's current player profile; sessions, new-profile values and reset.
#include "Base/Log.h"
#include "Base/Profiles/CurrentPlayerProfile.h"
#include "Base/Profiles/PlayerProfile.h"
#include "Base/Text/TextEncoding.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/TApplication.h"
#include "Support/ProfileStoreFixture.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <functional>
#include <set>

using TestSupport::ProfileStoreFixture;

namespace {

// Each test gets a newly created player profile named "{p}" and a TGameProfile bound to the
// fixture's application and that same name. The tests then read and write through the current
// player profile, and later ones expect that profile to carry the name "{p}".
class ProfileValues : public ProfileStoreFixture {
protected:
    void SetUp() override
    {
        ProfileStoreFixture::SetUp();
        // ASSERT_TRUE ends SetUp at once if the profile cannot be created, so no test runs against
        // a missing profile.
        ASSERT_TRUE(Vela::CreatePlayerProfile(L"{p}"));
        mProfile = std::make_shared<TGameProfile>();
        // Init receives the owning shared_ptr of the object it is called on, together with the
        // application and the profile name.
        mProfile->Init(mProfile, mApplication, L"{p}");
    }
    // Writes raw text into the current player profile, past TGameProfile's typed setters. This
    // lets a test plant text those setters never produce, such as "12x" or counts outside their
    // bound.
    void Store(const std::string& key, const std::wstring& text)
    {
        Vela::GetCurrentPlayerProfile()->SetString(key, text);
    }

    // The game-level view under test; every typed read or write below goes through it to the
    // current player profile.
    std::shared_ptr<TGameProfile> mProfile;
};

// Each reader uses key "K" with a distinctive default (-7, -9, -1.5), so a fallback to the default
// shows in the result. Text with trailing characters ("12x") or beyond int ("99999999999") falls
// back, while GetInt64 reads "9000000000". For bools, "1" and "0" decide; other text such as
// "true" or "2" answers the default, which "booldef" makes true to tell the two apart.
TEST_F(ProfileValues, TypedReadsConvertTheWholeTextOrAnswerTheDefault)
{
    // Each read answers its value as text so that one table covers every type.
    const std::map<std::string, std::function<std::string(const TProfile&)>> readers = {
        {"int", [](const TProfile& p) { return std::to_string(p.GetInt("K", -7)); }},
        {"bool", [](const TProfile& p) { return std::string(p.GetBool("K", false) ? "T" : "F"); }},
        {"booldef", [](const TProfile& p) { return std::string(p.GetBool("K", true) ? "T" : "F"); }},
        {"float", [](const TProfile& p) { return std::to_string(p.GetFloat("K", -1.5f)); }},
        {"int64", [](const TProfile& p) { return std::to_string(p.GetInt64("K", -9)); }},
    };
    // An empty stored text stands for a missing key.
    const struct {
        // Selects the reader lambda by name; std::map::at throws for an unknown name.
        std::string type;
        std::wstring stored;
        std::string expected;
    } cases[] = {
        {"int", L"42", "42"},          {"int", L"-3", "-3"},          {"int", L"12x", "-7"},
        {"int", L"abc", "-7"},         {"int", L"", "-7"},            {"int", L"99999999999", "-7"},
        {"bool", L"1", "T"},           {"booldef", L"0", "F"},        {"bool", L"true", "F"},
        {"booldef", L"2", "T"},        {"booldef", L"", "T"},         {"float", L"0.25", "0.250000"},
        {"float", L"x1", "-1.500000"}, {"int64", L"9000000000", "9000000000"},
        {"int64", L"1e3", "-9"},       {"int64", L"", "-9"},
    };
    // The current profile pointer is saved so each case can be undone. An empty case swaps in a
    // new PlayerProfile of kSection that holds no "K" at all, and the restore after the check
    // keeps that swap from reaching later cases.
    for (const auto& c : cases) {
        auto stored = Vela::GetCurrentPlayerProfile();
        if (c.stored.empty())
            Vela::SetCurrentPlayerProfile(std::make_shared<Vela::PlayerProfile>(kSection));
        else
            Store("K", c.stored);
        // The stored text is printed as UTF-8 in the failure message, beside the reader's name.
        EXPECT_EQ(readers.at(c.type)(*mProfile), c.expected)
            << c.type << " from '" << Vela::WideToUtf8(c.stored) << "'";
        Vela::SetCurrentPlayerProfile(stored);
    }
}

// Exact float equality holds only if the stored text keeps every bit. Values like 1/3 and
// 123456.789 need full precision, and -2.5e-7 needs an exponent form to read back.
TEST_F(ProfileValues, WrittenValuesReadBackExactly)
{
    const float values[] = {0.1f, 1.0f / 3.0f, -2.5e-7f, 123456.789f};
    for (float value : values) {
        mProfile->SetFloat("F", value);
        EXPECT_EQ(mProfile->GetFloat("F", 0.0f), value);
    }
    mProfile->SetInt64("T", -8000000000LL);
    EXPECT_EQ(mProfile->GetInt64("T", 0), -8000000000LL);
    mProfile->SetBool("B", true);
    // A bool is stored as the text "1" or "0", not "true" or "false".
    EXPECT_EQ(CurrentValue("B"), L"1");
    mProfile->SetBool("B", false);
    EXPECT_EQ(CurrentValue("B"), L"0");
    // The non-ASCII "ë" checks that wide text survives storage; SetName stores under the key
    // "Name", as HasKey confirms.
    mProfile->SetName(L"Zoë");
    EXPECT_EQ(mProfile->GetName(), L"Zoë");
    EXPECT_TRUE(mProfile->HasKey("Name"));
    EXPECT_FALSE(mProfile->HasKey("Nothing"));
}

// With no current player profile, setters have nowhere to write, so the reads answer their
// defaults.
TEST_F(ProfileValues, WithoutACurrentProfileWritesAreDroppedAndReadsAnswerDefaults)
{
    Vela::SetCurrentPlayerProfile(nullptr);
    mProfile->SetInt("Level", 4);
    mProfile->SetName(L"Ann");
    EXPECT_EQ(mProfile->GetInt("Level", 9), 9);
    EXPECT_EQ(mProfile->GetName(), L"");
    // Preset to non-empty text to show that a failed GetValue clears its output instead of leaving
    // it untouched.
    std::wstring value = L"left over";
    EXPECT_FALSE(mProfile->GetValue("Name", value));
    EXPECT_EQ(value, L"");
}

// Without InitNew, only Init has run, so every progress getter must answer zero or false for the
// first four levels.
TEST_F(ProfileValues, FreshGameProfileReadsEveryDefault)
{
    EXPECT_EQ(mProfile->GetLevel(), 0);
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(mProfile->GetStage(level), 0);
        EXPECT_EQ(mProfile->GetLevelPoints(level), 0);
        EXPECT_FALSE(mProfile->IsStageExpert(level, 1));
    }
    EXPECT_EQ(mProfile->GetCurrentLevelPoints(), 0);
    EXPECT_EQ(mProfile->GetSpecialPointCount(), 0);
    EXPECT_EQ(mProfile->GetProgress(), 0.0f);
    EXPECT_FALSE(mProfile->GetExpertModeFlag());
    EXPECT_FALSE(mProfile->IsTutorialSkipped("Intro"));
    EXPECT_FALSE(mProfile->IsTutorialAsked("Intro"));
    EXPECT_FALSE(mProfile->IsAllTutorialsSkipped());
    EXPECT_FALSE(mProfile->IsAllTutorialsAsked());
    EXPECT_FALSE(mProfile->IsDifficultySelected());
    EXPECT_FALSE(mProfile->IsSpecialStageVisited());
    EXPECT_FALSE(mProfile->IsExpertInRowAsked());
    EXPECT_EQ(mProfile->GetExpertInRow(), 0);
    EXPECT_EQ(mProfile->GetSpecialStageMinimumPoints(), 0);
}

// Every progress operation writes its key with its text form, in both modes.
TEST_F(ProfileValues, ProgressOperationsWriteTheirStoredKeys)
{
    using Op = std::function<void(TGameProfile&)>;
    // Each row pairs one write with the single key and text it must produce, in normal or endless
    // mode.
    const struct {
        bool endless;
        Op write;
        std::string key;
        std::wstring text;
    } cases[] = {
        {false, [](TGameProfile& p) { p.SetLevel(3); }, "Level", L"3"},
        {false, [](TGameProfile& p) { p.SetStage(3, 1); }, "Level3Stage", L"1"},
        {false, [](TGameProfile& p) { p.SetStage(12, 4); }, "Level12Stage", L"4"},
        {false, [](TGameProfile& p) { p.SetLevelPoints(500, 2); }, "Level_02.PointCount", L"500"},
        {true, [](TGameProfile& p) { p.SetLevelPoints(500, 2); }, "Level_02.Endless.PointCount", L"500"},
        {false, [](TGameProfile& p) { p.SetCurrentLevelPoints(40); }, "Level_05.PointCount", L"40"},
        {true, [](TGameProfile& p) { p.SetCurrentLevelPoints(40); }, "Level_05.Endless.PointCount", L"40"},
        {false, [](TGameProfile& p) { p.SetSpecialPointCount(7); }, "SpecialPointCount", L"7"},
        {true, [](TGameProfile& p) { p.SetSpecialPointCount(7); }, "Endless.SpecialPointCount", L"7"},
        {false, [](TGameProfile& p) { p.SetProgress(0.5f); }, "Progress", L"0.5"},
        {false, [](TGameProfile& p) { p.SetExpertModeFlag(true); }, "ExpertMode", L"1"},
        {false, [](TGameProfile& p) { p.SetTutorialFlags("Cart", true, false); }, "Tutorial.Id.Cart.Skip", L"1"},
        {false, [](TGameProfile& p) { p.SetTutorialFlags("Cart", true, false); }, "Tutorial.Id.Cart.Asked", L"0"},
        {false, [](TGameProfile& p) { p.SetAllTutorialFlags(false, true); }, "Tutorial.All.Skip", L"0"},
        {false, [](TGameProfile& p) { p.SetAllTutorialFlags(false, true); }, "Tutorial.All.Asked", L"1"},
        {false, [](TGameProfile& p) { p.SetDifficultySelected(true); }, "DifficultySelected", L"1"},
        {false, [](TGameProfile& p) { p.SetStageExpert(3, 1, true); }, "Level_03.Stage1.Expert", L"1"},
        {false, [](TGameProfile& p) { p.SetStageComplete(3, 1, true); }, "Level3Stage1Complete", L"1"},
        {false, [](TGameProfile& p) { p.SetRateMyAppStage(6); }, "RateMyAppStage", L"6"},
        {false, [](TGameProfile& p) { p.SetSpecialStageMinimumPoints(2147483647); }, "SpecialStageMinimumPoints",
         L"2147483647"},
        {false, [](TGameProfile& p) { p.SetSpecialStageVisited(true); }, "SpecialStageVisited", L"1"},
        {false, [](TGameProfile& p) { p.SetExpertInRowAsked(true); }, "ExpertInRowAsked", L"1"},
        {false, [](TGameProfile& p) { p.SetExpertInRow(3); }, "ExpertInRow", L"3"},
    };
    // SetCurrentLevelPoints takes its level from the application, so current level 5 yields the
    // "Level_05" keys. Stage keys use the bare level number ("Level12Stage"), while point keys pad
    // it to two digits and put ".Endless." before "PointCount" in endless mode.
    mApplication->SetCurrentLevel(5);
    // Every case starts from an empty PlayerProfile. This way the size check can prove that a
    // write added only its own key, or two for the tutorial setters, which write both Skip and
    // Asked.
    for (const auto& c : cases) {
        Vela::SetCurrentPlayerProfile(std::make_shared<Vela::PlayerProfile>(kSection));
        mApplication->SetEndlessMode(c.endless);
        c.write(*mProfile);
        EXPECT_EQ(CurrentValue(c.key), c.text) << c.key << (c.endless ? " (endless)" : "");
        // rfind with position 0 tests whether the key starts with "Tutorial".
        EXPECT_EQ(Vela::GetCurrentPlayerProfile()->GetVars().size(), c.key.rfind("Tutorial", 0) == 0 ? 2u : 1u)
            << c.key;
    }
}

// Normal and endless modes keep separate keys. At level 2, the 300 points written in normal mode
// read as 0 in endless mode, and the endless 80 lands where GetLevelPoints(2) reads in that mode.
// Switching back brings 300 and 11 again.
TEST_F(ProfileValues, GettersReadWhatTheSettersWroteInTheirOwnMode)
{
    mApplication->SetCurrentLevel(2);
    mProfile->SetLevelPoints(300, 2);
    mProfile->SetSpecialPointCount(11);
    mApplication->SetEndlessMode(true);
    EXPECT_EQ(mProfile->GetCurrentLevelPoints(), 0);
    EXPECT_EQ(mProfile->GetSpecialPointCount(), 0);
    mProfile->SetCurrentLevelPoints(80);
    mProfile->SetSpecialPointCount(4);
    EXPECT_EQ(mProfile->GetLevelPoints(2), 80);
    EXPECT_EQ(mProfile->GetSpecialPointCount(), 4);
    mApplication->SetEndlessMode(false);
    EXPECT_EQ(mProfile->GetCurrentLevelPoints(), 300);
    EXPECT_EQ(mProfile->GetSpecialPointCount(), 11);

    mProfile->SetTutorialFlags("Mop", false, true);
    EXPECT_FALSE(mProfile->IsTutorialSkipped("Mop"));
    EXPECT_TRUE(mProfile->IsTutorialAsked("Mop"));
    // Tutorial flags are kept per id, so setting "Mop" leaves "Cart" unasked.
    EXPECT_FALSE(mProfile->IsTutorialAsked("Cart"));
    mProfile->SetStageExpert(1, 2, true);
    EXPECT_TRUE(mProfile->IsStageExpert(1, 2));
    // The expert flag is keyed by level then stage, so (1, 2) does not answer for (2, 1).
    EXPECT_FALSE(mProfile->IsStageExpert(2, 1));
}

// Points and hearts stored beyond any count a player reaches (an edited or
// damaged file) are brought to the bound when the profile is loaded and read
// as it before; setters and sums stop there too: a count never wraps.
TEST_F(ProfileValues, CountsBeyondTheirBoundAreHeldAtIt)
{
    constexpr int kMax = TGameProfile::kMaxCount;
    Store("SpecialPointCount", L"2147483647");
    Store("Level_03.PointCount", L"-2147483648");
    Store("Level_04.Endless.PointCount", L"1000000000");
    Store("Level_01.PointCount", L"999999999");
    // The getters clamp on read before any load: INT_MAX reads as kMax and INT_MIN as -kMax.
    EXPECT_EQ(mProfile->GetSpecialPointCount(), kMax);
    EXPECT_EQ(mProfile->GetLevelPoints(3), -kMax);
    // OnLoaded rewrites every out-of-range count, including the endless key of a level other than
    // the current one. The raw GetInt calls below prove that the stored text changed.
    mProfile->OnLoaded();
    EXPECT_EQ(mProfile->GetInt("SpecialPointCount", 0), kMax);
    EXPECT_EQ(mProfile->GetInt("Level_03.PointCount", 0), -kMax);
    EXPECT_EQ(mProfile->GetInt("Level_04.Endless.PointCount", 0), kMax);
    EXPECT_EQ(mProfile->GetInt("Level_01.PointCount", 0), kMax);

    // The setters clamp as well, so INT_MAX and INT_MIN are stored as kMax and -kMax.
    mProfile->SetSpecialPointCount(INT_MAX);
    EXPECT_EQ(mProfile->GetInt("SpecialPointCount", 0), kMax);
    mProfile->SetLevelPoints(INT_MIN, 2);
    EXPECT_EQ(mProfile->GetInt("Level_02.PointCount", 0), -kMax);

    // AddCounts saturates at ±kMax rather than overflowing int. For example, INT_MAX + INT_MAX
    // gives kMax and INT_MIN + -1 gives -kMax, while in-range sums like 5 + -3 = 2 and kMax +
    // -kMax = 0 stay exact.
    const struct {
        int count;
        int added;
        int sum;
    } sums[] = {{kMax, 1, kMax},   {INT_MAX, 14, kMax},  {INT_MAX, INT_MAX, kMax}, {-kMax, -5, -kMax},
                {INT_MIN, -1, -kMax}, {5, -3, 2},        {kMax, -kMax, 0}};
    for (const auto& c : sums)
        EXPECT_EQ(TGameProfile::AddCounts(c.count, c.added), c.sum) << c.count << " + " << c.added;
}

// A stored count that is no whole int (an edited or damaged file) is read as
// the nearest count, and the profile's load rewrites it so, with a warning
// naming the key: a number, however far beyond what a double holds, is told
// as beyond the counts, anything else as no number.
TEST_F(ProfileValues, CountsStoredAsOtherNumbersAreReadAsTheNearestCount)
{
    constexpr int kMax = TGameProfile::kMaxCount;
    // A 10000-digit number, far beyond the roughly 1.8e308 a double can hold, so it cannot first
    // be parsed as a double.
    const std::wstring manyDigits = L"9" + std::wstring(9999, L'0');
    // The number flag selects the expected warning; NaN forms and malformed text like "1e",
    // "--1e309" or "1e309x" are not numbers and read as 0.
    const struct {
        std::wstring stored;
        int count;
        bool number;
    } cases[] = {
        {L"nan", 0, false},
        {L"NaN", 0, false},
        {L"-nan", 0, false},
        {L"inf", kMax, true},
        {L"infinity", kMax, true},
        {L"-inf", -kMax, true},
        {L"1e30", kMax, true},
        {L"-1e30", -kMax, true},
        {L"1e309", kMax, true},
        {L"-1e309", -kMax, true},
        {L"12.5e99999999999999999999", kMax, true},
        {manyDigits, kMax, true},
        {L"-" + manyDigits, -kMax, true},
        {L"0." + manyDigits + L"e-400", 0, true},
        {L"-1e-400", 0, true},
        {L"4294967296", kMax, true},
        {L"99999999999999999999", kMax, true},
        {L"-99999999999999999999", -kMax, true},
        {L"2.6", 3, true},
        {L"points", 0, false},
        {L"1e309x", 0, false},
        {L"--1e309", 0, false},
        {L"1e", 0, false},
    };
    for (const auto& c : cases) {
        // The trace is cut to 40 bytes so the 10000-digit cases do not flood the failure output.
        const std::string stored = Vela::WideToUtf8(c.stored).substr(0, 40);
        SCOPED_TRACE(stored);
        // The same text is planted under a per-level key and a global key, and both paths must
        // agree.
        Store("Level_02.PointCount", c.stored);
        Store("SpecialPointCount", c.stored);
        // Values are rounded to the nearest count: "2.6" gives 3 and "-1e-400" gives 0. Infinities
        // and huge values are held at ±kMax.
        EXPECT_EQ(mProfile->GetLevelPoints(2), c.count);
        EXPECT_EQ(mProfile->GetSpecialPointCount(), c.count);
        Vela::HeldLogLines lines;
        {
            Vela::LogHold hold(lines);
            mProfile->OnLoaded();
        }
        // A default of -1 shows whether OnLoaded removed a key instead of rewriting it to 0.
        EXPECT_EQ(mProfile->GetInt("Level_02.PointCount", -1), c.count);
        EXPECT_EQ(mProfile->GetInt("SpecialPointCount", -1), c.count);
        std::string warnings;
        for (const auto& line : lines)
            if (line.mLevel == Vela::LogWarning)
                warnings += line.mText + "\n";
        // Each rewritten key must be named in a warning.
        EXPECT_NE(warnings.find("'Level_02.PointCount' of "), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("'SpecialPointCount' of "), std::string::npos) << warnings;
        const char* told = c.number ? "is beyond any a player reaches" : "is no number";
        EXPECT_NE(warnings.find(told), std::string::npos) << warnings.substr(0, 300);
    }
}

// GetExpertModeFlag is true only for the stored text "1"; "true" and "2" both read as false.
TEST_F(ProfileValues, ExpertModeReadsOnlyTheIntegerForm)
{
    const struct {
        std::wstring stored;
        bool expected;
    } cases[] = {{L"1", true}, {L"0", false}, {L"true", false}, {L"2", false}};
    for (const auto& c : cases) {
        Store("ExpertMode", c.stored);
        EXPECT_EQ(mProfile->GetExpertModeFlag(), c.expected) << Vela::WideToUtf8(c.stored);
    }
}

TEST_F(ProfileValues, SessionsAddTheirWholeSecondsToThePlayingTime)
{
    // InitNew writes PlayingTime as 0 first. The fixture clock mNow is moved by hand, so each
    // session adds exactly its seconds: 30 + 45 = 75.
    mProfile->InitNew();
    mProfile->StartSession();
    mNow += 30;
    mProfile->EndSession();
    EXPECT_EQ(mProfile->GetInt64("PlayingTime", -1), 30);
    mProfile->StartSession();
    mNow += 45;
    mProfile->EndSession();
    EXPECT_EQ(mProfile->GetInt64("PlayingTime", -1), 75);
}

// A playing time edited to the ends of its range stays there through a
// session (also one whose clock went back) instead of wrapping round.
TEST_F(ProfileValues, APlayingTimeAtTheEndsOfItsRangeStaysThere)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    // The sum saturates at the int64 limits both ways, and a negative elapsed time (clock going
    // back) is still added. For example, kMost - 30 comes from kMost with -30, and kLeast + 30
    // from kLeast with 30.
    const struct {
        std::int64_t stored;
        std::int64_t played;
        std::int64_t after;
    } cases[] = {
        {kMost, 30, kMost},    {kMost - 10, 30, kMost}, {kMost - 30, 30, kMost},      {kMost, -30, kMost - 30},
        {kLeast, -30, kLeast}, {kLeast + 10, -30, kLeast}, {kLeast, 30, kLeast + 30}, {5, 30, 35},
    };
    for (const auto& c : cases) {
        mProfile->SetInt64("PlayingTime", c.stored);
        mProfile->StartSession();
        mNow += c.played;
        mProfile->EndSession();
        EXPECT_EQ(mProfile->GetInt64("PlayingTime", 0), c.after) << c.stored << " + " << c.played;
    }
}

TEST_F(ProfileValues, NewProfileValues)
{
    // The current level is set first because InitNew writes the point count for that level, here
    // "Level_01".
    mApplication->SetCurrentLevel(1);
    mProfile->InitNew();
    // Creation and last-save times both take the current clock value as text.
    EXPECT_EQ(CurrentValue("CreationTime"), std::to_wstring(mNow));
    EXPECT_EQ(CurrentValue("LastSaveTime"), std::to_wstring(mNow));
    EXPECT_EQ(CurrentValue("PlayingTime"), L"0");
    EXPECT_EQ(CurrentValue("Level_01.PointCount"), L"0");
    EXPECT_EQ(CurrentValue("SpecialPointCount"), L"0");
    EXPECT_EQ(CurrentValue("Progress"), L"0");
}

// The session started before Reset and 20 seconds passed, so the kept PlayingTime of "20" includes
// that open session. LastSaveTime still equals the creation time.
TEST_F(ProfileValues, ResetKeepsTheIdentityAndRemovesEveryOtherKey)
{
    mProfile->InitNew();
    mProfile->SetName(L"Ann");
    mProfile->SetProfileKind("ProfileKind", 0);
    mProfile->SetLevel(4);
    mProfile->SetStageExpert(1, 1, true);
    mProfile->SetAllTutorialFlags(true, true);
    mProfile->SetInt("Clinic.Bed", 2);
    const std::int64_t created = mNow;
    mProfile->StartSession();
    mNow += 20;
    mProfile->Reset();

    // The vars map lists keys with a "1." prefix, and the tests use them in that form.
    const auto stored = Vela::GetCurrentPlayerProfile();
    ASSERT_TRUE(stored);
    // The player profile's own name stays "{p}", separate from the "Name" value "Ann".
    EXPECT_EQ(stored->GetName(), L"{p}");
    const std::map<std::string, std::wstring> kept = {
        {"1.Name", L"Ann"},
        {"1.CreationTime", std::to_wstring(created)},
        {"1.LastSaveTime", std::to_wstring(created)},
        {"1.PlayingTime", L"20"},
        {"1.ProfileKind", L"0"},
    };
    // Besides the kept five: the new-profile values and the settings every save copies in.
    const std::set<std::string> allowed = {"1.Level_00.PointCount", "1.SpecialPointCount", "1.Progress",
                                           "1.MusicVolume", "1.SoundVolume", "1.UseGameCursors"};
    // Every key left must be one of the five kept ones or an allowed value; Level, the expert and
    // tutorial flags and "Clinic.Bed" must be gone.
    for (const auto& [key, value] : stored->GetVars())
        EXPECT_TRUE(kept.count(key) || allowed.count(key)) << "left after reset: " << key;
    for (const auto& [key, value] : kept)
        EXPECT_EQ(stored->GetVars().count(key) ? stored->GetVars().at(key) : L"<missing>", value) << key;

    // The reset reached the file, which stayed in place.
    const auto onDisk = ReadSlot(0);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(Value(*onDisk, "Name"), L"Ann");
    EXPECT_EQ(Value(*onDisk, "Level"), std::nullopt);
    EXPECT_EQ(Value(*onDisk, "Clinic.Bed"), std::nullopt);
}

// With no current profile, Reset leaves the current profile null, and the file in slot 0 still
// carries the name "{p}".
TEST_F(ProfileValues, ResetWithoutACurrentProfileChangesNothing)
{
    Vela::SetCurrentPlayerProfile(nullptr);
    mProfile->Reset();
    EXPECT_EQ(Vela::GetCurrentPlayerProfile(), nullptr);
    const auto onDisk = ReadSlot(0);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->GetName(), L"{p}");
}

} // namespace
