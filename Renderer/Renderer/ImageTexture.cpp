/*
 * Loads a texture's content from a file, trying the pre-compressed form first and then a decoded
 * image. The generation is stamped so that a success counts as current.
 */
#include "Renderer/Renderer/ImageTexture.h"

#include "Renderer/Renderer/RendererLock.h"

namespace Vela {

bool ImageTexture::Load(const std::string& path, int w, int h, int tag)
{
    // Stamped before either loader runs, so whichever succeeds leaves IsCurrent true.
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
    {
        // Old content is dropped under the lock. Decoding runs between the two locked sections,
        // without holding the renderer lock.
        RendererLock lock;
        DropContent();
    }
    PixelArray pixels;
    int width = 0;
    int height = 0;
    if (!LoadImagePixels(path.c_str(), pixels, width, height, StoresRgbaBytes()) || !pixels)
        return false;
    RendererLock lock;
    if (!AdoptPixels(pixels, width, height))
        return false;
    // Decoded files are always recorded as 32-bit RGBA, whatever type the texture had before.
    mType = TextureRgba8888;
    return OnFileLoaded();
}

} // namespace Vela
