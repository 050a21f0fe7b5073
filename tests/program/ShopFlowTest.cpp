// Whole-program runs of the upgrade shop and of the career step between two
// stages, on the built data pack through the driver's "shop", "career",
// "endless-shop" and "clinic-visits" scripts (ShopScripts.h): what the player
// sees and buys, and what the profile keeps afterwards.
#include "ProgramRun.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr char kShopUserFolder[] = "Corvelle/Infirmary Scurry/";

class ShopFlowTest : public ::testing::Test {
protected:
    TProgramRunResult Run(const std::string& script) const
    {
        TProgramRun run;
        run.mArguments = {CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR, "--script", script, "--name", "Nora",
                          "--desktop", "1920x1080", "--", "-null_renderer"};
        run.mEnvironment = {{"XDG_DATA_HOME", mHome.Path().string()},
                            {"SDL_VIDEODRIVER", std::string("offscreen")},
                            {"SDL_AUDIODRIVER", std::string("dummy")},
                            {"XDG_RUNTIME_DIR", std::nullopt}};
        // Up to two shifts of play on the virtual clock: seconds in a release
        // build, minutes in a sanitizer build on a busy machine (ctest's own
        // limit, 300 s or 600 s, ends a hung run first).
        run.mTimeLimitSeconds = 540;
        const TProgramRunResult result = run.Run();
        EXPECT_FALSE(result.mTimedOut) << result.mOutput;
        EXPECT_TRUE(result.mExited) << result.mOutput;
        EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
        return result;
    }

    std::string UserFile(const std::string& name) const { return mHome.Read(kShopUserFolder + name); }

    // The stored integer of a profile key ("1.Level_00.Nurse"), or -1.
    int Stored(const std::string& key) const
    {
        const std::string profile = UserFile("Profile_01.xml");
        const std::regex pattern("<first>" + key + "</first>\\s*<second>(-?[0-9]+)</second>");
        std::smatch match;
        return std::regex_search(profile, match, pattern) ? std::stoi(match[1]) : -1;
    }

    std::string LogErrors() const
    {
        std::stringstream lines(UserFile("log.txt"));
        std::string line;
        std::string errors;
        while (std::getline(lines, line))
            if (line.find("]:E:") != std::string::npos)
                errors += line + "\n";
        return errors;
    }

    // The rest of the first transcript line that begins with `key`.
    static std::string Line(const std::string& output, const std::string& key)
    {
        const std::size_t at = output.find("\n" + key);
        if (at == std::string::npos)
            return std::string();
        const std::size_t from = at + 1 + key.size();
        return output.substr(from, output.find('\n', from) - from);
    }

    // The configured and the measured walking speed of a "nurse ...:" line.
    static void Speeds(const std::string& line, float& configured, float& measured)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, std::regex("walk-speed ([0-9.]+) measured ([0-9.]+) px/s over "
                                                              "([0-9.]+) s")))
            << line;
        configured = std::stof(match[1]);
        measured = std::stof(match[2]);
        EXPECT_GT(std::stof(match[3]), 5.0f) << "the nurse walked too little to measure: " << line;
    }

    TestSupport::ScratchFolder mHome;
};

// The first stage won by the scripted player pays for the nurse's shoes: the
// next stage opens with its upgrade break, the shop lists the ward's upgrades
// with their prices, the shoes are bought with points, the profile keeps the
// level and the spent points, and in the shift that follows the nurse walks a
// sixth faster (her walk's speed, and her pace measured on the ward), with the
// shoes' badge on the ward.
TEST_F(ShopFlowTest, AShopPurchaseChangesTheNursesSpeed)
{
    const TProgramRunResult run = Run("shop");
    const std::string& out = run.mOutput;
    for (const char* line : {"first shift: score ", "screen: ID_UPGRADE_DIALOG", "shop rows: Nurse \"Cushioned shoes (0/3)\" payable",
                             "shoes hint: Cushioned shoes / 900 / Soft soles", "shop rows after: Nurse \"Cushioned shoes (1/3)\"",
                             "shoes badge on the ward: shown", "screen: ID_EXIT_DIALOG"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    std::smatch score;
    const std::string first = Line(out, "first shift: ");
    ASSERT_TRUE(std::regex_match(first, score, std::regex("score ([0-9]+) won yes"))) << first;
    const int points = std::stoi(Line(out, "shop points: "));
    EXPECT_EQ(points, std::stoi(score[1])) << "the won stage's points are the shop's budget";
    std::smatch left;
    const std::string bought = Line(out, "bought: ");
    ASSERT_TRUE(std::regex_search(bought, left, std::regex("points left ([0-9]+)"))) << bought;
    EXPECT_EQ(std::stoi(left[1]), points - 900);

    float before = 0.0f;
    float measuredBefore = 0.0f;
    float after = 0.0f;
    float measuredAfter = 0.0f;
    Speeds(Line(out, "nurse in the first shift: "), before, measuredBefore);
    Speeds(Line(out, "nurse after the break: "), after, measuredAfter);
    std::cout << "nurse speed before " << before << " (measured " << measuredBefore << "), after " << after
              << " (measured " << measuredAfter << ")\n";
    EXPECT_NEAR(after / before, 1.15f, 0.001f) << "the shoes' first level is a factor of 1.15";
    EXPECT_GT(measuredAfter, measuredBefore * 1.1f);

    EXPECT_EQ(Stored("1.Level_00.Nurse"), 0) << "the profile keeps the bought level";
    EXPECT_LT(Stored("1.Level_00.Paramedic"), 0) << "nothing else was bought";
    EXPECT_EQ(LogErrors(), "");
}

// The career step: the first stage won, Continue to the clinic, the sofa
// bought with hearts (its preview turns opaque), Back to the next stage's
// briefing and shift; clinic purchases show in the clinic only,
// and the level map has no way into it, so the clinic is opened again from
// the main menu: the sofa stands there in its bought grade, and the profile
// keeps it and the hearts left.
TEST_F(ShopFlowTest, CareerStepShowsTheClinicPurchaseAfterTheNextStage)
{
    const TProgramRunResult run = Run("career");
    const std::string& out = run.mOutput;
    for (const char* line : {"screen: ID_CLINIC_GAME", "screen: ID_BUY_ITEM_DIALOG", "sofa costs: 10",
                             "next briefing: Shift 2", "next shift: ID_INFIRMARY_GAME", "screen: ID_EXIT_DIALOG"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    const int hearts = std::stoi(Line(out, "clinic hearts: "));
    EXPECT_GE(hearts, 10) << "the won stage's hearts pay for the sofa";
    EXPECT_EQ(std::stoi(Line(out, "clinic hearts after: ")), hearts - 10);
    EXPECT_EQ(std::stoi(Line(out, "clinic again, hearts: ")), hearts - 10);
    // Not bought: a translucent preview; bought: opaque, on entering the clinic again too.
    std::smatch alpha;
    const std::string before = Line(out, "sofa before: ");
    ASSERT_TRUE(std::regex_search(before, alpha, std::regex("alpha ([0-9]+)"))) << before;
    EXPECT_LT(std::stoi(alpha[1]), 255) << before;
    EXPECT_EQ(Line(out, "sofa after the purchase: "), "grade 1 shown alpha 255, button enabled");
    EXPECT_EQ(Line(out, "sofa in the clinic again: "), "grade 1 shown alpha 255, button enabled");
    EXPECT_EQ(Stored("1.Clinic.Lounge.Sofa"), 1);
    EXPECT_EQ(Stored("1.Common.Sofa"), 0);
    EXPECT_EQ(Stored("1.SpecialPointCount"), hearts - 10);
    EXPECT_EQ(Stored("1.Level0Stage0Complete"), 1);
    EXPECT_EQ(LogErrors(), "");
}

// A player who keeps playing meets the clinic after every won shift whose
// hearts pay for it, not only every second one: three shifts in a row in
// one session from the first stage, each won with the clinic's hearts, each
// Continue opens the clinic, and its Back leads to the next shift's
// briefing. The gameplay log enters the clinic three times.
TEST_F(ShopFlowTest, TheClinicOpensAfterEveryWonShiftOfASession)
{
    const TProgramRunResult run = Run("clinic-visits");
    const std::string& out = run.mOutput;
    std::size_t from = 0;
    for (int shift = 1; shift <= 3; ++shift) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        const std::string name = "shift " + std::to_string(shift) + ": ";
        std::smatch hearts;
        const std::string result = Line(out, name);
        ASSERT_TRUE(std::regex_match(result, hearts,
                                     std::regex("won yes hearts-earned [0-9]+ hearts ([0-9]+) clinic-limit ([0-9]+)")))
            << out;
        ASSERT_GE(std::stoi(hearts[1]), std::stoi(hearts[2])) << "the shift's hearts must pay for the clinic";
        // Where its Continue led, in order: the clinic, then the next briefing.
        const std::size_t clinic = out.find("\nclinic after shift " + std::to_string(shift) + ": ", from);
        const std::size_t briefing = out.find("\nbriefing after shift " + std::to_string(shift) + ": ", from);
        ASSERT_NE(briefing, std::string::npos) << out;
        EXPECT_LT(clinic, briefing) << "no clinic between the summary and the next briefing:\n" << out;
        EXPECT_EQ(Line(out, "briefing after shift " + std::to_string(shift) + ": "),
                  "Shift " + std::to_string(shift + 1));
        from = briefing + 1;
    }
    const std::string gameplay = UserFile("GameplayLog.txt");
    int entered = 0;
    for (std::size_t at = gameplay.find("CLINIC: ENTER"); at != std::string::npos;
         at = gameplay.find("CLINIC: ENTER", at + 1))
        ++entered;
    EXPECT_EQ(entered, 3) << gameplay;
    EXPECT_EQ(LogErrors(), "");
}

// An endless shift's upgrade break, reached with the HUD's Shop button once
// the shift's points pay for an upgrade: the shoes bought there make the
// nurse faster for the rest of the shift, and the profile keeps no endless
// upgrade (an endless game starts from nothing bought). The cart keeps its
// items across the break.
TEST_F(ShopFlowTest, EndlessShopButtonOpensTheBreakAndTheShoesSpeedTheNurseUp)
{
    const TProgramRunResult run = Run("endless-shop");
    const std::string& out = run.mOutput;
    for (const char* line : {"shop button at the start: disabled", "shop button enabled at points ",
                             "screen: ID_UPGRADE_DIALOG", "endless bought: shoes", "shoes badge on the ward: shown"})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    float before = 0.0f;
    float measuredBefore = 0.0f;
    float after = 0.0f;
    float measuredAfter = 0.0f;
    Speeds(Line(out, "nurse before the break: "), before, measuredBefore);
    Speeds(Line(out, "nurse after the break: "), after, measuredAfter);
    EXPECT_NEAR(after / before, 1.15f, 0.001f);
    EXPECT_GT(measuredAfter, measuredBefore * 1.1f);
    EXPECT_LT(Stored("1.Level_00.Nurse"), 0);
    EXPECT_EQ(LogErrors(), "");

    // The break sends the nurse back to her start and cancels her orders, but
    // what she carries stays in her cart: the break is opened while the cart
    // holds a laundry bag she collected from a room, and play goes on with the
    // same items.
    const std::string carried = Line(out, "cart before the break: ");
    ASSERT_FALSE(carried.empty()) << out;
    EXPECT_NE(carried.find("Laundry"), std::string::npos) << out;
    EXPECT_EQ(Line(out, "cart after the break: "), carried) << out;
    EXPECT_EQ(Line(out, "action markers after the break: "), "0") << out;
}

} // namespace
