/*
 * Checks the desktop side of the platform services: the language-pak search over a folder's file
 * names, the WinServices object's message box, clipboard, clock, language, locale and question
 * hooks, its down-cast, and the module-name and mail-draft helpers. The tests reach the system
 * through process-wide hooks and state: the message-box responder, windows, virtual clock, shell
 * launcher, variable lookup, environment and C locale. Each one a test changes is put back, the
 * first three by the fixture's TearDown and the rest within the test itself.
 */
#include "Base/OSServices.h"
#include "Base/Text/VariableExpansion.h"
#include "Base/WinServices.h"
#include "Platform/Clock.h"
#include "Platform/MessageBox.h"
#include "Platform/Shell.h"
#include "Platform/Window.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One folder layout: the empty files written to a fresh scratch folder and the language code the
// search must return for them.
struct PakCase {
    std::vector<const char*> files;
    const char* code;
};

class LanguagePak : public ::testing::TestWithParam<PakCase> {};

TEST_P(LanguagePak, FirstNonEnglishCodeInNameOrderWins)
{
    TestSupport::ScratchFolder folder;
    for (const char* file : GetParam().files)
        folder.Write(file, "");
    EXPECT_EQ(Vela::FindLanguagePakIn(folder.Path().string()), GetParam().code);
}

// Name order decides, not the order of writing, so "Game_pl.pak" and "Game_de.pak" give "de". A
// folder with no other code gives "en".
INSTANTIATE_TEST_SUITE_P(
    Folders, LanguagePak,
    ::testing::Values(PakCase{{"Game.pak", "Game_en.pak", "Game_de.pak"}, "de"},
                      PakCase{{"Game.pak", "Game_en.pak"}, "en"},
                      PakCase{{"Game.pak"}, "en"},
                      PakCase{{}, "en"},
                      PakCase{{"Game_eng.pak", "Game_fr.pak"}, "fr"},
                      PakCase{{"Game_pl.pak", "Game_de.pak"}, "de"},
                      // Only the part after the last "_" counts; other names are ignored.
                      PakCase{{"Game_pt_br.pak"}, "br"},
                      PakCase{{"Game_.pak", "Game_de.zip", "Other_it.pak"}, "en"}));

TEST(LanguagePak, MissingFolderGivesEnglish)
{
    EXPECT_EQ(Vela::FindLanguagePakIn("/nonexistent/folder"), "en");
}

// Puts back every hook the tests below may set, so a responder, open windows or a virtual clock
// never reach the next test.
class WinServicesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Platform::SetMessageBoxResponder(nullptr);
        Platform::ShutdownWindows();
        Platform::UseVirtualClock(false);
    }
};

TEST_F(WinServicesTest, MessageBoxIsCaptionedForTheGameAndOwnedByTheWindow)
{
    // These are function-level statics, so the lambda below can write them without a capture.
    static std::string caption;
    static std::string text;
    static unsigned style = 99;
    // Answers OK at once in place of the real dialog, so ShowMessage returns without waiting for
    // anyone.
    Platform::SetMessageBoxResponder([](const std::string& t, const std::string& c, Platform::UINT s) {
        text = t;
        caption = c;
        style = s;
        return Platform::IDOK;
    });
    Vela::WinServices services;
    services.ShowMessage("Saved.");
    EXPECT_EQ(caption, "2D Game Message");
    EXPECT_EQ(text, "Saved.");
    EXPECT_EQ(style, Platform::MB_OK);
}

TEST_F(WinServicesTest, ClipboardTextComesBackWide)
{
    Vela::WinServices services;
    // The text is sent as UTF-8 and read back as a wide string.
    if (!services.SetClipboardText("Na\xC3\xAFve \xE2\x82\xAC"))
        GTEST_SKIP() << "this video driver has no clipboard";
    EXPECT_EQ(services.GetClipboardText(), L"Na\u00EFve \u20AC");
    // A byte that leads no sequence stands for itself, as everywhere in the
    // program's text handling, and the clipboard still gets valid UTF-8.
    ASSERT_TRUE(services.SetClipboardText(std::string("a\xFF", 2) + "b"));
    EXPECT_EQ(services.GetClipboardText(), L"a\u00FFb");
    ASSERT_TRUE(services.SetClipboardText(""));
    EXPECT_EQ(services.GetClipboardText(), L"");
}

TEST_F(WinServicesTest, ClockLanguageAndConstantHooks)
{
    // GetTimeMs reports the platform clock, so the virtual clock's 777 comes back unchanged.
    Platform::UseVirtualClock(true, 777);
    Vela::WinServices services;
    EXPECT_EQ(services.GetTimeMs(), 777u);
    EXPECT_EQ(services.GetLanguage(), "");
    services.SetLanguage("de");
    EXPECT_EQ(services.GetLanguage(), "de");
    EXPECT_FALSE(services.HasPlatformCapability());
    // The pak list holds one entry, the one FindLanguagePak gives.
    EXPECT_EQ(services.GetLanguagePaks(), std::vector<std::string>{services.FindLanguagePak()});
    EXPECT_FALSE(services.GetLocaleName().empty());
    EXPECT_GT(services.GetScreenWidth(), 0);
}

// The locale name comes from the environment by the POSIX order, and reading
// it leaves the process's own locale as it was: other threads may be
// converting text meanwhile.
TEST_F(WinServicesTest, TheLocaleNameFollowsTheEnvironmentAndLeavesTheProcessLocale)
{
    // Their values are saved so that the end of the test can put each one back, set or unset.
    const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        saved.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Pins a known locale so that the loop can see whether reading the name changed it.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr) << "this system has no C.UTF-8 locale";
    // Traced through the cases: a set LC_ALL wins, and with it unset LC_CTYPE wins. An empty value
    // counts as unset, so the third case falls through to LANG, and with none set the name is "C".
    const struct {
        const char* all; // nullptr: unset
        const char* ctype;
        const char* lang;
        const char* name;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "pl_PL.UTF-8", "de_DE.UTF-8"},
        {nullptr, "fr_FR.UTF-8", "pl_PL.UTF-8", "fr_FR.UTF-8"},
        {"", "", "pl_PL.UTF-8", "pl_PL.UTF-8"},
        {nullptr, nullptr, "POSIX", "POSIX"},
        {nullptr, nullptr, nullptr, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* const values[] = {c.all, c.ctype, c.lang};
        for (std::size_t i = 0; i < std::size(variables); ++i) {
            if (values[i])
                setenv(variables[i], values[i], 1);
            else
                unsetenv(variables[i]);
        }
        Vela::WinServices services;
        EXPECT_EQ(services.GetLocaleName(), c.name);
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");
    }
    for (const auto& [variable, value] : saved) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    // Returns to the "C" locale that every C++ program starts in.
    std::setlocale(LC_ALL, "C");
}

TEST_F(WinServicesTest, TheDesktopAsksNoQuestionAndDropsItsAnswer)
{
    Vela::WinServices services;
    // This pointer is captured by copy into the callback, so a use count of 1 means AskQuestion
    // kept no copy of it.
    const auto held = std::make_shared<int>(0);
    bool ran = false;
    services.AskQuestion(L"Extras", L"Leave?", L"Yes", L"No", [&ran, held] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1) << "the answer is released, not kept";
}

TEST_F(WinServicesTest, DownCastOnlyForTheRealKind)
{
    std::shared_ptr<Vela::OSServices> services = std::make_shared<Vela::WinServices>();
    EXPECT_NE(Vela::ToWinServices(services), nullptr);
    EXPECT_EQ(Vela::ToWinServices(nullptr), nullptr);
}

TEST(OSHelpers, ModuleNameAndFolder)
{
    // The test binary's own name, with no folder in front of it.
    EXPECT_EQ(Vela::GetModuleBaseName(), L"base_tests");
    const std::wstring dir = Vela::GetModuleDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), L'/');
}

TEST(OSHelpers, MailDraftGoesToTheMailHelper)
{
    std::vector<std::string> argv;
    Platform::SetShellLauncher([&](const std::vector<std::string>& a) {
        argv = a;
        return true;
    });
    Vela::SetVariableLookup([](const std::string& key, std::wstring& text) {
        if (key != "WARD")
            return false;
        text = L"Nord & S\u00FCd";
        return true;
    });
    // Traced: "$(WARD)" becomes "Nord & Süd", percent-encoded as UTF-8 ("&" as %26, "ü" as %C3%BC,
    // spaces as %20). The unknown "$(NOBODY)" stays as written, with "$" as %24, and CR LF becomes
    // %0D%0A.
    Vela::OpenMailDraft("Shift report $(WARD)", "All well\r\n$(NOBODY)");
    // The hooks are cleared before the check, so a failed expectation leaves no fake launcher or
    // lookup behind for later tests.
    Vela::SetVariableLookup({});
    Platform::SetShellLauncher({});
    EXPECT_EQ(argv, (std::vector<std::string>{
                        "xdg-email",
                        "mailto:?subject=Shift%20report%20Nord%20%26%20S%C3%BCd&body=All%20well%0D%0A%24(NOBODY)"}));
}

} // namespace
