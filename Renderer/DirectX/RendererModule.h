// The device library of the Direct3D renderers and their factories.
//
// One process-wide library handle, empty at start: a Direct3D factory frees
// whatever is loaded and loads its own library ("d3d9.dll" or "d3d8.dll");
// only its presence decides whether the factory answers a renderer. The
// renderer looks its entry point up in it at Init and frees it at Shutdown
// or when Init fails.
#pragma once

#include <memory>

namespace Vela {

class Renderer;

// The loaded device library, or null.
void* GetRendererModule();
// Frees the loaded library; false when none was loaded.
bool FreeRendererModule();

// Empty when the library is missing.
std::shared_ptr<Renderer> CreateD3D9Renderer();
std::shared_ptr<Renderer> CreateD3D8Renderer();
// Direct3D 9, else Direct3D 8, else the null renderer; never empty.
std::shared_ptr<Renderer> CreateDefaultRenderer();

// Registers both Direct3D kinds with renderer selection.
void RegisterD3DRendererFactories();

} // namespace Vela
