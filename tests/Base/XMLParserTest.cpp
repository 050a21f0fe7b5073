/*
 * Tests the pull parser that turns an XML buffer or pak file into a stream of start, end and text
 * items, covering attributes, entities, comments, errors and line numbers. Parse opens a byte
 * buffer, calls NextElement until it returns false, renders each item through Describe into one
 * string, and then reads HasFailed. The parameterized table compares those strings case by case.
 * Error cases check that the message names the reason, line and file, and that the stream stays
 * ended afterwards.
 */
#include "Base/Xml/XMLParser.h"

#include "Support/TestDataFiles.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <string>
#include <vector>

using Vela::XMLElement;
using Vela::XMLParser;

namespace {

// Copies the text into the byte vector OpenBuffer takes. Embedded NULs survive because std::string
// carries its length.
std::vector<uint8_t> ToBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Encodes each wchar_t as one code point in UTF-8, so expected text can be written as UTF-8 bytes.
// For example, 0xFFC3 becomes EF BF 83.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    utf8::utf32to8(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

// The stream as one line of items: S:name{attr=value,...} E:name T:text.
std::string Describe(const XMLElement& e)
{
    switch (e.mKind) {
    case XMLElement::KindStart: {
        std::string item = std::string("S:") + e.mName;
        if (e.GetAttributes().empty())
            return item;
        item += "{";
        for (const auto& [name, value] : e.GetAttributes())
            item += std::string(name) + "=" + value + ",";
        // Every attribute is followed by a comma, and the last comma becomes '}'. The list is
        // known to be non-empty here, so back() exists.
        item.back() = '}';
        return item;
    }
    case XMLElement::KindEnd:
        return std::string("E:") + e.mName;
    case XMLElement::KindText:
        return "T:" + Narrow(e.mText);
    default:
        // Any other kind prints as '?', so a stray item fails the comparison visibly.
        return "?";
    }
}

struct Parsed {
    std::string items;
    bool failed;
};

// Defaults to encoding 1, forced, so ASCII cases decode one byte per character. OpenBuffer must
// succeed for every input; parse errors appear later through HasFailed.
Parsed Parse(const std::string& text, bool ignoreAttributes = false, uint32_t encoding = 1, bool force = true)
{
    XMLParser parser;
    EXPECT_TRUE(parser.OpenBuffer(ToBytes(text), encoding, force, "test.xml"));
    // Set after opening and before the first NextElement, so it applies to every tag.
    parser.SetIgnoreAttributes(ignoreAttributes);
    XMLElement element;
    Parsed parsed{"", false};
    while (parser.NextElement(element))
        parsed.items += (parsed.items.empty() ? "" : " ") + Describe(element);
    parsed.failed = parser.HasFailed();
    return parsed;
}

struct StreamCase {
    const char* what;
    std::string input;
    bool ignoreAttributes;
    std::string expected;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.what;
}

class XMLParserStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(XMLParserStreamTest, YieldsTheExpectedItems)
{
    const StreamCase& c = GetParam();
    const Parsed parsed = Parse(c.input, c.ignoreAttributes);
    EXPECT_EQ(parsed.items, c.expected) << c.what;
    EXPECT_FALSE(parsed.failed) << c.what;
}

// Text is yielded only if it holds something besides blanks. Leading blanks are trimmed while
// trailing ones stay. Text after any end tag, even a self-closing child's, is dropped ("three",
// and "x" in the indented case). Attribute names match without regard to case, the first wins and
// the list is sorted that way. Character references that are zero, surrogates, above U+10FFFF,
// empty or malformed add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLParserStreamTest,
    testing::Values(
        StreamCase{"self-closing tag with both quote forms", "<a x=\"1\" y='2'/>", false, "S:a{x=1,y=2} E:a"},
        StreamCase{"entities and leading blanks", "<p>  hello &amp; &#65;&lt;b&gt; </p>", false,
                   "S:p T:hello & A<b>  E:p"},
        StreamCase{"text only right after a start tag", "<p>one<b>two</b>three</p>", false,
                   "S:p T:one S:b T:two E:b E:p"},
        StreamCase{"declaration and comment skipped", "<?xml version=\"1.0\"?>\n<!-- c -->\n<r/>", false, "S:r E:r"},
        StreamCase{"blanks and tabs around '='", "<a x = \"1\"\n y\t=\t'2'></a>", false, "S:a{x=1,y=2} E:a"},
        StreamCase{"first of two names differing in case wins", "<a b=\"1\" B=\"2\" b=\"3\"/>", false, "S:a{b=1} E:a"},
        StreamCase{"blanks before '>' of an end tag", "<a></a \n>", false, "S:a E:a"},
        StreamCase{"ignored attributes", "<Data ss:Type=\"String\">x</Data>", true, "S:Data T:x E:Data"},
        StreamCase{"'>' and '/' inside an ignored value", "<a t=\"x/>y\" u='/'>z</a>", true, "S:a T:z E:a"},
        StreamCase{"self-closing tag with ignored attributes", "<a t=\"1\"/><b/>", true, "S:a E:a S:b E:b"},
        StreamCase{"unknown entity adds nothing, cr adds a line feed", "<a>&foo;x&cr;y&nbsp;z</a>", false,
                   "S:a T:x\ny z E:a"},
        StreamCase{"character references", "<a>&#x41;&#0x42;&#67;&#0;&#xD800;&#1114112;&#;&#12a;</a>", false,
                   "S:a T:ABC E:a"},
        StreamCase{"an '&' that starts no entity stays", "<a>Tom & Jerry &amp x</a>", false, "S:a T:Tom & Jerry &amp x E:a"},
        StreamCase{"'&' at the end of the text", "<a>x&</a>", false, "S:a T:x& E:a"},
        StreamCase{"text after a comment inside an element", "<a><!-- c -->Hello</a>", false, "S:a T:Hello E:a"},
        StreamCase{"comment inside text", "<a>x<!-- c -->y<?pi?>z</a>", false, "S:a T:xyz E:a"},
        StreamCase{"three dashes end a comment", "<!-- a ---><r/>", false, "S:r E:r"},
        StreamCase{"doctype with internal subset", "<!DOCTYPE r [<!ENTITY x \"y\">]><r/>", false, "S:r E:r"},
        StreamCase{"blank-only text yields nothing", "<a> \r\n\t </a>", false, "S:a E:a"},
        StreamCase{"text after the last end tag is dropped", "<a></a>trailing", false, "S:a E:a"},
        StreamCase{"empty input", "", false, ""},
        StreamCase{"only a declaration", "<?xml version=\"1.0\"?>", false, ""},
        StreamCase{"nested self-closing elements", "<r><s k='v'/><t></t></r>", false,
                   "S:r S:s{k=v} E:s S:t E:t E:r"},
        StreamCase{"attributes listed by name whatever their order", "<a zeta=\"1\" Beta='2' alpha=\"3\" beta=\"4\"/>",
                   false, "S:a{alpha=3,Beta=2,zeta=1} E:a"},
        StreamCase{"the next tag's attributes replace the last's", "<a z='1' y='2' x='3'/><b w='4'/><c/>", false,
                   "S:a{x=3,y=2,z=1} E:a S:b{w=4} E:b S:c E:c"},
        StreamCase{"tabs, line feeds and markup characters inside text", "<a>one\ttwo\nthree > four</a>", false,
                   "S:a T:one\ttwo\nthree > four E:a"},
        StreamCase{"names alike in length, first and last letter", "<a transx='1' transy='2' TRANSX='3' tx='4'/>",
                   false, "S:a{transx=1,transy=2,tx=4} E:a"},
        StreamCase{"names alike in length, first and last letter but not between", "<a sText='1' sFont='2' STEXT='3'/>",
                   false, "S:a{sFont=2,sText=1} E:a"},
        StreamCase{"indented tags, comments and text", "<a>\n  <b/>\n  <!-- c -->\n  x</a>\n<c>\n\t</c>", false,
                   "S:a S:b E:b E:a S:c E:c"}),
    [](const testing::TestParamInfo<StreamCase>& testInfo) { return "Case" + std::to_string(testInfo.index); });

struct FailureCase {
    std::string input;
    int line;
    const char* reason;
};

TEST(XMLParserTest, MalformedInputFailsWithReasonAndLine)
{
    const FailureCase cases[] = {
        {"<a>\n<!-- x", 2, "comment not closed"},
        {"<a></a", 1, "end tag 'a' not closed"},
        {"<a b></a>", 1, "attribute 'b' without '='"},
        // The first line feed ends the name a: its terminator is not counted.
        {"<a\n\nb=1>", 2, "value of attribute 'b' not in quotes"},
        {"<a b=\"1></a>", 1, "value of attribute 'b' not closed"},
        {"<a>text", 1, "end of input inside an element"},
        {"<a>\n", 2, "end of input inside an element"},
        {"<a>x<", 1, "'<' at the end of the input"},
        {"<", 1, "'<' at the end of the input"},
        {"<a/b>", 1, "'/' not followed by '>'"},
        {"<?xml ", 1, "processing instruction not closed"},
        {"<r><![CDATA[x]]></r>", 1, "CDATA sections are not supported"},
        {"<>", 1, "element name missing"},
        {"< a/>", 1, "element name missing"},
        {"<a =\"1\"/>", 1, "attribute name missing"},
        {"<!DOCTYPE r [ x", 1, "declaration not closed"},
        {"<a x='1'", 1, "start tag 'a' not closed"},
        {"<abc", 1, "start tag 'abc' not closed"},
        {"<a t='1", 1, "not closed"},
    };
    for (const auto& c : cases) {
        XMLParser parser;
        ASSERT_TRUE(parser.OpenBuffer(ToBytes(c.input), 1, true, "bad.xml"));
        XMLElement element;
        int items = 0;
        // The cap of ten items ends the loop if malformed input kept yielding items.
        while (parser.NextElement(element))
            ASSERT_LT(++items, 10) << c.input;
        EXPECT_TRUE(parser.HasFailed()) << c.input;
        EXPECT_NE(parser.GetErrorText().find(c.reason), std::string::npos) << parser.GetErrorText();
        const std::string where = " on line " + std::to_string(c.line) + " in file 'bad.xml'";
        EXPECT_NE(parser.GetErrorText().find(where), std::string::npos) << parser.GetErrorText();
        EXPECT_FALSE(parser.NextElement(element)) << "the stream ends after a failure";
    }
}

TEST(XMLParserTest, IgnoredAttributesStillNeedClosedQuotes)
{
    // Even with attributes ignored, the value is scanned for its closing quote. This one never
    // closes, so the parse fails.
    const Parsed parsed = Parse("<a t=\"x>y</a>", true);
    EXPECT_TRUE(parsed.failed);
}

// A line feed that ended a name (and became its terminator) is no longer
// counted: the line feeds after a and c here.
TEST(XMLParserTest, LineNumbersLeaveOutFeedsOverwrittenByTerminators)
{
    XMLParser parser;
    parser.OpenBuffer(ToBytes("<a\nb=\"1\"\n>\n<c\n/>\n<d/>"), 1, true, "lines.xml");
    XMLElement element;
    const int expected[] = {2, 3, 3, 4, 4};
    for (int line : expected) {
        ASSERT_TRUE(parser.NextElement(element));
        EXPECT_EQ(parser.GetCurrentLineNum(), line) << Describe(element);
    }
    EXPECT_EQ(XMLParser().GetCurrentLineNum(), 1);
}

TEST(XMLParserTest, NamesAndValuesStayValidWhileTheParserLives)
{
    XMLParser parser;
    parser.OpenBuffer(ToBytes("<first k='v'><second/></first>"), 1, true, "");
    XMLElement element;
    std::vector<const char*> names;
    const char* value = nullptr;
    while (parser.NextElement(element)) {
        // Pointers from earlier items are kept across later NextElement calls and must still read
        // correctly after the loop.
        names.push_back(element.mName);
        if (!value)
            element.GetAttributeCStr("K", value);
    }
    // The four items are S:first, S:second, E:second and E:first; names[2] is not checked.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_STREQ(names[0], "first");
    EXPECT_STREQ(names[1], "second");
    EXPECT_STREQ(names[3], "first");
    EXPECT_STREQ(value, "v");
}

TEST(XMLParserTest, SkipElementCountsNestingOfTheSameName)
{
    XMLParser parser;
    parser.OpenBuffer(ToBytes("<r><s><s/><s>x</s></s><t/></r>"), 1, true, "");
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(element));
    ASSERT_TRUE(parser.NextElement(element));
    ASSERT_TRUE(element.NameIs("s"));
    // Skips from the outer <s> to its own end. The nested <s/> and <s>x</s> raise and lower the
    // count, so an inner </s> does not stop the skip, and the next item is <t>.
    ASSERT_TRUE(parser.SkipElement(element));
    ASSERT_TRUE(parser.NextElement(element));
    EXPECT_EQ(Describe(element), "S:t");
    // A missing name runs to the end and returns false without marking the parser failed.
    EXPECT_FALSE(parser.SkipToEndOf("missing"));
    EXPECT_FALSE(parser.HasFailed());
}

TEST(XMLParserTest, ElementAttributeAccess)
{
    XMLElement insensitive;
    // Passing false makes attribute names case-sensitive; the default matches them without regard
    // to case.
    XMLElement sensitive(false);
    for (XMLElement* e : {&insensitive, &sensitive}) {
        e->SetAttribute("Path", "a.png");
        e->SetAttribute("id", "X");
        // Setting an existing name replaces its value, so id ends as Y in both elements.
        e->SetAttribute("id", "Y");
    }
    std::string value = "untouched";
    EXPECT_TRUE(insensitive.GetAttribute("PATH", value));
    EXPECT_EQ(value, "a.png");
    value = "untouched";
    EXPECT_FALSE(sensitive.GetAttribute("PATH", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(sensitive.GetAttribute("id", value));
    EXPECT_EQ(value, "Y");
    // Listing the attributes orders them; they are found and replaced as before.
    for (XMLElement* e : {&insensitive, &sensitive}) {
        e->SetAttribute("alpha", "1");
        // After listing, the case-insensitive element puts "alpha" before "Path". The
        // case-sensitive one puts "Path" first, since uppercase letters have lower byte values.
        ASSERT_EQ(e->GetAttributes().begin()->first, std::string(e == &insensitive ? "alpha" : "Path"));
        e->SetAttribute("id", "Z");
        e->SetAttribute("Path", "b.png");
        // Replacing id and Path after listing adds no entries, leaving three names.
        EXPECT_EQ(e->GetAttributes().size(), 3u);
        EXPECT_TRUE(e->GetAttribute("id", value));
        EXPECT_EQ(value, "Z");
        EXPECT_TRUE(e->GetAttribute("Path", value));
        EXPECT_EQ(value, "b.png");
    }
    const char* cstr = nullptr;
    EXPECT_FALSE(insensitive.GetAttributeCStr("missing", cstr));
    EXPECT_EQ(cstr, nullptr);
    EXPECT_FALSE(insensitive.NameIs("x"));
}

TEST(XMLParserTest, TextIsDecodedInTheEncodingOfTheFile)
{
    const std::string input = "<a>caf\xC3\xA9</a>";
    // Encoding 2 unforced reads UTF-8, so é comes back unchanged.
    EXPECT_EQ(Parse(input, false, 2, false).items, "S:a T:caf\xC3\xA9 E:a");
    // In single-byte mode each byte is one character, sign-extended.
    EXPECT_EQ(Parse(input, false, 1, true).items, "S:a T:caf\xEF\xBF\x83\xEF\xBE\xA9 E:a");
    // A mark selects UTF-8 unless the encoding is forced.
    EXPECT_EQ(Parse("\xEF\xBB\xBF" + input, false, 1, false).items, "S:a T:caf\xC3\xA9 E:a");
}

TEST(XMLParserTest, BytesThatDoNotDecodeAreDroppedWithoutLosingMarkup)
{
    // In UTF-8 mode the lone 0xC3 is dropped without swallowing the '<' after it, so <b/> still
    // parses. y and z disappear only because text after an end tag is dropped; the second parse
    // shows 0xFF 0xFE removed from text that is kept.
    const Parsed parsed = Parse("<a>x\xC3<b/>y\xFF\xFEz</a>", false, 2, true);
    EXPECT_EQ(parsed.items, "S:a T:x S:b E:b E:a");
    EXPECT_FALSE(parsed.failed);
    EXPECT_EQ(Parse("<a>y\xFF\xFEz</a>", false, 2, true).items, "S:a T:yz E:a");
}

// Markup is scanned byte by byte, so a file in UTF-16 is refused saying so,
// whatever encoding the caller asked for, rather than failing at its first
// tag for a missing element name.
TEST(XMLParserTest, Utf16FilesAreRefusedNamingTheirEncoding)
{
    const std::string littleEndian("\xFF\xFE<\0r\0/\0>\0", 10);
    const std::string bigEndian("\xFE\xFF\0<\0r\0/\0>", 10);
    for (const std::string& text : {littleEndian, bigEndian}) {
        for (const bool force : {false, true}) {
            XMLParser parser;
            // Both an unforced UTF-8 request and a forced single-byte one are refused for both
            // byte orders with the same message, and no items follow.
            EXPECT_FALSE(parser.OpenBuffer(ToBytes(text), force ? 1 : 2, force, "wide.xml"));
            EXPECT_TRUE(parser.HasFailed());
            EXPECT_EQ(parser.GetErrorText(), "cannot read file 'wide.xml': it is UTF-16 text, and markup in UTF-16 is "
                                             "outside what the parser reads (save it as UTF-8)");
            XMLElement element;
            EXPECT_FALSE(parser.NextElement(element));
        }
    }
}

TEST(XMLParserTest, OpensFilesThroughTheFileLayer)
{
    TestSupport::TestDataFiles files;
    ASSERT_TRUE(files.IsMounted());
    XMLParser parser;
    // A failed open leaves no file name and an error naming the path. The later successful open on
    // the same parser clears both the failure and the error text, and reports the name as given.
    EXPECT_FALSE(parser.OpenFile("strings/Missing.xml", 2, false, Vela::kPakMaxStringTable));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetFileName(), "");
    EXPECT_EQ(parser.GetErrorText(), "cannot open file 'strings/Missing.xml'");
    ASSERT_TRUE(parser.OpenFile("Strings/RowList.XML", 2, false, Vela::kPakMaxStringTable));
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(parser.GetFileName(), "Strings/RowList.XML");
    EXPECT_EQ(parser.GetErrorText(), "");
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(element));
    EXPECT_EQ(Describe(element), "S:Dataroot");
    EXPECT_EQ(parser.GetCurrentLineNum(), 2);
}

TEST(XMLParserTest, NothingIsReadBeforeOpening)
{
    XMLParser parser;
    XMLElement element;
    // Before any open, NextElement returns false without counting as a failure.
    EXPECT_FALSE(parser.NextElement(element));
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(parser.GetFileName(), "");
}

} // namespace
