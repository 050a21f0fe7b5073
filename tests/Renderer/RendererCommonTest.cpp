// The drawing operations that every device renderer shares: state set-up
// before each draw, draw parameters, batching through the vertex buffer,
// software clipping, projections and line shapes.
#include "Support/RecordingRenderer.h"
#include "Support/TestImage.h"

#include "Renderer/NullCombiner.h"
#include "Renderer/RendererAccess.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Vela;
using TestSupport::RecordingRenderer;

namespace {

// Each test gets a recording renderer of 1024 x 768 and a 2 x 2 image. The final Clear empties the
// records, so counts start at zero.
class RendererCommonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer.Init(nullptr, 1024, 768);
        // Red, green, blue and white as ARGB.
        const std::uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        image.CreateFromPixels(pixels, 2, 2);
        image.OnLoaded("images/dot.png", "");
        renderer.Clear();
    }

    RecordingRenderer renderer;
    TestSupport::TestImage image;
};

} // namespace

TEST_F(RendererCommonTest, ClipRectOfTheWholeGameAreaTurnsClippingOff)
{
    // x 0.5 and width 1024.9 truncate to the whole area and turn clipping off. Width 1023 leaves
    // one column out and keeps clipping on.
    const struct {
        float x, y, w, h;
        bool active;
    } cases[] = {
        {0, 0, 1024, 768, false},
        {0.5f, 0, 1024, 768, false}, // truncates to the whole area
        {0, 0, 1024.9f, 768, false},
        {0, 0, 1023, 768, true},
        {10, 10, 100, 100, true},
    };
    for (const auto& c : cases) {
        renderer.SetClipRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(renderer.IsClipActive(), c.active) << c.x << " " << c.w;
        // The rectangle keeps the width as given, even when clipping is off.
        EXPECT_EQ(renderer.GetClipRect().width, c.w);
    }
    renderer.ResetClipRect();
    EXPECT_FALSE(renderer.IsClipActive());
    EXPECT_EQ(renderer.GetClipRect().width, 1024.0f);
    EXPECT_EQ(renderer.GetClipRect().height, 768.0f);

    // The whole area is the application's game size.
    RendererAccess::SetGameSize(800, 600);
    renderer.SetClipRect(0, 0, 800, 600);
    const bool offAt800 = !renderer.IsClipActive();
    renderer.SetClipRect(0, 0, 1024, 768);
    const bool onAt1024 = renderer.IsClipActive();
    // The results are stored and the game size restored before checking, so later tests see 1024 x
    // 768 again.
    RendererAccess::SetGameSize(1024, 768);
    EXPECT_TRUE(offAt800);
    EXPECT_TRUE(onAt1024);
}

TEST_F(RendererCommonTest, BatchesFillTheVertexBufferInChunksOf191Quads)
{
    // 400 quads split as 191 + 191 + 18.
    std::vector<ImageBatchEntry> entries(400);
    for (size_t i = 0; i < entries.size(); ++i) {
        // 40 entries per row, 10 pixels apart.
        entries[i].x = static_cast<float>(i % 40) * 10;
        entries[i].y = static_cast<float>(i / 40) * 10;
        entries[i].w = entries[i].h = 8;
    }
    renderer.DrawImageBatch(&image, entries.data(), 400);
    ASSERT_EQ(renderer.draws.size(), 3u);
    // Six vertices per quad.
    EXPECT_EQ(renderer.draws[0].vertices.size(), 191u * 6);
    EXPECT_EQ(renderer.draws[1].vertices.size(), 191u * 6);
    EXPECT_EQ(renderer.draws[2].vertices.size(), 18u * 6);
    // The last quad of the first chunk is entry 190.
    EXPECT_EQ(renderer.draws[0].vertices[190 * 6].x, entries[190].x);
    EXPECT_EQ(renderer.draws[1].vertices[0].x, entries[191].x);
    // The three device draws come from one recorded primitive call.
    EXPECT_EQ(renderer.prims.size(), 1u);

    std::vector<ImageBatchMatrixEntry> matrixEntries(191);
    renderer.Clear();
    // Exactly 191 matrix entries still fit in one draw.
    renderer.DrawImageBatchMatrix(&image, matrixEntries.data(), 191);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].vertices.size(), 191u * 6);
}

TEST_F(RendererCommonTest, BatchEntriesSelectPartsOfTheImageQuad)
{
    // An atlas piece: the entry's fractions apply to the piece's own quad.
    image.SetUVs(Quad(0.5f, 0.0f, 0.5f, 0.5f));
    ImageBatchEntry entry;
    entry.x = 100;
    entry.y = 50;
    entry.w = 20;
    entry.h = 10;
    entry.srcX = 0.5f;
    entry.srcY = 0.0f;
    entry.srcW = 0.5f;
    entry.srcH = 1.0f;
    entry.argb = 0x80112233;
    renderer.DrawImageBatch(&image, &entry, 1);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    // Vertices 0, 1, 2: top-left, top-right, bottom-left.
    EXPECT_EQ(v[0].x, 100.0f);
    EXPECT_EQ(v[0].y, 50.0f);
    EXPECT_EQ(v[1].x, 120.0f);
    EXPECT_EQ(v[2].y, 60.0f);
    // The piece spans u 0.5 to 1.0 and v 0 to 0.5. srcX 0.5 with srcW 0.5 starts halfway across it
    // (u = 0.5 + 0.5 * 0.5 = 0.75) and ends at 1.0, while srcH 1 takes the full height, so v
    // reaches 0.5.
    EXPECT_FLOAT_EQ(v[0].u, 0.75f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    EXPECT_EQ(v[0].argb, 0x80112233u);
    // glColor swaps the red and blue bytes of argb, so 0x80112233 becomes 0x80332211.
    EXPECT_EQ(v[0].glColor, 0x80332211u);
}

TEST_F(RendererCommonTest, ClippedBatchIsCutPerDeviceDraw)
{
    // Only x from 0 to 50 stays visible.
    renderer.SetClipRect(0, 0, 50, 768);
    ImageBatchEntry entries[2];
    entries[0].x = 10;
    entries[0].w = entries[0].h = 20; // inside
    entries[1].x = 40;
    entries[1].w = entries[1].h = 20; // half outside
    renderer.DrawImageBatch(&image, entries, 2);
    ASSERT_EQ(renderer.draws.size(), 1u);
    // The half-outside quad is cut at x 50 within the single device draw.
    EXPECT_TRUE(renderer.draws[0].cut);
    for (const QuadVertex& v : renderer.draws[0].vertices)
        EXPECT_LE(v.x, 50.0f);

    // Both quads now start past x 50.
    entries[0].x = 200;
    entries[1].x = 300;
    renderer.Clear();
    renderer.DrawImageBatch(&image, entries, 2);
    EXPECT_TRUE(renderer.draws.empty()) << "nothing left inside, nothing drawn";
}

TEST_F(RendererCommonTest, EveryImageDrawSetsUpStageZero)
{
    TestSupport::TestImage other;
    // Stages 1 and 2, blending and the blend factors are all left in other states before the draw.
    renderer.SetTextureStage(1);
    renderer.SetTexture(&other);
    renderer.SetColorOp(kStageAdd);
    renderer.SetTextureStage(2);
    renderer.SetAlphaOp(kStageTexture);
    renderer.EnableBlending(false);
    renderer.SetBlendFunc(kBlendSrcAlpha, kBlendOne);

    renderer.DrawImage(&image, 5, 6, 0xFF00FF00);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const RecordingRenderer::DeviceDraw& draw = renderer.draws[0];
    EXPECT_EQ(draw.texture, &image);
    EXPECT_EQ(renderer.textures[1], nullptr) << "higher stages are unbound";
    EXPECT_EQ(renderer.activeStage, 0);
    EXPECT_EQ(draw.colorOp, kStageModulate);
    EXPECT_EQ(draw.alphaOp, kStageModulate);
    EXPECT_TRUE(draw.blending);
    // Blend factors stay as the drawing context set them.
    EXPECT_EQ(draw.blendSource, kBlendSrcAlpha);
    EXPECT_EQ(draw.blendDestination, kBlendOne);
    // The image draw made exactly one material reset.
    EXPECT_EQ(renderer.materialResets, 1);
    EXPECT_EQ(draw.vertices[0].argb, 0xFF00FF00u);

    renderer.FillRect(0, 0, 10, 10, 0xFF123456);
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[1].texture, nullptr) << "fills are untextured";
    // Vertex 4 is the bottom-right corner, as the matrix test shows, so untextured fills still
    // carry texture coordinates up to 1.
    EXPECT_EQ(renderer.draws[1].vertices[4].u, 1.0f);
}

TEST_F(RendererCommonTest, DrawParamsChooseSizeColourSourceAndBlending)
{
    image.SetResource(nullptr);
    image.SetUVs(Quad(0, 0, 0.5f, 0.5f)); // a 2 x 2 image padded into a 4 x 4 texture
    // Every case fills all of params, but only the flagged fields count. Source rect (1, 0, 1, 2),
    // in pixels of the 2 x 2 image, maps into quad (0, 0, 0.5, 0.5) as u from 0.25 with width 0.25
    // and v from 0 with height 0.5. kSourceUVs takes the same four numbers as texture coordinates,
    // and with both flags set the rectangle wins.
    const struct {
        const char* name;
        int flags;
        Quad uvs;
        float w, h;
        std::uint32_t argb;
        bool blending;
    } cases[] = {
        {"defaults", 0, Quad(0, 0, 0.5f, 0.5f), 2, 2, 0xFFFFFFFF, true},
        {"size", DrawParams::kWidth | DrawParams::kHeight, Quad(0, 0, 0.5f, 0.5f), 30, 40, 0xFFFFFFFF, true},
        {"colour and no blending", DrawParams::kColor | DrawParams::kBlending, Quad(0, 0, 0.5f, 0.5f), 2, 2,
         0x7F010203, false},
        // Source (1, 0, 1, 2) in display pixels: the right half of the image's quad.
        {"source rectangle", DrawParams::kSourceRect, Quad(0.25f, 0, 0.25f, 0.5f), 2, 2, 0xFFFFFFFF, true},
        {"texture coordinates", DrawParams::kSourceUVs, Quad(1, 0, 1, 2), 2, 2, 0xFFFFFFFF, true},
        {"both source forms", DrawParams::kSourceRect | DrawParams::kSourceUVs, Quad(0.25f, 0, 0.25f, 0.5f), 2, 2,
         0xFFFFFFFF, true},
    };
    for (const auto& c : cases) {
        DrawParams params;
        params.flags = c.flags;
        params.width = 30;
        params.height = 40;
        params.argb = 0x7F010203;
        // blending 0 turns blending off only when kBlending is flagged.
        params.blending = 0;
        params.srcX = 1;
        params.srcY = 0;
        params.srcW = 1;
        params.srcH = 2;
        renderer.Clear();
        renderer.DrawImageEx(&image, 10, 20, &params);
        ASSERT_EQ(renderer.prims.size(), 1u) << c.name;
        const RecordingRenderer::PrimCall& call = renderer.prims[0];
        EXPECT_EQ(call.uvs, c.uvs) << c.name;
        EXPECT_EQ(call.w, c.w) << c.name;
        EXPECT_EQ(call.h, c.h) << c.name;
        EXPECT_EQ(call.argb, c.argb) << c.name;
        EXPECT_EQ(renderer.draws[0].blending, c.blending) << c.name;

        renderer.Clear();
        // The matrix form must pick the same texture coordinates.
        const Matrix3x3 m = Matrix3x3::MakeTranslation(100, 100);
        renderer.DrawImageMatrixEx(&image, &m, &params);
        ASSERT_EQ(renderer.prims.size(), 1u) << c.name;
        EXPECT_EQ(renderer.prims[0].uvs, c.uvs) << c.name;
        EXPECT_EQ(renderer.prims[0].prim, RecordingRenderer::Prim::QuadMatrix);
    }
}

TEST_F(RendererCommonTest, MatrixDrawsCentreTheQuadOnTheOrigin)
{
    const Matrix3x3 m = Matrix3x3::MakeTranslation(100, 50);
    renderer.DrawImageMatrix(&image, &m, 0xFFFFFFFF);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    // The 2 x 2 image is centred on the translation, so its corners lie at 100 ± 1 and 50 ± 1;
    // vertex 4 is bottom-right.
    EXPECT_EQ(v[0].x, 99.0f);
    EXPECT_EQ(v[0].y, 49.0f);
    EXPECT_EQ(v[4].x, 101.0f);
    EXPECT_EQ(v[4].y, 51.0f);
}

TEST_F(RendererCommonTest, DrawDisabledAndNullMaterialsAreNeverDrawn)
{
    const std::shared_ptr<Image> flagged = renderer.CreateImageFlagged();
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->IsDrawDisabled());
    // The texture is valid, so the refusal comes from the draw-disabled flag alone.
    EXPECT_TRUE(flagged->IsTextureValid());
    const Matrix3x3 m;
    DrawParams params;
    ImageBatchEntry entry;
    ImageBatchMatrixEntry matrixEntry;
    const std::function<void(Image*)> draws[] = {
        [&](Image* i) { renderer.DrawImage(i, 0, 0, 0xFFFFFFFF); },
        [&](Image* i) { renderer.DrawImageEx(i, 0, 0, &params); },
        [&](Image* i) { renderer.DrawImageMatrix(i, &m, 0xFFFFFFFF); },
        [&](Image* i) { renderer.DrawImageMatrixEx(i, &m, &params); },
        [&](Image* i) { renderer.DrawImageBatch(i, &entry, 1); },
        [&](Image* i) { renderer.DrawImageBatchMatrix(i, &matrixEntry, 1); },
    };
    // Each draw form is tried with the flagged image and with null.
    for (const auto& draw : draws) {
        draw(flagged.get());
        draw(nullptr);
    }
    renderer.DrawCombiner(nullptr, 0, 0, 0xFFFFFFFF);
    renderer.DrawCombinerMatrix(nullptr, &m, 0xFFFFFFFF);
    EXPECT_TRUE(renderer.prims.empty());
    EXPECT_TRUE(renderer.draws.empty());
    // With no material reset either, not even state set-up happens.
    EXPECT_EQ(renderer.materialResets, 0);
}

TEST_F(RendererCommonTest, CombinerQuadsUseTheirStagesAndAreNotClipped)
{
    NullCombiner combiner;
    combiner.SetPixelSize(64, 32);
    combiner.SetStageCount(2);
    // A 10 x 10 clip would cut the 64-pixel quad if it applied.
    renderer.SetClipRect(0, 0, 10, 10);
    renderer.DrawCombiner(&combiner, 5, 5, 0xFFFFFFFF);
    ASSERT_EQ(renderer.prims.size(), 1u);
    EXPECT_EQ(renderer.prims[0].prim, RecordingRenderer::Prim::CombinerQuad);
    // count records the combiner's two stages.
    EXPECT_EQ(renderer.prims[0].count, 2);
    EXPECT_EQ(renderer.prims[0].w, 64.0f);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].vertices[4].x, 69.0f) << "reaches beyond the clip rectangle";
}

TEST_F(RendererCommonTest, TwoDimensionalProjectionIsReinstalledOnlyWhenNeeded)
{
    renderer.DrawImage(&image, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(renderer.projectionSends, 0) << "Init installed the 2-D projection";

    Matrix4x4 custom;
    custom.At(0, 0) = 3.0f;
    // A caller's projection replaces the 2-D one.
    renderer.SetProjectionMatrix(&custom);
    EXPECT_EQ(renderer.GetProjectionKind(), RendererCommon::kProjectionCaller);
    renderer.Clear();
    renderer.DrawImage(&image, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(renderer.projectionSends, 1);
    // The next draw reinstalls the 2-D projection, whose 2 / 1024 maps 1024 game pixels across a
    // width of 2.
    EXPECT_EQ(renderer.GetProjectionMatrix()->At(0, 0), 2.0f / 1024.0f);
    renderer.DrawImage(&image, 0, 0, 0xFFFFFFFF);
    renderer.FillRect(0, 0, 1, 1, 0xFFFFFFFF);
    // Once reinstalled, later draws and fills send nothing more.
    EXPECT_EQ(renderer.projectionSends, 1);
}

TEST(RendererProjectionTest, OrthographicMapsGamePixelsOntoTheUnitSquare)
{
    Matrix4x4 m;
    m.At(0, 0) = 7.0f;
    // Zero width and negative height are refused, and the matrix is left untouched.
    EXPECT_FALSE(MakeOrthoProjection(m, 0, 768, 0, 1));
    EXPECT_FALSE(MakeOrthoProjection(m, 1024, -1, 0, 1));
    EXPECT_EQ(m.At(0, 0), 7.0f) << "left unchanged";

    ASSERT_TRUE(MakeOrthoProjection(m, 1024, 768, 0, 1));
    // Applies the matrix to the row vector (x, y, 0, 1), with the translation in At(3, 0) and
    // At(3, 1).
    const auto map = [&m](float x, float y) {
        return VelaVector2(x * m.At(0, 0) + y * m.At(1, 0) + m.At(3, 0), x * m.At(0, 1) + y * m.At(1, 1) + m.At(3, 1));
    };
    // y flips, so the top of the game area maps to +1.
    EXPECT_EQ(map(0, 0), VelaVector2(-1, 1));
    EXPECT_EQ(map(1024, 768), VelaVector2(1, -1));
    EXPECT_EQ(map(512, 384), VelaVector2(0, 0));

    Matrix4x4 p;
    EXPECT_FALSE(MakePerspectiveProjection(p, 0.0f, 1.0f, 0, 1)) << "degenerate angle";
    EXPECT_FALSE(MakePerspectiveProjection(p, 1.0f, 1.0f, 1, 1)) << "empty depth range";
    EXPECT_TRUE(MakePerspectiveProjection(p, 1.0f, 2.0f, 0, 1));
    // In the row-vector form, 1 at row 2 column 3 makes the output w equal the input z.
    EXPECT_EQ(p.At(2, 3), 1.0f);
}

TEST(RendererMatrixTest, TranslationOnlyLooksAtScaleRotationAndProjectionParts)
{
    Matrix3x3 m = Matrix3x3::MakeTranslation(5, 7);
    EXPECT_TRUE(IsTranslationOnly(&m));
    m.ScaleBy(2, 1);
    EXPECT_FALSE(IsTranslationOnly(&m));
    const Matrix3x3 turned = Matrix3x3::MakeRotation(0.5f);
    EXPECT_FALSE(IsTranslationOnly(&turned));
    // A null matrix counts as not translation-only.
    EXPECT_FALSE(IsTranslationOnly(nullptr));
}

TEST_F(RendererCommonTest, LinesAndOutlines)
{
    // A zero-size rectangle still gives four segments.
    renderer.DrawRect(10, 10, 0, 0, 0xFFFFFFFF);
    ASSERT_EQ(renderer.lines.size(), 1u);
    EXPECT_EQ(renderer.lines[0].vertices.size(), 8u) << "four zero-length segments";

    renderer.Clear();
    renderer.DrawRect(1, 2, 10, 20, 0xFF0000FF);
    const auto& v = renderer.lines[0].vertices;
    // Two vertices per edge, clockwise from the top-left: 1 to 11 across and 2 to 22 down.
    const float expected[8][2] = {{1, 2}, {11, 2}, {11, 2}, {11, 22}, {11, 22}, {1, 22}, {1, 22}, {1, 2}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].argb, 0xFF0000FFu);
        // Red and blue bytes are swapped, as for quads.
        EXPECT_EQ(v[i].glColor, 0xFFFF0000u);
    }

    renderer.Clear();
    const Matrix3x3 m = Matrix3x3::MakeTranslation(50, 50);
    // The 10 x 4 rectangle is centred on the translation: 50 - 5 = 45 and 50 - 2 = 48.
    renderer.DrawRectMatrix(&m, 10, 4, 0xFFFFFFFF);
    EXPECT_EQ(renderer.lines[0].vertices[0].x, 45.0f);
    EXPECT_EQ(renderer.lines[0].vertices[0].y, 48.0f);

    renderer.Clear();
    renderer.DrawLine(1, 2, 3, 4, 0xFFFFFFFF);
    ASSERT_EQ(renderer.lines.size(), 1u);
    EXPECT_FALSE(renderer.lines[0].threeD);
    EXPECT_EQ(renderer.lines[0].vertices[1].y, 4.0f);
    // 2-D lines get z 0.
    EXPECT_EQ(renderer.lines[0].vertices[1].z, 0.0f);
}

TEST_F(RendererCommonTest, DebugGridDrawsTheCubeAndTheFloor)
{
    Matrix4x4 world = Matrix4x4::MakeTranslation(1, 2, 3);
    renderer.SetWorldMatrix(&world);
    renderer.DrawDebugGrid();
    // Twelve white 3-D lines and one floor line list.
    ASSERT_EQ(renderer.lines.size(), 13u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(renderer.lines[i].threeD);
        EXPECT_EQ(renderer.lines[i].vertices[0].argb, 0xFFFFFFFFu);
    }
    const auto& floor = renderer.lines[12].vertices;
    ASSERT_EQ(floor.size(), 512u);
    EXPECT_EQ(floor[0].x, -512.0f);
    EXPECT_EQ(floor[255].x, 504.0f);
    EXPECT_EQ(floor[256].z, -512.0f);
    EXPECT_EQ(floor[0].argb, 0xFF0000A0u);
    // The grid leaves the world matrix as it was set before drawing, with translation z in At(3,
    // 2).
    EXPECT_EQ(renderer.GetWorldMatrix()->At(3, 2), 3.0f) << "world matrix restored";
}
