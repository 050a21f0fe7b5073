/*
 * Reads typed values from a scene element's attributes into the attribute records, then applies a
 * filled record to a clip's transform. Each typed reader sets its output to the default first, and
 * replaces it only when the attribute is present, not empty and parses. ReadTransformAttributes
 * and ReadImageAttributes chain these readers field by field. ApplyTransformAttributes and
 * ApplyContentAnchor then move the record onto a TTransform. Screen anchors use the renderer's
 * game width and height at the moment the record is applied, not when it was read.
 */
#include "Scene/SceneAttributes.h"

#include "Base/Text/StringUtils.h"
#include "Base/Xml/XMLElement.h"
#include "Renderer/RendererAccess.h"
#include "Scene/Transform.h"

#include <cstring>
#include <vector>

namespace Vela {

namespace {
// The attribute's text when present and not empty.
const char* NonEmpty(const XMLElement& element, const char* name)
{
    const char* text = nullptr;
    // An absent attribute, a null text and an empty text all give null, so callers treat all three
    // the same way.
    if (!element.GetAttributeCStr(name, text) || !text || !*text)
        return nullptr;
    return text;
}

template <typename T, typename Parse>
bool ReadTyped(const XMLElement& element, const char* name, T& out, const T& defaultValue, Parse parse)
{
    // The default goes in first so that out holds a defined value on every return path. Parsing
    // into a separate local means a failed parse leaves the default in place, never a half-parsed
    // value.
    out = defaultValue;
    const char* text = NonEmpty(element, name);
    T value{};
    if (!text || !parse(text, std::strlen(text), value))
        return false;
    out = value;
    return true;
}

std::uint32_t PlatformBits(const std::string& word)
{
    // A word that is not in this table gives no bits (the final return 0), so a misspelt platform
    // adds nothing to a list.
    static const struct {
        const char* name;
        std::uint32_t bits;
    } kWords[] = {{"all", 59}, {"desktop", 3}, {"idevice", 56}, {"pc", 1},
                  {"mac", 2},  {"ipad", 8},    {"iphone", 16},  {"iphoneretina", 32}};
    for (const auto& entry : kWords)
        if (word == entry.name)
            return entry.bits;
    return 0;
}

// Anything other than the two given words gives kStart, the empty string included. Callers rely on
// this when the attribute is absent.
int AnchorOf(const std::string& value, const char* middle, const char* end)
{
    if (value == middle)
        return TTransformAttributes::kMiddle;
    if (value == end)
        return TTransformAttributes::kEnd;
    return TTransformAttributes::kStart;
}

// "left"/"top" -1, "right"/"bottom" 1, anything else 0 (centre).
int ContentAlignOf(const std::string& value, const char* start, const char* end)
{
    if (value == start)
        return -1;
    if (value == end)
        return 1;
    return 0;
}

// Turns an anchor into a pixel offset along one axis. For example, kMiddle with a size of 800
// gives 400.0, kEnd gives 800.0, and kStart gives 0.0.
float ScreenOffset(int anchor, int size)
{
    if (anchor == TTransformAttributes::kMiddle)
        return static_cast<float>(size) / 2.0f;
    if (anchor == TTransformAttributes::kEnd)
        return static_cast<float>(size);
    return 0.0f;
}
} // namespace

bool ParseBool(const char* text, bool defaultValue)
{
    // value starts at the default so that a parse failing part way still leads to the default
    // being returned.
    bool value = defaultValue;
    if (!text || !StringToBool(text, std::strlen(text), value))
        return defaultValue;
    return value;
}

bool ReadBoolAttribute(const XMLElement& element, const char* name, bool& out, bool defaultValue)
{
    return ReadTyped(element, name, out, defaultValue,
                     [](const char* text, std::size_t length, bool& value) { return StringToBool(text, length, value); });
}

bool ReadIntAttribute(const XMLElement& element, const char* name, int& out, int defaultValue)
{
    return ReadTyped(element, name, out, defaultValue,
                     [](const char* text, std::size_t length, int& value) { return StringToInt(text, length, value); });
}

bool ReadFloatAttribute(const XMLElement& element, const char* name, float& out, float defaultValue)
{
    return ReadTyped(element, name, out, defaultValue, [](const char* text, std::size_t length, float& value) {
        return StringToFloat(text, length, value);
    });
}

// Unlike the other typed readers, this one succeeds as soon as the text is present. A text with no
// '0' or '1' in it gives a mask of 0, not the default.
bool ReadBitMaskAttribute(const XMLElement& element, const char* name, std::uint32_t& out,
                          std::uint32_t defaultValue)
{
    out = defaultValue;
    const char* text = NonEmpty(element, name);
    if (!text)
        return false;
    std::uint32_t bits = 0;
    int position = 0;
    // Scans from the last character toward the first, so the rightmost digit becomes bit 0.
    // Characters other than '0' and '1' are skipped and do not take up a bit position. At most 32
    // digits are used. For example, "1_01" gives bit 0 = 1, bit 1 = 0 and bit 2 = 1, which is 5.
    for (std::size_t i = std::strlen(text); i-- > 0 && position < 32;) {
        if (text[i] != '0' && text[i] != '1')
            continue;
        if (text[i] == '1')
            bits |= 1u << position;
        ++position;
    }
    out = bits;
    return true;
}

bool ReadPlatformMask(const XMLElement& element, const char* name, std::uint32_t& out, std::uint32_t defaultValue)
{
    out = defaultValue;
    const char* text = NonEmpty(element, name);
    if (!text)
        return false;
    // The list is lowercased before matching, so "PC" and "pc" select the same bits.
    std::string lower(text);
    for (char& c : lower)
        c = AsciiToLower(c);
    std::vector<std::string> words;
    SplitString(lower, words, ",", true);
    std::uint32_t include = 0;
    // The mask starts with every bit set, and each negated word clears its bits. The result keeps
    // only the included bits that no negation removed.
    std::uint32_t exclude = 0xFFFFFFFFu;
    // word is taken by value because a negated word is rewritten in place without its '!'.
    for (std::string word : words) {
        const bool negated = !word.empty() && word[0] == '!';
        if (negated)
            word = Trim(word.substr(1));
        const std::uint32_t bits = PlatformBits(word);
        if (negated)
            exclude &= ~bits;
        else
            include |= bits;
    }
    // For example, "desktop,!mac" gives include 3 and exclude ~2, so the result is 1. A list made
    // only of negations gives 0, because include stays 0.
    out = include & exclude;
    return true;
}

bool ReadStringAttribute(const XMLElement& element, const char* name, std::string& out)
{
    const char* text = nullptr;
    // Absent attribute: out is left as it was. An empty value is still copied over out, but the
    // call reports false.
    if (!element.GetAttributeCStr(name, text) || !text)
        return false;
    out = text;
    return !out.empty();
}

void ReadTransformAttributes(const XMLElement& element, TTransformAttributes& out)
{
    // "scale" supplies the default for both axes. For example, scale="2" with ScaleY="3" gives
    // scaleX 2 and scaleY 3.
    float scale = 1.0f;
    ReadFloatAttribute(element, "scale", scale, 1.0f);
    ReadFloatAttribute(element, "ScaleX", out.scaleX, scale);
    ReadFloatAttribute(element, "ScaleY", out.scaleY, scale);
    ReadFloatAttribute(element, "rotate", out.rotate, 0.0f);
    ReadFloatAttribute(element, "transx", out.transX, 0.0f);
    ReadFloatAttribute(element, "transy", out.transY, 0.0f);
    ReadBoolAttribute(element, "bFlipH", out.flipH, false);
    ReadBoolAttribute(element, "bFlipV", out.flipV, false);
    ReadBoolAttribute(element, "bDrawCenter", out.drawCenter, false);
    ReadBoolAttribute(element, "visible", out.visible, true);
    // The colour is read through an int and reinterpreted as unsigned, so the full 32-bit ARGB
    // range fits both ways.
    int centerColor = static_cast<int>(0xFF000000u);
    ReadIntAttribute(element, "CenterColor", centerColor, centerColor);
    out.centerColor = static_cast<std::uint32_t>(centerColor);
    // The default -1 becomes 0xFFFFFFFF after the cast. colorGiven records whether the file
    // actually set a colour, which the value alone cannot show.
    int color = -1;
    out.colorGiven = ReadIntAttribute(element, "color", color, -1);
    out.color = static_cast<std::uint32_t>(color);
    ReadBoolAttribute(element, "drawAbsolute", out.drawAbsolute, false);
    ReadBoolAttribute(element, "absoluteSize", out.absoluteSize, false);
    ReadPlatformMask(element, "platform", out.platform, kPlatformAll);
    ReadBitMaskAttribute(element, "group", out.group, 0xFFFFFFFFu);
    std::string anchor;
    ReadStringAttribute(element, "ScreenAlign", anchor);
    out.screenAlign = AnchorOf(anchor, "center", "right");
    // ReadStringAttribute leaves the string untouched when the attribute is absent. Without this
    // clear, a missing ScreenVAlign would reuse the ScreenAlign word.
    anchor.clear();
    ReadStringAttribute(element, "ScreenVAlign", anchor);
    out.screenVAlign = AnchorOf(anchor, "center", "bottom");
    ReadStringAttribute(element, "id", out.id);
    ReadStringAttribute(element, "name", out.name);
}

void ReadImageAttributes(const XMLElement& element, TImageAttributes& out)
{
    // The transform part is read first, so an image record also carries every clip attribute.
    ReadTransformAttributes(element, out);
    std::string align;
    ReadStringAttribute(element, "align", align);
    out.align = ContentAlignOf(align, "left", "right");
    // Cleared for the same reason as the screen anchors: an absent "valign" must not inherit the
    // "align" word.
    align.clear();
    ReadStringAttribute(element, "valign", align);
    out.valign = ContentAlignOf(align, "top", "bottom");
    ReadBoolAttribute(element, "Paused", out.paused, false);
    ReadBoolAttribute(element, "ReversedAnim", out.reversed, false);
    ReadBoolAttribute(element, "Filtering", out.filtering, true);
    ReadBoolAttribute(element, "UseAlpha", out.useAlpha, true);
    bool additive = false;
    // "bAdditive" only supplies the default. When both attributes are given, "Additive" decides.
    ReadBoolAttribute(element, "bAdditive", additive, false);
    ReadBoolAttribute(element, "Additive", out.additive, additive);
    ReadIntAttribute(element, "iStartFrame", out.startFrame, 0);
    ReadFloatAttribute(element, "fUPan", out.uPan, 0.0f);
    ReadFloatAttribute(element, "fVPan", out.vPan, 0.0f);
    ReadFloatAttribute(element, "width", out.width, 0.0f);
    ReadFloatAttribute(element, "height", out.height, 0.0f);
    ReadStringAttribute(element, "Path", out.path);
}

void ApplyTransformAttributes(TTransform& transform, const TTransformAttributes& attributes)
{
    // A flip is applied as a scale factor of -1 on its axis, before the record's own scale.
    transform.ScaleBy({attributes.flipH ? -1.0f : 1.0f, attributes.flipV ? -1.0f : 1.0f});
    transform.ScaleBy({attributes.scaleX, attributes.scaleY});
    transform.RotateDegrees(attributes.rotate);
    const float offsetX = ScreenOffset(attributes.screenAlign, RendererAccess::GetGameWidth());
    const float offsetY = ScreenOffset(attributes.screenVAlign, RendererAccess::GetGameHeight());
    // The screen offset is added to the translation. For example, ScreenAlign "right" with a game
    // width of 1024 and transx -50 moves the transform by 974 horizontally.
    transform.MoveBy({attributes.transX + offsetX, attributes.transY + offsetY});
}

void ApplyContentAnchor(TTransform& transform, const TImageAttributes& attributes, float w, float h)
{
    // A left or top edge moves the centre right or down by half the size.
    const float dx = static_cast<float>(-attributes.align) * w;
    const float dy = static_cast<float>(-attributes.valign) * h;
    // For example, align -1 (left), w 100 and scaleX 2 give dx = 100 and a move of 2 * 0.5 * 100 =
    // 100. Centred content (align 0) does not move.
    transform.MoveBy({attributes.scaleX * 0.5f * dx, attributes.scaleY * 0.5f * dy});
}

} // namespace Vela
