// The state of a drawing context, copied whole on push, pop, clone and
// recording. Only the clip rectangle, blend factors, wrap mode, filter and
// snapping reach the renderer when they are set; colour, font, translation and
// the blending switch travel with each draw.
#pragma once

#include "Base/Math/Rect.h"
#include "Renderer/Color.h"
#include "Renderer/RendererTypes.h"

namespace Vela {

class Font;

struct GraphicsState {
    float translateX = 0.0f;
    float translateY = 0.0f;
    Rect clipRect;               // absolute game pixels, the translation already applied
    Color color{0, 0, 0, 255};   // opaque black
    Font* font = nullptr;        // not owned
    int blendSource = kBlendSrcAlpha;
    int blendDestination = kBlendInvSrcAlpha;
    bool stateFlag = false;      // kept with the state; no drawing reads it
    bool linearFilter = true;
    bool pixelSnapping = false;
    bool blending = true;
    int wrapMode = kWrapClamp;
};

} // namespace Vela
