// The Direct3D 8 renderer: the shared Direct3D renderer on a version 8
// device (filters and address modes as stage states, SetVertexShader, no
// constant blend colour, the full-screen presentation interval).
#pragma once

#include "Renderer/DirectX/D3DRenderer.h"

namespace Vela {

class D3D8Renderer : public D3DRenderer {
public:
    D3D8Renderer() : D3DRenderer(8) {}
};

} // namespace Vela
