// font_baker: renders the pack's bitmap fonts (PackAssets.h) with FreeType.
//
//   font_baker <output folder>
//
// Each font becomes a descriptor "<name>.txt" in the text form the game's
// bitmap font reads (character list, advance widths, glyph rectangles in the
// image, drawing offsets, one layer with its metrics) and its image
// "_<name>.png": the coverage as grey on black. The font layer loads its
// image as its own alpha file (the first channel becomes the alpha), so the
// grey must carry the coverage; a text colour tints it. Glyphs are packed in rows with a one-pixel gap, so filtered
// drawing never bleeds a neighbour in.
#include "tools/PackAssets.h"
#include "tools/ToolOutput.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kTool[] = "font_baker";
// The image is always this wide, and its height grows by one row of glyphs at a time (RenderGlyphs
// sets it).
const int kImageWidth = 512;
const int kGap = 1;

// Printable ASCII and the accented letters and marks our English texts may use.
std::vector<char32_t> CharacterSet()
{
    // The order of this list is the order of every list in the descriptor, so a glyph's index ties
    // its character, width, rectangle and offset together; it holds 95 printable ASCII characters
    // plus 12 more.
    std::vector<char32_t> characters;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        characters.push_back(c);
    for (const char32_t c : {U'\u00A9', U'\u00E9', U'\u00E8', U'\u00E0', U'\u00FC', U'\u00F6', U'\u00E4', U'\u00E7',
                             U'\u2019', U'\u2026', U'\u2013', U'\u00B7'})
        characters.push_back(c);
    return characters;
}

// Encodes one code point as UTF-8 in one, two or three bytes, enough for this character set, which
// stays below U+0800 except U+2019, U+2026 and U+2013. For example, U+00E9 gives 0xC3 0xA9, and
// U+2019 gives 0xE2 0x80 0x99.
std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// One glyph's place in the image (mX, mY, mW, mH), where it is drawn relative to the pen
// (mOffsetX, and mOffsetY measured down from the line's top), and its coverage bytes, mW by mH,
// stored row by row.
struct Glyph {
    char32_t mChar;
    int mAdvance;
    int mX, mY, mW, mH;
    int mOffsetX, mOffsetY;
    std::vector<std::uint8_t> mCoverage;
};

struct BakedFont {
    std::vector<Glyph> mGlyphs;
    int mAscent = 0;
    int mLineHeight = 0;
    int mImageHeight = 0;
};

// FreeType's size metrics are 26.6 fixed point, so a shift by 6 gives whole pixels. The first
// character FreeType cannot load stops the whole font and names that character in the error.
bool RenderGlyphs(FT_Face face, BakedFont& font, std::string& error)
{
    font.mAscent = static_cast<int>(face->size->metrics.ascender >> 6);
    font.mLineHeight = static_cast<int>(face->size->metrics.height >> 6);
    int penX = kGap;
    int penY = kGap;
    int rowHeight = 0;
    for (const char32_t c : CharacterSet()) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            error = "no glyph for U+" + std::to_string(static_cast<unsigned>(c));
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        // mOffsetY counts from the ascent line down to the bitmap's top: with ascent 12 and
        // bitmap_top 9, the glyph is drawn 3 pixels below the line's top.
        Glyph glyph{c, static_cast<int>(slot->advance.x >> 6), 0, 0, static_cast<int>(slot->bitmap.width),
                    static_cast<int>(slot->bitmap.rows), slot->bitmap_left, font.mAscent - slot->bitmap_top, {}};
        // A new row starts when the glyph plus its trailing gap would pass the right edge. The row
        // then drops by the tallest glyph so far plus the gap. For example, at penX 500 a glyph 12
        // wide would need 513 > 512, so it moves to the next row.
        if (penX + glyph.mW + kGap > kImageWidth) {
            penX = kGap;
            penY += rowHeight + kGap;
            rowHeight = 0;
        }
        glyph.mX = penX;
        glyph.mY = penY;
        for (int row = 0; row < glyph.mH; ++row) {
            // The bitmap's pitch can be wider than its width, so each row is copied on its own, mW
            // bytes from the row's start.
            const std::uint8_t* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
            glyph.mCoverage.insert(glyph.mCoverage.end(), line, line + glyph.mW);
        }
        penX += glyph.mW + kGap;
        rowHeight = std::max(rowHeight, glyph.mH);
        font.mGlyphs.push_back(std::move(glyph));
    }
    // The image ends one gap below the tallest glyph of the last row.
    font.mImageHeight = penY + rowHeight + kGap;
    return true;
}

bool WriteImage(const BakedFont& font, const std::filesystem::path& path)
{
    // Every pixel starts at zero, so the gaps and any unused space stay black with zero alpha.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kImageWidth * font.mImageHeight * 4), 0);
    for (const Glyph& glyph : font.mGlyphs) {
        for (int y = 0; y < glyph.mH; ++y) {
            for (int x = 0; x < glyph.mW; ++x) {
                std::uint8_t* pixel = &pixels[static_cast<std::size_t>(((glyph.mY + y) * kImageWidth + glyph.mX + x) * 4)];
                const std::uint8_t coverage = glyph.mCoverage[static_cast<std::size_t>(y * glyph.mW + x)];
                // All four channels carry the coverage, so the grey in the first channel is what
                // the font layer takes as alpha.
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = coverage;
            }
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kImageWidth;
    image.height = static_cast<png_uint_32>(font.mImageHeight);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng work out the rows as tightly packed RGBA; it returns nonzero
    // on success.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Joins one text per glyph, in glyph order, as "(a,b,c)".
template <class Item>
std::string List(const std::vector<Glyph>& glyphs, Item&& item)
{
    std::string text = "(";
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        text += (i ? "," : "") + item(glyphs[i]);
    return text + ")";
}

std::string Descriptor(const BakedFont& font, const std::string& imageName, int pixelSize)
{
    const auto number = [](int v) { return std::to_string(v); };
    std::ostringstream out;
    out << "Define CharList\n" << List(font.mGlyphs, [](const Glyph& g) { return "'" + Utf8(g.mChar) + "'"; });
    out << "\n\nDefine WidthList\n" << List(font.mGlyphs, [&](const Glyph& g) { return number(g.mAdvance); });
    out << "\n\nDefine RectList\n" << List(font.mGlyphs, [&](const Glyph& g) {
        return "(" + number(g.mX) + "," + number(g.mY) + "," + number(g.mW) + "," + number(g.mH) + ")";
    });
    out << "\n\nDefine OffsetList\n" << List(font.mGlyphs, [&](const Glyph& g) {
        return "(" + number(g.mOffsetX) + "," + number(g.mOffsetY) + ")";
    });
    out << "\n\nCreateLayer               Main;\n";
    out << "LayerSetImage Main '" << imageName << "';\n";
    out << "LayerSetAscent Main " << font.mAscent << ";\n";
    out << "LayerSetAscentPadding Main 0;\n";
    // The extra spacing is the face's line height beyond the pixel size, never negative: a height
    // of 19 at size 16 gives 3.
    out << "LineSpacingOffset Main " << std::max(0, font.mLineHeight - pixelSize) << ";\n";
    out << "LayerSetPointSize Main " << pixelSize << ";\n";
    return out.str();
}

int Bake(FT_Library library, const PackAssets::FontAsset& asset, const std::filesystem::path& root)
{
    const std::string facePath = std::string(PackAssets::kFontFolder) + asset.mFace;
    FT_Face face = nullptr;
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0)
        return PackTools::Fail(kTool, "cannot open " + facePath + " (package fonts-dejavu-core)");
    BakedFont font;
    std::string error;
    // Because of the &&, RenderGlyphs runs only when the size was set. An empty error therefore
    // means FT_Set_Pixel_Sizes failed.
    const bool rendered = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(asset.mPixelSize)) == 0 &&
                          RenderGlyphs(face, font, error);
    // The face is released before any output is written, whether rendering succeeded or not.
    FT_Done_Face(face);
    if (!rendered)
        return PackTools::Fail(kTool, facePath + ": " + (error.empty() ? "cannot set the size" : error));
    const std::filesystem::path descriptor = PackTools::PrepareOutput(root, asset.mDescriptor);
    // The descriptor names the image "<stem>.png", while the file written beside it carries a
    // leading underscore.
    const std::string imageName = descriptor.stem().string() + ".png";
    if (!WriteImage(font, descriptor.parent_path() / ("_" + imageName)))
        return PackTools::Fail(kTool, "cannot write the image of " + descriptor.string());
    // Binary mode keeps the "\n" line ends as written on every platform.
    std::ofstream out(descriptor, std::ios::binary);
    out << Descriptor(font, imageName, asset.mPixelSize);
    if (!out.flush())
        return PackTools::Fail(kTool, "cannot write " + descriptor.string());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return PackTools::Fail(kTool, "usage: font_baker <output folder>");
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return PackTools::Fail(kTool, "FreeType did not start");
    int status = 0;
    // Fonts are baked in the order PackAssets lists them. The first failure stops the run, and its
    // status becomes the exit code.
    for (const PackAssets::FontAsset& asset : PackAssets::kFonts) {
        status = Bake(library, asset, argv[1]);
        if (status != 0)
            break;
    }
    FT_Done_FreeType(library);
    return status;
}
