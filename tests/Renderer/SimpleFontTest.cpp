// The bitmap font: descriptor parsing (lists, kerning blocks, layer lines and
// the lines that break a descriptor), glyph rules, measuring, and drawing
// through the drawing context on the recording renderer.
#include "Support/ResourceFiles.h"
#include "Support/TestImage.h"

#include "Base/Files/Paths.h"
#include "Renderer/Graphics.h"
#include "Renderer/SimpleFont.h"

#include <gtest/gtest.h>

#include <tuple>


using namespace Vela;

namespace {

// Tests build their variants by editing this text, so each edit assumes the exact substrings the
// sample contains.
std::string SampleDescriptor() { return TestSupport::ReadTestData("fonts/Sample.txt"); }

// Only the first occurrence is replaced; the text comes back unchanged if from is absent.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The search resumes after the inserted text, so a replacement that contains from cannot match
// again. For "\n" to "\r\n", the next search starts two characters past the first match, beyond
// the new "\n".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Pointer and size are passed, so the parser gets the exact length, including text without a final
// line break.
bool Parse(SimpleFont& font, const std::string& text) { return font.ParseDescriptorText(text.data(), text.size()); }

// at() throws for a character that has no entry, so a missing glyph fails the test instead of
// reading past the map.
const CharData& Glyph(const SimpleFont& font, wchar_t c) { return *font.GetGlyphs().at(c); }

// This is the image source the fonts load through; it returns null when the file cannot be read.
std::shared_ptr<Image> LoadTestImage(const std::string& path)
{
    auto image = std::make_shared<TestSupport::TestImage>();
    if (!image->LoadFromFile(path.c_str(), path.c_str()))
        return nullptr;
    return image;
}

} // namespace

TEST(SimpleFontDescriptorTest, ReadsEveryListAndTheLayer)
{
    SimpleFont font;
    ASSERT_TRUE(Parse(font, SampleDescriptor()));
    // The six entries are A, B, underscore, comma, quote and closing parenthesis.
    EXPECT_EQ(font.GetGlyphs().size(), 6u);
    // Quote, comma and parenthesis are characters of the list like any other.
    for (wchar_t c : std::wstring(L"AB_,')"))
        EXPECT_TRUE(font.HasChar(c)) << static_cast<char>(c);
    const CharData& b = Glyph(font, L'B');
    EXPECT_EQ(b.mWidth, 12);
    EXPECT_EQ(b.mRectX, 10);
    EXPECT_EQ(b.mRectW, 11);
    EXPECT_EQ(b.mRectH, 14);
    EXPECT_EQ(b.mOffsetX, 1);
    EXPECT_EQ(b.mOffsetY, 2);
    EXPECT_EQ(Glyph(font, L')').mRectX, 38);
    EXPECT_EQ(font.GetImageName(), "sample.png");
    EXPECT_EQ(font.GetAscent(), 13.0f);
    EXPECT_EQ(font.GetAscentPadding(), 1.0f);
    EXPECT_EQ(font.GetLineSpacingOffset(), 2.0f);
    EXPECT_EQ(font.GetPointSize(), 12);
    // The tallest glyph: offset y 1 + height 16.
    EXPECT_EQ(font.GetHeight(), 17.0f);
    EXPECT_EQ(font.GetDescent(), 4.0f);
    EXPECT_EQ(font.GetLineSpacing(), 19.0f);
}

TEST(SimpleFontDescriptorTest, CarriageReturnLineFeedPairsLoadExceptBeforeKerningPairsEnd)
{
    // Every line break becomes a "\r\n" pair.
    const std::string crlf = ReplaceAll(SampleDescriptor(), "\n", "\r\n");
    SimpleFont withKerning;
    // ";\r\n" never gives the ";\n" that ends the kerning pairs: the block runs to the end.
    EXPECT_FALSE(Parse(withKerning, crlf));
    SimpleFont withoutKerning;
    // With the two kerning lines removed, the rest of the CRLF descriptor loads and keeps its
    // values.
    EXPECT_TRUE(Parse(withoutKerning, Replace(crlf, "Define KerningPairs\r\n('A','B');\r\n", "")));
    EXPECT_EQ(withoutKerning.GetImageName(), "sample.png");
    EXPECT_EQ(Glyph(withoutKerning, L'A').mWidth, 10);
}

// name becomes the suffix of each generated test name.
struct BrokenDescriptor {
    const char* name;
    std::string text;
};

class SimpleFontBrokenDescriptorTest : public ::testing::TestWithParam<BrokenDescriptor> {};

// Each broken descriptor must make parsing return false rather than crash.
TEST_P(SimpleFontBrokenDescriptorTest, FailsWithoutCrashing)
{
    SimpleFont font;
    EXPECT_FALSE(Parse(font, GetParam().text));
}

// The cases cover a blank after a keyword, a comment line, a blank-only line, a lower-case
// keyword, lists and groups cut short or not opened, an empty or overflowing number, a layer line
// without values, and a kerning block with no end. The last argument names each instance after its
// name field, e.g. Lines/SimpleFontBrokenDescriptorTest.FailsWithoutCrashing/HugeWidth.
INSTANTIATE_TEST_SUITE_P(
    Lines, SimpleFontBrokenDescriptorTest,
    ::testing::Values(
        BrokenDescriptor{"TrailingBlank", Replace(SampleDescriptor(), "Define WidthList\n", "Define WidthList \n")},
        BrokenDescriptor{"Comment", "# widths\n" + SampleDescriptor()},
        BrokenDescriptor{"BlanksOnly", "   \n" + SampleDescriptor()},
        BrokenDescriptor{"LowerCaseKeyword", Replace(SampleDescriptor(), "Define CharList", "define CharList")},
        BrokenDescriptor{"NoParenthesis", "Define WidthList\n10,12\n"},
        BrokenDescriptor{"RectGroupNotOpened", "Define CharList\n('A')\nDefine RectList\n(1,2,3,4)\n"},
        BrokenDescriptor{"EmptyWidth", "Define CharList\n('A')\nDefine WidthList\n(,)\n"},
        BrokenDescriptor{"WidthListCutShort", "Define CharList\n('A')\nDefine WidthList\n(10,"},
        BrokenDescriptor{"RectGroupCutShort", "Define CharList\n('A')\nDefine RectList\n((1,2"},
        BrokenDescriptor{"CharListUnclosedQuote", "Define CharList\n('A"},
        BrokenDescriptor{"HugeWidth", "Define CharList\n('A')\nDefine WidthList\n(99999999999)\n"},
        BrokenDescriptor{"LayerWithoutValues", "CreateLayer               Main;\nLayerSetImage Main 'a.png';\n"},
        BrokenDescriptor{"KerningPairsWithoutEnd", "Define KerningPairs\n('A','B')\n"}),
    [](const ::testing::TestParamInfo<BrokenDescriptor>& testInfo) { return std::string(testInfo.param.name); });

TEST(SimpleFontDescriptorTest, ListsLongerThanTheCharacterListStayWithinIt)
{
    SimpleFont font;
    // Only A is listed, so the extra widths, rects and offset groups are ignored, and A takes the
    // first entry of each.
    ASSERT_TRUE(Parse(font, "Define CharList\n('A')\nDefine WidthList\n(7,8,9)\n"
                            "Define RectList\n((1,2,3,4),(5,6,7,8))\nDefine OffsetList\n((1),(2,3))\n"));
    const CharData& a = Glyph(font, L'A');
    EXPECT_EQ(a.mWidth, 7);
    EXPECT_EQ(a.mRectW, 3);
    // A group with fewer values than fields leaves the rest at 0.
    EXPECT_EQ(a.mOffsetX, 1);
    EXPECT_EQ(a.mOffsetY, 0);
}

TEST(SimpleFontDescriptorTest, LayerOnTheLastLineWithoutBreakIsNotRead)
{
    SimpleFont font;
    // The CreateLayer line has no line break after it, so parsing succeeds but leaves the image
    // name empty.
    EXPECT_TRUE(Parse(font, "Define CharList\n('A')\nCreateLayer               Main;"));
    EXPECT_EQ(font.GetImageName(), "");
}

TEST(SimpleFontDescriptorTest, FirstOfTwoEntriesForOneCharacterWins)
{
    SimpleFont font;
    // A appears twice, and the width 9 given to the second entry is dropped.
    ASSERT_TRUE(Parse(font, "Define CharList\n('A','A')\nDefine WidthList\n(5,9)\n"));
    EXPECT_EQ(Glyph(font, L'A').mWidth, 5);
}

TEST(SimpleFontDescriptorTest, CorrectedCharWidths)
{
    struct Case {
        int offsetX;
        int expectedWidth;
    };
    // The glyph has advance 9 and rect width 10. Offsets 2 and 10 widen the advance to 13 and 21,
    // while offset 11 leaves it at 9.
    for (const Case& c : {Case{2, 13}, Case{10, 21}, Case{11, 9}}) {
        SimpleFont font;
        font.SetCorrectCharWidths(true);
        const std::string text = "Define CharList\n('A')\nDefine WidthList\n(9)\nDefine RectList\n((0,0,10,4))\n"
                                 "Define OffsetList\n((" +
                                 std::to_string(c.offsetX) + ",0))\n";
        ASSERT_TRUE(Parse(font, text));
        EXPECT_EQ(Glyph(font, L'A').mWidth, c.expectedWidth) << "offset x " << c.offsetX;
    }
}

TEST(SimpleFontMeasureTest, WidthsSumAdvancesAndScale)
{
    SimpleFont font;
    ASSERT_TRUE(Parse(font, SampleDescriptor()));
    // A advances 10 and B 12, so AB measures 22.
    EXPECT_EQ(font.StringWidth(L"AB"), 22.0f);
    EXPECT_EQ(font.CharWidthKerned(L'B', L'A'), 12.0f);
    // Horizontal measures take the first factor and vertical ones the second: AB goes from 22 to
    // 11, B's offset x from 1 to 0.5, the ascent from 13 to 26 and B's offset y from 2 to 4.
    font.SetCorrectionScale(0.5f, 2.0f);
    EXPECT_EQ(font.StringWidth(L"AB"), 11.0f);
    EXPECT_EQ(font.GetAscent(), 26.0f);
    EXPECT_EQ(font.GetCharOffsetX(L'B'), 0.5f);
    EXPECT_EQ(font.GetCharOffsetY(L'B'), 4.0f);
}

TEST(SimpleFontMeasureTest, CharacterWithoutGlyphMeasuresZeroAndIsThenKnown)
{
    SimpleFont font;
    ASSERT_TRUE(Parse(font, SampleDescriptor()));
    EXPECT_FALSE(font.HasChar(L'z'));
    // CharWidth on an unknown character returns 0 and also adds an entry for it, so HasChar turns
    // true. AzB still measures 22 because z adds nothing.
    EXPECT_EQ(font.CharWidth(L'z'), 0.0f);
    EXPECT_TRUE(font.HasChar(L'z'));
    EXPECT_EQ(font.StringWidth(L"AzB"), 22.0f);
}

TEST(SimpleFontMeasureTest, UpperCaseFlagMeasuresLowerCaseAsCapitals)
{
    SimpleFont font;
    // Case folding is switched on before parsing, and lower-case letters then measure as the
    // capitals in the list.
    font.SetUpperCase(true);
    ASSERT_TRUE(Parse(font, SampleDescriptor()));
    EXPECT_EQ(font.StringWidth(L"ab"), font.StringWidth(L"AB"));
    EXPECT_EQ(font.StringWidth(L"ab"), 22.0f);
}

class SimpleFontDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsMounted());
        // The descriptor names sample.png, but the image is written as _sample.png beside it, and
        // the test below shows Load finds that file.
        files.Write("fonts/Sample.txt", SampleDescriptor());
        files.WritePng("fonts/_sample.png", 64, 32);
        // The image source must be set before Load, which fails when the image cannot be loaded.
        font.SetImageSource(LoadTestImage);
        ASSERT_TRUE(font.Load(nullptr, "fonts/Sample.txt"));
        // Clearing the recorder after Init means each test sees only the primitives and draws it
        // made itself.
        files.Renderer().Init(nullptr, 1024, 768);
        files.Renderer().Clear();
    }

    TestSupport::RecordingRenderer& Recorder() { return files.Renderer(); }
    // The left and top edge of quad `index` of the last device draw.
    std::pair<float, float> QuadCorner(int index)
    {
        // Each glyph quad takes six vertices, so quad index starts at vertex index * 6.
        const auto& vertices = Recorder().draws.back().vertices;
        float x = vertices[index * 6].x;
        float y = vertices[index * 6].y;
        for (int i = 0; i < 6; ++i) {
            x = std::min(x, vertices[index * 6 + i].x);
            y = std::min(y, vertices[index * 6 + i].y);
        }
        return {x, y};
    }

    TestSupport::ResourceFiles files;
    SimpleFont font;
    Graphics graphics;
};

TEST_F(SimpleFontDrawTest, LoadFindsTheImageBesideTheDescriptor)
{
    ASSERT_TRUE(font.GetImage());
    EXPECT_TRUE(PathsEqual(font.GetImage()->GetColorPath(), "fonts/_sample.png"));
    // This copy names an image that does not exist; Load then fails, as it does for a descriptor
    // that is absent.
    files.Write("fonts/NoImage.txt", Replace(SampleDescriptor(), "'sample.png'", "'missing.png'"));
    SimpleFont other;
    other.SetImageSource(LoadTestImage);
    EXPECT_FALSE(other.Load(nullptr, "fonts/NoImage.txt"));
    EXPECT_FALSE(other.Load(nullptr, "fonts/Absent.txt"));
}

TEST_F(SimpleFontDrawTest, AlphaOfTwoDrawsNothingThree)
{
    // Alpha 2 produces no primitive at all, while alpha 3 produces one batch holding both glyphs.
    font.DrawString(graphics, 10, 20, Matrix3(), L"AB", Color(255, 255, 255, 2));
    EXPECT_TRUE(Recorder().prims.empty());
    font.DrawString(graphics, 10, 20, Matrix3(), L"AB", Color(255, 255, 255, 3));
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(Recorder().prims[0].count, 2);
}

TEST_F(SimpleFontDrawTest, TranslationTakesThePixelAlignedPathRounded)
{
    // A pure translation keeps the pixel-aligned QuadBatch path.
    font.DrawString(graphics, 10.4f, 20.0f, Matrix3::MakeTranslation(5, 0), L"AB", Color(255, 255, 255));
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(Recorder().prims[0].prim, TestSupport::RecordingRenderer::Prim::QuadBatch);
    const auto a = QuadCorner(0);
    const auto b = QuadCorner(1);
    // B sits one advance (10) plus its own offset (1) after A.
    EXPECT_FLOAT_EQ(b.first - a.first, 11.0f);
    // Top of A: baseline 20 - ascent 13 + offset y 2.
    EXPECT_FLOAT_EQ(b.second - a.second, 0.0f);
    Recorder().Clear();
    // 10.4 and 10.6 round to neighbouring pixels, so A moves by exactly 1. The translation is not
    // left behind on graphics either.
    font.DrawString(graphics, 10.6f, 20.0f, Matrix3::MakeTranslation(5, 0), L"AB", Color(255, 255, 255));
    EXPECT_FLOAT_EQ(QuadCorner(0).first - a.first, 1.0f);
    EXPECT_EQ(graphics.GetTranslateX(), 0.0f);
}

TEST_F(SimpleFontDrawTest, RotationScaleOrFilteringTakeTheGeneralPath)
{
    // Rotation, scale and filtering each switch to QuadBatchMatrix.
    font.DrawString(graphics, 10, 20, Matrix3::MakeRotationDegrees(30), L"AB", Color(255, 255, 255));
    font.DrawString(graphics, 10, 20, Matrix3::MakeScale(2, 2), L"AB", Color(255, 255, 255));
    font.SetFiltering(true);
    font.DrawString(graphics, 10, 20, Matrix3(), L"AB", Color(255, 255, 255));
    ASSERT_EQ(Recorder().prims.size(), 3u);
    for (const auto& call : Recorder().prims)
        EXPECT_EQ(call.prim, TestSupport::RecordingRenderer::Prim::QuadBatchMatrix);
    // The general path places glyphs by their scaled pen position, unrounded.
    const auto a = QuadCorner(0);
    const auto b = QuadCorner(1);
    EXPECT_FLOAT_EQ(b.first - a.first, 11.0f);
}

// Glyphs found while drawing are remembered; a font read again draws with its new glyphs.
TEST_F(SimpleFontDrawTest, AFontReadAgainDrawsWithItsNewGlyphs)
{
    font.DrawString(graphics, 10, 20, Matrix3(), L"AB", Color(255, 255, 255));
    EXPECT_FLOAT_EQ(QuadCorner(1).first - QuadCorner(0).first, 11.0f);
    // The first width of the list, A's advance, becomes 20. Loading again replaces the glyphs,
    // including those remembered from the earlier draw.
    files.Write("fonts/Sample.txt", Replace(SampleDescriptor(), "(10,12,8,4,3,5)", "(20,12,8,4,3,5)"));
    ASSERT_TRUE(font.Load(nullptr, "fonts/Sample.txt"));
    Recorder().Clear();
    font.DrawString(graphics, 10, 20, Matrix3(), L"AB", Color(255, 255, 255));
    // A now advances 20: B sits 20 plus its offset (1) after it.
    EXPECT_FLOAT_EQ(QuadCorner(1).first - QuadCorner(0).first, 21.0f);
}

TEST_F(SimpleFontDrawTest, MissingCharacterDrawsAsUnderscoreWithoutTouchingTheText)
{
    const std::wstring text = L"AzB";
    // text is const, so a missing character can only be swapped for underscore in the drawn
    // output, never in the caller's string. That is why there are three glyphs.
    font.DrawString(graphics, 0, 20, Matrix3(), text, Color(255, 255, 255));
    EXPECT_EQ(text, L"AzB");
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(Recorder().prims[0].count, 3);
    // From now on z measures like its alias.
    EXPECT_EQ(font.CharWidth(L'z'), 8.0f);
}

TEST_F(SimpleFontDrawTest, DrawnThroughTheDrawingContextWithItsFont)
{
    // graphics.DrawString takes the font and colour set on the context.
    graphics.SetFont(&font);
    graphics.SetColor(Color(255, 255, 255));
    graphics.DrawString(L"BA", 100, 100, -1, nullptr);
    ASSERT_EQ(Recorder().prims.size(), 1u);
    EXPECT_EQ(Recorder().prims[0].count, 2);
}

// Pixel-aligned layouts are kept per string. A string drawn after another
// with a changed text, place, colour or case folding, or after more strings
// than a font keeps, comes out as a font that kept nothing draws it.
TEST_F(SimpleFontDrawTest, KeptLayoutsFollowTextPlaceColourAndCase)
{
    struct Draw {
        std::wstring text;
        float x;
        float y;
        Color color;
        bool upperCase;
    };
    const Color white(255, 255, 255);
    // The sample has no lower-case a, so with case folding off it draws as the underscore alias,
    // while folding turns it into A.
    const Draw first{L"aB", 10, 20, white, false};
    const struct {
        const char* change;
        Draw second;
        int stringsBetween;
    } cases[] = {
        {"text of the same length", {L"Ba", 10, 20, white, false}, 0},
        {"longer text", {L"aB_", 10, 20, white, false}, 0},
        {"place", {L"aB", 31.4f, 45, white, false}, 0},
        {"colour", {L"aB", 10, 20, Color(200, 100, 50), false}, 0},
        {"case folding", {L"aB", 10, 20, white, true}, 0},
        {"many strings between", {L"aB", 12, 20, white, false}, 100},
    };
    // Vertices become tuples so positions, colour and texture coordinates of two draws compare
    // exactly.
    const auto quads = [this] {
        std::vector<std::tuple<float, float, std::uint32_t, float, float>> seen;
        for (const QuadVertex& vertex : Recorder().draws.back().vertices)
            seen.emplace_back(vertex.x, vertex.y, vertex.argb, vertex.u, vertex.v);
        return seen;
    };
    // The recorder is cleared before each draw, so draws.back() is always the draw just made.
    const auto draw = [this](SimpleFont& drawing, const Draw& what) {
        drawing.SetUpperCase(what.upperCase);
        Recorder().Clear();
        drawing.DrawString(graphics, what.x, what.y, Matrix3(), what.text, what.color);
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.change);
        SimpleFont kept;
        kept.SetImageSource(LoadTestImage);
        ASSERT_TRUE(kept.Load(nullptr, "fonts/Sample.txt"));
        draw(kept, first);
        // The strings in between are A, AA, AAA and so on, each a new text drawn at x 0.
        for (int other = 0; other < item.stringsBetween; ++other)
            draw(kept, {std::wstring(static_cast<std::size_t>(other + 1), L'A'), 0, 20, white, false});
        draw(kept, item.second);
        ASSERT_FALSE(Recorder().draws.empty());
        const auto drawn = quads();

        // A fresh font draws the second string once as the reference. Any layout the kept font
        // reused wrongly would show as a difference in the compared vertices.
        SimpleFont fresh;
        fresh.SetImageSource(LoadTestImage);
        ASSERT_TRUE(fresh.Load(nullptr, "fonts/Sample.txt"));
        draw(fresh, item.second);
        ASSERT_FALSE(Recorder().draws.empty());
        EXPECT_EQ(drawn, quads());
    }
}
