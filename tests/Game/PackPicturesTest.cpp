// Every picture the resource manifests name, as the built pack holds it: it is
// there, it decodes, it is not blank, and it has the size tools/PackAssets.h
// gives it, the size the layouts are made for. Objects a player must
// recognise (items, counters, patients' moods, the level map's stages, the
// clinic's furniture, the upgrades' signs) are vector drawings from data/art,
// rendered by the build, and every drawing there is one of the pack's pictures.
// On every ward, an item shows the same picture on its counter, in the cart
// and in a patient's request bubble, and no two counters show the same one.
#include "Base/Files/Pak.h"
#include "Base/Xml/UTFReader.h"
#include "Base/Xml/XMLElement.h"
#include "Base/Xml/XMLParser.h"
#include "tools/ClinicArt.h"
#include "tools/PackAssets.h"
#include "tools/UpgradeArt.h"
#include "tools/WardLayoutReader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Vela;

namespace {

// The pack folder and the source tree come from build-time macros. The art folder is data/art
// under the source tree.
const std::string kPicturePack = CORVELLE_PACK_DIR;
const std::filesystem::path kArtFolder = std::filesystem::path(CORVELLE_SOURCE_DIR) / "data" / "art";

// What a player must recognise: these pictures are drawn as vector art.
const char* const kObjectPictures[] = {
    "images/ward/items/",          "images/ward/source.png",       "images/ward/flowers.png",
    "images/ward/patient_stand_",  "images/ward/patient_lying_",   "images/buttons/stage_",
    "images/buttons/level_",       "images/clinic/sofa_",          "images/clinic/plant_",
    "images/clinic/aquarium_",     "images/clinic/painting_",      "images/clinic/clock_",
    "images/upgrades/shoes.png",   "images/upgrades/paramedic.png", "images/upgrades/doctor.png",
    "images/upgrades/posters.png", "images/upgrades/chairs.png",   "images/upgrades/surgery.png",
    "images/upgrades/lift.png",    "images/ward/bed.png",          "images/ward/cart.png",
    "images/ward/wheelchair.png",  "images/ward/pet_",             "images/ward/water_splash.png",
    "images/cutscene/",
};

// rfind(prefix, 0) == 0 is true only when the path starts with the prefix. Entries ending in "_"
// or "/" cover a family of pictures, while full ".png" entries cover a single file.
bool IsObject(const std::string& path)
{
    return std::any_of(std::begin(kObjectPictures), std::end(kObjectPictures),
                       [&path](const char* prefix) { return path.rfind(prefix, 0) == 0; });
}

// Merges the three size tables by path. emplace keeps the first entry on a duplicate path, so
// PackAssets::kImages wins over ClinicArt and ClinicArt wins over UpgradeArt.
std::map<std::string, PackAssets::ImageAsset> PictureTable()
{
    std::map<std::string, PackAssets::ImageAsset> table;
    for (const PackAssets::ImageAsset& image : PackAssets::kImages)
        table.emplace(image.mPath, image);
    for (const PackAssets::ImageAsset& image : ClinicArt::kClinicImages)
        table.emplace(image.mPath, image);
    for (const PackAssets::ImageAsset& image : UpgradeArt::kUpgradeImages)
        table.emplace(image.mPath, image);
    return table;
}

std::filesystem::path DrawingOf(const std::string& path)
{
    // For example, "images/ward/bed.png" maps to data/art/images/ward/bed.svg.
    return kArtFolder / std::filesystem::path(path).replace_extension(".svg");
}

// The picture paths a manifest names: each <Image> path after the folder of
// the <SetDefaults> before it.
std::vector<std::string> ManifestPictures(const std::string& manifest)
{
    XMLParser parser;
    // The manifest is read from the mounted pack. EXPECT is used instead of ASSERT because this
    // function returns a value, and a failed open yields an empty list.
    EXPECT_TRUE(parser.OpenFile(manifest, UTFReader::EncodingSingleByte, true, kPakMaxManifest)) << manifest;
    std::vector<std::string> pictures;
    std::string folder;
    XMLElement element;
    while (parser.NextElement(element)) {
        // Only start tags carry attributes, so end tags are skipped.
        if (element.mKind != XMLElement::KindStart)
            continue;
        std::string path;
        // A SetDefaults path stays the folder for every following Image until the next
        // SetDefaults. An Image before any SetDefaults gets an empty folder.
        if (element.NameIs("SetDefaults") && element.GetAttribute("path", path))
            folder = path;
        if (element.NameIs("Image") && element.GetAttribute("path", path))
            pictures.push_back(folder + path);
    }
    EXPECT_FALSE(parser.HasFailed()) << manifest;
    return pictures;
}

// mRead stays false when the picture is missing, short or not a PNG. The sizes and the visible
// count are only set once decoding succeeds.
struct Decoded {
    bool mRead = false;
    int mWidth = 0;
    int mHeight = 0;
    int mVisiblePixels = 0;
};

Decoded DecodeFromPack(const std::string& path)
{
    Decoded decoded;
    PakFile* file = PakOpen(path.c_str());
    if (!file)
        return decoded;
    // A negative length is clamped to zero, which leaves the buffer empty, so the picture is
    // reported as unread.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(PakLength(file), 0)));
    // A short read counts as unreadable, and the file is closed before decoding because the bytes
    // are already in memory.
    const bool whole = PakRead(bytes.data(), 1, bytes.size(), file) == static_cast<std::int64_t>(bytes.size());
    PakClose(file);
    png_image image{};
    // libpng's simplified API requires a zeroed png_image with the version set before reading.
    image.version = PNG_IMAGE_VERSION;
    if (!whole || bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return decoded;
    // Asking for RGBA makes every pixel 4 bytes with alpha at offset 3, whatever format the file
    // is stored in.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. No background colour or colormap is given.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return decoded;
    decoded.mRead = true;
    decoded.mWidth = static_cast<int>(image.width);
    decoded.mHeight = static_cast<int>(image.height);
    // A pixel counts as visible when its alpha is above zero.
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        decoded.mVisiblePixels += pixels[alpha] > 0 ? 1 : 0;
    return decoded;
}

// The pictures a generated level file puts in its clips, by the clip path
// ("Sources.Chart.Icon", "Items.Chart.Request.Icon").
std::map<std::string, std::string> LevelPictures(const std::string& level)
{
    XMLParser parser;
    // The level file is read from the mounted pack. The stack of open holder elements gives each
    // Image its dotted clip path.
    EXPECT_TRUE(parser.OpenFile(level, UTFReader::EncodingSingleByte, true, kPakMaxScene)) << level;
    std::map<std::string, std::string> pictures;
    std::vector<std::string> clips;
    // Joins the open holders and the last name with dots. For example, the holders {"_root",
    // "Sources", "Chart"} and "Icon" give "_root.Sources.Chart.Icon".
    const auto joined = [&clips](const std::string& last) {
        std::string path;
        for (const std::string& clip : clips)
            path += clip + ".";
        return path + last;
    };
    XMLElement element;
    while (parser.NextElement(element)) {
        std::string name;
        // A missing name attribute leaves the name empty.
        element.GetAttribute("name", name);
        const bool holder = element.NameIs("clip") || element.NameIs("library") || element.NameIs("root");
        // A clip pushes its own name, root pushes "_root" and library pushes "library", so library
        // clips are keyed under "library.".
        if (holder && element.mKind == XMLElement::KindStart)
            clips.push_back(element.NameIs("clip") ? name : element.NameIs("root") ? "_root" : "library");
        // The empty check keeps an unmatched end tag from popping an empty stack.
        if (holder && element.mKind == XMLElement::KindEnd && !clips.empty())
            clips.pop_back();
        std::string picture;
        // The Image's own name is the last part of the key, and its attribute is "Path" with a
        // capital P. A later Image with the same key overwrites the earlier one.
        if (element.NameIs("Image") && element.mKind == XMLElement::KindStart && element.GetAttribute("Path", picture))
            pictures[joined(name)] = picture;
    }
    EXPECT_FALSE(parser.HasFailed()) << level;
    return pictures;
}

class PackPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The pack is mounted once for the whole suite at "/". The result is kept so that every
        // test reports a failed mount in SetUp instead of failing here.
        sMounted = PakInit(nullptr) && PakMount((kPicturePack + "/Game.pak").c_str(), "/", false);
    }
    static void TearDownTestSuite() { PakDeinit(); }

    void SetUp() override { ASSERT_TRUE(sMounted) << "the pack is built into " << kPicturePack; }

    static std::vector<std::string> NamedPictures()
    {
        std::vector<std::string> named;
        // Pictures from both manifests are listed together in order, and duplicates are kept.
        for (const char* manifest :
             {"properties/ResourceManifest.xml", "properties/ResourceManifest_platform_images.xml"})
            for (const std::string& picture : ManifestPictures(manifest))
                named.push_back(picture);
        return named;
    }

    static bool sMounted;
};

bool PackPicturesTest::sMounted = false;

} // namespace

TEST_F(PackPicturesTest, EveryNamedPictureIsThereNotBlankAndOfItsLayoutSize)
{
    const std::map<std::string, PackAssets::ImageAsset> table = PictureTable();
    const std::vector<std::string> named = NamedPictures();
    // This guards against a failed or empty parse that would let the loop pass without checking
    // anything.
    ASSERT_GT(named.size(), 100u);
    for (const std::string& path : named) {
        const auto entry = table.find(path);
        // ASSERT is needed because the entry is dereferenced below.
        ASSERT_NE(entry, table.end()) << path << ": no size in tools/PackAssets.h";
        const Decoded decoded = DecodeFromPack(path);
        ASSERT_TRUE(decoded.mRead) << path << ": missing or not a PNG";
        EXPECT_EQ(decoded.mWidth, entry->second.mWidth) << path;
        EXPECT_EQ(decoded.mHeight, entry->second.mHeight) << path;
        // More than 5% of the pixels must be visible. For a 200×100 picture, that means more than
        // 1000 pixels with non-zero alpha.
        EXPECT_GT(decoded.mVisiblePixels, decoded.mWidth * decoded.mHeight / 20) << path << ": next to nothing drawn";
    }
}

TEST_F(PackPicturesTest, ObjectsAreDrawnAsVectorArtAndEveryDrawingIsAPackPicture)
{
    const std::map<std::string, PackAssets::ImageAsset> table = PictureTable();
    const std::vector<std::string> named = NamedPictures();
    int objects = 0;
    for (const std::string& path : named) {
        if (!IsObject(path))
            continue;
        ++objects;
        // table.at throws std::out_of_range for a path with no entry, which fails the test.
        EXPECT_EQ(table.at(path).mShape, PackAssets::Shape::Vector) << path << " is painted, not drawn";
        EXPECT_TRUE(std::filesystem::is_regular_file(DrawingOf(path))) << DrawingOf(path);
    }
    // At least 50 named pictures must match an object prefix, so a change to the prefixes cannot
    // quietly empty this check.
    EXPECT_GE(objects, 50);
    // A drawing is rendered into the pack under its own path: one that no
    // entry names would add an unnamed picture or stand over a painted one.
    for (const auto& file : std::filesystem::recursive_directory_iterator(kArtFolder)) {
        if (!file.is_regular_file())
            continue;
        // For example, data/art/images/ward/bed.svg becomes "images/ward/bed.png". generic_string
        // uses forward slashes, so it matches the table keys on every platform.
        const std::string path =
            std::filesystem::relative(file.path(), kArtFolder).replace_extension(".png").generic_string();
        const auto entry = table.find(path);
        ASSERT_NE(entry, table.end()) << file.path() << " is no picture of tools/PackAssets.h";
        EXPECT_EQ(entry->second.mShape, PackAssets::Shape::Vector) << path << " is painted as well";
        EXPECT_NE(std::find(named.begin(), named.end(), path), named.end()) << path << " is named by no manifest";
    }
}

TEST_F(PackPicturesTest, EachItemShowsOnePictureOnItsCounterInTheCartAndInRequestBubbles)
{
    const std::filesystem::path wards = std::filesystem::path(CORVELLE_SOURCE_DIR) / "data" / "levels";
    for (const char* ward : {"Level_00", "Level_01", "Level_02", "Level_03", "Level_04"}) {
        Ward::Layout layout;
        std::string error;
        // The ward layout comes from the .ward source file in the tree, while the pictures come
        // from the generated level file inside the pack.
        ASSERT_TRUE(Ward::LayoutReader().Read((wards / (std::string(ward) + ".ward")).string(), layout, error)) << error;
        const std::map<std::string, std::string> pictures =
            LevelPictures("properties/level/" + std::string(ward) + ".xml");
        std::set<std::string> counters;
        for (const Ward::Source& source : layout.mSources) {
            const std::string counter = source.mSpot.substr(0, source.mSpot.size() - 3); // "ChartDef": "Chart"
            const auto shown = pictures.find("_root.Sources." + counter + ".Icon");
            ASSERT_NE(shown, pictures.end()) << ward << " " << counter;
            // Every counter icon must be one of the IMAGE_H_ITEM_ pictures.
            EXPECT_EQ(shown->second.rfind("IMAGE_H_ITEM_", 0), 0u) << ward << " " << counter << ": " << shown->second;
            // set::insert returns false for a picture already shown, which marks two counters
            // sharing one.
            EXPECT_TRUE(counters.insert(shown->second).second) << ward << ": two counters show " << shown->second;
            // The laundry hands out nothing, but a cured patient's bag shows its picture.
            const std::string item = source.mItem.empty() && counter == "Laundry" ? "Laundry" : source.mItem;
            // A source with no item, other than the laundry case above, is checked only for its
            // counter icon.
            if (item.empty())
                continue;
            // The cart look ("Item") and the request bubble ("Request") must both show exactly the
            // counter's picture.
            for (const char* look : {"Item", "Request"}) {
                const std::string clip = "library.Items." + item + "." + look + ".Icon";
                const auto carried = pictures.find(clip);
                ASSERT_NE(carried, pictures.end()) << ward << " " << clip;
                EXPECT_EQ(carried->second, shown->second) << ward << " " << clip;
            }
        }
        // Each ward must have at least four counters with distinct pictures.
        EXPECT_GE(counters.size(), 4u) << ward;
    }
}
