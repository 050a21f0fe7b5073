// The bitmap font: a text descriptor lists the font's characters with their
// rectangles in one font image (a file "_<name>" beside the descriptor),
// their drawing offsets and advance widths, and the font's metrics. A string
// is drawn as one image batch, one quad per character.
//
// Descriptor: keyword lines ("Define CharList", "Define WidthList",
// "Define RectList", "Define OffsetList", "Define KerningPairs",
// "Define KerningValues", "CreateLayer               Main;"), each followed by
// its block; the lists are matched to the characters by position. Kerning
// blocks are skipped: the font has no kerning. Any other non-empty line fails
// the load.
//
// A character without glyph measures 0 and is drawn as the glyph of '_' (or
// of the lowest character that has one); the caller's text is never changed.
// Loading and drawing take no lock; measuring and drawing run on the main thread.
#pragma once

#include "Renderer/CharData.h"
#include "Renderer/Font.h"
#include "Renderer/RendererTypes.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Image;
class UTFReader;

class SimpleFont : public Font {
public:
    using GlyphMap = std::map<wchar_t, std::shared_ptr<CharData>>;
    // Fetches the font image by path (the resource manager's GetImage without alpha file).
    using ImageSource = std::function<std::shared_ptr<Image>(const std::string& path)>;

    SimpleFont();
    ~SimpleFont() override;

    bool Load(FontRes* resource, const std::string& descriptorPath) override;
    float GetAscent() override;
    float GetAscentPadding() override;
    float GetHeight() override;
    float GetLineSpacingOffset() override;
    float StringWidth(const std::wstring& text) override;
    float CharWidth(wchar_t character) override;
    float CharWidthKerned(wchar_t character, wchar_t previous) override;
    void DrawString(Graphics& graphics, float x, float y, const Matrix3& transform, const std::wstring& text,
                    const Color& color) override;
    bool HasChar(wchar_t character) override;

    float GetCharOffsetX(wchar_t character);
    float GetCharOffsetY(wchar_t character);

    void SetCorrectionScale(float x, float y);
    void SetUpperCase(bool on);
    void SetFiltering(bool on) { mFiltering = on; }
    void SetCorrectCharWidths(bool on) { mCorrectCharWidths = on; }
    void SetImageSource(ImageSource source) { mImageSource = std::move(source); }

    const std::string& GetImageName() const { return mImageName; }
    int GetPointSize() const { return mPointSize; }
    const std::shared_ptr<Image>& GetImage() const { return mImage; }
    const GlyphMap& GetGlyphs() const { return mGlyphs; }

    // Whether the application draws through its back render target; the
    // application installs the answer, none means no.
    static void SetBackRenderTargetQuery(std::function<bool()> query);
    // The installed answer; false without one.
    static bool DrawsThroughBackRenderTarget();

    // Parses a descriptor held in memory; false when it is malformed. For
    // the loader and the fuzz target.
    bool ParseDescriptorText(const void* data, std::size_t size);

private:
    bool ParseDescriptor();
    bool ParseLine(const std::wstring& line);
    bool ReadCharList();
    bool ReadWidthList();
    bool ReadIntGroup(int* values, int count);
    bool ReadGroupList(int count, const std::function<void(CharData&, const int*)>& store);
    bool ReadLayer();
    bool ReadLayerValue(const wchar_t* keyword, int& value);
    void ApplyGlyphList();
    wchar_t Fold(wchar_t character) const;
    // What a character draws as: its glyph, else the font's stand-in (which it
    // keeps from then on). ASCII characters are answered from a table.
    const CharData* GlyphForDrawing(wchar_t character);
    const CharData* LookUpGlyphForDrawing(wchar_t character);
    void ClearGlyphs();
    // One batch entry per drawable character with its source rectangle and
    // colour; `place` sets the position and size and advances the pen.
    template <class Entry, class Place>
    std::vector<Entry> BuildEntries(const std::wstring& text, const Color& color, Place&& place);
    // A string's pixel-aligned layout at pen (0, 0): its batch entries, and
    // each glyph's whole-pixel place from the pen.
    struct AlignedLayout {
        std::wstring text;
        std::vector<ImageBatchEntry> entries;
        std::vector<std::pair<long long, long long>> places;
    };
    // The layout of `text`, made when it is not among the ones kept.
    const AlignedLayout& AlignedLayoutFor(const std::wstring& text);
    void DrawStringPixelAligned(Graphics& graphics, float x, float y, const std::wstring& text, const Color& color);
    void SetDrawState(Graphics& graphics, const Color& color, bool linearFilter);

    std::string mDescriptorPath;
    std::string mImageName;
    GlyphMap mGlyphs;
    // GlyphForDrawing's answers for the ASCII characters asked so far; the
    // glyphs stay in mGlyphs, which changes only when the font is read again.
    std::array<const CharData*, 128> mAsciiGlyphs{};
    std::vector<std::shared_ptr<CharData>> mGlyphList;
    // The pixel-aligned layouts of the strings drawn lately (the same labels
    // are drawn frame after frame), replaced in turn; they hold for the glyphs,
    // case folding and image size they were made with and are dropped when
    // any of those changes.
    std::vector<AlignedLayout> mAlignedLayouts;
    std::size_t mNextLayoutSlot = 0;
    int mLayoutImageWidth = 0;
    int mLayoutImageHeight = 0;
    // The entries handed to the batch, reused from string to string.
    std::vector<ImageBatchEntry> mAlignedEntries;
    int mPointSize = 0;
    std::shared_ptr<Image> mImage;
    std::unique_ptr<UTFReader> mReader;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    bool mUpperCase = false;
    bool mFiltering = false;
    bool mCorrectCharWidths = false;
    ImageSource mImageSource;
};

} // namespace Vela
