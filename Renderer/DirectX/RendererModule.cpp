/*
 * Loads the Direct3D runtime library and makes the matching renderer, keeping one library handle
 * at a time in a function-local static. CreateDefaultRenderer tries version 9, then version 8, and
 * returns a NullRenderer when neither library loads; RegisterD3DRendererFactories offers both
 * makers to the renderer factories.
 */
#include "Renderer/DirectX/RendererModule.h"

#include "Platform/D3D/D3DDevice.h"
#include "Renderer/DirectX/D3D9Renderer.h"
#include "Renderer/DirectX8/D3D8Renderer.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererSelection.h"

namespace Vela {

namespace {

void*& Module()
{
    static void* module = nullptr;
    return module;
}

// Frees any loaded library and loads `name`; true when it loaded.
bool LoadModule(const char* name)
{
    // Any earlier library is freed first, so after a failed version 9 attempt only d3d8 can remain
    // loaded, and a failed load leaves none.
    FreeRendererModule();
    Module() = Platform::LoadDeviceLibrary(name);
    return Module() != nullptr;
}

} // namespace

void* GetRendererModule() { return Module(); }

bool FreeRendererModule()
{
    // False when no library was loaded.
    if (!Module())
        return false;
    Platform::FreeDeviceLibrary(Module());
    Module() = nullptr;
    return true;
}

std::shared_ptr<Renderer> CreateD3D9Renderer()
{
    if (!LoadModule("d3d9.dll"))
        return nullptr;
    return std::make_shared<D3D9Renderer>();
}

std::shared_ptr<Renderer> CreateD3D8Renderer()
{
    if (!LoadModule("d3d8.dll"))
        return nullptr;
    return std::make_shared<D3D8Renderer>();
}

std::shared_ptr<Renderer> CreateDefaultRenderer()
{
    if (std::shared_ptr<Renderer> renderer = CreateD3D9Renderer())
        return renderer;
    if (std::shared_ptr<Renderer> renderer = CreateD3D8Renderer())
        return renderer;
    return std::make_shared<NullRenderer>();
}

void RegisterD3DRendererFactories()
{
    GetRendererFactories().Register(RendererKind::Direct3D9, &CreateD3D9Renderer);
    GetRendererFactories().Register(RendererKind::Direct3D8, &CreateD3D8Renderer);
}

} // namespace Vela
