/*
 * Locks the shared renderer on construction and unlocks that same held object on destruction,
 * skipping a null one.
 */
#include "Renderer/RendererLock.h"

#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"

namespace Vela {

RendererLock::RendererLock() : mRenderer(RendererAccess::GetShared())
{
    if (mRenderer)
        mRenderer->Lock();
}

RendererLock::~RendererLock()
{
    if (mRenderer)
        mRenderer->Unlock();
}

} // namespace Vela
