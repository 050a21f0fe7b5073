// The Direct3D 9 renderer: the shared Direct3D renderer on a version 9
// device (sampler states, SetFVF, the constant blend colour).
#pragma once

#include "Renderer/DirectX/D3DRenderer.h"

namespace Vela {

class D3D9Renderer : public D3DRenderer {
public:
    D3D9Renderer() : D3DRenderer(9) {}
};

} // namespace Vela
