// The abstract font that the drawing context measures and draws text with.
// Metrics are in game pixels; the baseline of a drawn string lies at its y.
// The bitmap font derives from it and loads itself from a font resource.
#pragma once

#include "Renderer/Color.h"
#include "Renderer/Matrix3.h"

#include <string>

namespace Vela {

class FontRes;
class Graphics;

class Font {
public:
    virtual ~Font() = default;

    virtual bool Load(FontRes* resource, const std::string& descriptorPath) = 0;
    virtual float GetAscent() { return static_cast<float>(mAscent); }
    virtual float GetAscentPadding() { return static_cast<float>(mAscentPadding); }
    virtual float GetDescent() { return GetHeight() - GetAscent(); }
    virtual float GetHeight() { return static_cast<float>(mHeight); }
    virtual float GetLineSpacingOffset() { return static_cast<float>(mLineSpacingOffset); }
    virtual float GetLineSpacing() { return GetHeight() + GetLineSpacingOffset(); }
    virtual float StringWidth(const std::wstring&) { return 0.0f; }
    virtual float CharWidth(wchar_t character) { return StringWidth(std::wstring(1, character)); }
    virtual float CharWidthKerned(wchar_t character, wchar_t) { return CharWidth(character); }
    virtual void DrawString(Graphics&, float, float, const Matrix3&, const std::wstring&, const Color&) {}
    virtual bool HasChar(wchar_t) { return false; }

    const std::string& GetPath() const { return mPath; }
    void SetPath(const std::string& path) { mPath = path; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

protected:
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    std::string mPath;
    std::string mName;
};

} // namespace Vela
