// Archive entries that the file layer would read wrong: encrypted, packed
// with a method it cannot unpack, holding more or fewer bytes than their
// headers say, damaged, or named so that no look-up reaches them. Each is
// refused with a line that names it and says why, and the good entries beside
// it stay listed and readable; good entries of every method the layer unpacks
// read as they were written. The archives are made by Python's zipfile
// (tests/data/zip/MakeArchives.py).
#include "Base/Files/Pak.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Vela;

namespace {

class PakEntryCheckTest : public ::testing::Test {
protected:
    // The archives are made once for the suite: Python takes a while to start.
    static void SetUpTestSuite()
    {
        sArchives = std::make_unique<TestSupport::ScratchFolder>();
        const std::string command = "python3 " CORVELLE_TEST_DATA "/zip/MakeArchives.py " + sArchives->Path().string();
        sMade = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { sArchives.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sMade) << "MakeArchives.py failed (python3 is in tools/packages.txt)";
        mText = sArchives->Read("text.txt");
        ASSERT_FALSE(mText.empty());
        ASSERT_TRUE(PakInit(nullptr));
    }
    void TearDown() override { PakDeinit(); }

    static std::string PathOf(const std::string& archive) { return sArchives->PathOf(archive); }

    // Mounts the archive under "a/" and loads its entry whole; the log lines go to `logged`.
    PakLoadResult Load(const std::string& archive, std::string& bytes, std::string& logged)
    {
        HeldLogLines lines;
        PakLoadResult result = PakLoadResult::Missing;
        {
            LogHold hold(lines);
            EXPECT_TRUE(PakMount(PathOf(archive).c_str(), "a", false));
            std::vector<uint8_t> read;
            result = PakLoadFile("a/text.txt", 1 << 20, read);
            bytes.assign(read.begin(), read.end());
        }
        for (const HeldLogLine& line : lines)
            logged += line.mText + "\n";
        return result;
    }

    static std::unique_ptr<TestSupport::ScratchFolder> sArchives;
    static bool sMade;
    std::string mText;
};

std::unique_ptr<TestSupport::ScratchFolder> PakEntryCheckTest::sArchives;
bool PakEntryCheckTest::sMade = false;

TEST_F(PakEntryCheckTest, StoredAndDeflatedEntriesReadAsWritten)
{
    for (const char* archive : {"stored.zip", "deflated.zip", "comment-signature.zip"}) {
        std::string bytes;
        std::string logged;
        EXPECT_EQ(Load(archive, bytes, logged), PakLoadResult::Loaded) << archive << "\n" << logged;
        EXPECT_EQ(bytes, mText) << archive;
        EXPECT_EQ(logged, "") << archive;
    }
}

TEST_F(PakEntryCheckTest, EntriesThatWouldReadWrongAreRefusedSayingWhy)
{
    const struct {
        const char* archive;
        const char* logged;
    } cases[] = {
        // Methods the layer cannot unpack, named.
        {"bzip2.zip", "is packed with BZip2, which the game cannot unpack"},
        {"lzma.zip", "is packed with LZMA, which the game cannot unpack"},
        {"ppmd.zip", "is packed with PPMd, which the game cannot unpack"},
        {"deflate64.zip", "is packed with Deflate64, which the game cannot unpack"},
        // A flipped byte in a stored entry.
        {"stored-flipped.zip", "is damaged: its bytes do not give the checksum its headers give"},
        // Data longer or shorter than the headers say.
        {"stored-longer.zip", "is damaged: its bytes do not give the checksum its headers give"},
        {"stored-shorter.zip", "is damaged: its bytes do not give the checksum its headers give"},
        {"deflated-longer.zip", "is damaged: its bytes do not give the checksum its headers give"},
        {"deflated-shorter.zip", "ends after 1360 of the 1460 bytes its headers give"},
        {"stored-packed-size.zip", "is stored as 1365 bytes for a size of 1360"},
        {"encrypted.zip", "is encrypted, which the game cannot read"},
        {"empty-checksum.zip", "is damaged: its bytes do not give the checksum its headers give"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        PakDeinit();
        ASSERT_TRUE(PakInit(nullptr));
        std::string bytes;
        std::string logged;
        EXPECT_EQ(Load(c.archive, bytes, logged), PakLoadResult::Refused) << logged;
        EXPECT_EQ(bytes, "");
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_NE(logged.find("a/text.txt' in '" + PathOf(c.archive) + "'"), std::string::npos) << logged;
    }
}

// The checksum holds for a whole entry read in pieces as well: the read that
// reaches the end fails, the ones before it give their bytes.
TEST_F(PakEntryCheckTest, ADamagedEntryReadInPiecesFailsAtItsEnd)
{
    ASSERT_TRUE(PakMount(PathOf("stored-flipped.zip").c_str(), nullptr, false));
    PakFile* file = PakOpen("text.txt");
    ASSERT_NE(file, nullptr);
    HeldLogLines lines;
    std::vector<char> piece(mText.size() / 2);
    {
        LogHold hold(lines);
        EXPECT_EQ(PakRead(piece.data(), 1, piece.size(), file), static_cast<int64_t>(piece.size()));
        EXPECT_EQ(PakRead(piece.data(), 1, piece.size(), file), -1);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].mText.find("do not give the checksum"), std::string::npos) << lines[0].mText;
    EXPECT_EQ(PakClose(file), 0);
}

// Four pictures in "images/menu/" and one bad entry beside them. The bad one
// is named with its reason, when the archive is mounted or when it is opened;
// the pictures stay listed (the image readers look a name up in the listing
// of its folder before opening it) and read as written.
TEST_F(PakEntryCheckTest, ABadEntryIsRefusedByNameAndLeavesItsNeighboursReadable)
{
    const struct {
        const char* archive;
        const char* badName;    // as a reader would ask for it
        bool badListed;         // listed, and refused only when opened
        const char* logged;
    } cases[] = {
        {"folder-root-slash.zip", "readme.txt", false, "'/readme.txt' in '%s' is left out: its name starts with '/'"},
        {"folder-dot-dot.zip", "images/readme.txt", false,
         "'images/menu/../readme.txt' in '%s' is left out: its name holds a '..' element"},
        {"folder-empty-element.zip", "images/menu/readme.txt", false,
         "'images//menu/readme.txt' in '%s' is left out: its name holds an empty element"},
        {"folder-colon.zip", "images/menu/c:readme.txt", false,
         "'images/menu/c:readme.txt' in '%s' is left out: its name holds ':' or '\\'"},
        {"folder-link.zip", "images/menu/readme.txt", false,
         "'images/menu/readme.txt' in '%s' is left out: it is a symbolic link"},
        // The directory says Deflate64 where the local header says deflate.
        {"folder-method.zip", "images/menu/logo.png", true,
         "'images/menu/logo.png' in '%s' is packed with Deflate64, which the game cannot unpack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        PakDeinit();
        ASSERT_TRUE(PakInit(nullptr));
        HeldLogLines lines;
        {
            LogHold hold(lines);
            ASSERT_TRUE(PakMount(PathOf(c.archive).c_str(), nullptr, false));
            for (const char* name : {"back", "logo", "play", "quit"}) {
                const std::string path = std::string("images/menu/") + name + ".png";
                if (path == c.badName)
                    continue;
                std::string expected;
                for (int i = 0; i < 20; ++i)
                    expected += "picture " + path;
                EXPECT_TRUE(PakIsListed(("Images/Menu/" + std::string(name) + ".PNG").c_str())) << path;
                std::vector<uint8_t> read;
                EXPECT_EQ(PakLoadFile(path, 1 << 20, read), PakLoadResult::Loaded) << path;
                EXPECT_EQ(std::string(read.begin(), read.end()), expected) << path;
            }
            EXPECT_EQ(PakIsListed(c.badName), c.badListed);
            std::vector<uint8_t> read;
            EXPECT_NE(PakLoadFile(c.badName, 1 << 20, read), PakLoadResult::Loaded);
        }
        std::string logged;
        for (const HeldLogLine& line : lines)
            logged += line.mText + "\n";
        const std::string expected = StrFormat(c.logged, PathOf(c.archive).c_str());
        EXPECT_NE(logged.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << logged;
    }
}

} // namespace
