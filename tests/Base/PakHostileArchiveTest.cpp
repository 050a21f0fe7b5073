// Archives and folders built to cost or to slip past the entry checks: names
// left out for their size never reach PhysicsFS while the rest of the archive
// reads, a name given twice is named when the archive is refused, and a link
// in a mounted folder does not let the archive entry behind it go unchecked.
#include "Base/Files/Pak.h"
#include "Base/Files/ZipDirectory.h"
#include "Base/Log.h"

#include "Support/PakArchiveTest.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vela;

namespace {

class PakHostileArchiveTest : public TestSupport::PakArchiveTest {
protected:
    // Mounts, keeping the log lines in mLogged; whether the mount succeeded.
    bool Mount(const std::string& path, bool append = false)
    {
        HeldLogLines lines;
        bool mounted = false;
        {
            LogHold hold(lines);
            mounted = PakMount(path.c_str(), nullptr, append);
        }
        for (const HeldLogLine& line : lines)
            mLogged += line.mText + "\n";
        return mounted;
    }

    std::string Load(const std::string& name)
    {
        HeldLogLines lines;
        std::vector<uint8_t> bytes;
        PakLoadResult result = PakLoadResult::Missing;
        {
            LogHold hold(lines);
            result = PakLoadFile(name, 1 << 20, bytes);
        }
        for (const HeldLogLine& line : lines)
            mLogged += line.mText + "\n";
        return result == PakLoadResult::Loaded ? std::string(bytes.begin(), bytes.end()) : "<not loaded>";
    }

    std::string mLogged;
};

// "x/a/a/.../f", one folder deeper than the limit.
std::string TooDeep()
{
    std::string name = "x/";
    for (std::size_t i = 0; i < kZipMaxFolderDepth; ++i)
        name += "a/";
    return name + "f";
}

TEST_F(PakHostileArchiveTest, EntriesLeftOutForTheirSizeNeverReachTheFileSystem)
{
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "deflated" : "stored");
        PakDeinit();
        ASSERT_TRUE(PakInit(nullptr));
        mLogged.clear();
        const std::string path = Archive("sized.zip",
                                         {{"ok.txt", "kept text"},
                                          {TooDeep(), "deep"},
                                          {std::string(kZipMaxNameBytes + 1, 'n'), "long"},
                                          {"images/menu.png", "picture"}},
                                         compress);
        ASSERT_TRUE(Mount(path)) << mLogged;
        EXPECT_EQ(Load("ok.txt"), "kept text") << mLogged;
        EXPECT_EQ(Load("Images/Menu.png"), "picture") << mLogged;
        EXPECT_NE(mLogged.find("'x/a/a/a/"), std::string::npos) << mLogged;
        EXPECT_NE(mLogged.find("is left out: its name lies more than 256 folders deep"), std::string::npos);
        EXPECT_NE(mLogged.find("'" + std::string(200, 'n') + "...' in '" + path +
                               "' is left out: its name is longer than 4096 bytes"),
                  std::string::npos);
        // PhysicsFS made no folder of the deep name.
        EXPECT_EQ(PHYSFS_exists("x/a"), 0);
        EXPECT_FALSE(PakIsListed("x"));
    }
}

TEST_F(PakHostileArchiveTest, ANameGivenTwiceIsNamedWhenTheArchiveIsRefused)
{
    const std::string path = Archive("twice.zip", {{"images/x.png", "1"}, {"ok.txt", "ok"}, {"images/x.png", "2"}});
    EXPECT_FALSE(Mount(path));
    EXPECT_NE(mLogged.find("Could not mount '" + path + "'"), std::string::npos) << mLogged;
    EXPECT_NE(mLogged.find("('images/x.png' is given twice in it)"), std::string::npos) << mLogged;
}

// A link in a folder mounted in front of an archive: PhysicsFS follows no
// link and opens the archive's entry of that name, which must then be held
// to its checks like any other. The entry's bytes are changed after packing,
// so its checksum fails.
TEST_F(PakHostileArchiveTest, ALinkInAFolderLeavesTheEntryBehindItChecked)
{
    const std::string path = Archive("behind.zip", {{"text.txt", "the packed text"}, {"data/data/more.txt", "packed more"}});
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const char* text : {"the packed text", "packed more"})
        bytes[bytes.find(text)] = 'X';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    mScratch.Write("outside.txt", "the linked text");
    mScratch.Write("front/data/more.txt", "real");
    // A link to a file, and a link to the folder it is in (so that
    // "data/data/more.txt" is there through it).
    std::filesystem::create_symlink(mScratch.PathOf("outside.txt"), mScratch.PathOf("front/text.txt"));
    std::filesystem::create_directory_symlink(mScratch.PathOf("front/data"), mScratch.PathOf("front/data/data"));
    ASSERT_TRUE(Mount(path));
    ASSERT_TRUE(Mount(mScratch.PathOf("front")));
    for (const char* name : {"text.txt", "data/data/more.txt"}) {
        mLogged.clear();
        EXPECT_EQ(Load(name), "<not loaded>") << name;
        EXPECT_NE(mLogged.find("is damaged: its bytes do not give the checksum its headers give"), std::string::npos)
            << name << "\n" << mLogged;
    }
    EXPECT_EQ(Load("data/more.txt"), "real");
}

// Entries left out for their names or as links: PhysicsFS makes no folder
// of them, whether the archive has an entry left out for its size beside
// them or not.
TEST_F(PakHostileArchiveTest, EntriesLeftOutForTheirNamesOrAsLinksNeverReachTheFileSystem)
{
    for (const bool sized : {false, true}) {
        SCOPED_TRACE(sized ? "beside a name too deep" : "alone");
        PakDeinit();
        ASSERT_TRUE(PakInit(nullptr));
        TestSupport::ZipWriter zip;
        zip.Add("ok.txt", "kept text");
        zip.Add("y/b/c:d", "colon");
        zip.Add("w/b/../e", "dots");
        zip.AddLink("z/b/link", "../../ok.txt");
        if (sized)
            zip.Add(TooDeep(), "deep");
        const std::string path = mScratch.PathOf("named.zip");
        ASSERT_TRUE(zip.Save(path));
        ASSERT_TRUE(Mount(path)) << mLogged;
        EXPECT_EQ(Load("ok.txt"), "kept text") << mLogged;
        for (const char* folder : {"y/b", "w/b", "z/b"})
            EXPECT_EQ(PHYSFS_exists(folder), 0) << folder;
        EXPECT_NE(mLogged.find("'z/b/link' in '" + path + "' is left out: it is a symbolic link"), std::string::npos)
            << mLogged;
    }
}

// PhysicsFS takes nothing from a second mount of a path it holds: the view
// made for it would stay open past the end of the file system.
TEST_F(PakHostileArchiveTest, AnArchiveMountedTwiceLeavesNoSecondViewOpen)
{
    const auto openFiles = [] {
        const std::filesystem::directory_iterator files("/proc/self/fd");
        return std::distance(begin(files), end(files));
    };
    const std::string path = Archive("twice.zip", {{"ok.txt", "kept text"}, {TooDeep(), "deep"}});
    PakDeinit();
    const auto before = openFiles();
    ASSERT_TRUE(PakInit(nullptr));
    ASSERT_TRUE(Mount(path)) << mLogged;
    const auto mounted = openFiles();
    EXPECT_TRUE(Mount(path)) << mLogged;
    EXPECT_TRUE(Mount(path, true)) << mLogged;
    EXPECT_EQ(openFiles(), mounted);
    EXPECT_EQ(Load("ok.txt"), "kept text") << mLogged;
    PakDeinit();
    EXPECT_EQ(openFiles(), before);
}

// A link in a mounted folder is never followed; a look-up of its name tells
// why it finds nothing, once, as it does for an archive's link.
TEST_F(PakHostileArchiveTest, ALinkInAMountedFolderIsToldWhenItsNameIsLookedUp)
{
    mScratch.Write("data/images/real.png", "picture");
    std::filesystem::create_symlink(mScratch.PathOf("data/images/real.png"), mScratch.PathOf("data/images/menu.png"));
    std::filesystem::create_directory_symlink(mScratch.PathOf("data/images"), mScratch.PathOf("data/pictures"));
    const std::string folder = mScratch.PathOf("data");
    ASSERT_TRUE(Mount(folder));
    const struct {
        const char* name;
        const char* link;
    } cases[] = {{"images/menu.png", "images/menu.png"}, {"Pictures/real.png", "pictures"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldLogLines lines;
        std::vector<uint8_t> bytes;
        {
            LogHold hold(lines);
            EXPECT_FALSE(PakIsListed(c.name));
            EXPECT_EQ(PakLoadFile(c.name, 1 << 20, bytes), PakLoadResult::Missing);
            EXPECT_FALSE(PakIsListed(c.name));
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mText, "'" + std::string(c.link) + "' in '" + folder + "' is left out: it is a symbolic link");
    }
    EXPECT_EQ(Load("images/real.png"), "picture");
}

} // namespace
