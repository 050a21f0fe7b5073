// A hook around a clip's draw: called before the content and after the
// children. Nothing in the engine implements it yet; a clip copies it with
// the clip.
#pragma once

#include <memory>

namespace Vela {

class Clip;
class Graphics;

class TRenderModifer {
public:
    virtual ~TRenderModifer() = default;
    virtual void BeforeDraw(Clip& clip, Graphics& graphics) = 0;
    virtual void AfterDraw(Clip& clip, Graphics& graphics) = 0;
    virtual std::shared_ptr<TRenderModifer> Clone() const = 0;
};

} // namespace Vela
