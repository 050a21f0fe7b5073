// One GL texture object with the CPU copy of its pixels until they are
// uploaded. Pixels are loaded on any thread (under the renderer lock) and
// uploaded lazily on the thread that owns the context: at the next frame end
// (the renderer's pending list) or at the first draw that needs them.
//
// States: empty (1 x 1, no pixels, no name) -> pixels pending -> realized (GL
// name, CPU copy freed) -> released (back to empty). A realized texture is
// never overwritten: images that load again get a new texture object.
#pragma once

#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageTexture.h"
#include "Renderer/RendererTypes.h"
#include "Renderer/OpenGl/GlFramebuffer.h"

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class GlRenderer;

class GlTexture : public ImageTexture {
public:
    GlTexture() = default;
    ~GlTexture() override;

    void SetSelf(const std::weak_ptr<GlTexture>& self) { mSelf = self; }
    // The renderer whose device holds the texture; without one, the current renderer.
    void SetRenderer(const std::weak_ptr<GlRenderer>& renderer) { mRenderer = renderer; }
    std::shared_ptr<GlRenderer> Owner() const;
    const std::weak_ptr<GlTexture>& GetSelf() const { return mSelf; }

    bool IsRealized() override;
    void Realize() override { Upload(); }
    // Uploads the CPU pixels; false (pixels kept) without a current context or on a GL error.
    bool Upload();
    // Upright 24-bit BMP of the whole texture.
    bool DumpToBmp(const std::string& path) override;
    void CreateBlank(int w, int h) override { MakeBlank(w, h); }
    bool MakeBlank(int w, int h);
    // Takes w x h pixels in R, G, B, A byte order; the caller's array is emptied.
    bool AdoptPixels(PixelArray& pixels, int w, int h) override;
    // Into the CPU pixels only: an uploaded texture takes no more pixels.
    bool WritePixels(const std::uint32_t* pixels, int w, int h, int x, int y, bool rotated) override;
    bool LoadPvr(const std::string& path, int w, int h) override;
    bool LoadPvrFile(const std::string& path);
    // 0xAARRGGBB pixels, w per row, top row first; false for a rectangle outside the texture.
    bool ReadPixels(int x, int y, int w, int h, std::uint32_t* out) override;
    void ReleaseDeviceTexture();
    void ReleaseAll();
    // A power-of-two texture attached to its own framebuffer.
    bool CreateRenderTargetTexture(int w, int h, bool depth);

    GLuint GetName() const { return mName; }
    std::uint8_t* GetPixels() { return mPixelBytes == 0 ? nullptr : reinterpret_cast<std::uint8_t*>(mPixels.get()); }
    bool HasPixels() const override { return mPixelBytes != 0; }
    // Some texel may be less than opaque (told at upload for plain pixels, by the file for compressed ones).
    bool HasAlpha() const { return mHasAlpha; }
    bool IsRenderTarget() const override { return mRenderTarget; }
    void SetRenderTargetBound(bool bound) { mRenderTargetBound = bound; }
    bool IsRenderTargetBound() const { return mRenderTargetBound; }
    GlFramebuffer& GetFramebuffer() { return mFramebuffer; }
    // The sampler parameters the GL object has (filter and wrap indices).
    const int* GetSamplerCache() const { return mSampler; }
    void SetSamplerCache(int minFilter, int magFilter, int wrapS, int wrapT);
    // True once per frame number: the frame statistics count a texture once.
    bool MarkCounted(int frameNumber);

protected:
    bool StoresRgbaBytes() const override { return true; }
    // The texture may take w x h on this renderer (maximum side, powers of two when needed).
    bool SizeAllowed(int w, int h) const override;
    void DropContent() override { ReleaseAll(); }
    // Queued for upload at the end of the frame, or at its first use.
    bool OnFileLoaded() override;

private:
    void FreePixels();
    // Every texel of the R, G, B, A pixels waiting for upload has full alpha.
    bool EveryTexelOpaque() const;
    // Releases what the texture holds and keeps the w x h pixels.
    void ReplacePixels(PixelArray pixels, int w, int h);
    bool ReadCompressed(int x, int y, int w, int h, const std::uint8_t* data, std::uint32_t* out) const;
    bool ReadRealized(int x, int y, int w, int h, std::uint32_t* out);

    GLuint mName = 0;
    int mCountedFrame = -1;
    int mSampler[4] = {kFilterNone, kFilterNone, kWrapClamp, kWrapClamp};
    // The bytes waiting for upload (R, G, B, A, or a compressed block stream),
    // held as words so that decoded pictures are adopted without a copy.
    PixelArray mPixels;
    std::size_t mPixelBytes = 0;
    bool mRenderTargetBound = false;
    bool mRenderTarget = false;
    bool mHasAlpha = true;
    GlFramebuffer mFramebuffer;
    std::weak_ptr<GlTexture> mSelf;
    std::weak_ptr<GlRenderer> mRenderer;
};

} // namespace Vela
