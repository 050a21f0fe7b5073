// Path combining, comparing and splitting; folders on disk; the per-user folder.
#include "Base/Files/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace Vela;

TEST(PathsTest, CombinePath)
{
    struct Case {
        std::string path, base, expected;
    };
    // Results join segments with '\\' even when the input uses '/'. Paths starting with a drive
    // letter, '/' or '\\' come back unchanged, and an empty path stays empty. A leading ".." drops
    // a base segment only while more than one segment remains. For example, "../../x" on "a/b/c"
    // drops c and b to give "a\\x", but on "a" both ".." stay.
    const std::vector<Case> cases = {
        {"x.png", "data/img", "data\\img\\x.png"},
        {"C:/x", "any", "C:/x"},
        {"../y", "a/b", "a\\y"},
        {"/abs/x", "base", "/abs/x"},
        {"\\abs\\x", "base", "\\abs\\x"},
        {"", "base", ""},
        {"x", "", "\\x"},
        {"/", "base", "base\\"},           // one character is always combined
        {"./a//b/./c", "d\\", "d\\a\\b\\c"},
        {"../../x", "a/b/c", "a\\x"},
        {"../x", "data", "data\\..\\x"},    // ".." after the first segment stays
        {"../../x", "a", "a\\..\\..\\x"},
        {"b/../../c", "a/x", "a\\c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinePath(c.path, c.base), c.expected) << c.path << " + " << c.base;
    EXPECT_EQ(CombinePathW(L"\u00e9.png", L"d\u0141"), L"d\u0141\\\u00e9.png");
}

TEST(PathsTest, MakeAbsolutePathUsesTheCurrentDirectory)
{
    // GetCurrentDir must match std::filesystem::current_path. MakeAbsolutePath must equal
    // combining with it, so a relative name resolves against the current directory at the time of
    // the call.
    const std::wstring current = GetCurrentDir();
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current, std::filesystem::current_path().wstring());
    EXPECT_EQ(MakeAbsolutePath(L"x.png"), CombinePathW(L"x.png", current));
}

TEST(PathsTest, GetRelativePath)
{
    struct Case {
        std::wstring base, path, expected;
    };
    // The common beginning is compared without regard to case. The result starts with ".\\", then
    // one "..\\" for each base segment past that beginning, then the rest of the path. For
    // example, base "C:\\game\\data\\" and "C:\\game\\music\\x.ogg" share "C:\\game\\", leaving
    // one segment, "data", to climb out of. The result is empty when nothing is shared or the base
    // is empty.
    const std::vector<Case> cases = {
        {L"C:\\game\\data\\", L"C:\\game\\music\\x.ogg", L".\\..\\music\\x.ogg"},
        {L"C:\\game\\data\\", L"c:\\GAME\\data\\x.png", L".\\x.png"},
        // Separators are characters like any other in the common beginning.
        {L"a\\b\\", L"a/b/x", L".\\..\\..\\a/b/x"},
        {L"a/b//c/", L"a/x", L".\\..\\..\\x"},
        {L"a\\b\\", L"z\\b", L""},
        {L"", L"x", L""},
        // Edges without a defined answer: they must only stay inside both texts.
        {L"a\\", L"a\\", L".\\"},
        {L"ab\\", L"ac", L".\\..\\ac"},
        {L"C:\\game\\data\\", L"C:\\game", L".\\..\\..\\game"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRelativePath(c.base, c.path), c.expected);
}

TEST(PathsTest, NormalizePath)
{
    struct Case {
        std::string path, expected;
    };
    // NormalizePath works in place. A path with neither "./" nor ".\\" is left as it is, '/' and
    // blanks included. Otherwise it is rebuilt with '\\': "." segments are dropped, blanks are
    // trimmed from segments, and ".." cancels the segment before it or stays when there is none.
    // For example, "a/../../x/.\\y" gives "..\\x\\y".
    const std::vector<Case> cases = {
        {"/a/./b/../c", "\\a\\c"},
        {"../x/./y", "..\\x\\y"},
        {"a/../../x/.\\y", "..\\x\\y"},
        {"a/b/c", "a/b/c"},                 // nothing to do: unchanged
        {"a/b/../c", "a\\c"},             // "../" holds "./"
        {"a/b.c/ d", "a/b.c/ d"},           // no "./" or ".\": unchanged, blanks too
        {"a / ./ b ", "a\\b"},              // segments lose their blanks
        {"./x", "x"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        NormalizePath(path);
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

TEST(PathsTest, PathsEqual)
{
    // Separators are ignored entirely, not just their kind, so "a/b" equals "ab" and "//" equals
    // "". Letters compare with ASCII case folding.
    EXPECT_TRUE(PathsEqual("a/b", "A\\B\\"));
    EXPECT_TRUE(PathsEqual("a/b", "ab"));
    EXPECT_TRUE(PathsEqual("//", ""));
    EXPECT_TRUE(PathsEqual("Images/Nurse.PNG", "images\\nurse.png"));
    EXPECT_FALSE(PathsEqual("a/b", "a/c"));
    EXPECT_FALSE(PathsEqual("a/b", "a/bc"));
    EXPECT_FALSE(PathsEqual("abc", "ab"));
    EXPECT_FALSE(PathsEqual("\xC3\xA9", "\xC3\x89")); // only A-Z fold
}

TEST(PathsTest, NamePartsOfAPath)
{
    // GetFileName returns the text after the last '/' or '\\'. With true it also drops the last
    // extension, so "a.b.c" gives "a.b", and the dot in "dir.d" is never taken as an extension.
    EXPECT_EQ(GetFileName("dir/name.ext", true), "name");
    EXPECT_EQ(GetFileName("dir.d/name", true), "name");
    EXPECT_EQ(GetFileName("dir\\a.b.c", true), "a.b");
    EXPECT_EQ(GetFileName("a/b\\c.txt"), "c.txt");
    EXPECT_EQ(GetFileName("plain"), "plain");
    EXPECT_EQ(GetFileNameW(L"x/y.z", true), L"y");

    // RemoveExtension cuts at a dot even in a folder part, so "a.b/c" gives "a". A name that
    // starts with a dot, such as ".hidden" or "..", is kept whole.
    EXPECT_EQ(RemoveExtension("a.b/c"), "a");
    EXPECT_EQ(RemoveExtension("dir/x.png"), "dir/x");
    EXPECT_EQ(RemoveExtension(".hidden"), ".hidden");
    EXPECT_EQ(RemoveExtension(".."), "..");
    EXPECT_EQ(RemoveExtension("noext"), "noext");

    // With no separator the folder is empty. With true the last separator is kept, whichever kind
    // it is.
    EXPECT_EQ(GetFileDir("nosep"), "");
    EXPECT_EQ(GetFileDir("a/b\\c"), "a/b");
    EXPECT_EQ(GetFileDir("a/b\\c", true), "a/b\\");
    EXPECT_EQ(GetFileDirW(L"a\\b/c", true), L"a\\b/");

    // Only one trailing separator is removed, so "a/b//" keeps one. WithTrailingSlash leaves an
    // empty path empty.
    EXPECT_EQ(RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(RemoveTrailingSlash("a/b//"), "a/b/");
    EXPECT_EQ(RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
    EXPECT_EQ(RemoveTrailingSlashW(L"a\\"), L"a");
    EXPECT_EQ(WithTrailingSlash("a/b"), "a/b/");
    EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(PathsTest, MkDirRecursiveCreatesPrivateFolders)
{
    namespace fs = std::filesystem;
    // The random suffix keeps runs from colliding in the shared temp folder. remove_all clears any
    // leftover folder that has the same name.
    const fs::path root = fs::temp_directory_path() / ("corvelle_paths_" + std::to_string(std::random_device()()));
    fs::remove_all(root);
    // The path mixes '/' and '\\' and ends in a separator, and all three levels must still be
    // created. The permission check on "one" expects owner-only access, with no group or other
    // bits.
    MkDirRecursive(root.wstring() + L"/one\\two/three/");
    EXPECT_TRUE(fs::is_directory(root / "one" / "two" / "three"));
    EXPECT_EQ(fs::status(root / "one").permissions() & fs::perms::all, fs::perms::owner_all);
    // Existing folders are fine.
    MkDirRecursive(root.wstring() + L"/one");
    // A file in the way is ignored without a crash.
    std::ofstream(root / "file") << "x";
    // "file" is a regular file, so creating "file/sub" must fail quietly and leave nothing behind.
    MkDirRecursive(root.wstring() + L"/file/sub");
    EXPECT_FALSE(fs::exists(root / "file" / "sub"));
    fs::remove_all(root);
}

TEST(PathsTest, AppDataFolderGetsATrailingSeparator)
{
    // The folder is process-wide state, so it is saved here and restored at the end for later
    // tests. A '/' is appended only when the path ends in neither '/' nor '\\', and an empty path
    // stays empty.
    const std::wstring saved = GetAppDataFolder();
    SetAppDataFolder(L"/home/u/.local/share/Corvelle");
    EXPECT_EQ(GetAppDataFolder(), L"/home/u/.local/share/Corvelle/");
    SetAppDataFolder(L"/x/");
    EXPECT_EQ(GetAppDataFolder(), L"/x/");
    SetAppDataFolder(L"C:\\x\\");
    EXPECT_EQ(GetAppDataFolder(), L"C:\\x\\");
    SetAppDataFolder(L"");
    EXPECT_EQ(GetAppDataFolder(), L"");
    SetAppDataFolder(saved);
}
