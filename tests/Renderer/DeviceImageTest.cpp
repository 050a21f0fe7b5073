// Pictures loaded from files by every device renderer through the one shared
// loader: padding to powers of two, the checkerboard for a file that does not
// decode or does not fit the largest texture, pictures made from pixels, and
// atlas pieces; each device only differs in its textures' byte order.
#include "Platform/D3D/D3DDevice.h"
#include "Renderer/DirectX/RendererModule.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/ImageTexture.h"
#include "Renderer/NullImage.h"
#include "Renderer/Renderer.h"
#include "Scene/cImageHitMap.h"
#include "Support/D3DTestWindow.h"
#include "Support/GlTestWindow.h"
#include "Support/ImageEncoders.h"
#include "Support/MountedScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vela;

namespace {

constexpr int kLargestSide = 64;

// A device renderer with textures of at most 64 pixels a side, and powers of two only.
class DeviceUnderTest {
public:
    explicit DeviceUnderTest(const std::string& kind)
    {
        if (kind == "gl") {
            GlWinRenderer::DriverMask mask;
            mask.extensions = {"GL_ARB_texture_non_power_of_two"};
            mask.maxTextureSize = kLargestSide;
            mGl = std::make_unique<TestSupport::GlTestWindow>(64, 48, mask);
            return;
        }
        Platform::SetDeviceTextureLimit(kLargestSide);
        Platform::SetDeviceNonPow2Support(false);
        mD3D = std::make_unique<TestSupport::D3DTestWindow>(kind == "dx9" ? 9 : 8, 64, 48);
    }
    ~DeviceUnderTest()
    {
        mGl.reset();
        mD3D.reset();
        Platform::SetDeviceTextureLimit(0);
        Platform::SetDeviceNonPow2Support(true);
        FreeRendererModule();
    }

    bool Started() const { return mGl ? mGl->Started() : mD3D->Started(); }
    Renderer& R() const
    {
        if (mGl)
            return mGl->Renderer();
        return mD3D->Renderer();
    }

private:
    std::unique_ptr<TestSupport::GlTestWindow> mGl;
    std::unique_ptr<TestSupport::D3DTestWindow> mD3D;
};

// w x h opaque pixels, each a colour of its own.
std::vector<std::uint32_t> Pattern(int w, int h)
{
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x0A1B2C + 0x102030) % 0xFFFFFFu);
    return pixels;
}

void WritePng(TestSupport::MountedScratchFolder& folder, const std::string& name, int w, int h)
{
    TestSupport::PngSpec spec;
    spec.width = w;
    spec.height = h;
    for (const std::uint32_t argb : Pattern(w, h)) {
        spec.rows.push_back(static_cast<std::uint8_t>(argb >> 16));
        spec.rows.push_back(static_cast<std::uint8_t>(argb >> 8));
        spec.rows.push_back(static_cast<std::uint8_t>(argb));
        spec.rows.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    folder.Write(name, TestSupport::EncodePng(spec));
}

std::vector<std::uint32_t> ReadBack(Image& image)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.GetPixelWidth()) * image.GetPixelHeight());
    if (!image.ReadPixels(pixels.data(), pixels.size() * 4))
        pixels.clear();
    return pixels;
}

class DeviceImages : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.IsMounted());
        ASSERT_TRUE(mDevice.Started());
    }

    TestSupport::MountedScratchFolder mFolder;
    DeviceUnderTest mDevice{GetParam()};
};

} // namespace

TEST_P(DeviceImages, FilesArePaddedToPowersOfTwoAndReadBackUnchanged)
{
    WritePng(mFolder, "odd.png", 5, 3);
    const auto image = mDevice.R().CreateImage();
    ASSERT_TRUE(image->LoadFromFile("odd.png", nullptr));
    EXPECT_EQ(image->GetPixelWidth(), 5);
    EXPECT_EQ(image->GetPixelHeight(), 3);
    ASSERT_TRUE(image->GetTexture());
    EXPECT_EQ(image->GetTexture()->GetWidth(), 8);
    EXPECT_EQ(image->GetTexture()->GetHeight(), 4);
    EXPECT_EQ(ReadBack(*image), Pattern(5, 3));

    const auto made = mDevice.R().CreateImage();
    const std::vector<std::uint32_t> pixels = Pattern(3, 5);
    ASSERT_TRUE(made->CreateFromPixels(pixels.data(), 3, 5));
    EXPECT_EQ(made->GetTexture()->GetWidth(), 4);
    EXPECT_EQ(made->GetTexture()->GetHeight(), 8);
    EXPECT_EQ(ReadBack(*made), pixels);
}

// A picture that does not decode, and one whose padded texture would exceed
// the largest side, both load as the 32 x 32 checkerboard and answer false.
TEST_P(DeviceImages, PicturesThatCannotBeShownBecomeACheckerboard)
{
    WritePng(mFolder, "wide.png", 40, 2); // 40 pads to 64: it fits
    WritePng(mFolder, "wider.png", 65, 2); // 65 pads to 128: too wide
    mFolder.Write("broken.png", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
    const auto fits = mDevice.R().CreateImage();
    EXPECT_TRUE(fits->LoadFromFile("wide.png", nullptr));
    EXPECT_EQ(fits->GetPixelWidth(), 40);
    for (const char* name : {"wider.png", "broken.png"}) {
        SCOPED_TRACE(name);
        const auto image = mDevice.R().CreateImage();
        EXPECT_FALSE(image->LoadFromFile(name, nullptr));
        EXPECT_EQ(image->GetPixelWidth(), 32);
        EXPECT_EQ(image->GetPixelHeight(), 32);
        const std::vector<std::uint32_t> pixels = ReadBack(*image);
        ASSERT_EQ(pixels.size(), 32u * 32u);
        // Red and blue squares of one pixel.
        EXPECT_NE(pixels[0], pixels[1]);
        EXPECT_EQ(pixels[0], pixels[33]);
        for (const std::uint32_t pixel : {pixels[0], pixels[1]})
            EXPECT_TRUE(pixel == 0xFFFF0000u || pixel == 0xFF0000FFu) << std::hex << pixel;
    }
}

TEST_P(DeviceImages, AtlasPiecesAreWrittenIntoTheirAtlasTexture)
{
    WritePng(mFolder, "piece.png", 4, 2);
    const auto holder = mDevice.R().CreateImage();
    const auto atlas = holder->CreateBlankTexture(16, 16);
    ASSERT_TRUE(atlas);
    for (const bool rotated : {false, true}) {
        SCOPED_TRACE(rotated);
        const auto piece = mDevice.R().CreateImage();
        ASSERT_TRUE(piece->SetTexture(atlas));
        piece->SetAtlasPlacement(rotated ? 8 : 0, 4, rotated, 4, 2);
        ASSERT_TRUE(piece->LoadFromFile("piece.png", nullptr));
        EXPECT_TRUE(piece->IsInAtlas());
        EXPECT_EQ(piece->GetPixelWidth(), 4);
        EXPECT_EQ(ReadBack(*piece), Pattern(4, 2));
    }
}

// Texture files (atlas textures) load through the one texture loader: the
// decoded picture must be a size the device takes.
TEST_P(DeviceImages, TextureFilesMustFitTheDevice)
{
    WritePng(mFolder, "small.png", 4, 2);
    WritePng(mFolder, "long.png", 128, 2); // a power of two, but above the largest side
    const auto small = mDevice.R().CreateTexture();
    ASSERT_TRUE(small->Load("small.png", 0, 0, 1));
    EXPECT_EQ(small->GetWidth(), 4);
    std::vector<std::uint32_t> pixels(8);
    ASSERT_TRUE(small->ReadPixels(0, 0, 4, 2, pixels.data()));
    EXPECT_EQ(pixels, Pattern(4, 2));
    EXPECT_FALSE(mDevice.R().CreateTexture()->Load("long.png", 0, 0, 1));
    EXPECT_FALSE(mDevice.R().CreateTexture()->Load("small.png", 8, 100, 1)) << "the size the caller expects is refused";
}

// A press hits the same pixels whichever renderer draws: the hit mask comes
// from the decoded file, so the null renderer (which keeps no pixels) and a
// device whose textures are padded and kept in another byte order build the
// same mask, and the null renderer's image takes the file's size.
TEST_P(DeviceImages, HitMasksComeFromTheFileAndMatchTheNullRenderers)
{
    constexpr int kW = 7;
    constexpr int kH = 5;
    TestSupport::PngSpec spec;
    spec.width = kW;
    spec.height = kH;
    // A ring of opaque pixels around a clear middle, with a faint corner.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool edge = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
            const std::uint8_t alpha = x == 0 && y == 0 ? 100 : edge ? 255 : 0;
            spec.rows.insert(spec.rows.end(), {200, 100, 50, alpha});
        }
    mFolder.Write("ring.png", TestSupport::EncodePng(spec));
    const auto device = mDevice.R().CreateImage();
    ASSERT_TRUE(device->LoadFromFile("ring.png", nullptr));
    NullImage null;
    ASSERT_TRUE(null.LoadFromFile("ring.png", nullptr));
    EXPECT_EQ(null.GetPixelWidth(), kW);
    EXPECT_EQ(null.GetPixelHeight(), kH);

    cImageHitMap fromDevice;
    cImageHitMap fromNull;
    ASSERT_TRUE(fromDevice.BuildFromImage(device.get()));
    ASSERT_TRUE(fromNull.BuildFromImage(&null));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const bool opaque = (x == 0 || y == 0 || x == kW - 1 || y == kH - 1) && !(x == 0 && y == 0);
            EXPECT_EQ(fromNull.HitTestWithThreshold(px, py, 128), opaque);
            EXPECT_EQ(fromDevice.HitTestWithThreshold(px, py, 128), opaque);
            EXPECT_EQ(fromNull.HitTestWithThreshold(px, py, 48), fromDevice.HitTestWithThreshold(px, py, 48));
        }
}

// The buttons of a menu that show one picture: every hit map of it reads the
// alpha kept from the one decode that filled the image, with each renderer's
// images and the null renderer's; none decodes the file again or holds a
// copy, and the alpha's share of the budget of decoded pictures goes back
// once, when the image and its last map are gone. Before, each map decoded
// the file anew.
TEST_P(DeviceImages, EveryHitMapOfAPictureReadsTheAlphaOfItsOneDecode)
{
    constexpr int kW = 12;
    constexpr int kH = 6;
    constexpr int kButtons = 8;
    TestSupport::PngSpec spec;
    spec.width = kW;
    spec.height = kH;
    // A rounded face on clear ground: opaque inside, clear in two corners.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool corner = (x == 0 || x == kW - 1) && (y == 0 || y == kH - 1);
            spec.rows.insert(spec.rows.end(), {90, 120, 200, static_cast<std::uint8_t>(corner ? 0 : 255)});
        }
    const std::string path = "shared_" + GetParam() + ".png";
    mFolder.Write(path, TestSupport::EncodePng(spec));
    const std::size_t heldBefore = PixelBudget::HeldBytes();
    {
        const std::shared_ptr<Image> device = mDevice.R().CreateImage();
        const std::shared_ptr<Image> null = std::make_shared<NullImage>();
        for (const std::shared_ptr<Image>& image : {device, null}) {
            const int decodesBefore = ImageLib::DecodeCounts()[path];
            ASSERT_TRUE(image->LoadFromFile(path.c_str(), nullptr));
            std::vector<cImageHitMap> maps(kButtons);
            for (cImageHitMap& map : maps) {
                ASSERT_TRUE(map.BuildFromImage(image.get()));
                EXPECT_EQ(map.GetPlane().get(), maps.front().GetPlane().get());
                EXPECT_FALSE(map.HitTestWithThreshold(0.5f, 0.5f, 150));
                EXPECT_TRUE(map.HitTestWithThreshold(1.5f, 0.5f, 150));
            }
            EXPECT_EQ(ImageLib::DecodeCounts()[path] - decodesBefore, 1);
        }
    }
    EXPECT_EQ(PixelBudget::HeldBytes(), heldBefore);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceImages, ::testing::Values("gl", "dx9", "dx8"),
                         [](const ::testing::TestParamInfo<std::string>& device) { return device.param; });
