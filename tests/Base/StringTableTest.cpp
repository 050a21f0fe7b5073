/*
 * Tests a keyed table of wide texts. Adding a key again replaces its text and clears mResolved,
 * and key lookup is case-sensitive. LoadProperties reads row-list and workbook XML files from
 * mounted test folders into the same table, with later files overriding earlier keys. A failed
 * load returns false and fills the optional error string but keeps the rows read before the error.
 * A file that gives no row a key fails just as an empty one does.
 */
#include "Base/Text/StringTable.h"

#include "Support/MountedScratchFolder.h"
#include "Support/TestDataFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
    // mResolved is set by hand so the test can see the next AddString clear it.
    entry->mResolved = true;
    table.AddString("TITLE", L"second");
    entry = table.FindEntry("TITLE");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mText, L"second");
    EXPECT_FALSE(entry->mResolved);
    EXPECT_EQ(table.GetCount(), 2u);
    // Keys are matched by exact case, so "title" does not find "TITLE".
    EXPECT_EQ(table.FindEntry("title"), nullptr);
    const StringTable& constTable = table;
    // Lookup through a const table works as well.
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
    // Starting from a non-empty string shows that a successful load empties it.
    std::string error = "untouched";
    ASSERT_TRUE(table.LoadProperties("strings/RowList.xml", &error));
    EXPECT_EQ(error, "");
    ASSERT_TRUE(table.LoadProperties("strings/Workbook.xml"));
    // Eight keys in all across both files and the hand-added key; MENU_PLAY counts once because
    // loading replaced it.
    EXPECT_EQ(table.GetCount(), 8u);
    EXPECT_EQ(table.FindEntry("MENU_PLAY")->mText, L"Play");
    // Text replaced by a load is marked unresolved, as it is by AddString.
    EXPECT_FALSE(table.FindEntry("MENU_PLAY")->mResolved);
    EXPECT_EQ(table.FindEntry("COMMON_TITLE")->mText, L"Caf\u00e9 night shift");
}

TEST_F(StringTableFileTest, AFailedTableKeepsTheRowsBeforeTheError)
{
    StringTable table;
    std::string error;
    EXPECT_FALSE(table.LoadProperties("strings/RichText.xml", &error));
    // The error names the unexpected Font section that stopped parsing.
    EXPECT_NE(error.find("Unexpected Section: 'Font'"), std::string::npos) << error;
    // The one row before that section, FIRST, stays in the table.
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_NE(table.FindEntry("FIRST"), nullptr);
    // Without an error string a missing file still makes the load return false.
    EXPECT_FALSE(table.LoadProperties("strings/Missing.xml"));
}

// A table that parses but gives no text a key could ask for would show every
// text as its key: it fails like an empty file, and what rows it had stay.
TEST(StringTableTest, ATableWithoutARowWithAKeyFails)
{
    const struct {
        const char* name;
        const char* xml;
        bool loaded;
    } cases[] = {
        {"EmptyRowList", "<Dataroot/>", false},
        {"EmptyRowListWithDeclaration", "<?xml version='1.0'?>\n<Dataroot>\n</Dataroot>", false},
        {"RowsWithoutIds", "<Dataroot><Row><String>a</String></Row><Row><Id></Id><String>b</String></Row></Dataroot>",
         false},
        {"EmptyWorkbook", "<Workbook><Worksheet><Table/></Worksheet></Workbook>", false},
        {"WorkbookRowsWithEmptyKeys",
         "<Workbook><Worksheet><Table><Row><Cell/><Cell><Data>a</Data></Cell></Row></Table></Worksheet></Workbook>",
         false},
        {"OneRowWithAnId", "<Dataroot><Row><String>a</String></Row><Row><Id>K</Id></Row></Dataroot>", true},
    };
    TestSupport::MountedScratchFolder folder;
    ASSERT_TRUE(folder.IsMounted());
    // An empty or absent Id counts as no key. One row with Id K is enough to succeed even without
    // a String, and each failure names the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = c.xml;
        folder.Write("Table.xml", std::vector<std::uint8_t>(xml.begin(), xml.end()));
        StringTable table;
        std::string error;
        EXPECT_EQ(table.LoadProperties("Table.xml", &error), c.loaded);
        if (c.loaded)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find("'Table.xml' holds no row with a key"), std::string::npos) << error;
    }
}

} // namespace
