// Desktop OpenGL: the tables the base leaves open (constant-colour blend
// factors, wrap modes, framebuffer-object and combine-source enumerants),
// polygon fill modes, the texture-coordinate unit count and glOrtho.
#pragma once

#include "Renderer/OpenGl/GlRenderer.h"

namespace Vela {

class GlRendererDesktop : public GlRenderer {
public:
    GlRendererDesktop();

    void SetFillMode(int mode) override;
    int GetFillMode() override;
    int GetMaxTextureCoords() override;
    void Ortho(float left, float right, float bottom, float top, float zNear, float zFar) override;
};

} // namespace Vela
