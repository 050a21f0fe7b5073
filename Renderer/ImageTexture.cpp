/*
 * Holds the loading steps shared by image textures: a blank taken from the budget, and a load that
 * tries the PVR file before the image file.
 */
#include "Renderer/ImageTexture.h"

#include "Base/Log.h"
#include "Renderer/RendererLock.h"

namespace Vela {

bool ImageTexture::CreateBlankInBudget(int w, int h)
{
    if (w <= 0 || h <= 0)
        return false;
    PixelShare share;
    std::string message;
    // The budget is taken before the blank is made, so a refused size creates nothing.
    if (!PixelBudget::Take(std::size_t(w) * std::size_t(h) * 4, share, message)) {
        LOG_ERROR("blank texture of %d x %d refused: %s", w, h, message.c_str());
        return false;
    }
    CreateBlank(w, h);
    if (!HasPixels())
        return false;
    HoldShare(std::move(share));
    return true;
}

bool ImageTexture::Load(const std::string& path, int w, int h, int tag)
{
    // Setting the generation first makes a successful load current; the tag is kept even when both
    // loads fail.
    mGeneration = mRequiredGeneration;
    mTag = tag;
    if (LoadPvr(path, w, h) || LoadFromFile(path, w, h))
        return true;
    mGeneration = 0;
    return false;
}

bool ImageTexture::LoadFromFile(const std::string& path, int w, int h)
{
    if (w > 0 && h > 0 && !SizeAllowed(w, h))
        return false;
    // Read and decoded before the renderer's lock is taken; the lock only
    // covers dropping the old content and taking the new.
    PixelArray pixels;
    int width = 0;
    int height = 0;
    const bool decoded = LoadImagePixels(path.c_str(), pixels, width, height, StoresRgbaBytes()) && pixels;
    RendererLock lock;
    // The old content is dropped before the decode result is checked, so a failed load leaves the
    // texture empty.
    DropContent();
    PixelShare share = TakeShare(pixels);
    if (!decoded || !AdoptPixels(pixels, width, height))
        return false;
    HoldShare(std::move(share));
    mType = TextureRgba8888;
    return OnFileLoaded();
}

} // namespace Vela
