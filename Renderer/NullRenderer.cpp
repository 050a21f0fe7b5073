/*
 * Creates the null renderer's objects. These are images and combiners that accept every call, and
 * one default-constructed Matrix4x4 kept for the life of the process, whose address answers every
 * matrix query.
 */
#include "Renderer/NullRenderer.h"

#include "Renderer/NullCombiner.h"
#include "Renderer/NullImage.h"

namespace Vela {

std::shared_ptr<Image> NullRenderer::CreateImage()
{
    // A new NullImage is already 1 x 1.
    return std::make_shared<NullImage>();
}

std::shared_ptr<Combiner> NullRenderer::CreateCombiner() { return std::make_shared<NullCombiner>(); }

const Matrix4x4& NullRenderer::Identity()
{
    static const Matrix4x4 identity;
    return identity;
}

} // namespace Vela
