// Saves that replace a file only once the written copy has passed its check,
// and whole-file reads that say why a file in the way is refused.
#include "Platform/SafeFile.h"
#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Vela;
using TestSupport::ScratchFolder;

TEST(SafeFileTest, AFailedCheckKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    ScratchFolder folder;
    const std::string path = folder.Write("save.xml", "old");
    std::string checked;
    std::string error;
    // The check gets the path of the written copy before anything is replaced. Returning false
    // with a reason aborts the save.
    const auto refuse = [&checked](const std::string& writtenPath, std::string& reason) {
        std::string unused;
        // Reads at most 100 bytes of the copy into checked, so the test can see what the check
        // saw.
        ReadRegularFile(writtenPath, 100, checked, unused);
        reason = "reads back wrong";
        return false;
    };
    const bool written = WriteFileAtomically(path, "new", error, refuse);
    EXPECT_FALSE(written);
    EXPECT_EQ(checked, "new") << "the check sees the written copy";
    // After the refusal the original file still holds its old contents, and the folder holds only
    // that file: the temporary copy was removed.
    EXPECT_EQ(folder.Read("save.xml"), "old");
    EXPECT_EQ(folder.List(), std::vector<std::string>{"save.xml"});
    EXPECT_NE(error.find("kept as it was: reads back wrong"), std::string::npos) << error;

    // With a check that accepts, the new contents take the file's place and, again, nothing else
    // is left in the folder.
    EXPECT_TRUE(WriteFileAtomically(path, "new", error, [](const std::string&, std::string&) { return true; }));
    EXPECT_EQ(folder.Read("save.xml"), "new");
    EXPECT_EQ(folder.List(), std::vector<std::string>{"save.xml"});
}

TEST(SafeFileTest, ALinkInTheFilesPlaceIsRefusedSayingLinksAreNotFollowed)
{
    ScratchFolder folder;
    folder.Write("real.xml", "content");
    std::filesystem::create_symlink(folder.PathOf("real.xml"), folder.PathOf("link.xml"));
    std::string bytes;
    std::string error;
    // The link is refused without being followed: no bytes are read, and the error gives the
    // reason as exact text.
    EXPECT_EQ(ReadRegularFile(folder.PathOf("link.xml"), 100, bytes, error), RegularFileRead::Refused);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, "it is a symbolic link, and links are not followed");
}
