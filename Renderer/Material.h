// Everything drawn with a texture: an Image or a Combiner. A material knows its
// pixel size, the texture coordinates of its four corners and how many texture
// stages it occupies; each device supplies subclasses that bind real textures.
#pragma once

#include "Renderer/Quad.h"

#include <cstdint>
#include <string>

namespace Vela {

class Material {
public:
    enum Type { kImage = 0, kCombiner = 2 };

    virtual ~Material() = default;

    virtual void Reset() = 0;
    // Sets the material up on the texture stage.
    virtual bool Apply(int stage) = 0;
    virtual bool Uses(const Material* other) const { return other == this; }
    virtual float GetWidth() { return static_cast<float>(mWidth); }
    virtual float GetHeight() { return static_cast<float>(mHeight); }
    virtual int GetWidthInt() { return mWidth; }
    virtual int GetHeightInt() { return mHeight; }
    virtual const Quad* GetUVs() const { return &mUVs; }

    bool HasPow2Size() const { return mPow2; }
    int GetType() const { return mType; }
    int GetPixelWidth() const { return mWidth; }
    int GetPixelHeight() const { return mHeight; }
    std::int16_t GetStageCount() const { return mStageCount; }
    const std::string& GetColorPath() const { return mColorPath; }
    const std::string& GetAlphaPath() const { return mAlphaPath; }

    // Used by the devices' loaders and by combiner set-up.
    void SetPixelSize(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    void SetUVs(const Quad& uvs) { mUVs = uvs; }
    void SetStageCount(std::int16_t count) { mStageCount = count; }

protected:
    explicit Material(int type) : mType(type) {}

    int mType;
    int mWidth = 1;
    int mHeight = 1;
    std::string mColorPath;
    std::string mAlphaPath;
    Quad mUVs;
    bool mPow2 = false;
    std::int16_t mStageCount = 0;
};

} // namespace Vela
