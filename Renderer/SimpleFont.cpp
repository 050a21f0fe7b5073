/*
 * Loads a bitmap font from a line-based text descriptor and draws strings as batches of image
 * quads. Parsing gathers glyphs in mGlyphList in character-list order; later lists fill fields by
 * index; ApplyGlyphList then moves them into mGlyphs keyed by character. Drawing either places
 * scaled quads with matrices along a pen, or, for pure translations on a window or back render
 * target, at whole device pixels. The pixel-aligned path reuses up to 64 cached layouts per font,
 * dropped whenever the ascent, case folding or image size changes. Public metric getters multiply
 * by the correction scales.
 */
#include "Renderer/SimpleFont.h"

#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"
#include "Base/Xml/UTFReader.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"

#include <cwctype>
#include <mutex>

namespace Vela {

namespace {

std::function<bool()>& BackRenderTargetQuery()
{
    // Shared by every font; while unset, DrawsThroughBackRenderTarget answers false.
    static std::function<bool()> query;
    return query;
}

// Glyph sizes and metrics beyond this are damage; sums of them stay in range.
const int kMaxMetric = 1 << 20;

// Rejects empty, unparsable or out-of-range text and then leaves value untouched. For example "12"
// gives 12, while "2000000" exceeds 1048576 and fails.
bool ParseWideInt(const std::wstring& text, int& value)
{
    int parsed = 0;
    if (text.empty() || !StringToInt(WideToUtf8(text), parsed) || parsed > kMaxMetric || parsed < -kMaxMetric)
        return false;
    value = parsed;
    return true;
}

// Either character ends a line, so a CR LF pair leaves an empty line between, which
// ParseDescriptor skips.
const wchar_t kLineBreaks[] = L"\n\r";

// How many pixel-aligned layouts a font keeps: more than the strings one
// screen draws in a font.
const std::size_t kAlignedLayoutsKept = 64;

} // namespace

SimpleFont::SimpleFont() = default;
SimpleFont::~SimpleFont() = default;

void SimpleFont::SetBackRenderTargetQuery(std::function<bool()> query) { BackRenderTargetQuery() = std::move(query); }

bool SimpleFont::DrawsThroughBackRenderTarget()
{
    const std::function<bool()>& query = BackRenderTargetQuery();
    return query && query();
}

void SimpleFont::SetUpperCase(bool on)
{
    // Cached layouts hold glyphs chosen after folding, so they are stale once folding changes.
    if (on != mUpperCase)
        mAlignedLayouts.clear();
    mUpperCase = on;
}

// Aligned layouts stay valid: they use unscaled glyph metrics.
void SimpleFont::SetCorrectionScale(float x, float y)
{
    mScaleX = x;
    mScaleY = y;
}

// For example an ascent of 12 with mScaleY 1.5 answers 18.
float SimpleFont::GetAscent() { return static_cast<float>(mAscent) * mScaleY; }
float SimpleFont::GetAscentPadding() { return static_cast<float>(mAscentPadding) * mScaleY; }
float SimpleFont::GetHeight() { return static_cast<float>(mHeight) * mScaleY; }
float SimpleFont::GetLineSpacingOffset() { return static_cast<float>(mLineSpacingOffset) * mScaleY; }

wchar_t SimpleFont::Fold(wchar_t character) const
{
    return mUpperCase ? static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character))) : character;
}

float SimpleFont::CharWidthKerned(wchar_t character, wchar_t)
{
    // operator[] inserts an empty entry for an unknown character; such an entry measures 0.
    const std::shared_ptr<CharData>& glyph = mGlyphs[Fold(character)];
    return glyph ? static_cast<float>(glyph->mWidth) * mScaleX : 0.0f;
}

float SimpleFont::CharWidth(wchar_t character) { return CharWidthKerned(character, 0); }

// Sums folded glyph widths; with widths 5 and 7 and mScaleX 1 the result is 12. The previous
// character is passed but CharWidthKerned ignores it.
float SimpleFont::StringWidth(const std::wstring& text)
{
    float width = 0.0f;
    wchar_t previous = 0;
    for (const wchar_t character : text) {
        const wchar_t folded = Fold(character);
        width += CharWidthKerned(folded, previous);
        previous = folded;
    }
    return width;
}

// Counts keys without folding, including keys inserted empty by lookups or aliased by
// LookUpGlyphForDrawing.
bool SimpleFont::HasChar(wchar_t character) { return mGlyphs.count(character) != 0; }

float SimpleFont::GetCharOffsetX(wchar_t character)
{
    const std::shared_ptr<CharData>& glyph = mGlyphs[character];
    return glyph ? static_cast<float>(glyph->mOffsetX) * mScaleX : 0.0f;
}

float SimpleFont::GetCharOffsetY(wchar_t character)
{
    const std::shared_ptr<CharData>& glyph = mGlyphs[character];
    return glyph ? static_cast<float>(glyph->mOffsetY) * mScaleY : 0.0f;
}

// ---------------------------------------------------------------- loading

bool SimpleFont::Load(FontRes*, const std::string& descriptorPath)
{
    // Metrics are zeroed first so every failure below leaves them at 0.
    mAscent = mAscentPadding = mLineSpacingOffset = mPointSize = mHeight = 0;
    // The layouts kept were placed with the ascent just cleared.
    mAlignedLayouts.clear();
    std::vector<uint8_t> bytes;
    const PakLoadResult loaded = PakLoadFile(descriptorPath, kPakMaxFontDescriptor, bytes);
    if (loaded == PakLoadResult::Missing)
        LOG_WARNING("font descriptor %s not found", descriptorPath.c_str());
    // A missing file warns above; other failed results return false without a message.
    if (loaded != PakLoadResult::Loaded)
        return false;
    mDescriptorPath = descriptorPath;
    // The reader exists only while parsing; every Read helper works through mReader and it is
    // released right after.
    mReader = std::make_unique<UTFReader>();
    const bool attached = mReader->AttachBuffer(std::move(bytes), UTFReader::EncodingUtf8);
    // Old glyphs go even when attaching fails, so a failed load leaves an empty font.
    ClearGlyphs();
    mGlyphList.clear();
    mImageName.clear();
    const bool parsed = attached && ParseDescriptor();
    mReader.reset();
    if (!parsed) {
        LOG_WARNING("font descriptor %s is malformed", descriptorPath.c_str());
        mGlyphList.clear();
        return false;
    }
    ApplyGlyphList();
    // Dropped before the new image loads, so a failure leaves no image and DrawString then draws
    // nothing.
    mImage.reset();
    if (mImageName.empty()) {
        LOG_WARNING("font descriptor %s names no image", descriptorPath.c_str());
        return false;
    }
    // The image file name gets a leading underscore and is resolved in the descriptor's directory.
    const std::string imagePath = CombinePath("_" + mImageName, GetFileDir(descriptorPath));
    // Without an image source no image is made and the load fails below.
    if (mImageSource)
        mImage = mImageSource(imagePath);
    if (!mImage || !mImage->IsTextureValid()) {
        LOG_WARNING("font image %s of %s not loaded", imagePath.c_str(), descriptorPath.c_str());
        return false;
    }
    return true;
}

// Same parse as Load, from memory, without loading an image; mImage keeps whatever it held.
bool SimpleFont::ParseDescriptorText(const void* data, std::size_t size)
{
    mAscent = mAscentPadding = mLineSpacingOffset = mPointSize = mHeight = 0;
    // The layouts kept were placed with the ascent just cleared.
    mAlignedLayouts.clear();
    mReader = std::make_unique<UTFReader>();
    ClearGlyphs();
    mGlyphList.clear();
    mImageName.clear();
    const bool parsed = mReader->AttachMemory(data, size, UTFReader::EncodingUtf8) && ParseDescriptor();
    mReader.reset();
    if (parsed)
        ApplyGlyphList();
    mGlyphList.clear();
    return parsed;
}

// The width correction applies only to glyphs with mOffsetX at most 10: rect width 8, offset 1 and
// width 9 give 9 < 10, so the width becomes 10. emplace keeps the first glyph of a duplicated
// character. mHeight ends as the largest mOffsetY plus mRectH.
void SimpleFont::ApplyGlyphList()
{
    mHeight = 0;
    for (const std::shared_ptr<CharData>& glyph : mGlyphList) {
        if (mCorrectCharWidths && glyph->mWidth < glyph->mRectW + glyph->mOffsetX + 1 && glyph->mOffsetX <= 10)
            glyph->mWidth = glyph->mRectW + glyph->mOffsetX + 1;
        mGlyphs.emplace(glyph->mChar, glyph);
        mHeight = std::max(mHeight, glyph->mOffsetY + glyph->mRectH);
    }
    mGlyphList.clear();
}

// Ends successfully at end of input even if no layer line appeared; any unrecognised non-empty
// line fails the whole parse.
bool SimpleFont::ParseDescriptor()
{
    std::wstring line;
    wchar_t end = 0;
    while (true) {
        line.clear();
        // Text after the last line break is not a line; bytes that do not
        // decode end the descriptor as well.
        if (!mReader->ReadUntilAnyOf(line, kLineBreaks, end))
            return true;
        if (!line.empty() && !ParseLine(line))
            return false;
    }
}

bool SimpleFont::ParseLine(const std::wstring& line)
{
    // Headers must match exactly, inner spaces included; each helper then reads its body from the
    // text that follows.
    if (line == L"Define CharList")
        return ReadCharList();
    if (line == L"Define WidthList")
        return ReadWidthList();
    if (line == L"Define RectList")
        return ReadGroupList(4, [](CharData& glyph, const int* v) {
            glyph.mRectX = v[0];
            glyph.mRectY = v[1];
            glyph.mRectW = v[2];
            glyph.mRectH = v[3];
        });
    if (line == L"Define OffsetList")
        return ReadGroupList(2, [](CharData& glyph, const int* v) {
            glyph.mOffsetX = v[0];
            glyph.mOffsetY = v[1];
        });
    if (line == L"Define KerningPairs")
        return mReader->SkipPastWord(L";\n");
    if (line == L"CreateLayer               Main;")
        return ReadLayer();
    if (line == L"Define KerningValues")
        return mReader->SkipPastChar(L';');
    return false;
}

// Each quote mark opens one character, read directly after it, so a quote or parenthesis can
// itself be listed. The closing mark may be any of the three marks, and a ')' there fails. ('A'
// 'B') gives A then B.
bool SimpleFont::ReadCharList()
{
    if (!mReader->SkipPastChar(L'('))
        return false;
    const std::wstring marks = L"'\")";
    wchar_t mark = 0;
    while (true) {
        if (!mReader->SkipPastAnyOf(marks, mark) || mark == L')') {
            mReader->SkipPastChar(L'\n');
            return true;
        }
        wchar_t character = 0;
        bool invalid = false;
        if (!mReader->ReadChar(character, invalid))
            return false;
        mGlyphList.push_back(std::make_shared<CharData>(character));
        if (!mReader->SkipPastAnyOf(marks, mark) || mark == L')')
            return false;
    }
}

// Comma-separated widths up to ')', matched to the character list by position. An empty entry such
// as "(1,,2)" fails in ParseWideInt.
bool SimpleFont::ReadWidthList()
{
    if (!mReader->SkipPastChar(L'('))
        return false;
    std::wstring text;
    wchar_t end = 0;
    for (std::size_t index = 0;; ++index) {
        text.clear();
        int value = 0;
        if (!mReader->ReadUntilAnyOf(text, L",)", end) || !ParseWideInt(text, value))
            return false;
        // Widths beyond the character list have no glyph to go to.
        if (index < mGlyphList.size())
            mGlyphList[index]->mWidth = value;
        if (end == L')') {
            mReader->SkipPastChar(L'\n');
            return true;
        }
    }
}

// Reads at most count values and stops early at ')'. After the count-th value the reader sits just
// past whatever separator followed it.
bool SimpleFont::ReadIntGroup(int* values, int count)
{
    if (!mReader->SkipPastChar(L'('))
        return false;
    std::wstring text;
    wchar_t end = 0;
    for (int slot = 0; slot < count; ++slot) {
        text.clear();
        if (!mReader->ReadUntilAnyOf(text, L",)", end) || !ParseWideInt(text, values[slot]))
            return false;
        if (end == L')')
            return true;
    }
    return true;
}

// Reads a parenthesised list of groups, such as ((0,0,8,12),(8,0,6,12)) for rects. After each
// group it skips to the next ',' for another group or ')' for the end.
bool SimpleFont::ReadGroupList(int count, const std::function<void(CharData&, const int*)>& store)
{
    if (!mReader->SkipPastChar(L'('))
        return false;
    wchar_t end = 0;
    for (std::size_t index = 0;; ++index) {
        // A group with fewer values leaves the rest at 0.
        int values[4] = {};
        if (!ReadIntGroup(values, count))
            return false;
        if (index < mGlyphList.size())
            store(*mGlyphList[index], values);
        if (!mReader->SkipPastAnyOf(L",)", end) || end == L')') {
            mReader->SkipPastChar(L'\n');
            return true;
        }
    }
}

// Expects the keyword, then the word Main, then the value up to ';'.
bool SimpleFont::ReadLayerValue(const wchar_t* keyword, int& value)
{
    std::wstring text;
    wchar_t end = 0;
    return mReader->SkipPastWord(keyword) && mReader->SkipPastWord(L"Main") &&
           mReader->ReadUntilAnyOf(text, L";", end) && ParseWideInt(text, value);
}

bool SimpleFont::ReadLayer()
{
    std::wstring name;
    wchar_t end = 0;
    // The image name is the text between the first pair of single quotes after the layer header.
    if (!mReader->SkipPastChar(L'\'') || !mReader->ReadUntilAnyOf(name, L"'", end))
        return false;
    mImageName = WideToUtf8(name);
    // The four values must appear in this order, because each search starts where the previous one
    // ended.
    if (!ReadLayerValue(L"LayerSetAscent", mAscent) || !ReadLayerValue(L"LayerSetAscentPadding", mAscentPadding) ||
        !ReadLayerValue(L"LineSpacingOffset", mLineSpacingOffset) ||
        !ReadLayerValue(L"LayerSetPointSize", mPointSize))
        return false;
    mReader->Seek(0, 2);
    return true;
}

// ---------------------------------------------------------------- drawing

void SimpleFont::ClearGlyphs()
{
    mGlyphs.clear();
    // The table holds raw pointers into mGlyphs' glyphs, so it must be emptied together with the
    // map.
    mAsciiGlyphs.fill(nullptr);
    mAlignedLayouts.clear();
}

// Characters within the table's range cache their lookup result; a null answer is not cached and
// is looked up again next time.
const CharData* SimpleFont::GlyphForDrawing(wchar_t character)
{
    if (character < 0 || character >= static_cast<wchar_t>(mAsciiGlyphs.size()))
        return LookUpGlyphForDrawing(character);
    const CharData*& known = mAsciiGlyphs[static_cast<std::size_t>(character)];
    if (!known)
        known = LookUpGlyphForDrawing(character);
    return known;
}

// A missing character is aliased to '_' or else to the first non-empty glyph in key order, and
// that alias is stored under the character. std::map does not move elements on insert or find, so
// the reference stays valid.
const CharData* SimpleFont::LookUpGlyphForDrawing(wchar_t character)
{
    std::shared_ptr<CharData>& glyph = mGlyphs[character];
    if (glyph)
        return glyph.get();
    // From now on the character draws as its alias.
    const auto underscore = mGlyphs.find(L'_');
    if (underscore != mGlyphs.end() && underscore->second) {
        glyph = underscore->second;
        return glyph.get();
    }
    // The entry just inserted empty for this character is seen here too and skipped as null.
    for (const auto& entry : mGlyphs) {
        if (entry.second) {
            glyph = entry.second;
            return glyph.get();
        }
    }
    return nullptr;
}

// The source rectangle becomes fractions of the image size: a rect x of 16 in a 256-pixel-wide
// image gives 0.0625. NUL characters and characters without any glyph add no quad. place runs once
// per drawn glyph in text order, so it can advance a pen.
template <class Entry, class Place>
std::vector<Entry> SimpleFont::BuildEntries(const std::wstring& text, const Color& color, Place&& place)
{
    const float invW = 1.0f / mImage->GetWidth();
    const float invH = 1.0f / mImage->GetHeight();
    const std::uint32_t argb = color.ToARGB();
    std::vector<Entry> entries;
    entries.reserve(text.size());
    for (const wchar_t raw : text) {
        if (raw == 0)
            continue;
        const CharData* glyph = GlyphForDrawing(Fold(raw));
        if (!glyph)
            continue;
        Entry entry;
        entry.srcX = static_cast<float>(glyph->mRectX) * invW;
        entry.srcY = static_cast<float>(glyph->mRectY) * invH;
        entry.srcW = static_cast<float>(glyph->mRectW) * invW;
        entry.srcH = static_cast<float>(glyph->mRectH) * invH;
        entry.argb = argb;
        place(entry, *glyph);
        entries.push_back(entry);
    }
    return entries;
}

void SimpleFont::SetDrawState(Graphics& graphics, const Color& color, bool linearFilter)
{
    graphics.SetColor(color);
    // Both draw paths share this state and differ only in the filter setting.
    graphics.SetDrawMode(0);
    graphics.SetStateFlag(true);
    graphics.SetBlendingEnabled(true);
    graphics.SetLinearFilter(linearFilter);
    graphics.SetPixelSnapping(false);
    graphics.SetWrapMode(1);
}

void SimpleFont::DrawString(Graphics& graphics, float x, float y, const Matrix3& transform, const std::wstring& text,
                            const Color& color)
{
    // An alpha of 2 or less counts as invisible.
    if (color.alpha <= 2 || mGlyphs.empty() || text.empty() || !mImage)
        return;
    std::shared_ptr<Renderer> held;
    Renderer* renderer = RendererAccess::GetCurrent(held);
    const bool pixelAligned = !mFiltering && transform.IsTranslationOnly() &&
                              (DrawsThroughBackRenderTarget() || (renderer && !renderer->IsFullscreen()));
    if (pixelAligned) {
        const VelaVector2 translation = transform.GetTranslation();
        DrawStringPixelAligned(graphics, x + translation.x, y + translation.y, text, color);
        return;
    }
    SetDrawState(graphics, color, mFiltering);
    const Matrix3x3 matrix = transform.ToMatrix3x3();
    // y is the baseline; glyph offsets are measured down from the top of the ascent.
    const float top = y - GetAscent();
    float penX = x;
    std::vector<ImageBatchMatrixEntry> entries =
        BuildEntries<ImageBatchMatrixEntry>(text, color, [&](ImageBatchMatrixEntry& entry, const CharData& glyph) {
            entry.w = static_cast<float>(glyph.mRectW) * mScaleX;
            entry.h = static_cast<float>(glyph.mRectH) * mScaleY;
            // Each matrix places the quad's centre: offset 1, pen 10, width 8 at scale 1 give cx
            // 15.
            const float cx = static_cast<float>(glyph.mOffsetX) * mScaleX + penX + entry.w / 2.0f;
            const float cy = static_cast<float>(glyph.mOffsetY) * mScaleY + top + entry.h / 2.0f;
            entry.matrix = Matrix3x3::MakeTranslation(cx, cy).Multiply(matrix);
            penX += static_cast<float>(glyph.mWidth) * mScaleX;
        });
    if (!entries.empty())
        graphics.DrawImageBatchMatrix(mImage.get(), entries.data(), static_cast<int>(entries.size()));
}

// Layouts are cached by text and depend on the image size through the source fractions, so a size
// change empties the cache. The returned reference stays valid only until the next call, which may
// replace a slot.
const SimpleFont::AlignedLayout& SimpleFont::AlignedLayoutFor(const std::wstring& text)
{
    if (mImage->GetWidth() != mLayoutImageWidth || mImage->GetHeight() != mLayoutImageHeight) {
        mAlignedLayouts.clear();
        mLayoutImageWidth = mImage->GetWidth();
        mLayoutImageHeight = mImage->GetHeight();
    }
    for (const AlignedLayout& kept : mAlignedLayouts) {
        if (kept.text.size() == text.size() && kept.text == text)
            return kept;
    }
    AlignedLayout layout;
    layout.text = text;
    long long penX = 0;
    // The colour here is a placeholder; each draw overwrites argb.
    layout.entries = BuildEntries<ImageBatchEntry>(text, Color(), [&](ImageBatchEntry& entry, const CharData& glyph) {
        entry.w = static_cast<float>(glyph.mRectW);
        entry.h = static_cast<float>(glyph.mRectH);
        // Places are unscaled integer offsets from the pen, with y taken relative to the top of
        // the ascent.
        layout.places.emplace_back(glyph.mOffsetX + penX, glyph.mOffsetY - mAscent);
        penX += glyph.mWidth;
    });
    if (mAlignedLayouts.size() < kAlignedLayoutsKept) {
        mAlignedLayouts.push_back(std::move(layout));
        return mAlignedLayouts.back();
    }
    // Once full, slots are overwritten in turn, 0 through 63, then again from 0.
    mNextLayoutSlot %= kAlignedLayoutsKept;
    AlignedLayout& slot = mAlignedLayouts[mNextLayoutSlot++];
    slot = std::move(layout);
    return slot;
}

// Draws in device pixels by setting the display scale to 1, scaling the clip rect to match, and
// folding the graphics translation into the pen; all three are restored at the end.
void SimpleFont::DrawStringPixelAligned(Graphics& graphics, float x, float y, const std::wstring& text,
                                        const Color& color)
{
    if (mGlyphs.empty() || text.empty() || !mImage)
        return;
    SetDrawState(graphics, color, false);
    std::shared_ptr<Renderer> held;
    Renderer* renderer = RendererAccess::GetCurrent(held);
    VelaVector2 scale{1.0f, 1.0f};
    Rect clip;
    if (renderer) {
        scale = renderer->GetDisplayScale();
        renderer->SetDisplayScale(1.0f, 1.0f);
        clip = renderer->GetClipRect();
        Rect scaled = clip;
        scaled.Scale(scale.x, scale.y);
        renderer->SetClipRect(scaled.x, scaled.y, scaled.width, scaled.height);
    }
    const float tx = graphics.GetTranslateX();
    const float ty = graphics.GetTranslateY();
    graphics.SetTranslation(0.0f, 0.0f);
    // Adds 0.5 and truncates: translate 10, x 5.3 and scale 2 give 31.1, so the pen is at 31.
    const long long penX = static_cast<long long>((tx + x) * scale.x + 0.5f);
    const long long penY = static_cast<long long>((ty + y) * scale.y + 0.5f);
    const AlignedLayout& layout = AlignedLayoutFor(text);
    const std::uint32_t argb = color.ToARGB();
    // A copy is needed because the cached layout is shared across draws while positions and colour
    // change per draw; the member keeps its capacity between calls.
    mAlignedEntries.assign(layout.entries.begin(), layout.entries.end());
    for (std::size_t index = 0; index < mAlignedEntries.size(); ++index) {
        ImageBatchEntry& entry = mAlignedEntries[index];
        entry.x = static_cast<float>(layout.places[index].first + penX);
        entry.y = static_cast<float>(layout.places[index].second + penY);
        entry.argb = argb;
    }
    if (!mAlignedEntries.empty())
        graphics.DrawImageBatch(mImage.get(), mAlignedEntries.data(), static_cast<int>(mAlignedEntries.size()));
    if (renderer) {
        renderer->SetDisplayScale(scale.x, scale.y);
        renderer->SetClipRect(clip.x, clip.y, clip.width, clip.height);
    }
    graphics.SetTranslation(tx, ty);
}

} // namespace Vela
