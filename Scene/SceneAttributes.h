// Typed reading of scene-file attributes and the attribute records of the
// element kinds. Attribute names match without regard to case (the parser's
// table ignores case); a typed attribute takes its default when it is absent,
// empty or does not parse. Bit sets are strings of '0' and '1' whose last
// character is bit 0.
#pragma once

#include <cstdint>
#include <string>

namespace Vela {

class TTransform;
class XMLElement;

// Platform bits of the "platform" lists; the program runs as "pc".
constexpr std::uint32_t kPlatformPc = 1;
constexpr std::uint32_t kPlatformAll = 59;

// The text parsed as a bool, or the default without a text or when it does not parse.
bool ParseBool(const char* text, bool defaultValue);
// Each returns whether a valid value was found; out holds the value or the default.
bool ReadBoolAttribute(const XMLElement& element, const char* name, bool& out, bool defaultValue);
bool ReadIntAttribute(const XMLElement& element, const char* name, int& out, int defaultValue);
bool ReadFloatAttribute(const XMLElement& element, const char* name, float& out, float defaultValue);
bool ReadBitMaskAttribute(const XMLElement& element, const char* name, std::uint32_t& out,
                          std::uint32_t defaultValue);
bool ReadPlatformMask(const XMLElement& element, const char* name, std::uint32_t& out, std::uint32_t defaultValue);
// Copies the value when present (out untouched otherwise); true when present and not empty.
bool ReadStringAttribute(const XMLElement& element, const char* name, std::string& out);

// Attributes of every element that makes a clip.
struct TTransformAttributes {
    enum Anchor { kStart = 0, kMiddle = 1, kEnd = 2 };

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotate = 0.0f;
    float transX = 0.0f;
    float transY = 0.0f;
    bool flipH = false;
    bool flipV = false;
    bool drawCenter = false;
    bool visible = true;
    std::uint32_t centerColor = 0xFF000000u;
    std::uint32_t color = 0xFFFFFFFFu;
    bool colorGiven = false;
    bool drawAbsolute = false;
    bool absoluteSize = false;
    std::uint32_t platform = kPlatformAll;
    std::uint32_t group = 0xFFFFFFFFu;
    int screenAlign = kStart;
    int screenVAlign = kStart;
    std::string id;
    std::string name;

    bool PassesPlatform() const { return (platform & kPlatformPc) != 0; }
};

// Attributes of the elements with a drawn content (images, rectangles, texts, particles).
struct TImageAttributes : TTransformAttributes {
    // -1 left/top, 0 centre, 1 right/bottom.
    int align = 0;
    int valign = 0;
    bool paused = false;
    bool reversed = false;
    bool filtering = true;
    bool useAlpha = true;
    bool additive = false;
    int startFrame = 0;
    float uPan = 0.0f;
    float vPan = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::string path;
};

void ReadTransformAttributes(const XMLElement& element, TTransformAttributes& out);
void ReadImageAttributes(const XMLElement& element, TImageAttributes& out);

// Places a clip at its defaults: flips, scale, rotation, then the position
// with its screen anchor. Applied to a copied clip it adds to its placement.
void ApplyTransformAttributes(TTransform& transform, const TTransformAttributes& attributes);
// Moves a centred content of w x h so that the edge named by align/valign
// sits on the clip's position.
void ApplyContentAnchor(TTransform& transform, const TImageAttributes& attributes, float w, float h);

} // namespace Vela
