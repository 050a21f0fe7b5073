// The drawing context: state and its stack, translation, clip narrowing, blend
// modes, colour packing, and what reaches the renderer for each request.
#include "Support/InstalledRenderer.h"
#include "Support/RecordingFont.h"
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"

#include "Renderer/Graphics.h"

#include <gtest/gtest.h>

using namespace Vela;
using TestSupport::RecordingRenderer;

namespace {

// The fixture installs a recording renderer sized 1024 x 768, which the default test reads as the
// whole game area, and a 4 x 2 all-zero image; the final Clear empties anything recorded during
// setup so each test sees only its own calls.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer->Init(nullptr, 1024, 768);
        const std::uint32_t pixels[4 * 2] = {};
        image.CreateFromPixels(pixels, 4, 2);
        image.OnLoaded("images/bar.png", "");
        renderer->Clear();
    }

    TestSupport::InstalledRenderer<RecordingRenderer> renderer;
    TestSupport::TestImage image;
};

} // namespace

// No fixture, so no renderer is installed: each drawing request must return quietly while setters
// still update state, e.g. draw mode 1 leaves destination kBlendOne and PushState then PopState
// keeps the clip width 3.
TEST(GraphicsWithoutRendererTest, RequestsDoNothingAndStateStillChanges)
{
    Graphics g;
    TestSupport::TestImage image;
    ImageBatchEntry entry;
    g.SetColor(Color(1, 2, 3, 255));
    g.DrawImage(&image, 1, 2);
    g.DrawImageTransformed(&image, Matrix3(), 0, 0);
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 1, 1);
    g.DrawImageBatch(&image, &entry, 1);
    g.SetDrawMode(1);
    g.SetLinearFilter(false);
    g.SetClipRect(1, 2, 3, 4);
    g.PushState();
    g.PopState();
    EXPECT_EQ(g.GetClipRect().width, 3.0f);
    EXPECT_EQ(g.GetState().blendDestination, kBlendOne);
    EXPECT_FALSE(g.GetState().linearFilter);
}

TEST_F(GraphicsTest, DefaultsAreTheWholeGameAreaAndNormalBlending)
{
    const Graphics g;
    const GraphicsState& s = g.GetState();
    EXPECT_EQ(s.clipRect.width, 1024.0f);
    EXPECT_EQ(s.clipRect.height, 768.0f);
    EXPECT_EQ(s.color, Color(0, 0, 0, 255));
    EXPECT_EQ(s.blendSource, kBlendSrcAlpha);
    EXPECT_EQ(s.blendDestination, kBlendInvSrcAlpha);
    EXPECT_TRUE(s.linearFilter);
    EXPECT_TRUE(s.blending);
    EXPECT_EQ(s.wrapMode, kWrapClamp);
    EXPECT_EQ(s.font, nullptr);
}

TEST_F(GraphicsTest, DrawModeSelectsBlendFactors)
{
    // Modes 0 and 2 give the default 4, 5 and mode 1 gives 4, 1; top byte 0xFF with low byte 0
    // takes the source from byte 2 and the destination from byte 1, so 0xFF0A0B00 gives 10, 11,
    // while top byte 0xFE or low byte 1 fall back to 4, 5.
    const struct {
        std::uint32_t mode;
        int source, destination;
    } cases[] = {
        {0, 4, 5},          {1, 4, 1},          {2, 4, 5},          {0xFE020300u, 4, 5},
        {0xFF020301u, 4, 5}, {0xFF020300u, 2, 3}, {0xFF0A0B00u, 10, 11},
    };
    Graphics g;
    for (const auto& c : cases) {
        renderer->Clear();
        g.SetDrawMode(static_cast<int>(c.mode));
        EXPECT_EQ(g.GetState().blendSource, c.source) << std::hex << c.mode;
        EXPECT_EQ(g.GetState().blendDestination, c.destination) << std::hex << c.mode;
        // The chosen factors must reach the renderer at once, not only the state.
        EXPECT_EQ(renderer->blendSource, c.source);
        EXPECT_EQ(renderer->blendDestination, c.destination);
    }
}

// After a pop, translation and colour return without any renderer call, while clip, blend, wrap,
// filters and pixel snapping are resent in exactly the logged order.
TEST_F(GraphicsTest, PopStateRestoresAndResendsRendererStates)
{
    Graphics g;
    g.SetClipRect(10, 20, 30, 40);
    g.SetTranslation(5, 6);
    g.PushState();
    g.SetClipRect(0, 0, 1, 1);
    g.Translate(100, 100);
    g.SetColor(Color(9, 9, 9, 9));
    g.SetDrawMode(1);
    g.SetWrapMode(kWrapRepeat);
    g.SetLinearFilter(false);
    g.SetPixelSnapping(true);
    // Cleared here so the log holds only what PopState sends.
    renderer->Clear();
    g.PopState();
    EXPECT_EQ(g.GetTranslateX(), 5.0f);
    EXPECT_EQ(g.GetTranslateY(), 6.0f);
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    const std::vector<std::string> expected = {
        "SetClipRect 10 20 30 40", "SetBlendFunc 4 5",  "SetWrapU 1", "SetWrapV 1", "SetMagFilter 2",
        "SetMinFilter 2",          "SetPixelSnapping 0",
    };
    EXPECT_EQ(renderer->log, expected);
    EXPECT_EQ(renderer->GetClipRect().width, 30.0f);

    renderer->Clear();
    g.PopState();
    EXPECT_TRUE(renderer->log.empty()) << "an empty stack pops nothing";
}

// A copy or clone takes the current state (translation 1) but not the pushed one, so popping it
// keeps translation 1 and sends nothing.
TEST_F(GraphicsTest, CopiesAndClonesStartWithAnEmptyStack)
{
    Graphics g;
    g.SetTranslation(7, 8);
    g.PushState();
    g.SetTranslation(1, 1);
    const Graphics copy(g);
    const std::unique_ptr<Graphics> clone = g.Clone();
    for (Graphics* other : {const_cast<Graphics*>(&copy), clone.get()}) {
        EXPECT_EQ(other->GetTranslateX(), 1.0f);
        renderer->Clear();
        other->PopState();
        EXPECT_EQ(other->GetTranslateX(), 1.0f);
        EXPECT_TRUE(renderer->log.empty());
    }
}

TEST_F(GraphicsTest, ClipRectNarrowsInTranslatedCoordinates)
{
    // Each request is moved by the translation (100, 50) and intersected with the clip (100, 50,
    // 200, 100): overlapping becomes (250, 50, 100, 100), cut at x 300 to (250, 50, 50, 100); one
    // touching the right edge keeps width 0, one wholly outside becomes the empty Rect().
    const struct {
        const char* name;
        float x, y, w, h;
        Rect expected;
    } cases[] = {
        {"inside", 10, 10, 20, 20, Rect(110, 60, 20, 20)},
        {"overlapping", 150, 0, 100, 100, Rect(250, 50, 50, 100)},
        {"outside", 500, 500, 10, 10, Rect()},
        {"touching the right edge", 200, 10, 10, 10, Rect(300, 60, 0, 10)},
    };
    for (const auto& c : cases) {
        Graphics g;
        g.SetClipRect(100, 50, 200, 100);
        g.Translate(100, 50);
        g.ClipRect(c.x, c.y, c.w, c.h);
        const Rect& r = g.GetClipRect();
        const Rect& expected = c.expected;
        EXPECT_EQ(r.x, expected.x) << c.name;
        EXPECT_EQ(r.y, expected.y) << c.name;
        EXPECT_EQ(r.width, expected.width) << c.name;
        EXPECT_EQ(r.height, expected.height) << c.name;
        // The narrowed clip is also sent to the renderer.
        EXPECT_EQ(renderer->GetClipRect().width, expected.width) << c.name;
    }
}

TEST_F(GraphicsTest, TranslationAndColourTravelWithEachDraw)
{
    Graphics g;
    g.SetTranslation(10, 20);
    // Each component keeps its low byte, so red 0x112 becomes 0x12 and the packed ARGB is
    // 0x80123456.
    g.SetColor(Color(0x112 /* only the low byte counts */, 0x34, 0x56, 0x80));
    g.DrawImage(&image, 1, 2);
    ASSERT_EQ(renderer->prims.size(), 1u);
    EXPECT_EQ(renderer->prims[0].x, 11.0f);
    EXPECT_EQ(renderer->prims[0].y, 22.0f);
    EXPECT_EQ(renderer->prims[0].argb, 0x80123456u);
    EXPECT_EQ(renderer->prims[0].w, 4.0f) << "display size";
    EXPECT_EQ(renderer->draws[0].vertices[0].argb, 0x80123456u);
    // The vertices carry the same colour as ARGB and, in glColor, with bytes in A, B, G, R order:
    // 0x80563412.
    EXPECT_EQ(renderer->draws[0].vertices[0].glColor, 0x80563412u);

    g.SetBlendingEnabled(false);
    renderer->Clear();
    // The transform centres on the translated point (5 + 10, 5 + 20) = (15, 25); the 4 x 2 image
    // doubled to 8 x 4 puts its first vertex at (15 - 4, 25 - 2) = (11, 23).
    g.DrawImageTransformed(&image, Matrix3::MakeScale(2, 2), 5, 5);
    ASSERT_EQ(renderer->prims.size(), 1u);
    EXPECT_EQ(renderer->prims[0].matrix.GetTranslation(), VelaVector2(15, 25)) << "centre at the translated point";
    EXPECT_EQ(renderer->prims[0].matrix.m[0], 2.0f);
    // Blending turned off before the call travels with the draw.
    EXPECT_FALSE(renderer->draws[0].blending);
    // The 4 x 2 image scaled by 2 around its centre.
    EXPECT_EQ(renderer->draws[0].vertices[0].x, 11.0f);
    EXPECT_EQ(renderer->draws[0].vertices[0].y, 23.0f);

    // A transform whose last column is not (0, 0, 1) takes the whole product with the translation.
    renderer->Clear();
    Matrix3 projective = Matrix3::MakeScale(2, 2);
    projective.m[2] = 0.5f;
    g.DrawImageTransformed(&image, projective, 5, 5);
    ASSERT_EQ(renderer->prims.size(), 1u);
    EXPECT_EQ(renderer->prims[0].matrix.m[0], 2.0f + 0.5f * 15.0f);
    EXPECT_EQ(renderer->prims[0].matrix.m[1], 0.5f * 25.0f);
    EXPECT_EQ(renderer->prims[0].matrix.GetTranslation(), VelaVector2(15, 25));

    renderer->Clear();
    // Source rect (2, 0, 2, 2) on the 4 x 2 image draws 2 wide, with u from 0.5 spanning 0.5 and v
    // spanning all of it.
    g.DrawImageTransformedRect(&image, Matrix3(), Rect(2, 0, 2, 2), 0, 0);
    ASSERT_EQ(renderer->prims.size(), 1u);
    EXPECT_EQ(renderer->prims[0].w, 2.0f);
    EXPECT_EQ(renderer->prims[0].uvs, Quad(0.5f, 0, 0.5f, 1)) << "the right half of the image";
}

TEST_F(GraphicsTest, RectanglesWithZeroAlphaAreDroppedLinesAreNot)
{
    Graphics g;
    g.SetTranslation(3, 4);
    // Alpha 0: the three rectangle requests below must emit nothing, while a line still goes out
    // with that colour.
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(0, 0, 10, 10);
    g.FillRectTransformed(Matrix3(), 10, 10);
    g.DrawRect(0, 0, 10, 10);
    EXPECT_TRUE(renderer->prims.empty());
    EXPECT_TRUE(renderer->lines.empty());
    g.DrawLine(1, 2, 3, 4);
    ASSERT_EQ(renderer->lines.size(), 1u);
    // Line ends are translated: (1 + 3, 2 + 4) and (3 + 3, 4 + 4).
    EXPECT_EQ(renderer->lines[0].vertices[0].x, 4.0f);
    EXPECT_EQ(renderer->lines[0].vertices[1].y, 8.0f);
    EXPECT_EQ(renderer->lines[0].vertices[0].argb, 0x00FF0000u);

    g.SetColor(Color(255, 0, 0, 1));
    g.FillRect(10, 20, 30, 40);
    ASSERT_EQ(renderer->prims.size(), 1u);
    // FillRect with visible alpha becomes a matrix fill centred on the translated rectangle: (10 +
    // 15 + 3, 20 + 20 + 4) = (28, 44), first vertex at (13, 24).
    EXPECT_EQ(renderer->prims[0].prim, RecordingRenderer::Prim::FillRectMatrix);
    EXPECT_EQ(renderer->prims[0].matrix.GetTranslation(), VelaVector2(28, 44));
    EXPECT_EQ(renderer->draws[0].vertices[0].x, 13.0f);
    EXPECT_EQ(renderer->draws[0].vertices[0].y, 24.0f);
    g.DrawRect(10, 20, 30, 40);
    // The outline starts at the same translated corner.
    EXPECT_EQ(renderer->lines.back().vertices[0].x, 13.0f);
}

TEST_F(GraphicsTest, BatchesAddTheTranslationToTheCallersEntries)
{
    Graphics g;
    g.SetTranslation(10, 0);
    ImageBatchEntry entries[2];
    entries[1].x = 5;
    // The translation is added into the caller's entries in place, so the same entries drift by 10
    // on each call.
    g.DrawImageBatch(&image, entries, 2);
    EXPECT_EQ(entries[0].x, 10.0f);
    EXPECT_EQ(entries[1].x, 15.0f);
    g.DrawImageBatch(&image, entries, 2);
    EXPECT_EQ(entries[0].x, 20.0f) << "added again on every call";

    ImageBatchMatrixEntry matrixEntry;
    matrixEntry.matrix = Matrix3x3::MakeTranslation(1, 1);
    // Matrix entries shift the same way, (1, 1) becoming (11, 1); each batch call records one
    // primitive, three in all.
    g.DrawImageBatchMatrix(&image, &matrixEntry, 1);
    EXPECT_EQ(matrixEntry.matrix.GetTranslation(), VelaVector2(11, 1));
    EXPECT_EQ(renderer->prims.size(), 3u);

    g.SetTranslation(0, 0);
    entries[0].x = 1;
    g.DrawImageBatch(&image, entries, 1);
    // With zero translation the entries are left as they are.
    EXPECT_EQ(entries[0].x, 1.0f);
}

TEST_F(GraphicsTest, StringsAreDrawnOnlyWhenTheirBoundsOverlapTheClip)
{
    TestSupport::RecordingFont font(10.0f, 12); // "abcd" is 40 wide, 12 high above the baseline
    Graphics g;
    g.SetClipRect(100, 100, 100, 100);
    g.SetFont(&font);
    g.SetTranslation(50, 0);
    // Screen bounds are the justified x plus 50 across 40, and y - 12 to y, tested against the
    // clip 100 to 200: centred at 80 covers 60 to 100 locally, 110 to 150 on screen. Edges that
    // only touch do not count, so baselines 100 (88 to 100) and 212 (200 to 212) are skipped while
    // 101 is drawn. Justification 5 places text as left alignment does.
    const struct {
        const char* name;
        float x, y;
        int justification;
        bool drawn;
        float drawnX;
    } cases[] = {
        {"inside, left-aligned", 60, 150, -1, true, 60},
        {"partly inside", 20, 150, -1, true, 20},
        {"touching the left edge", 10, 150, 5, false, 0}, // covers 60..100
        {"centred on x", 80, 150, 0, true, 60},
        {"right-aligned at x", 100, 150, 1, true, 60},
        {"below the clip", 60, 212, -1, false, 0}, // from 200 to 212
        {"baseline on the top edge", 60, 100, -1, false, 0},
        {"baseline just below the top edge", 60, 101, -1, true, 60},
    };
    for (const auto& c : cases) {
        font.calls.clear();
        g.DrawString(L"abcd", c.x, c.y, c.justification, nullptr);
        ASSERT_EQ(font.calls.size(), c.drawn ? 1u : 0u) << c.name;
        if (!c.drawn)
            continue;
        // The font receives the justified x before translation; the translation comes as a
        // translation-only transform.
        EXPECT_EQ(font.calls[0].x, c.drawnX) << c.name;
        EXPECT_EQ(font.calls[0].y, c.y) << c.name;
        EXPECT_TRUE(font.calls[0].transform.IsTranslationOnly());
    }

    // A transform moves the bounds: scaled by 3 around the origin, the text lands outside.
    font.calls.clear();
    const Matrix3 big = Matrix3::MakeScale(3, 3);
    // Scaled by 3, the text's vertical span 138 to 150 becomes 414 to 450, below the clip.
    g.DrawString(L"abcd", 60, 150, -1, &big);
    EXPECT_TRUE(font.calls.empty());

    g.SetFont(nullptr);
    // With no font set nothing is drawn.
    g.DrawString(L"abcd", 60, 150, -1, nullptr);
    EXPECT_TRUE(font.calls.empty());
}
