/*
 * Tests the folder functions of Platform on a POSIX file system, each inside a ScratchFolder, with
 * TScopedEnv pointing XDG_DATA_HOME, HOME or XDG_RUNTIME_DIR there for one test or one case.
 * GetPrefFolder must build <data>/<first name>/<second name>/ with every level it creates at mode
 * 0700. It must give an empty string for names that could leave that folder and for a data root or
 * final folder that is a file, a link or an overlong path. MakePrivateFolder must tighten an
 * existing folder and refuse a file or link, and the simpler calls report success as a bool. Mode
 * reads the real permission bits through stat.
 */
#include "Platform/Folders.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cstdlib>
#include <sys/stat.h>

using namespace Platform;

namespace {

// Returns the permission, setuid, setgid and sticky bits of path. It returns 0xFFFF when stat
// fails, a value no test expects, so a missing folder fails the check instead of passing.
unsigned Mode(const std::filesystem::path& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0xFFFF;
    return info.st_mode & 07777;
}

// Sets an environment variable for the life of the object.
class TScopedEnv {
public:
    // Records whether the variable existed and its old value before overwriting it, so the
    // destructor can tell "unset" from "set to empty".
    TScopedEnv(const char* name, const std::string& value) : mName(name)
    {
        if (const char* old = std::getenv(name)) {
            mOld = old;
            mHadOld = true;
        }
        setenv(name, value.c_str(), 1);
    }
    // Puts the old value back, or removes the variable if there was none. Nested objects therefore
    // unwind in reverse order of creation.
    ~TScopedEnv()
    {
        if (mHadOld)
            setenv(mName, mOld.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    // Kept as the pointer given; every caller here passes a string literal, which outlives the
    // object.
    const char* mName;
    std::string mOld;
    bool mHadOld = false;
};

TEST(Folders, PerUserFolderIsCreatedOwnerOnly)
{
    TestSupport::ScratchFolder home;
    TScopedEnv data("XDG_DATA_HOME", home.Path().string() + "/data");
    const std::string folder = GetPrefFolder("Corvelle", "Night Ward");
    ASSERT_FALSE(folder.empty());
    // The result ends with a slash and keeps the space in the second name as it is.
    EXPECT_EQ(folder, home.Path().string() + "/data/Corvelle/Night Ward/");
    EXPECT_EQ(Mode(folder), 0700u);
    // The intermediate folder is created private too, not only the last one.
    EXPECT_EQ(Mode(home.Path() / "data" / "Corvelle"), 0700u);
}

TEST(Folders, PerUserFolderNamesCannotClimbOut)
{
    TestSupport::ScratchFolder home;
    TScopedEnv data("XDG_DATA_HOME", home.Path().string() + "/data");
    // Dot names, an empty name and any name with a slash are all refused, even "x/y", which would
    // stay inside.
    for (const char* title : {"..", ".", "", "a/../../b", "x/y"})
        EXPECT_EQ(GetPrefFolder("Corvelle", title), "") << title;
    // The first name is checked the same way as the second.
    EXPECT_EQ(GetPrefFolder("..", "Ward"), "");
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "b"));
}

// The XDG rule: an empty or relative $XDG_DATA_HOME is ignored in favour of
// ~/.local/share; a value naming a file, a link or an overlong path gives no
// folder at all (never one elsewhere).
TEST(Folders, PerUserFolderFollowsTheXdgRuleAndRefusesUnusablePlaces)
{
    TestSupport::ScratchFolder home;
    std::filesystem::create_directories(home.Path() / "real");
    std::filesystem::create_symlink(home.Path() / "real", home.Path() / "link");
    { std::ofstream(home.Path() / "plain-file") << "x"; }
    // HOME is pointed at the scratch folder so the ~/.local/share fallback lands inside it.
    TScopedEnv homeVariable("HOME", home.Path().string());
    const std::string fallback = home.Path().string() + "/.local/share/Corvelle/Ward/";
    struct Case {
        std::string data;
        std::string expected;
    } const cases[] = {
        {"", fallback},
        {"relative/data", fallback},
        {home.Path().string() + "/plain-file", ""},
        // A link above the program's own folder is the user's own set-up.
        {home.Path().string() + "/link", home.Path().string() + "/link/Corvelle/Ward/"},
        {"/" + std::string(5000, 'x'), ""},
    };
    for (const Case& c : cases) {
        // Scoped to one iteration, so each case sees only its own value and the variable is
        // restored before the next.
        TScopedEnv data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(GetPrefFolder("Corvelle", "Ward"), c.expected) << c.data.substr(0, 80);
    }
    // The application's own folder being a link is refused, not followed.
    std::filesystem::create_directories(home.Path() / "other" / "Corvelle");
    // Here only the final level is a link, while the earlier link case had it above the program's
    // folders.
    std::filesystem::create_symlink(home.Path() / "real", home.Path() / "other" / "Corvelle" / "Ward");
    TScopedEnv data("XDG_DATA_HOME", (home.Path() / "other").string());
    EXPECT_EQ(GetPrefFolder("Corvelle", "Ward"), "");
    // The relative value must not have created anything under the working folder.
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST(Folders, AnExistingOpenFolderIsTightened)
{
    TestSupport::ScratchFolder home;
    const auto open = home.Path() / "open";
    std::filesystem::create_directory(open);
    // Set after creation, because the umask applies when the folder is made.
    chmod(open.c_str(), 0777);
    // A path with a trailing slash is accepted.
    EXPECT_TRUE(MakePrivateFolder(open.string() + "/"));
    EXPECT_EQ(Mode(open), 0700u);
}

TEST(Folders, NestedFoldersAreAllCreatedPrivate)
{
    TestSupport::ScratchFolder home;
    const auto deep = home.Path() / "a" / "b" / "c";
    // Without a trailing slash, every missing level is still made, and each gets 0700.
    ASSERT_TRUE(MakePrivateFolder(deep.string()));
    for (const auto& part : {home.Path() / "a", home.Path() / "a" / "b", deep})
        EXPECT_EQ(Mode(part), 0700u) << part;
}

TEST(Folders, AFileOrALinkInThePlaceOfTheFolderIsRefused)
{
    TestSupport::ScratchFolder home;
    const auto file = home.Write("plain", "");
    EXPECT_FALSE(MakePrivateFolder(file));
    std::filesystem::create_directory(home.Path() / "target");
    std::filesystem::create_directory_symlink(home.Path() / "target", home.Path() / "link");
    // A link to a real folder is refused just as a plain file is.
    EXPECT_FALSE(MakePrivateFolder((home.Path() / "link").string()));
}

TEST(Folders, UserDataFolderFollowsTheEnvironment)
{
    {
        TScopedEnv data("XDG_DATA_HOME", "/somewhere/data/");
        // A trailing slash on the variable is dropped from the result.
        EXPECT_EQ(GetUserDataFolder(), "/somewhere/data");
    }
    TScopedEnv relative("XDG_DATA_HOME", "relative/data");
    TScopedEnv home("HOME", "/home/nurse");
    // A relative XDG_DATA_HOME is ignored and the folder is built from HOME.
    EXPECT_EQ(GetUserDataFolder(), "/home/nurse/.local/share");
}

TEST(Folders, RuntimeFolderMustBePrivate)
{
    TestSupport::ScratchFolder runtime;
    // A group- or world-readable runtime folder gives an empty result. Once it is 0700, the path
    // is returned as given.
    chmod(runtime.Path().c_str(), 0755);
    TScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().string());
    EXPECT_EQ(GetRuntimeFolder(), "");
    chmod(runtime.Path().c_str(), 0700);
    EXPECT_EQ(GetRuntimeFolder(), runtime.Path().string());
}

TEST(Folders, ExecutablePathIsAbsolute)
{
    const std::string path = GetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The path must name the test executable itself.
    EXPECT_NE(path.find("platform_tests"), std::string::npos);
}

TEST(Folders, SingleFileAndFolderOperationsAnswerSuccess)
{
    TestSupport::ScratchFolder home;
    EXPECT_TRUE(MakeFolder((home.Path() / "one").string()));
    // A second MakeFolder on an existing folder reports failure.
    EXPECT_FALSE(MakeFolder((home.Path() / "one").string()));
    const auto file = home.Write("one/file.txt", "");
    EXPECT_TRUE(DeleteFile(file));
    // Deleting a file that is already gone reports failure.
    EXPECT_FALSE(DeleteFile(file));
    const std::string before = GetWorkingFolder();
    EXPECT_TRUE(SetWorkingFolder(home.Path().string()));
    // Compared with the canonical path, because the folder read back may have links in the scratch
    // path resolved.
    EXPECT_EQ(std::filesystem::path(GetWorkingFolder()), std::filesystem::canonical(home.Path()));
    EXPECT_FALSE(SetWorkingFolder(home.Path().string() + "/missing"));
    // Restores the working folder so later tests' relative paths are unaffected.
    EXPECT_TRUE(SetWorkingFolder(before));
}

} // namespace
