// The part of an image that every device renderer shares: files decoded into
// the image's own texture or into its atlas texture at its placement, padding
// to powers of two where the device needs it, a checkerboard for a picture
// that does not decode or does not fit a texture, pictures made from pixels,
// and read-back. A device only makes and fills textures: it supplies its
// texture objects and its renderer, says in which byte order its textures keep
// pixels and whether an atlas texture still takes pieces, and keeps its own
// binding, render targets and upload.
#pragma once

#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageTexture.h"

#include <memory>

namespace Vela {

class Renderer;

class DeviceImage : public Image {
public:
    std::shared_ptr<ImageTexture> CreateBlankTexture(int w, int h) override;
    bool IsTextureValid() override { return mTextureValid; }
    // A picture that does not decode, or is larger than the device's largest
    // texture, is loaded as a checkerboard and the answer is false.
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override;
    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override;
    // Takes the renderer's lock only to fill the texture. Pixels decoded for
    // another byte order (or none) are decoded again here.
    bool LoadDecoded(DecodedImageFile& file) override;
    // pixels are 0xAARRGGBB words; the caller keeps them.
    bool CreateFromPixels(const std::uint32_t* pixels, int w, int h) override;
    bool ReadTexturePixels(int x, int y, int w, int h, std::uint32_t* out) override;
    bool HasDeviceTexture() override { return mTexture != nullptr; }

protected:
    // The installed renderer when it is this device's kind; empty otherwise.
    virtual std::shared_ptr<Renderer> DeviceRenderer() = 0;
    virtual const char* DeviceName() const = 0;
    // Textures keep R, G, B, A bytes (else 0xAARRGGBB words).
    virtual bool StoresRgbaBytes() const = 0;
    // A new texture object of the device; empty without a renderer.
    virtual std::shared_ptr<ImageTexture> MakeTexture() = 0;
    // Whether the shared atlas texture can still take a piece's pixels.
    virtual bool AtlasTakesPieces(ImageTexture& atlas) = 0;
    // The texture was filled from a file while its generation was `generation`.
    virtual void OnTextureFilled(int) {}

    // Replaces the image's texture by a new one (texture-valid off).
    std::shared_ptr<ImageTexture> ReplaceTexture();
    // The texture size for w x h: padded to powers of two without device support.
    void TextureSizeFor(int w, int h, int& textureWidth, int& textureHeight);

    std::shared_ptr<ImageTexture> mTexture;

private:
    // The device's renderer, or empty with a logged reason.
    std::shared_ptr<Renderer> RendererForLoad(const char* colorPath);
    // Into the atlas texture, or into a texture of the image's own.
    bool FillAtlasPiece(PixelArray& pixels, int w, int h);
    // False when no texture could be made or filled; `fits` false when a
    // checkerboard stands in for a picture larger than the largest texture.
    bool FillOwnTexture(PixelArray& pixels, int& w, int& h, const char* colorPath, Renderer& renderer, bool& fits);
};

} // namespace Vela
