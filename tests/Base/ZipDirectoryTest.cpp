// The directory reader on names that cost: its folder table grows with the
// bytes of the names however deep they lie, names longer or deeper than any
// file system holds are left out by name, and so are the entries whose new
// folders would take the archive's folder paths beyond their limit.
#include "Base/Files/ZipDirectory.h"

#include "Support/ScratchFolder.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Vela;

namespace {

// "<top>/" and then `depth` - 1 folders named `element`, and the file "f".
std::string DeepName(const std::string& top, const std::string& element, std::size_t depth)
{
    std::string name = top + "/";
    for (std::size_t i = 1; i < depth; ++i)
        name += element + "/";
    return name + "f";
}

class ZipDirectoryTest : public ::testing::Test {
protected:
    // Reads an archive of the names, each holding "x"; false when unreadable.
    bool Read(const std::vector<std::string>& names)
    {
        TestSupport::ZipWriter zip;
        for (const std::string& name : names)
            zip.Add(name, "x");
        const std::string path = mScratch.PathOf("names.zip");
        std::string error;
        return zip.Save(path) && mDirectory.Read(path, error);
    }

    std::string ReasonFor(const std::string& name) const
    {
        for (const ZipRefusedEntry& refused : mDirectory.RefusedEntries()) {
            if (refused.mName == name)
                return refused.mReason;
        }
        return "kept";
    }

    TestSupport::ScratchFolder mScratch;
    ZipDirectory mDirectory;
};

// Sixty names 256 folders deep: a table of every folder's full path would
// hold about 130 times their bytes.
TEST_F(ZipDirectoryTest, TheFolderTableGrowsWithTheBytesOfTheNames)
{
    std::vector<std::string> names;
    std::size_t nameBytes = 0;
    for (int i = 0; i < 60; ++i) {
        names.push_back(DeepName("top" + std::to_string(i), "a", kZipMaxFolderDepth));
        nameBytes += names.back().size();
    }
    ASSERT_TRUE(Read(names));
    EXPECT_TRUE(mDirectory.RefusedEntries().empty());
    EXPECT_LE(mDirectory.FolderTableBytes(), 6 * nameBytes);
    const std::string deepest = names[7].substr(0, names[7].size() - 2);
    ASSERT_NE(mDirectory.Folder(deepest), nullptr);
    EXPECT_EQ(*mDirectory.Folder(deepest), std::vector<std::string>{"f"});
    ASSERT_NE(mDirectory.Folder("top7/a"), nullptr);
    EXPECT_EQ(*mDirectory.Folder("top7/a"), std::vector<std::string>{"a"});
    EXPECT_EQ(mDirectory.Folder("top7/b"), nullptr);
    ASSERT_NE(mDirectory.Folder(""), nullptr);
    EXPECT_EQ(mDirectory.Folder("")->size(), 60u);
}

TEST_F(ZipDirectoryTest, NamesNoFileSystemHoldsAreLeftOutByNameAndTheRestKept)
{
    const std::string longest(kZipMaxNameBytes, 'n');
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        // 60 kB, 30,000 folders deep: tens of gigabytes as a table of paths.
        {DeepName("a", "a", 30000), "its name is longer than 4096 bytes"},
        {longest + "x", "its name is longer than 4096 bytes"},
        {longest, "kept"},
        {DeepName("b", "b", kZipMaxFolderDepth + 1), "its name lies more than 256 folders deep"},
        {DeepName("c", "c", kZipMaxFolderDepth + 1) + "/", "its name lies more than 256 folders deep"},
        {DeepName("d", "d", kZipMaxFolderDepth), "kept"},
        {"ok.txt", "kept"},
    };
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    ASSERT_TRUE(Read(names));
    for (const auto& c : cases)
        EXPECT_EQ(ReasonFor(c.name), c.reason) << c.name.substr(0, 40);
    EXPECT_NE(mDirectory.Find("ok.txt"), nullptr);
    EXPECT_NE(mDirectory.Find(longest), nullptr);
    EXPECT_EQ(mDirectory.Find(cases[0].name), nullptr);
    EXPECT_EQ(mDirectory.Folder("a"), nullptr);
    EXPECT_EQ(mDirectory.Folder("b"), nullptr);
    EXPECT_TRUE(mDirectory.Trimmed());
}

// Names within both limits, each costing about 0.5 MB of folder paths: the
// first ones fill the budget, the rest are left out, a name in folders
// already there is still kept.
TEST_F(ZipDirectoryTest, EntriesWhoseFoldersExceedTheArchivesBudgetAreLeftOut)
{
    const std::string element(15, 'e');
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(DeepName("t" + std::to_string(i), element, kZipMaxFolderDepth));
    names.push_back(names[0] + "2");
    ASSERT_TRUE(Read(names));
    const std::size_t refused = mDirectory.RefusedEntries().size();
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, 40u);
    EXPECT_EQ(ReasonFor(names[39]), "its folders would take the archive's folder paths beyond 16777216 bytes");
    EXPECT_EQ(ReasonFor(names[0]), "kept");
    EXPECT_EQ(ReasonFor(names.back()), "kept");
    EXPECT_TRUE(mDirectory.Trimmed());
}

TEST_F(ZipDirectoryTest, ANameGivenTwiceIsTold)
{
    const struct {
        std::vector<std::string> names;
        std::string twice;
    } cases[] = {
        {{"images/x", "images/y", "images/x"}, "images/x"},
        {{"images/", "images/x", "images/"}, "images/"},
        {{"images/x", "imageS/x", "images/"}, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read(c.names));
        EXPECT_EQ(mDirectory.TwiceGivenName(), c.twice);
        EXPECT_FALSE(mDirectory.Trimmed());
    }
}

// Every entry left out is left out of the directory PhysicsFS is handed, for
// whatever reason, and only then is it handed one of its own.
TEST_F(ZipDirectoryTest, EveryEntryLeftOutIsLeftOutOfTheTrimmedDirectory)
{
    const struct {
        std::vector<std::string> names;
        bool trimmed;
        std::uint64_t kept;
    } cases[] = {
        {{"ok.txt", "a/b/c:d", "e.txt"}, true, 2},
        {{"ok.txt", "a/../b"}, true, 1},
        {{"/root.txt"}, true, 0},
        {{"ok.txt", DeepName("d", "d", kZipMaxFolderDepth + 1), "x/y:z"}, true, 1},
        {{"ok.txt", "images/", "images/x.png"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.back());
        ASSERT_TRUE(Read(c.names));
        EXPECT_EQ(mDirectory.Trimmed(), c.trimmed);
        EXPECT_EQ(mDirectory.TrimmedCount(), c.kept);
        EXPECT_EQ(mDirectory.BeyondMountBounds(), 0u);
    }
}

// Past the entries or the folders PhysicsFS is handed of one archive, the
// rest is left out by name: flat names meet the bound of entries, names of
// three new folders each that of folders first. Only the first of them are
// listed by name, all are counted.
TEST_F(ZipDirectoryTest, EntriesBeyondTheMountBoundsAreLeftOutByName)
{
    const std::string entriesReason = "the archive holds more than the 8192 entries the game mounts of one archive";
    const std::string foldersReason =
        "its folders would take the archive beyond the 16384 folders the game mounts of one archive";
    const struct {
        const char* pattern;
        std::size_t count;
        std::size_t kept;
        const std::string& reason;
    } cases[] = {
        {"f%zu.txt", kZipMaxMountedEntries + kZipMaxRefusedListed + 8, kZipMaxMountedEntries, entriesReason},
        {"a%zu/b/c/f", kZipMaxMountedFolders / 3 + 5, kZipMaxMountedFolders / 3, foldersReason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, c.pattern, i);
            names.emplace_back(name);
        }
        ASSERT_TRUE(Read(names));
        EXPECT_EQ(mDirectory.AllEntries().size(), c.kept);
        EXPECT_EQ(mDirectory.TrimmedCount(), c.kept);
        EXPECT_EQ(mDirectory.BeyondMountBounds(), c.count - c.kept);
        EXPECT_EQ(mDirectory.RefusedCount(), c.count - c.kept);
        EXPECT_EQ(mDirectory.RefusedEntries().size(), std::min(c.count - c.kept, kZipMaxRefusedListed));
        EXPECT_EQ(ReasonFor(names[c.kept - 1]), "kept");
        EXPECT_EQ(ReasonFor(names[c.kept]), c.reason);
        EXPECT_EQ(ReasonFor(names[c.kept + 4]), c.reason);
    }
}

} // namespace
