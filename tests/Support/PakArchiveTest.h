// A test fixture with the archive layer started and a scratch folder in
// which a test writes the zip archives it mounts.
#pragma once

#include "Base/Files/Pak.h"

#include "Support/ScratchFolder.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class PakArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Vela::PakInit(nullptr)); }
    void TearDown() override { Vela::PakDeinit(); }

    // Writes a zip archive of the entries (name, content) into the scratch
    // folder and answers its path.
    std::string Archive(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries,
                        bool compress = false)
    {
        ZipWriter zip;
        for (const auto& [name, content] : entries)
            zip.Add(name, content, compress);
        const std::string path = mScratch.PathOf(file);
        EXPECT_TRUE(zip.Save(path));
        return path;
    }

    ScratchFolder mScratch;
};

} // namespace TestSupport
