#include "Renderer/Renderer/ImageTexture.h"

namespace Vela {

bool ImageTexture::Load(const std::string& path, int w, int h, int tag)
{
    mGeneration = mRequiredGeneration;
    mTag = tag;
    if (LoadPvr(path, w, h) || LoadFromFile(path, w, h))
        return true;
    mGeneration = 0;
    return false;
}

} // namespace Vela
