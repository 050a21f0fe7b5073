/*
 * Checks that PropertiesParser turns workbook XML (Workbook, Worksheet, Table, Row, Cell, Data)
 * and row-list XML (Dataroot, Row, Id, String) into key and text pairs passed to a callback, and
 * that it stops at the first problem with a single error text. Collect builds a parser whose
 * callback appends each pair to a Result, runs a load function against it, and then reads the
 * returned flag and GetErrorText. Pairs delivered before a failure therefore stay visible. Table
 * cases load from memory under the name mem.xml through LoadText, while the fixture loads mounted
 * test files and needs the mount first.
 */
#include "Base/Xml/PropertiesParser.h"

#include "Support/TestDataFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Vela::PropertiesParser;

namespace {

using Rows = std::vector<std::pair<std::string, std::wstring>>;

// Everything one load produced: whether the load call returned true, the pairs in callback order,
// and the error text read after the load.
struct Result {
    bool loaded;
    Rows rows;
    std::string error;
};

// Runs one load and collects the rows in the order they arrive.
template <typename LoadFunction>
Result Collect(LoadFunction load)
{
    // Starts empty, so a load that delivers nothing compares equal to an empty Rows.
    Result result{false, {}, ""};
    // The callback captures result by reference and appends each pair as it arrives, which is how
    // output delivered before an error is kept.
    PropertiesParser parser([&](const std::string& key, const std::wstring& text) { result.rows.emplace_back(key, text); });
    result.loaded = load(parser);
    // Read after the load returns, so it holds whatever error the load left, or an empty text when
    // it succeeded.
    result.error = parser.GetErrorText();
    return result;
}

Result LoadText(const std::string& xml)
{
    return Collect([&](PropertiesParser& parser) {
        // The buffer name mem.xml is what every table case expects in the File part of its error.
        return parser.LoadBuffer(std::vector<uint8_t>(xml.begin(), xml.end()), "mem.xml");
    });
}

// One table case: a label for output, the input XML, the pairs expected, and the expected error,
// which also decides whether the load must return true.
struct TableCase {
    const char* what;
    std::string xml;
    Rows rows;
    std::string error; // empty when the load succeeds
};

// Makes gtest show the case label when a parameterised case fails.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.what;
}

class PropertiesParserTextTest : public testing::TestWithParam<TableCase> {};

TEST_P(PropertiesParserTextTest, AddsRowsAndReportsTheFirstError)
{
    const TableCase& c = GetParam();
    const Result result = LoadText(c.xml);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.error, c.error);
    // A load must report success exactly when no error text is expected.
    EXPECT_EQ(result.loaded, c.error.empty());
}

// One row whose first cell's Data K is expected as the key and whose second cell's Data V is
// expected as the text; several cases repeat it.
const std::string kRow = "<Row><Cell><Data>K</Data></Cell><Cell><Data>V</Data></Cell></Row>";

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertiesParserTextTest,
    testing::Values(
        TableCase{"other elements are skipped whole, nested ones too",
                  "<Workbook><Styles><Style><Style/></Style><Worksheet/></Styles><Worksheet><Options><Table/></Options>"
                  "<Table><Column><Row/></Column>" + kRow + "</Table></Worksheet></Workbook>",
                  {{"K", L"V"}}, ""},
        TableCase{"the last Data of a cell wins", "<Workbook><Worksheet><Table><Row><Cell><Data>K</Data></Cell>"
                                                  "<Cell><Data>one</Data><Data>two</Data></Cell></Row></Table></Worksheet></Workbook>",
                  {{"K", L"two"}}, ""},
        TableCase{"several worksheets and tables",
                  "<Workbook><Worksheet><Table>" + kRow + "</Table><Table>" + kRow + "</Table></Worksheet>"
                  "<Worksheet><Table>" + kRow + "</Table></Worksheet></Workbook>",
                  {{"K", L"V"}, {"K", L"V"}, {"K", L"V"}}, ""},
        TableCase{"keys become UTF-8", "<Dataroot><Row><Id>CL\xC3\x89</Id><String>\xE2\x82\xAC</String></Row></Dataroot>",
                  {{"CL\xC3\x89", L"\u20ac"}}, ""},
        TableCase{"an empty row list", "<?xml version='1.0'?><Dataroot/>", {}, ""},
        TableCase{"an unknown root", "<Strings><Row/></Strings>", {}, "PropertiesParser::Invalid Section 'Strings' on Line 1 in File 'mem.xml'"},
        TableCase{"text inside a workbook", "<Workbook>\n oops</Workbook>", {},
                  "PropertiesParser::Element Not Expected '' on Line 2 in File 'mem.xml'"},
        TableCase{"text inside a cell", "<Workbook><Worksheet><Table><Row><Cell>x</Cell></Row></Table></Worksheet></Workbook>",
                  {}, "PropertiesParser::Element Not Expected '' on Line 1 in File 'mem.xml'"},
        TableCase{"text inside a row of the row list", "<Dataroot><Row>x</Row></Dataroot>", {},
                  "PropertiesParser::Unexpected Element: '' on Line 1 in File 'mem.xml'"},
        TableCase{"another element in the row list", "<Dataroot><Row><Id>A</Id></Row>\n<Item/></Dataroot>", {{"A", L""}},
                  "PropertiesParser::Invalid Section 'Item' on Line 2 in File 'mem.xml'"},
        TableCase{"another element in a row", "<Dataroot><Row><Note/></Row></Dataroot>", {},
                  "PropertiesParser::Invalid Section 'Note' on Line 1 in File 'mem.xml'"},
        TableCase{"an element inside Id", "<Dataroot><Row><Id>A<b/></Id></Row></Dataroot>", {},
                  "PropertiesParser::Unexpected Section: 'b' on Line 1 in File 'mem.xml'"},
        TableCase{"broken XML keeps the rows before it",
                  "<Dataroot>\n<Row><Id>A</Id><String>a</String></Row>\n<Row><Id>B</Id", {{"A", L"a"}},
                  "PropertiesParser:: on Line 3 in File 'mem.xml'"},
        TableCase{"a truncated workbook", "<Workbook><Worksheet>", {}, "PropertiesParser:: on Line 1 in File 'mem.xml'"},
        // A file with no root is no table: read as one, every text would show as its key.
        TableCase{"an empty file", "", {},
                  "PropertiesParser::No root element: the file holds no Workbook or Dataroot element on Line 1 in "
                  "File 'mem.xml'"},
        TableCase{"blanks only", " \r\n\t\n", {},
                  "PropertiesParser::No root element: the file holds no Workbook or Dataroot element on Line 3 in "
                  "File 'mem.xml'"},
        TableCase{"a declaration and a comment only", "<?xml version='1.0'?>\n<!-- no rows yet -->\n", {},
                  "PropertiesParser::No root element: the file holds no Workbook or Dataroot element on Line 3 in "
                  "File 'mem.xml'"}),
    [](const testing::TestParamInfo<TableCase>& testInfo) { return "Case" + std::to_string(testInfo.index); });

// Reads files through the mounted test data. SetUp stops each test if the mount failed, since
// every load would then fail for an unrelated reason.
class PropertiesParserFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFiles.IsMounted()); }

    Result Load(const std::string& path)
    {
        return Collect([&](PropertiesParser& parser) { return parser.Load(path); });
    }

    TestSupport::TestDataFiles mFiles;
};

TEST_F(PropertiesParserFileTest, ReadsASpreadsheetWithAByteOrderMark)
{
    const Result result = Load("strings/Workbook.xml");
    EXPECT_TRUE(result.loaded) << result.error;
    const Rows expected = {
        {"Key", L"Text"},
        {"COMMON_TITLE", L"Caf\u00e9 night shift"},
        {"UPGRADE_TITLE", L"Better & faster\ncart"},
        {"ONLY_KEY", L""},
    };
    EXPECT_EQ(result.rows, expected);
}

TEST_F(PropertiesParserFileTest, ReadsARowList)
{
    // The path is written in upper case with a backslash and must still load. The last expected
    // pair has an empty key next to its text.
    const Result result = Load("STRINGS\\RowList.xml");
    EXPECT_TRUE(result.loaded) << result.error;
    const Rows expected = {{"MENU_PLAY", L"Play"}, {"MENU_QUIT", L"Quit"}, {"MENU_EMPTY", L""}, {"", L"orphan text"}};
    EXPECT_EQ(result.rows, expected);
}

TEST_F(PropertiesParserFileTest, RichTextCellStopsTheReading)
{
    const Result result = Load("strings/RichText.xml");
    EXPECT_FALSE(result.loaded);
    // Only the row before the rich-text cell is delivered. The error names the Font element and
    // carries the path exactly as it was passed in.
    EXPECT_EQ(result.rows, (Rows{{"FIRST", L"kept"}}));
    EXPECT_EQ(result.error, "PropertiesParser::Unexpected Section: 'Font' on Line 4 in File 'strings/RichText.xml'");
}

TEST_F(PropertiesParserFileTest, MissingFileGivesLineOneWithoutFile)
{
    const Result result = Load("strings/Missing.xml");
    EXPECT_FALSE(result.loaded);
    EXPECT_TRUE(result.rows.empty());
    // With no file opened, the error ends after the line number and has no File part.
    EXPECT_EQ(result.error, "PropertiesParser:: on Line 1");
}

} // namespace
