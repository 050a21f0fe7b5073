#include "Base/Text/StringTable.h"

#include "Support/TestDataFiles.h"

#include <gtest/gtest.h>

using Vela::StringTable;

namespace {

TEST(StringTableTest, AddingAKeyAgainReplacesItsTextAndResolution)
{
    StringTable table;
    table.AddString("TITLE", L"first");
    table.AddString("OTHER", L"x");
    StringTable::Entry* entry = table.FindEntry("TITLE");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->mResolved);
    entry->mResolved = true;
    table.AddString("TITLE", L"second");
    entry = table.FindEntry("TITLE");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mText, L"second");
    EXPECT_FALSE(entry->mResolved);
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.FindEntry("title"), nullptr);
    const StringTable& constTable = table;
    EXPECT_EQ(constTable.FindEntry("MISSING"), nullptr);
}

class StringTableFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFiles.IsMounted()); }

    TestSupport::TestDataFiles mFiles;
};

TEST_F(StringTableFileTest, TablesReadLaterReplaceEarlierTexts)
{
    StringTable table;
    table.AddString("MENU_PLAY", L"set up by the game");
    table.FindEntry("MENU_PLAY")->mResolved = true;
    std::string error = "untouched";
    ASSERT_TRUE(table.LoadProperties("strings/RowList.xml", &error));
    EXPECT_EQ(error, "");
    ASSERT_TRUE(table.LoadProperties("strings/Workbook.xml"));
    EXPECT_EQ(table.GetCount(), 8u);
    EXPECT_EQ(table.FindEntry("MENU_PLAY")->mText, L"Play");
    EXPECT_FALSE(table.FindEntry("MENU_PLAY")->mResolved);
    EXPECT_EQ(table.FindEntry("COMMON_TITLE")->mText, L"Caf\u00e9 night shift");
}

TEST_F(StringTableFileTest, AFailedTableKeepsTheRowsBeforeTheError)
{
    StringTable table;
    std::string error;
    EXPECT_FALSE(table.LoadProperties("strings/RichText.xml", &error));
    EXPECT_NE(error.find("Unexpected Section: 'Font'"), std::string::npos) << error;
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_NE(table.FindEntry("FIRST"), nullptr);
    EXPECT_FALSE(table.LoadProperties("strings/Missing.xml"));
}

} // namespace
