// Which archives and folders the application mounts at its start, and in
// which order: the main archive from the working folder or else from
// "../Resources/"; then the first language archive of the candidates (the
// "-lang=" code first, then the system's list), or else the English one; and
// without a main archive, the development folders at the end of the search
// order. Each case lays out a scratch tree, makes its working folder the
// program's, and reads back which copy of a name answers.
#include "App/System.h"
#include "Base/Files/Pak.h"
#include "Base/OSServices.h"
#include "Base/WinServices.h"
#include "Support/ScratchFolder.h"
#include "Support/TestApplication.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// Operating-system services whose list of installed languages the test gives.
class ListedLanguages : public Vela::WinServices {
public:
    explicit ListedLanguages(std::vector<std::string> codes) : mCodes(std::move(codes)) {}
    std::string FindLanguagePak() override { return mCodes.empty() ? "en" : mCodes.front(); }
    std::vector<std::string> GetLanguagePaks() override { return mCodes; }

private:
    std::vector<std::string> mCodes;
};

// A file or an archive of the scratch tree: its path below the tree and, for
// an archive (a name ending in ".pak"), its entries; for a file, its text.
struct TTreeFile {
    std::string mPath;
    std::map<std::string, std::string> mEntries;
};

struct TMountCase {
    const char* mName;
    std::vector<TTreeFile> mTree;
    std::string mWorkingFolder;          // below the tree
    std::vector<std::string> mSystemLanguages;
    std::string mLangOption;             // the "-lang=" code, or empty
    bool mMainArchiveMounted;
    std::string mLanguage;               // the language set afterwards ("" = none set)
    std::map<std::string, std::string> mAnswers; // name -> text read through the file layer
};

std::ostream& operator<<(std::ostream& out, const TMountCase& mountCase)
{
    return out << mountCase.mName;
}

TTreeFile Archive(const std::string& path, std::map<std::string, std::string> entries)
{
    return TTreeFile{path, std::move(entries)};
}

TTreeFile File(const std::string& path, const std::string& text)
{
    return TTreeFile{path, {{"", text}}};
}

std::string Read(const std::string& name)
{
    Vela::PakFile* file = Vela::PakOpen(name.c_str());
    if (file == nullptr)
        return "<missing>";
    std::string text(64, '\0');
    const int64_t got = Vela::PakRead(text.data(), 1, text.size(), file);
    Vela::PakClose(file);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

class GamePakMountTest : public ::testing::TestWithParam<TMountCase> {
protected:
    void SetUp() override
    {
        mPreviousFolder = Vela::GetWorkingFolder();
        Vela::System::SetGlobal(mSystem);
    }
    void TearDown() override
    {
        Vela::PakDeinit();
        Vela::SetWorkingFolder(mPreviousFolder);
        Vela::System::SetGlobal(nullptr);
    }

    void Lay(const std::vector<TTreeFile>& tree) const
    {
        for (const TTreeFile& file : tree) {
            if (file.mPath.size() < 4 || file.mPath.compare(file.mPath.size() - 4, 4, ".pak") != 0) {
                mScratch.Write(file.mPath, file.mEntries.at(""));
                continue;
            }
            ZipWriter zip;
            for (const auto& [name, text] : file.mEntries)
                zip.Add(name, text);
            std::filesystem::create_directories((mScratch.Path() / file.mPath).parent_path());
            ASSERT_TRUE(zip.Save(mScratch.PathOf(file.mPath)));
        }
    }

    ScratchFolder mScratch;
    std::string mPreviousFolder;
    std::shared_ptr<TestSystem> mSystem = std::make_shared<TestSystem>();
};

TEST_P(GamePakMountTest, ArchivesAndFoldersAnswerInTheirOrder)
{
    const TMountCase& c = GetParam();
    Lay(c.mTree);
    const std::filesystem::path working = mScratch.Path() / c.mWorkingFolder;
    std::filesystem::create_directories(working);
    ASSERT_TRUE(Vela::SetWorkingFolder(working.string()));
    ASSERT_TRUE(Vela::PakInit(nullptr));
    auto services = std::make_shared<ListedLanguages>(c.mSystemLanguages);
    mSystem->mOsServices = services;
    auto app = TestApplication::Create();
    ASSERT_NE(app, nullptr);
    std::string option = "-lang=" + c.mLangOption;
    char program[] = "game";
    char* arguments[] = {program, option.data()};
    ASSERT_TRUE(app->ParseArgs(c.mLangOption.empty() ? 1 : 2, arguments));

    EXPECT_EQ(app->MountGamePaks(), c.mMainArchiveMounted);
    EXPECT_EQ(services->GetLanguage(), c.mLanguage);
    for (const auto& [name, text] : c.mAnswers)
        EXPECT_EQ(Read(name), text) << name;
}

const std::vector<TTreeFile> kInstalled = {
    Archive("bin/Game.pak", {{"which.txt", "main"}, {"lang.txt", "main"}}),
    Archive("bin/Game_en.pak", {{"lang.txt", "en"}}),
    Archive("bin/Game_de.pak", {{"lang.txt", "de"}}),
    Archive("bin/Game_fr.pak", {{"lang.txt", "fr"}}),
    File("bin/which.txt", "working folder"),
};

const std::vector<TTreeFile> kBundled = {
    Archive("Resources/Game.pak", {{"which.txt", "bundled main"}}),
    Archive("Resources/Game_fr.pak", {{"lang.txt", "bundled fr"}}),
    Archive("Resources/Game_de.pak", {{"lang.txt", "bundled de"}}),
    Archive("bin/Game_de.pak", {{"lang.txt", "de"}}),
};

// Working folder x/y/z/bin: "../Games" is x/y/z/Games, "../../../../Games" is Games.
const std::vector<TTreeFile> kDevelopment = {
    File("x/y/z/Games/data/Game_fr/lang.txt", "near fr folder"),
    File("x/y/z/Games/data/Game/lang.txt", "near main folder"),
    File("x/y/z/Games/data/Game/which.txt", "near main folder"),
    File("Games/data/Game_fr/lang.txt", "far fr folder"),
    File("Games/data/Game/which.txt", "far main folder"),
    File("Games/data/Game/far.txt", "far main folder"),
    File("x/y/z/bin/near.txt", "working folder"),
    File("x/y/z/Games/data/Game/near.txt", "near main folder"),
};

INSTANTIATE_TEST_SUITE_P(
    MountGamePaks, GamePakMountTest,
    ::testing::Values(
        // The system's first language; the archives come before the working
        // folder, and the language archive before the main one.
        TMountCase{"SystemLanguage", kInstalled, "bin", {"de"}, "", true, "de",
                   {{"which.txt", "main"}, {"lang.txt", "de"}}},
        // The "-lang=" code is tried first, whatever the system lists first.
        TMountCase{"LangOptionFirst", kInstalled, "bin", {"de"}, "fr", true, "fr", {{"lang.txt", "fr"}}},
        // A "-lang=" code without an archive: the system's list is next.
        TMountCase{"LangOptionWithoutArchive", kInstalled, "bin", {"de"}, "it", true, "de", {{"lang.txt", "de"}}},
        // No candidate has an archive: English, as the last resort.
        TMountCase{"EnglishLast", kInstalled, "bin", {"pl"}, "it", true, "en", {{"lang.txt", "en"}}},
        // English is the language even when its archive is missing too.
        TMountCase{"EnglishWithoutItsArchive",
                   {Archive("bin/Game.pak", {{"lang.txt", "main"}})}, "bin", {"pl"}, "", true, "en",
                   {{"lang.txt", "main"}}},
        // The main archive from "../Resources/"; a language archive from the
        // working folder before the same name there, and from there when
        // the working folder lacks it.
        TMountCase{"ResourcesFolder", kBundled, "bin", {"de"}, "", true, "de",
                   {{"which.txt", "bundled main"}, {"lang.txt", "de"}}},
        TMountCase{"ResourcesFolderLanguage", kBundled, "bin", {"de"}, "fr", true, "fr",
                   {{"which.txt", "bundled main"}, {"lang.txt", "bundled fr"}}},
        // No main archive: the development folders, language before main,
        // the nearer layout before the farther, all after the working folder;
        // no language is set.
        TMountCase{"DevelopmentFolders", kDevelopment, "x/y/z/bin", {"de"}, "fr", false, "",
                   {{"lang.txt", "near fr folder"},
                    {"which.txt", "near main folder"},
                    {"far.txt", "far main folder"},
                    {"near.txt", "working folder"}}},
        // Without "-lang=", the folder of the system's language.
        TMountCase{"DevelopmentFoldersOfTheSystemLanguage", kDevelopment, "x/y/z/bin", {"fr"}, "", false, "",
                   {{"lang.txt", "near fr folder"}}}),
    [](const ::testing::TestParamInfo<TMountCase>& testInfo) { return std::string(testInfo.param.mName); });

} // namespace
