/*
 * Tests command-line handling in the application base class. ParseArgs turns program arguments
 * into options. ParseCommandLine splits the system's argument list, after the program name, into
 * key/value switches, or into a cutscene or HO name. The base HandleSwitch reports keys that
 * nothing reads. The fixture registers a TestSystem and clears the static command-line names
 * before and after each test, because those names outlive any one application.
 */
#include "App/System.h"
#include "Base/Log.h"
#include "Support/TestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TestSupport;

namespace {

using Switches = std::vector<std::pair<std::string, std::string>>;

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vela::System::SetGlobal(system);
        Vela::VelaAppBase::ClearCommandLineNames();
        app = TestApplication::Create();
    }
    void TearDown() override
    {
        app.reset();
        Vela::System::SetGlobal(nullptr);
        Vela::VelaAppBase::ClearCommandLineNames();
    }
    void Parse(std::vector<std::string> arguments)
    {
        // The first argument is taken as the program name.
        system->mArguments = std::move(arguments);
        app->ParseCommandLine();
    }

    std::shared_ptr<TestSystem> system = std::make_shared<TestSystem>();
    std::shared_ptr<TestApplication> app;
};

} // namespace

TEST_F(CommandLine, ProgramArgumentsSetTheOptions)
{
    struct Case {
        const char* argument;
        int testScreen;
        bool atlasOnly;
        bool nativeOnly;
        const char* language;
    };
    // The screen number may follow directly or after a space; a missing, non-digit or overflowing
    // number gives 0. The other options match only exactly and case-sensitively, and -dds_only
    // acts like -native_only.
    const Case cases[] = {
        {"-show_test_screen5", 5, false, false, ""},
        {"-show_test_screen 12", 12, false, false, ""},
        {"-show_test_screen", 0, false, false, ""},
        {"-show_test_screenabc", 0, false, false, ""},
        {"-show_test_screen99999999999999999999", 0, false, false, ""},
        {"-atlas_only", 0, true, false, ""},
        {"-atlas_only_please", 0, false, false, ""},
        {"-native_only", 0, false, true, ""},
        {"-dds_only", 0, false, true, ""},
        {"-lang=de", 0, false, false, "de"},
        {"-lang=", 0, false, false, ""},
        {"-LANG=de", 0, false, false, ""},
        {"-gl", 0, false, false, ""},
        {"", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        // A fresh application per case keeps one argument's options from carrying into the next.
        auto fresh = TestApplication::Create();
        std::string argument = c.argument;
        char* argv[] = {argument.data()};
        EXPECT_TRUE(fresh->ParseArgs(1, argv));
        EXPECT_EQ(fresh->GetTestScreen(), c.testScreen) << c.argument;
        EXPECT_EQ(!fresh->AllowsNonAtlasImages(), c.atlasOnly) << c.argument;
        EXPECT_EQ(!fresh->AllowsNonNativeImages(), c.nativeOnly) << c.argument;
        EXPECT_EQ(fresh->GetLanguage(), c.language) << c.argument;
    }
}

TEST_F(CommandLine, QuotedWordsBecomeOneKey)
{
    Parse({"game", "two words", "key=value"});
    // An argument containing a space stays one key, and a word without '=' gets an empty value.
    EXPECT_EQ(app->switches, (Switches{{"two words", ""}, {"key", "value"}}));
}

TEST_F(CommandLine, AQuotedProgramNameIsSkipped)
{
    Parse({"my game", "volume=3", "windowed"});
    EXPECT_EQ(app->switches, (Switches{{"volume", "3"}, {"windowed", ""}}));
}

TEST_F(CommandLine, AMarkerTakesTheRestOfTheLineAndNoSwitchRuns)
{
    // The marker discards the switches before it and joins the words after it with spaces to form
    // the name.
    Parse({"game", "a=1", "/cutscene", "Intro_01", "b=2"});
    EXPECT_TRUE(app->switches.empty());
    EXPECT_TRUE(Vela::VelaAppBase::HasCommandLineCutscene());
    EXPECT_EQ(Vela::VelaAppBase::GetCommandLineCutscene(), "Intro_01 b=2");
    EXPECT_FALSE(Vela::VelaAppBase::HasCommandLineHO());

    Parse({"game", "/HO", "scene7"});
    EXPECT_TRUE(Vela::VelaAppBase::HasCommandLineHO());
    EXPECT_EQ(Vela::VelaAppBase::GetCommandLineHO(), "scene7");
}

TEST_F(CommandLine, MalformedLinesNeverCrash)
{
    const char* lines[] = {
        "/cutscene", "/cutscene ", "x /cutscene", "/HO", "/H", "=", "==", "\"", "\"\"", "a=\"b c\" d",
        "\"unclosed key=value", "-crash", "-crash=1", " ", "a==b", "=value",
    };
    for (const char* line : lines)
        app->HandleCommandLineArg(line);
    EXPECT_FALSE(Vela::VelaAppBase::HasCommandLineCutscene());
    EXPECT_FALSE(Vela::VelaAppBase::HasCommandLineHO());
    // Only six of the sixteen lines give switches. A quoted value keeps its space, "a==b" gives
    // key a with value b, and a line with an empty key or with only a marker gives nothing.
    const Switches expected = {{"/H", ""}, {"a", "b c"}, {"d", ""}, {"unclosed key", "value"}, {"-crash", ""},
                               {"-crash", "1"}, {"a", "b"}};
    EXPECT_EQ(app->switches, expected);
    // The base class acts on no key, "-crash" included.
    app->VelaAppBase::HandleSwitch("-crash", "");
}

// The base application acts on no switch itself; it says so only for the
// switches that nothing else reads either: not the renderer words (they
// choose the renderer) nor the program arguments the application reads.
TEST_F(CommandLine, OnlySwitchesNothingReadsAreReportedUnused)
{
    struct Case {
        const char* key;
        const char* value;
        bool unused;
    };
    const Case cases[] = {
        {"-null_renderer", "", false}, {"-gl", "", false},          {"-dx9", "", false},
        {"-dx8", "", false},           {"-lang", "de", false},      {"-show_test_screen5", "", false},
        {"-atlas_only", "", false},    {"-native_only", "", false}, {"-dds_only", "", false},
        {"-crash", "", true},          {"-GL", "", true},           {"-gl2", "", true},
        {"-lang_de", "", true},        {"-atlas", "", true},        {"windowed", "", true},
    };
    for (const Case& c : cases) {
        // Log lines are held while the switch is handled, so the report can be searched for.
        Vela::HeldLogLines lines;
        {
            Vela::LogHold hold(lines);
            app->VelaAppBase::HandleSwitch(c.key, c.value);
        }
        const bool reported = std::any_of(lines.begin(), lines.end(), [](const Vela::HeldLogLine& line) {
            return line.mText.find("is not used") != std::string::npos;
        });
        EXPECT_EQ(reported, c.unused) << c.key;
    }
}

TEST_F(CommandLine, NothingAfterTheProgramNameCallsNothing)
{
    Parse({"game"});
    // A lone unterminated quote counts as the program name, so it yields no switch, and neither
    // does an empty list.
    Parse({"\"unterminated"});
    Parse({});
    EXPECT_TRUE(app->switches.empty());
}
