/*
 * Pairs each opened frame with exactly one EndFrame, called either from End or from the
 * destructor.
 */
#include "Renderer/FrameScope.h"

#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"

namespace Vela {

FrameScope::FrameScope(Renderer& renderer) : mRenderer(renderer), mOpen(renderer.BeginFrame())
{
    if (mOpen)
        mReplaced = RendererAccess::SetFrameRenderer(&renderer);
}

FrameScope::~FrameScope()
{
    End();
}

bool FrameScope::End()
{
    if (!mOpen)
        return false;
    // Cleared first, so a later End, including the destructor's, returns at once.
    mOpen = false;
    RendererAccess::SetFrameRenderer(mReplaced);
    return mRenderer.EndFrame();
}

} // namespace Vela
