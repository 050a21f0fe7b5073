// One frame of a renderer held by a scope: the constructor begins the frame
// and the destructor ends it, but only when it began. A device renderer holds
// its lock from the begin to the end of a frame, so a frame that could not
// begin (it holds no lock) is never ended, and a begun one is always ended,
// whatever path leaves the scope. While its frame is open, the scope's
// renderer is the calling thread's frame renderer (RendererAccess): the
// renderer must outlive the scope.
#pragma once

namespace Vela {

class Renderer;

class FrameScope {
public:
    explicit FrameScope(Renderer& renderer);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    // The frame began; drawing makes sense only then.
    bool IsOpen() const { return mOpen; }
    // Ends the frame now; false when it was not open or the renderer could not end it.
    bool End();

private:
    Renderer& mRenderer;
    bool mOpen;
    // The frame renderer this scope's frame replaced, back when it ends.
    Renderer* mReplaced = nullptr;
};

} // namespace Vela
