// The budget of decoded pictures: every reader takes its picture's bytes
// before it makes the pixels and is refused beyond the limit; the bytes follow
// the pixels and go back when they are freed.
#include "Renderer/ImageFiles/PixelBudget.h"

#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/ImageFiles/JpegReader.h"
#include "Renderer/ImageFiles/PngReader.h"
#include "Renderer/ImageFiles/TgaReader.h"
#include "Renderer/NullImage.h"
#include "Support/ImageEncoders.h"
#include "Support/TestImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Vela;

namespace {

constexpr int kSide = 256;
constexpr std::size_t kPictureBytes = std::size_t(kSide) * kSide * 4;
// Room for a decoder's working memory beside the pictures (a baseline JPEG's
// few rows of samples), far less than a picture.
constexpr std::size_t kWorkingRoom = 64 * 1024;

// A limit of its own for one test; the one before comes back after it.
class BudgetLimit {
public:
    explicit BudgetLimit(std::size_t bytes) : mOld(PixelBudget::SetLimitBytes(bytes)) {}
    ~BudgetLimit() { PixelBudget::SetLimitBytes(mOld); }
    BudgetLimit(const BudgetLimit&) = delete;
    BudgetLimit& operator=(const BudgetLimit&) = delete;

private:
    std::size_t mOld;
};

std::vector<uint8_t> GreyPng()
{
    TestSupport::PngSpec spec;
    spec.width = kSide;
    spec.height = kSide;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.rows.assign(std::size_t(kSide) * kSide, 0x70);
    return TestSupport::EncodePng(spec);
}

std::vector<uint8_t> GreyJpeg(bool progressive = false)
{
    const std::vector<uint8_t> samples(std::size_t(kSide) * kSide, 0x70);
    return TestSupport::EncodeJpeg(samples.data(), kSide, kSide, 1, 80, progressive);
}

// Uncompressed true-colour, rows from the top.
std::vector<uint8_t> Tga()
{
    std::vector<uint8_t> file{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0x28};
    file.resize(file.size() + kPictureBytes, 0x70);
    return file;
}

const struct
{
    const char* name;
    ImageLib::Decoder decode;
    std::vector<uint8_t> file;
} kReaders[] = {
    {"PNG", ImageLib::DecodePngImage, GreyPng()},
    {"JPEG", ImageLib::DecodeJpegImage, GreyJpeg()},
    {"TGA", ImageLib::DecodeTgaImage, Tga()},
};

TEST(PixelBudgetTest, ReadersAreRefusedBeyondTheBudgetUntilPicturesAreFreed)
{
    const std::size_t before = PixelBudget::HeldBytes();
    const BudgetLimit limit(before + 4 * kPictureBytes + kWorkingRoom);
    for (const auto& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        std::vector<std::unique_ptr<ImageLib::Image>> held;
        std::string message;
        for (int i = 0; i < 4; ++i) {
            held.push_back(reader.decode(reader.file.data(), reader.file.size(), message));
            ASSERT_TRUE(held.back()) << message;
        }
        EXPECT_EQ(PixelBudget::HeldBytes(), before + 4 * kPictureBytes);
        EXPECT_FALSE(reader.decode(reader.file.data(), reader.file.size(), message));
        EXPECT_NE(message.find("image of 256 x 256 refused: the decoded pictures held"), std::string::npos) << message;
        EXPECT_NE(message.find("would pass their budget"), std::string::npos) << message;

        // The bytes follow the pixels out of their image, and go back with them.
        PixelArray pixels = std::move(held.front()->mPixels);
        held.front().reset();
        EXPECT_FALSE(reader.decode(reader.file.data(), reader.file.size(), message));
        pixels.reset();
        EXPECT_TRUE(reader.decode(reader.file.data(), reader.file.size(), message)) << message;
        held.clear();
        EXPECT_EQ(PixelBudget::HeldBytes(), before);
    }
}

// Every picture beyond the budget is refused with its reason, but the log
// tells of the budget once, not once a picture; a new limit tells it again.
TEST(PixelBudgetTest, TheBudgetIsToldOnceForManyRefusals)
{
    const std::size_t before = PixelBudget::HeldBytes();
    HeldLogLines lines;
    const auto countTold = [&lines] {
        int told = 0;
        for (const HeldLogLine& line : lines)
            told += line.mLevel == LogError && line.mText.find("have reached their budget") != std::string::npos;
        return told;
    };
    const auto& png = kReaders[0];
    for (int round = 0; round < 2; ++round) {
        const BudgetLimit limit(before + kPictureBytes / 2);
        const LogHold hold(lines);
        for (int i = 0; i < 3; ++i) {
            std::string message;
            EXPECT_FALSE(png.decode(png.file.data(), png.file.size(), message));
        }
    }
    EXPECT_EQ(countTold(), 2);
    EXPECT_EQ(PixelBudget::HeldBytes(), before);
}

// A progressive file keeps every coefficient of its picture while it decodes
// (64 of 2 bytes a block, half its pixels' bytes for grey): that memory is
// taken from the budget before the library starts, and given back after.
TEST(PixelBudgetTest, TheJpegDecodersWorkingMemoryIsTakenBeforeItStarts)
{
    const std::size_t before = PixelBudget::HeldBytes();
    const std::size_t coefficients = std::size_t(kSide / 8) * (kSide / 8) * 128;
    const BudgetLimit limit(before + kPictureBytes + kWorkingRoom);
    ASSERT_GT(coefficients, kWorkingRoom);
    const std::vector<uint8_t> baseline = GreyJpeg();
    const std::vector<uint8_t> progressive = GreyJpeg(true);
    std::string message;
    std::unique_ptr<ImageLib::Image> image = ImageLib::DecodeJpegImage(baseline.data(), baseline.size(), message);
    ASSERT_TRUE(image) << message;
    EXPECT_EQ(PixelBudget::HeldBytes(), before + kPictureBytes);
    image.reset();
    EXPECT_FALSE(ImageLib::DecodeJpegImage(progressive.data(), progressive.size(), message));
    EXPECT_NE(message.find("would pass their budget"), std::string::npos) << message;
    EXPECT_EQ(PixelBudget::HeldBytes(), before);
}

// Blank textures made for pictures to be written into (an atlas whose file
// did not load, a padded picture) hold their bytes like decoded pictures.
TEST(PixelBudgetTest, BlankTexturesForPicturesAreHeldInTheBudget)
{
    const std::size_t before = PixelBudget::HeldBytes();
    const BudgetLimit limit(before + 2 * kPictureBytes);
    std::vector<std::shared_ptr<TestSupport::TestTexture>> textures;
    for (int i = 0; i < 2; ++i) {
        textures.push_back(std::make_shared<TestSupport::TestTexture>());
        EXPECT_TRUE(textures.back()->CreateBlankInBudget(kSide, kSide));
    }
    EXPECT_EQ(PixelBudget::HeldBytes(), before + 2 * kPictureBytes);
    TestSupport::TestTexture refused;
    EXPECT_FALSE(refused.CreateBlankInBudget(kSide, kSide));
    EXPECT_FALSE(refused.HasPixels());
    textures.clear();
    EXPECT_EQ(PixelBudget::HeldBytes(), before);
}

// The null renderer's image keeps no pixels but holds their share, as a
// device's texture holds it: a run without a device refuses what one with a
// device refuses.
TEST(PixelBudgetTest, TheNullRenderersImageHoldsItsPicturesShare)
{
    const std::size_t before = PixelBudget::HeldBytes();
    std::string message;
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::Image::Create(kSide, kSide, message);
    ASSERT_TRUE(decoded) << message;
    DecodedImageFile file;
    file.mPixels = std::move(decoded->mPixels);
    file.mWidth = kSide;
    file.mHeight = kSide;
    file.mDecoded = true;
    auto image = std::make_shared<NullImage>();
    EXPECT_TRUE(image->LoadDecoded(file));
    EXPECT_FALSE(file.mPixels);
    EXPECT_EQ(image->GetWidthInt(), kSide);
    EXPECT_EQ(PixelBudget::HeldBytes(), before + kPictureBytes);
    image.reset();
    EXPECT_EQ(PixelBudget::HeldBytes(), before);
}

} // namespace
