// Images: pixel and display size, texture quads of padded and atlas images,
// animation cells, hit masks, alpha companions, read-back, and the shared
// image-file glue.
#include "Support/RecordingRenderer.h"
#include "Support/ScratchFolder.h"
#include "Support/TestImage.h"

#include "Base/Files/Pak.h"
#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Scene/Resources/ImageRes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Vela;
using TestSupport::TestImage;
using TestSupport::TestTexture;

namespace {

// `bytes` little-endian bytes of the value; bytes beyond the fourth are zero.
void PutLE(std::string& out, std::uint32_t value, int bytes)
{
    // Bytes beyond the fourth are zero, so one call can write a run of zero padding, such as the
    // 5-byte colour map field.
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<char>((value >> (8 * i)) & 0xFF) : '\0');
}

// An uncompressed 32-bit TGA with its origin at the top left.
std::string Tga(int width, int height, const std::vector<std::uint32_t>& argb)
{
    std::string out;
    PutLE(out, 0, 2);   // id length, colour map type
    PutLE(out, 2, 1);   // true colour
    PutLE(out, 0, 5);   // colour map
    PutLE(out, 0, 4);   // origin
    PutLE(out, width, 2);
    PutLE(out, height, 2);
    PutLE(out, 32, 1);
    PutLE(out, 0x28, 1);
    // Each pixel goes out least significant byte first, so 0xAARRGGBB is stored as B, G, R, A.
    for (std::uint32_t pixel : argb)
        PutLE(out, pixel, 4);
    return out;
}

// A 1-bit BMP stored bottom-up; `hit` rows top to bottom, '#' for palette entry 0.
std::string MaskBmp(const std::vector<std::string>& hit)
{
    // Every row is taken to be as long as the first, so hit must not be empty.
    const int width = static_cast<int>(hit[0].size());
    const int height = static_cast<int>(hit.size());
    // Rows are padded to whole 32-bit words: width 4 gives 4 bytes, width 33 gives 8.
    const int stride = (width + 31) / 32 * 4;
    std::string out = "BM";
    // 62 bytes precede the rows: a 14-byte file header, a 40-byte info header and two 4-byte
    // palette entries, as the writes below add up.
    PutLE(out, 62 + stride * height, 4);
    PutLE(out, 0, 4);
    PutLE(out, 62, 4);
    PutLE(out, 40, 4);
    PutLE(out, width, 4);
    PutLE(out, height, 4);
    // One plane and one bit per pixel. The bit count sits at byte 28 (2 + 4 * 6 + 2), which the
    // broken-mask test overwrites.
    PutLE(out, 1, 2);
    PutLE(out, 1, 2);
    PutLE(out, 0, 4);
    PutLE(out, stride * height, 4);
    PutLE(out, 0, 16);
    PutLE(out, 0x00000000, 4); // palette: black, white
    PutLE(out, 0x00FFFFFF, 4);
    // BMP rows run bottom-up, so the last string in hit is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(stride), '\0');
        // A set bit picks palette entry 1, white, while '#' keeps entry 0, black, which the tests
        // treat as a hit. Bits fill from the top: x 0 is 0x80.
        for (int x = 0; x < width; ++x)
            if (hit[y][x] != '#')
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

std::shared_ptr<TestTexture> TextureOf(int w, int h)
{
    // A blank test texture of the given size, for an image to use.
    auto texture = std::make_shared<TestTexture>();
    texture->CreateBlank(w, h);
    return texture;
}

class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch folder is mounted at the root, so pictures are found by their plain names;
        // TearDown removes every mount.
        ASSERT_TRUE(PakInit(nullptr));
        ASSERT_TRUE(PakMount(scratch.Path().c_str(), nullptr, false));
    }
    void TearDown() override { PakDeinit(); }

    TestSupport::ScratchFolder scratch;
};

// Checks only corners 0 and 2, which are opposite corners of the quad.
void ExpectQuad(const Quad& q, float x0, float y0, float x1, float y1)
{
    EXPECT_FLOAT_EQ(q.c[0].x, x0);
    EXPECT_FLOAT_EQ(q.c[0].y, y0);
    EXPECT_FLOAT_EQ(q.c[2].x, x1);
    EXPECT_FLOAT_EQ(q.c[2].y, y1);
}

} // namespace

TEST(ImageTest, TextureQuadOfPaddedAndAtlasImages)
{
    TestImage padded;
    padded.SetPixelSize(100, 100);
    padded.SetTexture(TextureOf(128, 128));
    padded.OnLoaded("padded.png", "");
    // 100 pixels in a 128-texel texture end at 100 / 128 = 0.78125.
    ExpectQuad(*padded.GetUVs(), 0, 0, 0.78125f, 0.78125f);
    // The picture's own 100 x 100 size is not a power of two, even though its texture's size is.
    EXPECT_FALSE(padded.HasPow2Size());

    TestImage own;
    own.SetPixelSize(128, 64);
    own.SetTexture(TextureOf(128, 64));
    own.OnLoaded("own.png", "");
    ExpectQuad(*own.GetUVs(), 0, 0, 1, 1);
    EXPECT_TRUE(own.HasPow2Size());
    EXPECT_EQ(own.GetStageCount(), 1);

    TestImage piece;
    piece.SetTexture(TextureOf(256, 128));
    // An unrotated 32 x 32 piece at (64, 32) in a 256 x 128 atlas.
    piece.SetAtlasPlacement(64, 32, false, 32, 32);
    piece.OnLoaded("piece.png", "");
    EXPECT_FALSE(piece.HasPow2Size()) << "an atlas piece is never repeatable";
    piece.SetAtlasPlacement(64, 32, false, 30, 20);
    // The test calls UpdateUVs after each placement change before reading the quad. The 30 x 20
    // piece spans u 64/256..94/256 = 0.25..0.3671875 and v 32/128..52/128 = 0.25..0.40625.
    piece.UpdateUVs();
    ExpectQuad(*piece.GetUVs(), 0.25f, 0.25f, 0.3671875f, 0.40625f);

    piece.SetAtlasPlacement(64, 32, true, 30, 20);
    piece.UpdateUVs();
    // Lying on its side it spans 20 x 30 texels; corner 0 moves to the top-right.
    const Quad& q = *piece.GetUVs();
    // The far edges are 84/256 = 0.328125 and 62/128 = 0.484375; the corners run top-right,
    // bottom-right, bottom-left, top-left.
    EXPECT_EQ(q.c[0], VelaVector2(0.328125f, 0.25f));
    EXPECT_EQ(q.c[1], VelaVector2(0.328125f, 0.484375f));
    EXPECT_EQ(q.c[2], VelaVector2(0.25f, 0.484375f));
    EXPECT_EQ(q.c[3], VelaVector2(0.25f, 0.25f));

    // Clearing the placement also resets the atlas position to 0.
    piece.ClearAtlasPlacement();
    EXPECT_FALSE(piece.IsInAtlas());
    EXPECT_EQ(piece.GetAtlasX(), 0);
}

TEST(ImageTest, DisplaySizeComesFromTheRecordOrThePixels)
{
    TestImage image;
    // With no record, the display size is the pixel size and the cel width is the whole width.
    image.SetPixelSize(64, 30);
    EXPECT_EQ(image.GetWidth(), 64.0f);
    EXPECT_EQ(image.GetCelWidth(), 64.0f);

    ImageRes record;
    image.SetResource(&record);
    // A record's width replaces the pixel width, and GetWidthInt truncates 100.4 to 100.
    record.mWidth = 100.4f;
    EXPECT_EQ(image.GetWidth(), 100.4f);
    EXPECT_EQ(image.GetWidthInt(), 100);
    EXPECT_EQ(image.GetHeight(), 30.0f) << "no explicit height";

    // For an iPhone-specific record, the pixel height is divided by the scale: 30 / 0.5 = 60.
    record.mIPhoneSpecific = true;
    record.mIPhoneScale = 0.5f;
    EXPECT_EQ(image.GetHeight(), 60.0f);
    EXPECT_EQ(record.mHeight, 60.0f) << "kept for later calls";
    EXPECT_EQ(image.GetHeightInt(), 60);
    // The pixel height stays at the picture's 30.
    EXPECT_EQ(image.GetPixelHeight(), 30);

    record.mIPhoneScale = 0.0f;
    // An mWidth of -1 gives no explicit width, so the width falls back to the pixels.
    record.mWidth = -1.0f;
    EXPECT_EQ(image.GetWidth(), 64.0f) << "a zero scale leaves the pixel size";

    // Reset drops the record, sets the pixel width to 1 and leaves no texture stage.
    image.Reset();
    EXPECT_EQ(image.GetResource(), nullptr);
    EXPECT_EQ(image.GetPixelWidth(), 1);
    EXPECT_EQ(image.GetStageCount(), 0);
}

TEST(ImageTest, AnimationCelsAndHotSpotComeFromTheRecord)
{
    TestImage image;
    // Without a record there is no animation, and any time gives cel 0.
    EXPECT_EQ(image.GetAnimCel(1234), 0);
    EXPECT_EQ(image.GetAnimInfo(), nullptr);

    ImageRes record;
    record.mCelWidth = 16;
    record.mHotSpotX = 3;
    record.mHotSpotY = 4;
    image.SetResource(&record);
    EXPECT_EQ(image.GetCelWidth(), 16.0f);
    EXPECT_EQ(image.GetHotSpotX(), 3);
    EXPECT_EQ(image.GetHotSpotY(), 4);

    record.mAnimInfo.mAnimType = ImageAnimation::kPingPong;
    record.mAnimInfo.mFrameDelay = 100;
    // Ping-pong over 4 cels runs 0..3 and back without repeating the end cels: six frames at 100
    // each make 600.
    record.mAnimInfo.Compute(4, 0, 0, 0);
    EXPECT_EQ(record.mAnimInfo.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(record.mAnimInfo.mTotalAnimTime, 600);
    const struct {
        int time, cel;
    } pingPong[] = {{0, 0}, {150, 1}, {350, 3}, {450, 2}, {550, 1}, {650, 0}};
    for (const auto& c : pingPong)
        EXPECT_EQ(image.GetAnimCel(c.time), c.cel) << c.time;

    ImageAnimation once;
    once.mAnimType = ImageAnimation::kOnce;
    once.mFrameDelay = 100;
    once.mPerFrameDelay = {100, 200, 300};
    // With per-frame delays of 100, 200 and 300, time 150 lies in the second frame. A one-shot
    // animation holds its last cel from 600 on.
    once.Compute(3, 0, 0, 0);
    record.mAnimInfo = once;
    EXPECT_EQ(image.GetAnimCel(150), 1);
    EXPECT_EQ(image.GetAnimCel(600), 2);
    EXPECT_EQ(image.GetAnimCel(100000), 2);

    ImageAnimation begin;
    begin.mAnimType = ImageAnimation::kLoop;
    begin.mFrameDelay = 100;
    // The second argument sets the first frame's delay to 500, so one loop lasts 500 + 100 + 100 =
    // 700.
    begin.Compute(3, 500, 0, 0);
    EXPECT_EQ(begin.mPerFrameDelay, (std::vector<int>{500, 100, 100}));
    EXPECT_EQ(begin.mTotalAnimTime, 700);
}

TEST(ImageTest, MaskFileNameFollowsTheImageName)
{
    // The extension is replaced by _mask.bmp, or the suffix is appended when there is no
    // extension. The dot in ui.v2 is not taken as an extension.
    EXPECT_EQ(MaskPathFor("button.png"), "button_mask.bmp");
    EXPECT_EQ(MaskPathFor("icons/button"), "icons/button_mask.bmp");
    EXPECT_EQ(MaskPathFor("ui.v2\\button"), "ui.v2\\button_mask.bmp");
}

TEST_F(ImageFilesTest, LoadedImageGetsItsHitMask)
{
    // The picture is stored as .tga but loaded below as .png, so loading must find it under
    // another known extension.
    scratch.Write("images/button.tga", Tga(4, 2, std::vector<std::uint32_t>(8, 0xFF808080)));
    // Row 0 hits at x 0; row 1 hits at x 2 and 3.
    scratch.Write("images/button_mask.bmp", MaskBmp({"#...", "..##"}));
    TestImage image;
    ASSERT_TRUE(image.LoadFromFile("images/button.png", ""));
    EXPECT_EQ(image.GetPixelWidth(), 4);
    ASSERT_TRUE(image.HasHitMask());
    const struct {
        float x, y;
        bool hit;
    } points[] = {{0.5f, 0.5f, true}, {1.5f, 0.5f, false}, {3.9f, 1.9f, true}, {2.0f, 1.0f, true},
                  {1.0f, 1.0f, false}, {4.0f, 0.0f, false}, {-0.5f, 0.5f, false}};
    for (const auto& p : points)
        EXPECT_EQ(image.HitTest(p.x, p.y), p.hit) << p.x << "," << p.y;

    // Hit testing is in display units: the same mask over a doubled display size.
    ImageRes record;
    record.mWidth = 8;
    record.mHeight = 4;
    // An 8 x 4 display over a 4 x 2 mask halves each coordinate: (7.5, 3.5) reads mask pixel (3,
    // 1), a hit, and (3, 1) reads (1, 0), a miss.
    image.SetResource(&record);
    EXPECT_TRUE(image.HitTest(7.5f, 3.5f));
    EXPECT_FALSE(image.HitTest(3.0f, 1.0f));
    // HitTestMaskPixel takes mask pixels directly, and row 2 lies past the mask's two rows.
    EXPECT_FALSE(image.HitTestMaskPixel(0, 2));
}

TEST_F(ImageFilesTest, BadOrMissingMasksLeaveTheImageHittableEverywhere)
{
    const std::vector<std::uint32_t> grey(4, 0xFF808080);
    scratch.Write("plain.tga", Tga(2, 2, grey));
    scratch.Write("broken.tga", Tga(2, 2, grey));
    std::string fourBit = MaskBmp({"##", "##"});
    // Byte 28 is the mask's bits-per-pixel field; writing 4 makes it no longer a 1-bit mask.
    fourBit[28] = 4;
    scratch.Write("broken_mask.bmp", fourBit);
    scratch.Write("short.tga", Tga(2, 2, grey));
    // Cut to 60 bytes, the file ends inside its 62-byte header.
    scratch.Write("short_mask.bmp", MaskBmp({"##", "##"}).substr(0, 60));
    for (const char* name : {"plain.tga", "broken.tga", "short.tga"}) {
        TestImage image;
        ASSERT_TRUE(image.LoadFromFile(name, "")) << name;
        EXPECT_FALSE(image.HasHitMask()) << name;
        // Without a mask every point hits, even (100, -3), far outside the picture.
        EXPECT_TRUE(image.HitTest(1, 1)) << name;
        EXPECT_TRUE(image.HitTest(100, -3)) << name;
    }
}

TEST_F(ImageFilesTest, AlphaCompanionGivesTheColourItsAlpha)
{
    scratch.Write("colour.tga", Tga(2, 1, {0xFF112233, 0xFF445566}));
    scratch.Write("alpha.tga", Tga(2, 1, {0xFF808080, 0xFFFFFFFF})); // grey: every byte the alpha
    scratch.Write("small_alpha.tga", Tga(1, 1, {0xFF000010}));
    int w = 0;
    int h = 0;
    // The alpha file's first pixel, 0x80, becomes the colour's alpha: 0x80112233. Its second
    // pixel, 0xFF, keeps that pixel opaque.
    PixelArray merged = LoadImageWithAlpha("colour.tga", "alpha.tga", w, h, false);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged[0], 0x80112233u);
    EXPECT_EQ(merged[1], 0xFF445566u);

    merged = LoadImageWithAlpha("colour.tga", "small_alpha.tga", w, h, false);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged[0], 0xFF112233u) << "an alpha file of another size is ignored";

    merged = LoadImageWithAlpha("missing.tga", "alpha.tga", w, h, false);
    ASSERT_TRUE(merged) << "the alpha file alone serves as colour and alpha";
    EXPECT_EQ(merged[0], 0x80808080u);

    merged = LoadImageWithAlpha("colour.tga", "alpha.tga", w, h, true);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged[0], 0x80332211u) << "swapped to R, G, B, A in memory";

    // With neither file present there are no pixels.
    EXPECT_FALSE(LoadImageWithAlpha("missing.tga", "missing_too.tga", w, h, false));

    TestImage image;
    // The .png names resolve to the .tga files, while the alpha path is kept as given.
    ASSERT_TRUE(image.LoadFromFile("colour.png", "alpha.png"));
    EXPECT_EQ(image.texture()->pixels[0], 0x80112233u);
    EXPECT_EQ(image.GetAlphaPath(), "alpha.png");
}

// The alpha companion is optional: one that is missing, damaged or refused
// for its size leaves the picture as it is, not refused, with the reader's one
// warning line for a file that is there. Only the picture's own file refuses
// the picture, even when its companion would stand in for it.
TEST_F(ImageFilesTest, AnAlphaCompanionThatCannotBeUsedLeavesThePictureAsItIs)
{
    scratch.Write("colour.tga", Tga(2, 1, {0xFF112233, 0xFF445566}));
    scratch.Write("damaged_.tga", "no picture at all");
    // 8193 wide, the width the JPEG refusal test reports as exceeding the limit, with no pixel
    // data.
    scratch.Write("wide_.tga", Tga(8193, 1, {}));
    // broken.tga can't be read but its companion can: the companion stands in as the picture, yet
    // the result counts as refused.
    scratch.Write("broken.tga", "no picture either");
    scratch.Write("broken_.tga", Tga(2, 1, {0xFF808080, 0xFF808080}));
    const struct {
        const char* colour;
        const char* alpha;
        bool loaded;
        bool refused;
        int warnings; // lines naming the companion
    } cases[] = {
        {"colour.tga", "missing_.tga", true, false, 0},
        {"colour.tga", "damaged_.tga", true, false, 1},
        {"colour.tga", "wide_.tga", true, false, 1},
        {"broken.tga", "broken_.tga", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        HeldLogLines lines;
        int w = 0;
        int h = 0;
        // refused starts opposite to the expected value, so the check shows that the call wrote
        // it.
        bool refused = !c.refused;
        PixelArray pixels;
        {
            LogHold hold(lines);
            pixels = LoadImageWithAlpha(c.colour, c.alpha, w, h, false, &refused);
        }
        EXPECT_EQ(refused, c.refused);
        ASSERT_EQ(pixels != nullptr, c.loaded);
        // Pixel values are checked only where the colour file itself loaded.
        if (!c.refused) {
            ASSERT_EQ(w, 2);
            EXPECT_EQ(pixels[0], 0xFF112233u);
            EXPECT_EQ(pixels[1], 0xFF445566u);
        }
        int warnings = 0;
        for (const HeldLogLine& line : lines) {
            EXPECT_LT(line.mLevel, LogError) << line.mText;
            // Only warning-level lines that name the companion are counted, and no line may reach
            // error level.
            warnings += line.mLevel == LogWarning && line.mText.find(c.alpha) != std::string::npos;
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}

// A picture that is its own alpha file (a font's coverage map, whose grey
// becomes its alpha) gets what a separate file of the same bytes would give,
// from one decode.
TEST_F(ImageFilesTest, APictureThatIsItsOwnAlphaFileIsDecodedOnce)
{
    // The second pixel is grey 0xC0, so its alpha and colour bytes all read 0xC0.
    scratch.Write("coverage.tga", Tga(2, 1, {0xFF102030, 0xFFC0C0C0}));
    const struct {
        bool swap;
        std::uint32_t first;
    } cases[] = {{false, 0x30102030u}, {true, 0x10302010u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swap);
        // DecodeCounts is keyed by file name, so the difference counts the decodes of this one
        // call.
        const int before = ImageLib::DecodeCounts()["coverage.tga"];
        int w = 0;
        int h = 0;
        const PixelArray pixels = LoadImageWithAlpha("coverage.tga", "coverage.tga", w, h, c.swap);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels[0], c.first);
        EXPECT_EQ(pixels[1], 0xC0C0C0C0u);
        EXPECT_EQ(ImageLib::DecodeCounts()["coverage.tga"] - before, 1);
    }
}

TEST_F(ImageFilesTest, ImagePixelsByExtension)
{
    scratch.Write("pic.tga", Tga(1, 1, {0xFF010203}));
    scratch.Write("pic.bmp", MaskBmp({"#"}));
    PixelArray pixels;
    int w = -1;
    int h = -1;
    // pic.bmp exists, but BMP is not among the colour-image readers.
    EXPECT_FALSE(LoadImagePixels("pic.bmp", pixels, w, h, false)) << "colour images are never BMP";
    // A .dds name returns true, with width 0 and no pixels.
    EXPECT_TRUE(LoadImagePixels("pic.dds", pixels, w, h, false));
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(pixels);
    // pic.png resolves to pic.tga.
    EXPECT_TRUE(LoadImagePixels("pic.png", pixels, w, h, false)) << "any known extension of the name";
    EXPECT_EQ(pixels[0], 0xFF010203u);
    EXPECT_FALSE(LoadImagePixels("nothing.png", pixels, w, h, false));
    scratch.Write("broken.jpg", "not a jpeg at all");
    EXPECT_FALSE(LoadImagePixels("broken.jpg", pixels, w, h, false)) << "a few retries, then failure";
}

TEST(ImageTest, ReadPixelsTurnsRotatedPiecesUpright)
{
    // A 3 x 2 picture stored on its side at (1, 0) of a 4 x 3 atlas.
    TestImage image;
    // Each atlas row is 4 pixels wide, so (row i, column 1 + j) sits at index i * 4 + 1 + j.
    auto texture = TextureOf(4, 3);
    const std::uint32_t picture[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Stored turned: atlas (1 + j, i) = picture(column i, row 1 - j).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            texture->pixels[static_cast<size_t>(i) * 4 + 1 + j] = picture[1 - j][i];
    image.SetTexture(texture);
    // Placed rotated at (1, 0) with its upright size of 3 x 2; ReadPixels gives the six pixels
    // upright, row by row.
    image.SetAtlasPlacement(1, 0, true, 3, 2);
    std::uint32_t out[6] = {};
    ASSERT_TRUE(image.ReadPixels(out, sizeof out));
    EXPECT_EQ(std::vector<std::uint32_t>(out, out + 6), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    // A buffer one byte short of 6 x 4 bytes is refused.
    EXPECT_FALSE(image.ReadPixels(out, sizeof out - 1));

    int w = 0;
    int h = 0;
    // The reported width is the upright 3. An image with nothing loaded returns false and sets the
    // width to 0.
    EXPECT_TRUE(image.GetSizeIfLoaded(&w, &h));
    EXPECT_EQ(w, 3);
    TestImage empty;
    EXPECT_FALSE(empty.GetSizeIfLoaded(&w, &h));
    EXPECT_EQ(w, 0);
}

TEST(ImageTest, CopyPixelBlockPlacesBlocksOnlyWhereTheyFit)
{
    // A 10 x 20 block whose values equal their indices, so each check identifies the source pixel.
    std::vector<std::uint32_t> block(10 * 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint32_t>(i);
    const struct {
        int dw, dh, x, y;
        bool rotate, fits;
    } cases[] = {
        {20, 10, 0, 0, true, true}, {10, 20, 0, 0, true, false}, {10, 20, 0, 0, false, true},
        {12, 20, 2, 0, false, true}, {12, 20, 3, 0, false, false}, {10, 20, -1, 0, false, false},
    };
    // Rotated, the block covers 20 x 10, which fits a 20 x 10 destination but not a 10 x 20 one.
    // Unrotated, it fits 10 x 20, and fits 12 x 20 at x 2 (2 + 10 = 12), but not at x 3 and not at
    // x -1.
    for (const auto& c : cases) {
        std::vector<std::uint32_t> dest(static_cast<size_t>(c.dw) * c.dh, 0xDEAD);
        // The pitch is the destination width times 4 bytes.
        EXPECT_EQ(CopyPixelBlock(dest.data(), c.dw, c.dh, c.dw * 4, block.data(), 10, 20, c.x, c.y, c.rotate), c.fits)
            << c.dw << "x" << c.dh << " at " << c.x;
        if (!c.fits) {
            EXPECT_EQ(dest, std::vector<std::uint32_t>(dest.size(), 0xDEAD)) << "nothing written";
            continue;
        }
        if (c.rotate) {
            // Destination (j, i) = source (column i, row 19 - j).
            EXPECT_EQ(dest[0 * c.dw + 0], block[19 * 10 + 0]);
            // Destination row 3, column 5 comes from source column 3, row 19 - 5 = 14.
            EXPECT_EQ(dest[3 * c.dw + 5], block[(19 - 5) * 10 + 3]);
        } else {
            // Unrotated, source pixel (4, 7) lands offset by the placement.
            EXPECT_EQ(dest[static_cast<size_t>(c.y + 7) * c.dw + c.x + 4], block[7 * 10 + 4]);
        }
    }
}

TEST(ImageTest, WriteBmp24WritesPaddedRowsBottomUp)
{
    TestSupport::ScratchFolder scratch;
    const std::uint32_t pixels[6] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    const std::string path = (scratch.Path() / "dump.bmp").string();
    // The three pixels of a row fill 9 bytes, padded to 12, and two rows after the 54-byte header
    // make 78.
    ASSERT_TRUE(WriteBmp24(pixels, 3, 2, 12, path.c_str(), false));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 78);
    // Byte 28 holds 24 bits per pixel.
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    // The first source row is the bottom row of the picture, stored first.
    EXPECT_EQ(bytes.substr(54, 12), std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0", 12));
    ASSERT_TRUE(WriteBmp24(pixels, 3, 2, 12, path.c_str(), true));
    std::ifstream flipped(path, std::ios::binary);
    const std::string flippedBytes((std::istreambuf_iterator<char>(flipped)), std::istreambuf_iterator<char>());
    // With flip true, the last source row comes first, and its first pixel 0xFF0A0B0C is stored as
    // B, G, R.
    EXPECT_EQ(flippedBytes.substr(54, 3), "\x0C\x0B\x0A");

    // A path inside a missing folder makes the call fail.
    EXPECT_FALSE(WriteBmp24(pixels, 3, 2, 12, (scratch.Path() / "no/such/folder.bmp").c_str(), false));
}

TEST(ImageTest, ImagesAreSharedByPointer)
{
    TestSupport::RecordingRenderer renderer;
    renderer.Init(nullptr, 1024, 768);
    std::weak_ptr<Image> watch;
    {
        const std::shared_ptr<Image> image = renderer.CreateImage();
        const std::uint32_t pixel = 0xFFFFFFFF;
        image->CreateFromPixels(&pixel, 1, 1);
        ImageRes first;
        ImageRes second;
        // Both records hold the same shared_ptr, so draws through either one use one texture.
        first.mImage = image;
        second.mImage = image;
        watch = image;
        renderer.DrawImage(first.mImage.get(), 0, 0, 0xFFFFFFFF);
        renderer.DrawImage(second.mImage.get(), 5, 0, 0xFFFFFFFF);
        ASSERT_EQ(renderer.draws.size(), 2u);
        EXPECT_EQ(renderer.draws[0].texture, renderer.draws[1].texture);
        // Unloading one record leaves the image alive while the other record still holds it.
        first.Unload();
        EXPECT_FALSE(watch.expired()) << "still held by the second record";
    }
    // Once both records and the local pointer have left scope, the image is gone.
    EXPECT_TRUE(watch.expired());
}
