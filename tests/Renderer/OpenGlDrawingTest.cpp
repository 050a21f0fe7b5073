// The OpenGL renderer drawing for real on Mesa: every case draws one frame and
// reads the window's pixels back. Rasterisation of axis-aligned rectangles on
// whole pixels is exact; filtered and blended colours allow one step of 255.
#include "Renderer/Graphics.h"
#include "Renderer/Matrix3.h"
#include "Renderer/OpenGl/GlCombiner.h"
#include "Renderer/OpenGl/GlImage.h"
#include "Renderer/OpenGl/GlTexture.h"
#include "Support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Vela;
using TestSupport::ColorDistance;
using TestSupport::GlTestWindow;

namespace {

constexpr int kDrawTolerance = 1;

// Drawing parameters that size the picture to w x h pixels.
DrawParams Sized(float w, float h)
{
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight;
    params.width = w;
    params.height = h;
    return params;
}

class GlDrawingOn : public ::testing::Test {
protected:
    explicit GlDrawingOn(GlWinRenderer::DriverMask mask) : mGl(64, 48, std::move(mask)) {}

    void SetUp() override
    {
        ASSERT_TRUE(mGl.Started());
        ASSERT_TRUE(mGl.Renderer().BeginFrame());
        mInFrame = true;
    }
    void TearDown() override
    {
        if (mInFrame)
            mGl.Renderer().EndFrame();
    }

    GlWinRenderer& R() { return mGl.Renderer(); }

    // Uploads the images' pixels (a texture's first use draws the queue first,
    // which would add calls to a count) and answers the draw calls made so far.
    int UploadAndCountCalls(std::initializer_list<Image*> images)
    {
        for (Image* image : images)
            R().SetTexture(image);
        R().FlushBatch();
        return R().GetBatchDrawCount();
    }

    struct PixelCheck {
        int x, y;
        std::uint32_t rgb;
    };
    // Each pixel is within the drawing tolerance of its colour.
    void ExpectPixels(std::initializer_list<PixelCheck> checks)
    {
        for (const auto& e : checks)
            EXPECT_LE(ColorDistance(mGl.Rgb(e.x, e.y), e.rgb), kDrawTolerance)
                << e.x << "," << e.y << " " << std::hex << mGl.Rgb(e.x, e.y);
    }

    std::shared_ptr<GlImage> MakeImage(const std::vector<std::uint32_t>& pixels, int w, int h)
    {
        auto image = std::dynamic_pointer_cast<GlImage>(R().CreateImage());
        EXPECT_TRUE(image->CreateFromPixels(pixels.data(), w, h));
        return image;
    }

    // Every pixel of the frame inside the rectangle has `inside`, every other `outside`.
    void ExpectRect(int x, int y, int w, int h, std::uint32_t inside, std::uint32_t outside)
    {
        const std::vector<std::uint32_t> frame = mGl.Frame();
        ASSERT_EQ(frame.size(), static_cast<size_t>(mGl.Width() * mGl.Height()));
        int wrong = 0;
        for (int py = 0; py < mGl.Height(); ++py)
            for (int px = 0; px < mGl.Width(); ++px) {
                const bool in = px >= x && px < x + w && py >= y && py < y + h;
                const std::uint32_t got = frame[static_cast<size_t>(py) * mGl.Width() + px] & 0xFFFFFFu;
                if (got != ((in ? inside : outside) & 0xFFFFFFu) && ++wrong < 4)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << std::hex << got;
            }
        EXPECT_EQ(wrong, 0);
    }

    // Square images drawn pixel for pixel inside the window take a cheaper
    // way through the driver than other quads: every texel must land on its
    // own pixel, upright, with either filter, tinted or not, up to the
    // window's edges, and in the order the quads came among quads of the same
    // texture drawn the other way (stretched, or reaching past the window).
    void ExpectSquareImagesDrawnPixelForPixel();

    GlTestWindow mGl;
    bool mInFrame = false;
};

class GlDrawing : public GlDrawingOn {
protected:
    GlDrawing() : GlDrawingOn({}) {}
};

// A driver without fragment programs: point sprites on the fixed-function pipeline.
class GlDrawingWithoutPrograms : public GlDrawingOn {
protected:
    GlDrawingWithoutPrograms() : GlDrawingOn({{"GL_ARB_fragment_program"}, {}, 0}) {}
};

TEST_F(GlDrawing, FrameStartsClearedToTheClearColour)
{
    R().EndFrame();
    R().SetClearColor(0xFF336699);
    EXPECT_EQ(R().GetClearColor(), 0xFF336699u);
    ASSERT_TRUE(R().BeginFrame());
    ExpectRect(0, 0, 0, 0, 0, 0x336699);
}

TEST_F(GlDrawing, RectanglesCoverExactlyTheirPixels)
{
    struct Case {
        float x, y, w, h;
        int px, py, pw, ph;
    };
    const Case cases[] = {
        {10, 12, 20, 8, 10, 12, 20, 8},
        {0, 0, 64, 48, 0, 0, 64, 48},
        {-5, -5, 10, 10, 0, 0, 5, 5},
        {60, 40, 20, 20, 60, 40, 4, 8},
        {3, 4, 1, 1, 3, 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        R().ClearColorBuffer();
        R().FillRect(c.x, c.y, c.w, c.h, 0xFFFF0000);
        ExpectRect(c.px, c.py, c.pw, c.ph, 0xFF0000, 0x000000);
    }
}

TEST_F(GlDrawing, MatrixRectangleIsCentredOnTheMatrixOrigin)
{
    Matrix3x3 m;
    m.m[6] = 20.0f;
    m.m[7] = 16.0f;
    R().FillRectMatrix(&m, 10, 6, 0xFF00FF00);
    ExpectRect(15, 13, 10, 6, 0x00FF00, 0);
}

TEST_F(GlDrawing, LinesLightTheRowTheyRunAlong)
{
    R().DrawLine(4.0f, 10.5f, 20.0f, 10.5f, 0xFFFFFFFF);
    R().DrawLine(30.5f, 2.0f, 30.5f, 12.0f, 0xFF00FF00);
    for (int x = 5; x < 19; ++x) {
        EXPECT_EQ(mGl.Rgb(x, 10), 0xFFFFFFu) << x;
        EXPECT_EQ(mGl.Rgb(x, 9), 0u) << x;
        EXPECT_EQ(mGl.Rgb(x, 11), 0u) << x;
    }
    for (int y = 3; y < 11; ++y) {
        EXPECT_EQ(mGl.Rgb(30, y), 0x00FF00u) << y;
        EXPECT_EQ(mGl.Rgb(29, y), 0u) << y;
    }
    EXPECT_EQ(mGl.Rgb(25, 10), 0u);
}

TEST_F(GlDrawing, OddLastVertexOfALineListIsIgnored)
{
    LineVertex v[5];
    const float ys[5] = {5.5f, 5.5f, 20.5f, 20.5f, 30.5f};
    for (int i = 0; i < 5; ++i) {
        v[i].x = (i % 2) ? 40.0f : 2.0f;
        v[i].y = ys[i];
        v[i].argb = 0xFFFFFFFF;
        v[i].glColor = ArgbToGlColor(0xFFFFFFFF);
    }
    R().DrawLineList(v, 5);
    EXPECT_EQ(mGl.Rgb(20, 5), 0xFFFFFFu);
    EXPECT_EQ(mGl.Rgb(20, 20), 0xFFFFFFu);
    EXPECT_EQ(mGl.Rgb(20, 30), 0u);
    EXPECT_EQ(mGl.Rgb(20, 25), 0u);
}

TEST_F(GlDrawing, TexturedQuadShowsItsTexelsModulatedByTheColour)
{
    // 2 x 2 texels drawn 16 x 16 with point filtering: four 8 x 8 blocks.
    auto image = MakeImage({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 2, 2);
    DrawParams params = Sized(16, 16);
    R().DrawImageEx(image.get(), 8, 8, &params);
    params.flags |= DrawParams::kColor;
    params.argb = 0xFF808080;
    R().DrawImageEx(image.get(), 32, 8, &params);
    ExpectPixels({
        {8, 8, 0xFF0000},   {15, 15, 0xFF0000}, {16, 8, 0x00FF00},  {23, 15, 0x00FF00}, {8, 16, 0x0000FF},
        {15, 23, 0x0000FF}, {16, 16, 0xFFFFFF}, {23, 23, 0xFFFFFF}, {7, 8, 0},          {24, 24, 0},
        {32, 8, 0x800000},  {40, 16, 0x808080}, {47, 23, 0x808080}, {40, 8, 0x008000},
    });
}

TEST_F(GlDrawing, BlendModesMixWithWhatIsThere)
{
    struct Case {
        const char* name;
        int drawMode;
        std::uint32_t background;
        std::uint32_t color;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"alpha blend", 0, 0xFF0000FF, 0x80FF0000, 0x7F0080},
        {"additive", 1, 0xFF0000FF, 0x80FF0000, 0x8000FF},
        {"opaque covers", 0, 0xFF0000FF, 0xFF00FF00, 0x00FF00},
        {"transparent leaves", 0, 0xFF0000FF, 0x0000FF00, 0x0000FF},
        {"explicit one, zero", static_cast<int>(0xFF010000), 0xFF0000FF, 0x20FF0000, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R().ClearColorBuffer();
        R().SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        R().FillRect(0, 0, 64, 48, c.background);
        Graphics g;
        g.SetDrawMode(c.drawMode);
        R().FillRect(8, 8, 16, 16, c.color);
        EXPECT_LE(ColorDistance(mGl.Rgb(12, 12), c.expected), kDrawTolerance) << std::hex << mGl.Rgb(12, 12);
        EXPECT_EQ(mGl.Rgb(30, 30), c.background & 0xFFFFFFu);
    }
}

// A picture whose texels are all opaque, drawn white under a blend that keeps
// an opaque source as it is, is drawn without reading the frame back: it must
// still give exactly its texels, drawn pixel for pixel (as a point) or
// stretched. One translucent texel, a tint or a blend that adds keep the mix.
TEST_F(GlDrawing, OpaquePicturesGiveTheirTexelsAndTranslucentTintedOrAddedOnesStillMix)
{
    auto opaque = MakeImage({0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}, 2, 2);
    auto translucent = MakeImage({0xFFFF0000, 0x8000FF00, 0xFFFF0000, 0x8000FF00}, 2, 2);
    struct Case {
        const char* name;
        GlImage* image;
        int drawMode;
        std::uint32_t colour;
        std::uint32_t left;
        std::uint32_t right;
    };
    const Case cases[] = {
        {"opaque", opaque.get(), 0, 0xFFFFFFFF, 0xFF0000, 0x00FF00},
        {"translucent texel", translucent.get(), 0, 0xFFFFFFFF, 0xFF0000, 0x007F80},
        {"tinted half transparent", opaque.get(), 0, 0x80FFFFFF, 0x7F0080, 0x007F80},
        {"added", opaque.get(), 1, 0xFFFFFFFF, 0xFF00FF, 0x00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R().ClearColorBuffer();
        R().FillRect(0, 0, 64, 48, 0xFF0000FF);
        Graphics g;
        g.SetDrawMode(c.drawMode);
        R().DrawImage(c.image, 8, 8, c.colour);
        DrawParams stretched = Sized(8, 8);
        stretched.flags |= DrawParams::kColor;
        stretched.argb = c.colour;
        R().DrawImageEx(c.image, 24, 8, &stretched);
        R().FlushBatch();
        ExpectPixels({{8, 8, c.left}, {9, 9, c.right}, {24, 8, c.left}, {31, 15, c.right}, {40, 8, 0x0000FF}});
    }
}

// Quads wholly outside the window never reach the driver; one reaching in
// from outside draws the part inside.
TEST_F(GlDrawing, QuadsWhollyOutsideTheWindowAreDroppedAndOnesReachingInAreDrawn)
{
    auto red = MakeImage({0xFFFF0000}, 1, 1);
    const DrawParams square = Sized(8, 8);
    const int before = UploadAndCountCalls({red.get()});
    for (const auto& [x, y] : {std::pair{-8, 0}, {64, 0}, {0, -8}, {0, 48}, {-20, -20}, {70, 60}})
        R().DrawImageEx(red.get(), static_cast<float>(x), static_cast<float>(y), &square);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 0);
    R().DrawImageEx(red.get(), -4, 44, &square);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 1);
    ExpectPixels({{0, 47, 0xFF0000}, {3, 44, 0xFF0000}, {4, 44, 0}, {3, 43, 0}});
}

TEST_F(GlDrawing, AlphaTestDropsPixelsAtOrBelowTheReference)
{
    auto image = MakeImage({0x40FF0000, 0xC0FF0000}, 2, 1);
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kBlending;
    params.width = 16;
    params.height = 8;
    params.blending = 0;
    R().EnableAlphaTest(true);
    R().SetAlphaFunc(kCompareGreater);
    R().SetAlphaRef(0x80);
    R().DrawImageEx(image.get(), 0, 0, &params);
    // A square image drawn pixel for pixel (a point sprite) is tested alike.
    auto square = MakeImage({0x40FF0000, 0xC0FF0000, 0xC0FF0000, 0x40FF0000}, 2, 2);
    params.flags = DrawParams::kBlending;
    R().DrawImageEx(square.get(), 32, 0, &params);
    R().EnableAlphaTest(false);
    EXPECT_EQ(mGl.Rgb(3, 3), 0u);
    EXPECT_EQ(mGl.Rgb(12, 3), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(32, 0), 0u);
    EXPECT_EQ(mGl.Rgb(33, 0), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(32, 1), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(33, 1), 0u);
    EXPECT_EQ(R().GetAlphaRef(), 0x80);
}

// A 2 x 1 texture, black and white, stretched over 64 pixels.
std::vector<std::uint32_t> StretchedRow(GlWinRenderer& r, int filter)
{
    auto image = std::dynamic_pointer_cast<GlImage>(r.CreateImage());
    const std::uint32_t pixels[2] = {0xFF000000, 0xFFFFFFFF};
    image->CreateFromPixels(pixels, 2, 1);
    r.ClearColorBuffer();
    r.SetTextureStage(0);
    r.SetTexture(image.get());
    r.SetMinFilter(filter);
    r.SetMagFilter(filter);
    DrawParams params = Sized(64, 4);
    r.DrawImageEx(image.get(), 0, 0, &params);
    std::vector<std::uint32_t> row(64);
    r.ReadFramePixels(0, 1, 64, 1, row.data());
    return row;
}

TEST_F(GlDrawing, PointFilteringSplitsSharplyAndLinearFilteringBlendsWithEdgesClamped)
{
    const std::vector<std::uint32_t> point = StretchedRow(mGl.Renderer(), kFilterPoint);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(point[x] & 0xFFFFFFu, x < 32 ? 0u : 0xFFFFFFu) << x;

    const std::vector<std::uint32_t> linear = StretchedRow(mGl.Renderer(), kFilterLinear);
    // Clamped to the edge texels, not blended with a border colour.
    EXPECT_EQ(linear[0] & 0xFFFFFFu, 0u);
    EXPECT_EQ(linear[63] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NEAR(static_cast<int>(linear[32] & 0xFF), 128, 8);
    for (int x = 1; x < 64; ++x)
        EXPECT_GE(linear[x] & 0xFF, linear[x - 1] & 0xFF) << x;
}

TEST_F(GlDrawing, RepeatWrapTilesTheTextureAndClampStretchesItsEdge)
{
    auto image = MakeImage({0xFFFF0000, 0xFF0000FF}, 2, 1);
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kSourceUVs;
    params.width = 32;
    params.height = 4;
    params.srcX = 0;
    params.srcY = 0;
    params.srcW = 2;
    params.srcH = 1;
    R().SetTextureStage(0);
    R().SetTexture(image.get());
    R().SetWrapU(kWrapRepeat);
    R().DrawImageEx(image.get(), 0, 0, &params);
    R().SetWrapU(kWrapClamp);
    R().DrawImageEx(image.get(), 0, 10, &params);
    const std::uint32_t red = 0xFF0000;
    const std::uint32_t blue = 0x0000FF;
    const std::uint32_t repeated[4] = {red, blue, red, blue};
    const std::uint32_t clamped[4] = {red, blue, blue, blue};
    for (int quarter = 0; quarter < 4; ++quarter) {
        EXPECT_EQ(mGl.Rgb(quarter * 8 + 4, 2), repeated[quarter]) << quarter;
        EXPECT_EQ(mGl.Rgb(quarter * 8 + 4, 12), clamped[quarter]) << quarter;
    }
}

TEST_F(GlDrawing, CombinerMixesItsTwoPartsByItsOperation)
{
    auto first = MakeImage({0xFF804020}, 1, 1);
    auto second = MakeImage({0xFF406080}, 1, 1);
    struct Case {
        int op;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {kStageModulate, 0x201810}, // 0x80*0x40/255 ...
        {kStageAdd, 0xC0A0A0},
        {kStageSubtract, 0x400000}, // first - second, clamped at 0
        {kStageTexture, 0x406080},  // the second part alone
        {kStageDiffuse, 0x804020},  // what came before: the first part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        auto combiner = std::dynamic_pointer_cast<GlCombiner>(R().CreateCombiner());
        combiner->SetParts(first.get(), second.get());
        combiner->SetOperation(c.op);
        combiner->SetPixelSize(8, 8);
        R().ClearColorBuffer();
        R().DrawCombiner(combiner.get(), 4, 4, 0xFFFFFFFF);
        EXPECT_LE(ColorDistance(mGl.Rgb(8, 8), c.expected), kDrawTolerance) << std::hex << mGl.Rgb(8, 8);
        EXPECT_EQ(mGl.Rgb(20, 20), 0u);
        EXPECT_EQ(combiner->GetStageCount(), 2);
    }
    // The next ordinary draw is not disturbed by the second stage.
    R().ClearColorBuffer();
    R().DrawImage(first.get(), 0, 0, 0xFFFFFFFF);
    R().FillRect(4, 0, 4, 4, 0xFF00FF00);
    EXPECT_EQ(mGl.Rgb(0, 0), 0x804020u);
    EXPECT_EQ(mGl.Rgb(5, 1), 0x00FF00u);
}

TEST_F(GlDrawing, ClipRectangleCutsEveryKindOfDraw)
{
    auto image = MakeImage({0xFFFFFFFF}, 1, 1);
    R().SetClipRect(10, 10, 20, 16);
    R().FillRect(0, 0, 64, 48, 0xFFFF0000);
    ExpectRect(10, 10, 20, 16, 0xFF0000, 0);
    R().ClearColorBuffer();
    DrawParams params = Sized(64, 48);
    R().DrawImageEx(image.get(), 0, 0, &params);
    ExpectRect(10, 10, 20, 16, 0xFFFFFF, 0);
    R().ResetClipRect();
    R().ClearColorBuffer();
    R().FillRect(0, 0, 64, 48, 0xFF0000FF);
    ExpectRect(0, 0, 64, 48, 0x0000FF, 0);
}

TEST_F(GlDrawing, BatchesOfAnySizeDrawEveryQuad)
{
    auto image = MakeImage({0xFF00FF00}, 1, 1);
    for (int count : {1, 191, 192, 400}) {
        SCOPED_TRACE(count);
        R().ClearColorBuffer();
        std::vector<ImageBatchEntry> entries(count);
        for (int i = 0; i < count; ++i) {
            entries[i].x = static_cast<float>(i % 64);
            entries[i].y = static_cast<float>(i / 64);
            entries[i].w = 1;
            entries[i].h = 1;
        }
        R().DrawImageBatch(image.get(), entries.data(), count);
        const std::vector<std::uint32_t> frame = mGl.Frame();
        int lit = 0;
        for (std::uint32_t p : frame)
            lit += (p & 0xFFFFFFu) == 0x00FF00u;
        EXPECT_EQ(lit, count);
        EXPECT_EQ(mGl.Rgb((count - 1) % 64, (count - 1) / 64), 0x00FF00u);
    }
}

// Quads are queued and drawn together while their state holds: the picture
// is still that of drawing each at once, in order, with the state and the
// texels it had when it was asked for.
TEST_F(GlDrawing, QueuedQuadsKeepTheirOrderStateAndTexels)
{
    auto red = MakeImage({0xFFFF0000}, 1, 1);
    auto green = MakeImage({0xFF00FF00}, 1, 1);
    DrawParams square = Sized(8, 8);
    const auto draw = [&](Image* image, float x, float y) { R().DrawImageEx(image, x, y, &square); };
    // Overlaps: the later quad lies on top, whichever texture came between.
    draw(red.get(), 0, 0);
    draw(green.get(), 4, 0);
    draw(red.get(), 8, 0);
    // A half-transparent fill over a red quad blends with it, not with the clear colour.
    draw(red.get(), 20, 0);
    R().FillRect(20, 0, 8, 8, 0x800000FF);
    // Texels replaced after a draw do not change the quad drawn before.
    draw(red.get(), 32, 0);
    const std::uint32_t blue = 0xFF0000FF;
    ASSERT_TRUE(red->CreateFromPixels(&blue, 1, 1));
    draw(red.get(), 40, 0);
    ExpectPixels({
        {1, 1, 0xFF0000}, {5, 1, 0x00FF00}, {9, 1, 0xFF0000}, {14, 1, 0xFF0000}, {21, 1, 0x7F0080},
        {33, 1, 0xFF0000}, {41, 1, 0x0000FF},
    });
}

// Quads in opaque white are drawn from the texture alone; the colour must come
// back for every run that has one: a tinted run after them in the same queue, a
// fill, a run of the next queue, and a white run that a tinted quad joins.
TEST_F(GlDrawing, WhiteQuadsShowTheirTexelsAndTintedDrawsAfterThemKeepTheirColour)
{
    // An opaque red texel and a half-transparent blue one, over the black clear colour.
    auto image = MakeImage({0xFFFF0000, 0x800000FF}, 2, 1);
    auto other = MakeImage({0xFFFFFFFF}, 1, 1);
    DrawParams square = Sized(8, 4);
    DrawParams tinted = square;
    tinted.flags |= DrawParams::kColor;
    tinted.argb = 0xFF808080;
    R().DrawImageEx(image.get(), 0, 0, &square);
    R().DrawImageEx(other.get(), 0, 8, &tinted);
    R().FillRect(16, 8, 4, 4, 0xFF00FF00);
    R().FlushBatch();
    R().DrawImageEx(other.get(), 24, 8, &tinted);
    R().DrawImageEx(image.get(), 0, 16, &square);
    R().DrawImageEx(image.get(), 16, 16, &tinted);
    ExpectPixels({
        {1, 1, 0xFF0000},  {5, 1, 0x000080},  {1, 9, 0x808080},  {17, 9, 0x00FF00}, {25, 9, 0x808080},
        {1, 17, 0xFF0000}, {5, 17, 0x000080}, {17, 17, 0x800000}, {21, 17, 0x000040},
    });
}

TEST_F(GlDrawing, SquareImagesDrawnPixelForPixelShowEveryTexelInPlaceAndInOrder)
{
    EXPECT_TRUE(R().HasPointProgram());
    ExpectSquareImagesDrawnPixelForPixel();
}

TEST_F(GlDrawingWithoutPrograms, SquareImagesDrawnPixelForPixelShowEveryTexelInPlaceAndInOrder)
{
    EXPECT_FALSE(R().HasPointProgram());
    ExpectSquareImagesDrawnPixelForPixel();
}

void GlDrawingOn::ExpectSquareImagesDrawnPixelForPixel()
{
    std::vector<std::uint32_t> texels;
    for (int i = 0; i < 16; ++i)
        texels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x0F) << 16 |
                         static_cast<std::uint32_t>(255 - i * 0x0F) << 8 | static_cast<std::uint32_t>(i % 4 * 0x50));
    auto image = MakeImage(texels, 4, 4);
    const auto filter = [&](int f) {
        R().SetTextureStage(0);
        R().SetTexture(image.get());
        R().SetMinFilter(f);
        R().SetMagFilter(f);
    };
    DrawParams tall;
    tall.flags = DrawParams::kHeight;
    tall.height = 8;
    filter(kFilterPoint);
    R().DrawImage(image.get(), 2, 2, 0xFFFFFFFFu);
    R().DrawImage(image.get(), 8, 2, 0xFF808080u);
    R().DrawImage(image.get(), 60, 44, 0xFFFFFFFFu);
    R().DrawImage(image.get(), 62, 20, 0xFFFFFFFFu);
    // Overlaps: a stretched quad over a square one, and a square one over it.
    R().DrawImage(image.get(), 20, 2, 0xFFFFFFFFu);
    R().DrawImageEx(image.get(), 22, 2, &tall);
    R().DrawImage(image.get(), 24, 4, 0xFFFFFFFFu);
    filter(kFilterLinear);
    R().DrawImage(image.get(), 2, 30, 0xFFFFFFFFu);
    const auto texel = [&](int column, int row, std::uint32_t tint) {
        const std::uint32_t t = texels[static_cast<size_t>(row * 4 + column)];
        std::uint32_t rgb = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            rgb |= (((t >> shift) & 0xFFu) * ((tint >> shift) & 0xFFu) / 255u) << shift;
        return rgb;
    };
    const struct {
        int x, y;
        std::uint32_t tint;
        int columns; // of the 4, from the left, inside the window
    } squares[] = {{2, 2, 0xFFFFFF, 4}, {8, 2, 0x808080, 4}, {60, 44, 0xFFFFFF, 4}, {62, 20, 0xFFFFFF, 2},
                   {24, 4, 0xFFFFFF, 4}, {2, 30, 0xFFFFFF, 4}};
    for (const auto& square : squares)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < square.columns; ++column) {
                const int x = square.x + column;
                const int y = square.y + row;
                EXPECT_LE(ColorDistance(mGl.Rgb(x, y), texel(column, row, square.tint)), kDrawTolerance)
                    << x << "," << y << " " << std::hex << mGl.Rgb(x, y);
            }
    // What the stretched quad covers of the first square, and around the squares.
    EXPECT_LE(ColorDistance(mGl.Rgb(22, 2), texel(0, 0, 0xFFFFFF)), kDrawTolerance);
    EXPECT_LE(ColorDistance(mGl.Rgb(21, 5), texel(1, 3, 0xFFFFFF)), kDrawTolerance);
    for (const auto& [x, y] : {std::pair{1, 2}, std::pair{6, 2}, std::pair{2, 1}, std::pair{2, 6}, std::pair{59, 44}})
        EXPECT_EQ(mGl.Rgb(x, y), 0u) << x << "," << y;
}

// The fill mode reaches every picture: in wireframe a square one drawn pixel
// for pixel shows its outline like a stretched or oblong one, its inside
// left as it was; back in solid fill each is whole again.
TEST_F(GlDrawing, FillModeOutlinesSquarePicturesDrawnPixelForPixelToo)
{
    auto square = MakeImage(std::vector<std::uint32_t>(16 * 16, 0xFFFFFFFFu), 16, 16);
    auto oblong = MakeImage(std::vector<std::uint32_t>(16 * 12, 0xFFFFFFFFu), 16, 12);
    for (const int mode : {kFillLines, kFillSolid}) {
        SCOPED_TRACE(mode);
        R().ClearColorBuffer();
        R().SetFillMode(mode);
        R().DrawImage(square.get(), 4, 4, 0xFFFFFFFFu);
        R().DrawImage(oblong.get(), 30, 4, 0xFFFFFFFFu);
        R().SetFillMode(kFillSolid);
        const std::uint32_t inside = mode == kFillSolid ? 0xFFFFFFu : 0u;
        // Off the outline and off the diagonal between the two triangles.
        EXPECT_EQ(mGl.Rgb(4 + 3, 4 + 3), inside);
        EXPECT_EQ(mGl.Rgb(30 + 3, 4 + 3), inside);
        EXPECT_EQ(mGl.Rgb(4 + 12, 4 + 12), inside);
        // The left edge lies between two columns: one of them shows it.
        for (const int left : {4, 30})
            EXPECT_TRUE(mGl.Rgb(left - 1, 12) == 0xFFFFFFu || mGl.Rgb(left, 12) == 0xFFFFFFu) << left;
    }
}

// Quads of two textures drawn in turn where none overlaps another: one draw
// call per texture, each quad where it was put.
TEST_F(GlDrawing, InterleavedTexturesThatDoNotOverlapTakeOneDrawCallEach)
{
    auto red = MakeImage({0xFFFF0000}, 1, 1);
    auto green = MakeImage({0xFF00FF00}, 1, 1);
    DrawParams square = Sized(4, 4);
    const int before = UploadAndCountCalls({red.get(), green.get()});
    for (int i = 0; i < 6; ++i)
        R().DrawImageEx((i % 2 ? green : red).get(), static_cast<float>(i * 8), 8, &square);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mGl.Rgb(i * 8 + 1, 9), i % 2 ? 0x00FF00u : 0xFF0000u) << i;
}

// A quad over one of another texture is drawn after it, even when an earlier
// quad of its own texture could have taken it: three calls, the last on top.
TEST_F(GlDrawing, AQuadOverAnotherTextureIsDrawnAfterIt)
{
    auto red = MakeImage({0xFFFF0000}, 1, 1);
    auto green = MakeImage({0xFF00FF00}, 1, 1);
    DrawParams square = Sized(8, 8);
    const int before = UploadAndCountCalls({red.get(), green.get()});
    R().DrawImageEx(red.get(), 0, 0, &square);
    R().DrawImageEx(green.get(), 4, 0, &square);
    R().DrawImageEx(red.get(), 8, 0, &square);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 3);
    EXPECT_EQ(mGl.Rgb(5, 1), 0x00FF00u);
    EXPECT_EQ(mGl.Rgb(9, 1), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(13, 1), 0xFF0000u);
}

// A quad over another texture starts a run of its own after it; an earlier run
// of its texture that overlaps nothing in between joins that later run when
// the queue is drawn: two calls, each quad still over what it covered.
TEST_F(GlDrawing, AnEarlierRunJoinsALaterOneOfItsTextureWhenNothingBetweenOverlapsIt)
{
    auto red = MakeImage({0xFFFF0000}, 1, 1);
    auto green = MakeImage({0xFF00FF00}, 1, 1);
    DrawParams square = Sized(8, 8);
    const int before = UploadAndCountCalls({red.get(), green.get()});
    R().DrawImageEx(red.get(), 0, 0, &square);
    R().DrawImageEx(green.get(), 20, 0, &square);
    R().DrawImageEx(red.get(), 24, 0, &square);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 2);
    EXPECT_EQ(mGl.Rgb(1, 1), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(21, 1), 0x00FF00u);
    EXPECT_EQ(mGl.Rgb(25, 1), 0xFF0000u);
}

// A quad drawn pixel for pixel samples texel centres, alike with both filters:
// a filter change between such quads of one texture does not split the call.
// A stretched quad keeps the filter it was drawn with, before and after.
TEST_F(GlDrawing, FilterChangesSplitOnlyQuadsThatAreNotDrawnPixelForPixel)
{
    auto image = MakeImage({0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, 4, 1);
    const auto filter = [&](int f) {
        R().SetTextureStage(0);
        R().SetTexture(image.get());
        R().SetMinFilter(f);
        R().SetMagFilter(f);
    };
    R().FlushBatch();
    const int before = R().GetBatchDrawCount();
    filter(kFilterPoint);
    R().DrawImage(image.get(), 0, 0, 0xFFFFFFFFu);
    filter(kFilterLinear);
    R().DrawImage(image.get(), 8, 0, 0xFFFFFFFFu);
    filter(kFilterPoint);
    R().DrawImage(image.get(), 16, 0, 0xFFFFFFFFu);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 1);
    for (int x0 : {0, 8, 16}) {
        EXPECT_EQ(mGl.Rgb(x0, 0), 0x000000u) << x0;
        EXPECT_EQ(mGl.Rgb(x0 + 1, 0), 0xFFFFFFu) << x0;
        EXPECT_EQ(mGl.Rgb(x0 + 2, 0), 0xFF0000u) << x0;
        EXPECT_EQ(mGl.Rgb(x0 + 3, 0), 0x0000FFu) << x0;
    }

    // The first two texels (black, white) stretched over 32 pixels, linear then point.
    DrawParams stretched;
    stretched.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kSourceRect;
    stretched.width = 32;
    stretched.height = 2;
    stretched.srcX = 0;
    stretched.srcY = 0;
    stretched.srcW = 2;
    stretched.srcH = 1;
    filter(kFilterLinear);
    R().DrawImageEx(image.get(), 0, 10, &stretched);
    filter(kFilterPoint);
    R().DrawImageEx(image.get(), 0, 20, &stretched);
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 3);
    EXPECT_NEAR(static_cast<int>(mGl.Rgb(16, 10) & 0xFF), 128, 24);
    EXPECT_EQ(mGl.Rgb(15, 20), 0x000000u);
    EXPECT_EQ(mGl.Rgb(16, 20), 0xFFFFFFu);
}

// A frame starts by sending every state again, the stage's texture among
// them: quads drawn pixel for pixel are told apart in every frame, not only in
// the first one that bound their texture.
TEST_F(GlDrawing, QuadsDrawnPixelForPixelAreToldApartInLaterFramesToo)
{
    auto image = MakeImage({0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, 4, 1);
    R().DrawImage(image.get(), 0, 0, 0xFFFFFFFFu);
    R().EndFrame();
    ASSERT_TRUE(R().BeginFrame());
    R().FlushBatch();
    const int before = R().GetBatchDrawCount();
    for (const int f : {kFilterPoint, kFilterLinear}) {
        R().SetTextureStage(0);
        R().SetTexture(image.get());
        R().SetMinFilter(f);
        R().SetMagFilter(f);
        R().DrawImage(image.get(), f == kFilterPoint ? 0.0f : 8.0f, 0, 0xFFFFFFFFu);
    }
    R().FlushBatch();
    EXPECT_EQ(R().GetBatchDrawCount() - before, 1) << "a filter change does not split pixel-exact quads";
    EXPECT_EQ(mGl.Rgb(10, 0), 0xFF0000u);
}

TEST_F(GlDrawing, ImageWithoutPixelsIsDrawnAsTheRedGreenCheckerboard)
{
    auto image = std::dynamic_pointer_cast<GlImage>(R().CreateImage());
    image->SetPixelSize(32, 32);
    image->SetUVs(Quad(0, 0, 1, 1));
    R().DrawImage(image.get(), 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(mGl.Rgb(0, 0), 0x00FF00u);
    EXPECT_EQ(mGl.Rgb(1, 0), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(0, 1), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(31, 31), 0x00FF00u);
}

TEST_F(GlDrawing, SnappingPlacesAScaledQuadOnWholeDevicePixels)
{
    std::vector<std::uint32_t> white(40 * 40, 0xFFFFFFFF);
    auto image = MakeImage(white, 40, 40);
    R().SetDisplayScale(0.5f, 0.5f);
    R().SetPixelSnapping(true);
    // 10.3 * 0.5 + 0.5 truncates to 5; the size 20 is 40 * 0.5.
    R().DrawImage(image.get(), 10.3f, 20.9f, 0xFFFFFFFF);
    R().SetPixelSnapping(false);
    R().SetDisplayScale(1.0f, 1.0f);
    ExpectRect(5, 10, 20, 20, 0xFFFFFF, 0);
}

TEST_F(GlDrawing, DisplayScaleAndWorldTranslationGiveTheLetterbox)
{
    // A 64 x 48 game shown at half size, centred: offset (16, 12).
    R().SetDisplayScale(0.5f, 0.5f);
    Matrix4x4 world = Matrix4x4::MakeTranslation(16.0f, 12.0f, 0.0f);
    R().SetWorldMatrix(&world);
    R().FillRect(0, 0, 64, 48, 0xFF0000FF);
    R().FillRect(32, 24, 32, 24, 0xFFFF0000);
    const Matrix4x4 identity;
    R().SetWorldMatrix(&identity);
    R().SetDisplayScale(1.0f, 1.0f);
    const std::vector<std::uint32_t> frame = mGl.Frame();
    EXPECT_EQ(mGl.Rgb(16, 12), 0x0000FFu);
    EXPECT_EQ(mGl.Rgb(31, 23), 0x0000FFu);
    EXPECT_EQ(mGl.Rgb(32, 24), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(47, 35), 0xFF0000u);
    EXPECT_EQ(mGl.Rgb(15, 12), 0u);
    EXPECT_EQ(mGl.Rgb(48, 35), 0u);
    EXPECT_EQ(mGl.Rgb(20, 11), 0u);
    EXPECT_EQ(mGl.Rgb(20, 36), 0u);
}

TEST_F(GlDrawing, ImagesDrawnThroughGraphicsAddTheTranslation)
{
    auto image = MakeImage({0xFF00FFFF}, 1, 1);
    Graphics g;
    g.Translate(10, 5);
    g.SetColor(Color(255, 255, 255, 255));
    g.FillRect(0, 0, 4, 4);
    g.DrawImage(image.get(), 20, 20);
    EXPECT_EQ(mGl.Rgb(10, 5), 0xFFFFFFu);
    EXPECT_EQ(mGl.Rgb(13, 8), 0xFFFFFFu);
    EXPECT_EQ(mGl.Rgb(14, 8), 0u);
    EXPECT_EQ(mGl.Rgb(30, 25), 0x00FFFFu);
    EXPECT_EQ(mGl.Rgb(31, 25), 0u);
}

// Square pictures scaled on whole pixels (1.5 times under linear filtering,
// 2 times under either filter, tinted or not) are drawn as point sprites too,
// by the point program or the driver's own sprites: pixel for pixel the
// picture their triangles give (a driver without point sprites draws those).
// Ones off whole pixels, mirrored, reaching past the window, or scaled 1.5
// times to the nearest texel (whose pixel centres fall on texel borders)
// stay triangles.
TEST(GlScaledSquares, ScaledSquarePicturesShowWhatTheirTrianglesShow)
{
    std::vector<std::uint32_t> texels;
    for (int i = 0; i < 8 * 8; ++i)
        texels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 37 % 256) << 16 |
                         static_cast<std::uint32_t>(255 - i * 11 % 256) << 8 | static_cast<std::uint32_t>(i % 5 * 60));
    const auto drawFrame = [&texels](GlWinRenderer::DriverMask mask, int& points) {
        GlTestWindow gl(96, 64, std::move(mask));
        EXPECT_TRUE(gl.Started());
        GlWinRenderer& r = gl.Renderer();
        auto image = r.CreateImage();
        EXPECT_TRUE(image->CreateFromPixels(texels.data(), 8, 8));
        EXPECT_TRUE(r.BeginFrame());
        Graphics g;
        g.SetColor(Color(0xFFFFFFFFu));
        const DrawParams doubled = Sized(16, 16);
        r.DrawImageEx(image.get(), 20, 2, &doubled);
        g.SetLinearFilter(true);
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(1.5f, 1.5f), 10, 10);
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(2.0f, 2.0f), 52, 10);
        g.SetColor(Color(0xFF80C0FFu));
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(1.5f, 1.5f), 75, 10);
        g.SetColor(Color(0xFFFFFFFFu));
        g.SetLinearFilter(false);
        // Triangles: to the nearest texel at 1.5 times, off whole pixels, mirrored, past the window's edge.
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(1.5f, 1.5f), 70, 40);
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(1.5f, 1.5f), 10.5f, 40);
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(-2.0f, 2.0f), 40, 40);
        g.DrawImageTransformed(image.get(), Matrix3::MakeScale(2.0f, 2.0f), 92, 40);
        std::vector<std::uint32_t> frame = gl.Frame();
        points = r.GetPointSpriteCount();
        r.EndFrame();
        return frame;
    };
    int programPoints = 0;
    int spritePoints = 0;
    int trianglePoints = 0;
    const std::vector<std::uint32_t> program = drawFrame({}, programPoints);
    const std::vector<std::uint32_t> sprites = drawFrame({{"GL_ARB_fragment_program"}, {}, 0}, spritePoints);
    const std::vector<std::uint32_t> triangles = drawFrame({{"GL_ARB_point_sprite"}, {}, 0}, trianglePoints);
    EXPECT_EQ(programPoints, 4);
    EXPECT_EQ(spritePoints, 4);
    EXPECT_EQ(trianglePoints, 0);
    for (const auto* points : {&program, &sprites}) {
        ASSERT_EQ(points->size(), triangles.size());
        int different = 0;
        for (size_t i = 0; i < triangles.size(); ++i)
            if (ColorDistance((*points)[i] & 0xFFFFFFu, triangles[i] & 0xFFFFFFu) > kDrawTolerance && ++different < 5)
                ADD_FAILURE() << "pixel (" << i % 96 << ", " << i / 96 << ") is " << std::hex << (*points)[i]
                              << " drawn as a point, " << triangles[i] << " as triangles";
        EXPECT_EQ(different, 0);
    }
}

} // namespace
