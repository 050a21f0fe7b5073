/*
 * Ties a frame to scope: BeginFrame runs on construction, and EndFrame runs once, through End or
 * the destructor, only if beginning succeeded.
 */
#include "Renderer/Renderer/FrameScope.h"

#include "Renderer/Renderer/Renderer.h"

namespace Vela {

FrameScope::FrameScope(Renderer& renderer) : mRenderer(renderer), mOpen(renderer.BeginFrame()) {}

FrameScope::~FrameScope()
{
    End();
}

bool FrameScope::End()
{
    if (!mOpen)
        return false;
    // The flag is cleared before EndFrame, so the destructor after an explicit End calls nothing.
    mOpen = false;
    return mRenderer.EndFrame();
}

} // namespace Vela
