// A picture to draw: loaded from files, cut from an atlas texture, made as a
// render target or from pixels. The device subclasses own the texture; this
// base keeps the size, the texture-coordinate quad, the atlas placement, the
// hit mask and the link to the resource record.
//
// Pixel size is the size of the pixels loaded; display size is the size the
// game draws it at (the record's explicit "W"/"H", or the pixel size scaled
// for images made for small screens, or the pixel size).
#pragma once

#include "Renderer/ImageFiles/DecodedImageFile.h"
#include "Renderer/Material.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vela {

class AlphaPlane;
struct ImageDisplayInfo;
class ImageTexture;
struct ImageAnimation;

class Image : public Material {
public:
    Image() : Material(kImage) {}

    // Back to the empty state (backends also drop the texture).
    void Reset() override;
    bool Apply(int) override { return false; }
    float GetWidth() override;
    float GetHeight() override;
    int GetWidthInt() override { return static_cast<int>(GetWidth() + 0.5f); }
    int GetHeightInt() override { return static_cast<int>(GetHeight() + 0.5f); }

    virtual std::shared_ptr<ImageTexture> CreateBlankTexture(int, int) { return nullptr; }
    virtual std::shared_ptr<ImageTexture> GetTexture() { return nullptr; }
    virtual bool SetTexture(std::shared_ptr<ImageTexture>) { return false; }
    virtual bool IsTextureValid() { return true; }
    virtual bool LoadFromFile(const char* colorPath, const char* alphaPath) = 0;
    // LoadFromFile in two steps, so that a loader can decode on its own
    // threads without the renderer's lock: DecodeFile reads and decodes the
    // files and changes nothing in the image; LoadDecoded installs the result.
    // An image that reads its files in its own way decodes nothing here and
    // loads from the paths when the result is installed.
    virtual DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const;
    virtual bool LoadDecoded(DecodedImageFile& file)
    {
        return LoadFromFile(file.mColorPath.c_str(), file.mAlphaPath.c_str());
    }
    virtual bool CreateRenderTarget(int w, int h) = 0;
    virtual bool CreateFromPixels(const std::uint32_t* pixels, int w, int h) = 0;
    virtual int GetTextureType();
    // Called by the backends once the image has its pixels: texture quad, stage
    // count, power-of-two flag, paths, and the hit mask "<name>_mask.bmp".
    virtual void OnLoaded(const std::string& colorPath, const std::string& alphaPath);
    virtual bool IsDrawDisabled() const { return mDrawDisabled; }
    virtual bool ReadTexturePixels(int, int, int, int, std::uint32_t*) { return false; }
    virtual bool HasDeviceTexture() { return false; }
    virtual void UpdateUVs();
    virtual void SetDrawDisabled(bool disabled) { mDrawDisabled = disabled; }
    virtual void SetTextureValid(bool valid) { mTextureValid = valid; }

    // How the image is shown, lent by its manifest record (null without one).
    void SetResource(ImageDisplayInfo* record) { mResource = record; }
    ImageDisplayInfo* GetResource() const { return mResource; }

    float GetCelWidth();
    float GetCelHeight();
    const ImageAnimation* GetAnimInfo() const;
    int GetAnimCel(int timeMs) const;
    int GetHotSpotX() const;
    int GetHotSpotY() const;

    void SetAtlasPlacement(int x, int y, bool rotated, int w, int h);
    void ClearAtlasPlacement();
    bool IsInAtlas() const { return mInAtlas; }
    bool IsRotated() const { return mRotated; }
    int GetAtlasX() const { return mAtlasX; }
    int GetAtlasY() const { return mAtlasY; }
    void SetTextureRowOffset(int row) { mTextureRowOffset = row; }

    // With a texture: the pixel size and true; else 0, 0 and false.
    bool GetSizeIfLoaded(int* w, int* h);
    // The image's pixels, upright even for a rotated atlas piece; false when
    // `byteCount` cannot hold them or the texture cannot be read.
    bool ReadPixels(std::uint32_t* out, std::size_t byteCount);
    // The image's file (and alpha companion) decoded again into 0xAARRGGBB
    // pixels: what is drawn, whatever the device keeps or can read back, so
    // that hit masks are the same with every renderer. False for an image
    // made without a file and for a file that does not decode.
    bool DecodePixels(PixelArray& pixels, int& width, int& height) const;
    // The alpha of the image's file, shared by every hit map made of it: the
    // one kept from the decode that filled the image, else (an image that
    // read its file some other way) decoded here once and kept. Null for an
    // image made without a file and for a file that does not decode. The
    // plane is handed over under the image's own lock: the loader installs
    // it, widgets read it.
    std::shared_ptr<const AlphaPlane> GetAlphaPlane();

    // (x, y) in display units; true everywhere without a hit mask.
    bool HitTest(float x, float y);
    bool HitTestMaskPixel(int x, int y) const;
    bool LoadHitMask(const std::string& path);
    bool HasHitMask() const { return mHasHitMask; }

protected:
    // Keeps the alpha of the decoded file being installed (none for the
    // checkerboard), in place of the image's earlier one. It is made here, on
    // the installing thread, rather than on the decoding workers: a small
    // lasting block made among a worker's large passing pixel buffers kept
    // the heap from reusing them (megabytes of peak memory over a shift).
    void KeepAlphaOf(const DecodedImageFile& file);

    ImageDisplayInfo* mResource = nullptr;
    int mAtlasX = 0;
    int mAtlasY = 0;
    bool mRotated = false;
    bool mInAtlas = false;
    int mTextureRowOffset = 0;
    // Atomic: the resource manager's loader asks whether an image is loaded
    // without the renderer's lock (writes still happen under it).
    std::atomic<bool> mTextureValid{false};
    bool mDrawDisabled = false;
    bool mHasHitMask = false;
    std::vector<std::uint32_t> mHitMask;
    int mHitMaskWidth = 0;
    int mHitMaskHeight = 0;

private:
    float DisplaySize(bool horizontal);

    std::mutex mAlphaLock;
    std::shared_ptr<const AlphaPlane> mAlphaPlane;
};

} // namespace Vela
