/*
 * Tests how names become decoded images through the file layer. PakInit and a scratch folder
 * mounted at the root stand in as the files; each test writes its files there, then asks
 * ImageLib::GetImage or LoadImagePixels for a name. Each format's one-pixel file has its own
 * colour, so Colour tells which file a name resolved to, and 0 means no image. The cases cover the
 * order of tries for a name without an extension, the single reader for a named extension, empty
 * and damaged files, refused bytes handled once a run, unreadable archive entries, BMP hit masks
 * and the size limit of Image::Create.
 */
#include "Renderer/ImageFiles/ImageLib.h"

#include "Base/Files/Pak.h"
#include "Base/Log.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageFiles/MonochromeBmpMask.h"
#include "Support/ImageEncoders.h"
#include "Support/ScratchFolder.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace Vela;
using TestSupport::ScratchFolder;

namespace {

// One-pixel files of each format, each with its own colour so that the test
// sees which file a name was decoded from.
const uint32_t kTgaColour = 0xFF0000AA;
// JpgFile encodes one 0x80 grey sample at quality 100, and the tests expect it to decode to
// exactly this grey.
const uint32_t kJpgColour = 0xFF808080;
const uint32_t kPngColour = 0xFF00CC00;
const uint32_t kGifColour = 0xFFCC0000;

std::string TgaFile()
{
    // Eighteen header bytes, then the single pixel.
    std::string out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28};
    // The pixel's four bytes, least significant first.
    for (int shift : {0, 8, 16, 24})
        out.push_back(char(kTgaColour >> shift));
    return out;
}

std::string JpgFile()
{
    const uint8_t grey = 0x80;
    const std::vector<uint8_t> bytes = TestSupport::EncodeJpeg(&grey, 1, 1, 1, 100);
    return std::string(bytes.begin(), bytes.end());
}

std::string PngFile()
{
    TestSupport::PngSpec spec;
    // An RGB PNG has no alpha, so the opaque alpha in kPngColour comes from the reader.
    spec.colourType = PNG_COLOR_TYPE_RGB;
    spec.rows = {0x00, 0xCC, 0x00};
    const std::vector<uint8_t> bytes = TestSupport::EncodePng(spec);
    return std::string(bytes.begin(), bytes.end());
}

std::string GifFile()
{
    // 1 x 1, two-entry global table, codes: clear, 0, end (3 bits each).
    return std::string{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, char(0x80), 0, 0, char(0xCC), 0, 0, 0, 0, 0,
                       0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

class ImageLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no prefix, the scratch folder's files are reached by their plain names. TearDown
        // undoes PakInit, so no mount outlives a test.
        ASSERT_TRUE(PakInit(nullptr));
        ASSERT_TRUE(PakMount(mScratch.Path().c_str(), nullptr, false));
    }
    void TearDown() override { PakDeinit(); }

    void Write(const std::string& name, const std::string& content) { mScratch.Write(name, content); }

    // The colour of the single pixel GetImage decodes, or 0 for no image.
    uint32_t Colour(const std::string& name)
    {
        // All four colours are opaque, so a 0 result can't be mistaken for a decoded pixel.
        std::unique_ptr<ImageLib::Image> image = ImageLib::GetImage(name);
        if (!image)
            return 0;
        // A single pixel confirms that one of the test's own files was read.
        EXPECT_EQ(image->PixelCount(), 1u);
        return image->mPixels[0];
    }

    ScratchFolder mScratch;
};

TEST_F(ImageLibTest, NameWithoutExtensionTriesTgaJpgPngGifInTurn)
{
    // Each folder holds one name in two formats, and the format earlier in the order TGA, JPG,
    // PNG, GIF must win. broken/tga shows that a file its reader refuses passes the turn to the
    // next format rather than ending the search.
    Write("only/png.png", PngFile());
    Write("only/png.gif", GifFile());
    Write("jpg/first.jpg", JpgFile());
    Write("jpg/first.png", PngFile());
    Write("tga/first.tga", TgaFile());
    Write("tga/first.jpg", JpgFile());
    Write("gif/last.gif", GifFile());
    Write("broken/tga.tga", "not a tga file");
    Write("broken/tga.png", PngFile());
    EXPECT_EQ(Colour("only/png"), kPngColour);
    EXPECT_EQ(Colour("jpg/first"), kJpgColour);
    EXPECT_EQ(Colour("tga/first"), kTgaColour);
    EXPECT_EQ(Colour("gif/last"), kGifColour);
    EXPECT_EQ(Colour("broken/tga"), kPngColour);
    EXPECT_EQ(Colour("missing/name"), 0u);
}

TEST_F(ImageLibTest, ExtensionSelectsExactlyOneReaderInAnyLetterCase)
{
    Write("icon.png", PngFile());
    Write("icon.tga", TgaFile());
    Write("photo.old.png", PngFile());
    Write("art.v2/button.gif", GifFile());
    // With an extension, only that reader is tried, so icon.gif finds nothing even though icon.png
    // exists. jpeg and bmp match no reader, letter case is ignored, and photo.old takes .old as
    // its extension, so photo.old.png is not tried.
    const std::map<std::string, uint32_t> expected = {
        {"icon.png", kPngColour}, {"icon.PNG", kPngColour}, {"icon.Tga", kTgaColour},
        {"icon.gif", 0},          {"icon.jpeg", 0},         {"icon.bmp", 0},
        {"photo.old", 0},         {"photo.old.png", kPngColour},
        // A dot in a folder name is no extension.
        {"art.v2/button", kGifColour}, {"art.v2\\button", kGifColour},
    };
    for (const auto& [name, colour] : expected)
        EXPECT_EQ(Colour(name), colour) << name;
}

TEST_F(ImageLibTest, EmptyAndDamagedFilesGiveNoImage)
{
    // An empty file in each format, so the name without an extension reaches and rejects all four.
    Write("empty.png", "");
    Write("empty.tga", "");
    Write("empty.gif", "");
    Write("empty.jpg", "");
    std::string damaged = PngFile();
    // Half a PNG: a damaged file with the right extension.
    damaged.resize(damaged.size() / 2);
    Write("half.png", damaged);
    EXPECT_EQ(Colour("empty"), 0u);
    EXPECT_EQ(Colour("half.png"), 0u);
    // The vector is filled beforehand, so the checks show that an empty file reads successfully
    // and leaves the vector empty.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_TRUE(ImageLib::ReadFileBytes("empty.png", bytes));
    EXPECT_TRUE(bytes.empty());
}

// A file its reader refuses is decoded once a run: neither the loader's
// retries nor a later load decode the same bytes again (a refusal may take
// seconds of work). A file whose bytes change is read anew.
TEST_F(ImageLibTest, ARefusedFileIsDecodedOnceARunWhileItHoldsTheSameBytes)
{
    // One sample wider than kMaxImageSide, so the JPEG reader refuses the file for its size.
    const std::vector<uint8_t> samples(ImageLib::kMaxImageSide + 1, 0x80);
    const std::vector<uint8_t> wide =
        TestSupport::EncodeJpeg(samples.data(), ImageLib::kMaxImageSide + 1, 1, 1, 50);
    Write("wide.jpg", std::string(wide.begin(), wide.end()));
    // While hold is in scope, log lines are collected into lines, so the counts below see only
    // these three loads.
    HeldLogLines lines;
    {
        const LogHold hold(lines);
        // The name without an extension resolves to the same file. Only the first load decodes and
        // logs the reason; the two later loads log a refusal without reading.
        for (const char* name : {"wide.jpg", "wide", "wide.jpg"}) {
            PixelArray pixels;
            int width = 0;
            int height = 0;
            bool refused = false;
            EXPECT_FALSE(LoadImagePixels(name, pixels, width, height, false, false, &refused)) << name;
            EXPECT_TRUE(refused) << name;
        }
    }
    // Counts the held lines that contain the text.
    const auto count = [&lines](const std::string& text) {
        int found = 0;
        for (const HeldLogLine& line : lines)
            found += line.mText.find(text) != std::string::npos;
        return found;
    };
    EXPECT_EQ(count("image 'wide.jpg' not decoded: JPEG image of 8193 x 1 exceeds the size limit"), 1);
    EXPECT_EQ(count("image 'wide.jpg' refused again, unread"), 2);

    // New bytes under the same name: the refusal no longer applies and the one-pixel JPEG loads.
    // refused starts true to show that the call clears it.
    Write("wide.jpg", JpgFile());
    PixelArray pixels;
    int width = 0;
    int height = 0;
    bool refused = true;
    EXPECT_TRUE(LoadImagePixels("wide.jpg", pixels, width, height, false, false, &refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(width, 1);
}

// A picture that an archive lists but cannot give (its bytes zeroed, so that
// they no longer give its checksum, or its local header zeroed) is damaged
// data: refused, as bytes its reader refuses are, so that its group stops. A
// picture that no mount holds is missing, as before. As an alpha companion,
// such an entry leaves its picture as it is.
TEST_F(ImageLibTest, AnArchiveEntryThatCannotBeReadIsRefusedAndAMissingOneIsNot)
{
    // Three entries are stored, then the saved archive is damaged: the TGA's bytes are zeroed in
    // place, and so is the signature of the GIF's local header.
    TestSupport::ZipWriter zip;
    const std::string zeroed = TgaFile();
    const std::string header = GifFile();
    zip.Add("good.png", PngFile());
    zip.Add("zeroed.tga", zeroed);
    zip.Add("header.gif", header);
    const std::string path = mScratch.PathOf("pictures.zip");
    ASSERT_TRUE(zip.Save(path));
    std::string archive = mScratch.Read("pictures.zip");
    // The ASSERT stops the test if the TGA bytes do not appear verbatim in the saved archive.
    const std::size_t data = archive.find(zeroed);
    ASSERT_NE(data, std::string::npos);
    archive.replace(data, zeroed.size(), zeroed.size(), '\0');
    // Searching back from the GIF's data finds the local header signature PK\3\4 just before it.
    const std::size_t local = archive.rfind("PK\x03\x04", archive.find(header));
    ASSERT_NE(local, std::string::npos);
    archive.replace(local, 4, 4, '\0');
    mScratch.Write("pictures.zip", archive);
    // The archive is mounted under the prefix pak after the rewrite, so the names below start with
    // pak/.
    ASSERT_TRUE(PakMount(path.c_str(), "pak", false));

    const struct {
        const char* name;
        bool loaded;
        bool refused;
    } cases[] = {
        {"pak/good.png", true, false},
        {"pak/zeroed.tga", false, true},
        {"pak/zeroed", false, true},
        {"pak/header.gif", false, true},
        {"pak/absent.png", false, false},
        {"absent.png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelArray pixels;
        int width = 0;
        int height = 0;
        // refused starts opposite to the expected value, so the check shows that the call wrote
        // it.
        bool refused = !c.refused;
        EXPECT_EQ(LoadImagePixels(c.name, pixels, width, height, false, false, &refused), c.loaded);
        EXPECT_EQ(refused, c.refused);
    }

    int width = 0;
    int height = 0;
    bool refused = true;
    // The good picture with the unreadable entry as its alpha companion: it loads with its own
    // colour and is not refused.
    const PixelArray pixels = LoadImageWithAlpha("pak/good.png", "pak/zeroed.tga", width, height, false, &refused);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels[0], kPngColour);
    EXPECT_FALSE(refused);
}

TEST_F(ImageLibTest, HitMaskIsReadThroughTheArchiveLayer)
{
    // A 2 x 1 mask: the left pixel black (a hit), the right one white.
    std::string bmp{'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
    // Zero-fills the header out to 54 bytes before the remaining bytes are appended.
    bmp.resize(54, 0);
    bmp += std::string{0, 0, 0, 0, char(0xFF), char(0xFF), char(0xFF), 0, 0x40, 0, 0, 0};
    Write("button_mask.bmp", bmp);
    std::vector<uint32_t> bits;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadMonochromeBmpMask("button_mask.bmp", bits, width, height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    // One 32-bit word with only bit 0 set: the left pixel hits and the right one does not.
    EXPECT_EQ(bits, std::vector<uint32_t>{1u});
    // There is no such file, so no mask.
    EXPECT_FALSE(LoadMonochromeBmpMask("other_mask.bmp", bits, width, height));
}

TEST(ImageTest, CreateGivesZeroedPixelsOnlyForSidesInTheLimit)
{
    const struct
    {
        int width, height;
        bool made;
    } cases[] = {{1, 1, true},  {ImageLib::kMaxImageSide, 2, true}, {0, 1, false},     {1, 0, false},
                 {-1, 5, false}, {ImageLib::kMaxImageSide + 1, 1, false}, {1, 1 << 30, false}};
    for (const auto& c : cases) {
        std::string message;
        std::unique_ptr<ImageLib::Image> image = ImageLib::Image::Create(c.width, c.height, message);
        ASSERT_EQ(image != nullptr, c.made) << c.width << " x " << c.height;
        if (!image) {
            // Each refusal's message contains "outside".
            EXPECT_NE(message.find("outside"), std::string::npos) << message;
            continue;
        }
        EXPECT_EQ(image->mWidth, c.width);
        EXPECT_EQ(image->mHeight, c.height);
        // A newly made image starts with every pixel 0.
        for (std::size_t i = 0; i < image->PixelCount(); ++i)
            ASSERT_EQ(image->mPixels[i], 0u);
    }
}

} // namespace
