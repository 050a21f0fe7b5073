// The backend texture object of an image. Its content is current while its
// generation is at least its required generation: raising the required
// generation marks every texture loaded before as stale, and a failed load
// sets the generation to 0. Backends keep the pixels on the CPU until the first
// draw needs them (Realize). A texture filled from a decoded picture holds the
// picture's share of the budget of decoded pictures, on the CPU and on the
// device alike, until its content is dropped or it goes.
#pragma once

#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/TextureType.h"

#include <cstdint>
#include <string>
#include <utility>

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
    // CreateBlank for pictures to be written into (an atlas whose file did
    // not load, a picture padded to powers of two): its bytes are taken from
    // the budget of decoded pictures first and held with the content. False,
    // nothing made, when they would pass the budget or the blank is refused.
    bool CreateBlankInBudget(int w, int h);
    virtual bool LoadPvr(const std::string& path, int w, int h) = 0;
    // The image file as the texture's pixels, waiting for upload: a size the
    // caller knows (an atlas; 0 when not known) is checked first, and the
    // decoded picture must be a size the device takes.
    virtual bool LoadFromFile(const std::string& path, int w, int h);
    // Pixels waiting on the CPU for upload.
    virtual bool HasPixels() const { return false; }
    virtual bool IsRenderTarget() const { return false; }
    // Takes a decoded w x h buffer in the texture's byte order as its pixels
    // (the caller's pointer becomes empty); false when the size is refused.
    virtual bool AdoptPixels(PixelArray&, int, int) { return false; }
    // Copies a w x h block in the texture's byte order to (x, y), turned a
    // quarter turn when rotated; false when it does not fit or cannot be written.
    virtual bool WritePixels(const std::uint32_t*, int, int, int, int, bool) { return false; }
    // A block of the texture as 0xAARRGGBB words.
    virtual bool ReadPixels(int, int, int, int, std::uint32_t*) { return false; }

    bool IsCurrent() const { return mGeneration >= mRequiredGeneration; }
    int GetTag() const { return mTag; }
    // The share of the decoded picture now in the texture (any earlier one is
    // given back).
    void HoldShare(PixelShare share) { mShare = std::move(share); }

protected:
    // Textures keep R, G, B, A bytes (else 0xAARRGGBB words).
    virtual bool StoresRgbaBytes() const { return false; }
    virtual bool SizeAllowed(int, int) const { return true; }
    // Drops the pixels and the device texture before a new load.
    virtual void DropContent() {}
    // After a load from a file: the upload queued or made; false when it failed.
    virtual bool OnFileLoaded() { return true; }
    // The content is gone: its share goes back to the budget.
    void GiveBackShare() { mShare.GiveBack(); }

    int mRequiredGeneration = 0;
    int mGeneration = 0;
    int mWidth = 1;
    int mHeight = 1;
    int mByteSize = 0;
    int mTag = 0;
    int mType = TextureRgba8888; // a TextureType code

private:
    PixelShare mShare;
};

} // namespace Vela
