// The backend texture object of an image. Its content is current while its
// generation is at least its required generation: raising the required
// generation marks every texture loaded before as stale, and a failed load
// sets the generation to 0. Backends keep the pixels on the CPU until the first
// draw needs them (Realize).
#pragma once

#include "Renderer/Renderer/TextureType.h"

#include <string>

namespace Vela {

class ImageTexture {
public:
    virtual ~ImageTexture() = default;

    virtual int GetWidth() const { return mWidth; }
    virtual int GetHeight() const { return mHeight; }
    virtual int GetByteSize() const { return mByteSize; }
    // The device texture exists and no pixels wait for upload.
    virtual bool IsRealized() = 0;
    // Uploads waiting pixels in the texture's format and frees them.
    virtual void Realize() = 0;
    // The pre-compressed file first, then the image file; on failure the
    // generation becomes 0.
    virtual bool Load(const std::string& path, int w, int h, int tag);
    virtual bool DumpToBmp(const std::string&) { return false; }
    virtual void SetRequiredGeneration(int generation) { mRequiredGeneration = generation; }
    virtual int GetRequiredGeneration() const { return mRequiredGeneration; }
    virtual int GetGeneration() const { return mGeneration; }
    virtual int BumpGeneration() { return ++mGeneration; }
    virtual void SetGeneration(int generation) { mGeneration = generation; }
    virtual int GetType() const { return mType; }
    virtual void CreateEmpty(int w, int h) { CreateBlank(w, h); }
    // A zeroed 32-bit texture of w x h.
    virtual void CreateBlank(int w, int h) = 0;
    virtual bool LoadPvr(const std::string& path, int w, int h) = 0;
    virtual bool LoadFromFile(const std::string& path, int w, int h) = 0;

    bool IsCurrent() const { return mGeneration >= mRequiredGeneration; }
    int GetTag() const { return mTag; }

protected:
    int mRequiredGeneration = 0;
    int mGeneration = 0;
    int mWidth = 1;
    int mHeight = 1;
    int mByteSize = 0;
    int mTag = 0;
    int mType = TextureRgba8888; // a TextureType code
};

} // namespace Vela
