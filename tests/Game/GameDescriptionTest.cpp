/*
 * Checks the game's registered description: that it is found by its exact title, which settings it
 * holds, the screens it adds and the string-table files built from its localization folder and a
 * language. Each test reads the one description that FillGameDescription returns. The string-table
 * test edits only a copy of it, so every test still sees the registered values.
 */
#include "Engine/TGameDescription.h"
#include "Game/TInfirmaryGameDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GameDescription, IsRegisteredUnderItsNameBeforeTheEntryRuns)
{
    // The flag is read without any call to register first, so registration has already happened
    // before the tests run. The lookup is by exact title, so the lower-case title finds nothing.
    ASSERT_TRUE(gInfirmaryGameRegistered);
    const TGameDescription* found = FindGameDescription("Infirmary Scurry");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, FillGameDescription());
    EXPECT_EQ(FindGameDescription("infirmary scurry"), nullptr);
}

TEST(GameDescription, HoldsTheGamesSettings)
{
    const TGameDescription& d = *FillGameDescription();
    EXPECT_EQ(d.mTitle, "Infirmary Scurry");
    EXPECT_EQ(d.mDataFolder, "data/infirmary");
    EXPECT_EQ(d.mVersion, "0.1.5");
    EXPECT_EQ(d.mProfileSection, 1);
    EXPECT_EQ(d.mGameScreenId, kInfirmaryGameScreenId);
    EXPECT_EQ(d.mMaxProfileNameLength, 11);
    EXPECT_FALSE(d.mEscapeKeyEnabled);
    EXPECT_FALSE(d.mConfirmExit);
    EXPECT_EQ(d.mIconPath, "Icon/Icon.ico");
    EXPECT_TRUE(d.mProfileFactory);
}

TEST(GameDescription, ScreensFollowTheEngineMenusWithTheirFlags)
{
    struct Expected {
        int id;
        const char* name;
        const char* layout;
        int flags;
    };
    // Screens must come in this order, and each id must be at least kGameMenuIdBase.
    const std::vector<Expected> expected = {
        {0x10001, "ID_INFIRMARY_GAME", "", kMenuFlagCutsceneFirst | kMenuFlagPersistent},
        {0x10000, "ID_CLINIC_GAME", "", kMenuFlagPersistent},
        {0x10002, "ID_BUY_ITEM_DIALOG", "properties/menu/MenuBuyItemDialog.xml", 0},
    };
    const auto& screens = FillGameDescription()->mScreens;
    ASSERT_EQ(screens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(screens[i].mId, expected[i].id);
        EXPECT_GE(screens[i].mId, kGameMenuIdBase);
        EXPECT_EQ(screens[i].mName, expected[i].name);
        EXPECT_EQ(screens[i].mLayout, expected[i].layout);
        EXPECT_EQ(screens[i].mFlags, expected[i].flags);
    }
}

TEST(GameDescription, StringTableFilesFollowTheFlagsAndLanguage)
{
    const TGameDescription& d = *FillGameDescription();
    // Only the two Text.xml entries report a failure to load. Each name appears twice, once under
    // the folder and once bare.
    const std::vector<std::pair<std::string, bool>> english = {
        {"properties/localized/Text.xml", true},
        {"Text.xml", true},
        {"properties/localized/TextPlatformSpecific.xml", false},
        {"TextPlatformSpecific.xml", false},
        {"properties/localized/Url.xml", false},
        {"properties/localized/Url_en.xml", false},
        {"Url.xml", false},
        {"Url_en.xml", false},
    };
    // Without a language the two Url_en entries, english[5] and english[7], drop out, and the rest
    // keep their order.
    const std::vector<std::pair<std::string, bool>> noLanguage = {
        english[0], english[1], english[2], english[3], english[4], english[6],
    };
    struct Case {
        const char* folder;
        const char* language;
        const std::vector<std::pair<std::string, bool>>& files;
    };
    // A trailing slash, a backslash separator and no trailing separator all give the same
    // forward-slash paths.
    const std::vector<Case> cases = {
        {"properties/localized/", "en", english},
        {"properties\\localized", "en", english},
        {"properties/localized", "", noLanguage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.language);
        // Only the copy gets the folder, so the shared description is left as it was.
        TGameDescription copy = d;
        copy.mLocalizationFolder = c.folder;
        std::vector<std::pair<std::string, bool>> files;
        for (const TStringTableFile& file : GetStringTableFiles(copy, c.language))
            files.emplace_back(file.mPath, file.mReportFailure);
        EXPECT_EQ(files, c.files);
    }
}

} // namespace
